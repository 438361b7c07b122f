/*
 * Drives one late-bound speech voice for listing and choosing voices, reading aloud and exporting
 * to a file. Both kinds of speech start asynchronously: SpeakTracked then polls the voice's status
 * itself, while ExportWave blocks in WaitUntilDone and gets its turns through the runtime's wait
 * dispatcher. Both run callbacks the window has set, and these may come back into the engine,
 * which is why the shared voiceObject is looked up again for each step. Replacing that object is
 * also how running speech is ended.
 */
#include "engine/voice_engine.h"

#include "engine/the_engine.h"
#include "platform/automation/registry.h"
#include "platform/automation/utf.h"

#include <algorithm>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr std::string_view kVoiceClass = "SAPI.SpVoice";
constexpr std::int32_t kSpeakAsynchronously = 1;
constexpr std::int32_t kCreateForWrite = 3;
constexpr std::int32_t kNoTimeLimit = -1;
constexpr double kRunningStateDone = 1.0;
// Two numbers read from the voice are the same when they differ by no more than this.
constexpr double kTolerance = 1e-7;
constexpr std::chrono::milliseconds kPollInterval{100};

// Both statuses and positions arrive as doubles: 1.0 and 1.00000005 count as the same, 4 and 5 do
// not.
bool Differ(double a, double b) { return std::abs(a - b) > kTolerance; }

// Truncates toward zero; numbers beyond the 32-bit range take its ends.
std::int32_t Truncate(double number) {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(number)) return 0;
    // Clamping comes before the cast, which is undefined outside the 32-bit range: 3e9 gives
    // 2147483647, and -1.9 gives -1.
    const double limited = std::clamp(number, double(std::numeric_limits<std::int32_t>::min()),
                                      double(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(limited);
}

}  // namespace

// Only the voice is shared; the four callbacks start out empty in the copy.
VoiceEngine::VoiceEngine(const VoiceEngine& other) { voiceObject.Copy(other.voiceObject); }

VoiceEngine::~VoiceEngine() { voiceObject.Clear(); }

void VoiceEngine::Initialize() { voiceObject.Create(kVoiceClass); }

void VoiceEngine::ListVoices(TextList& list) {
    list.clear();
    const auto tokens = voiceObject.CallObject("GetVoices");
    // Without a voice, tokens is an empty holder and Count reads as 0, so the list stays empty.
    const auto count = static_cast<std::int32_t>(tokens->ReadNumber("Count"));
    for (std::int32_t i = 0; i < count; ++i) {
        const auto token = tokens->ReadObject("Item", {i});
        list.push_back(token->CallText("GetDescription"));
    }
}

std::int32_t VoiceEngine::SelectVoice(std::string_view description) {
    const auto tokens = voiceObject.CallObject("GetVoices");
    const auto count = static_cast<std::int32_t>(tokens->ReadNumber("Count"));
    for (std::int32_t i = 0; i < count; ++i) {
        // std::string compares as unsigned bytes, with no case folding and no locale.
        if (tokens->ReadObject("Item", {i})->CallText("GetDescription") != description) continue;
        const auto token = tokens->ReadObject("Item", {i});
        voiceObject.WriteProperty("Voice", *token);
        return 1;
    }
    return 0;
}

void VoiceEngine::SetRate(std::int32_t rate) { voiceObject.WriteProperty("Rate", rate); }

void VoiceEngine::SetVolume(std::int32_t volume) { voiceObject.WriteProperty("Volume", volume); }

void VoiceEngine::ResetVoice() { voiceObject.Create(kVoiceClass); }

void VoiceEngine::ResumeSpeech() { voiceObject.CallBool("Resume"); }

void VoiceEngine::PauseSpeech() { voiceObject.CallBool("Pause"); }

void VoiceEngine::EndPausedSpeech() {
    // A failed read gives 0, which counts as not paused and leaves the voice alone.
    if (voiceObject.ReadNumber("Paused") != 0) ResetVoice();
}

void VoiceEngine::SetEventDispatcher(std::function<void()> dispatch) { dispatchEvents_ = std::move(dispatch); }

double VoiceEngine::ReadStatusNumber(std::string_view member) const {
    return voiceObject.ReadObject("Status")->ReadNumber(member);
}

std::int32_t VoiceEngine::SpeakTracked(std::string_view text, const ProgressCallback& progress, bool reportWords) {
    // A text the voice refused still goes through the loop and the finishing progress call; only
    // the return value tells the difference.
    const std::int32_t result = voiceObject.CallBool("Speak", {text, kSpeakAsynchronously});
    std::int32_t lastPosition = 0;
    std::int32_t lastLength = 0;
    for (;;) {
        // voiceObject is read afresh each time: a stop or an export replaces the voice meanwhile.
        auto status = voiceObject.ReadObject("Status");
        if (status->IsEmpty()) break;  // no voice to wait for: it would never report that it is done
        const double state = status->ReadNumber("RunningState");
        status.reset();
        if (!Differ(state, kRunningStateDone)) break;

        // Both values start at 0, so a first word at position 0 with length 5 is noticed by its
        // length alone. A later word of equal length is noticed by its position.
        bool changed = Differ(lastPosition, ReadStatusNumber("InputWordPosition"));
        if (!changed) changed = Differ(lastLength, ReadStatusNumber("InputWordLength"));
        if (changed) {
            lastPosition = Truncate(ReadStatusNumber("InputWordPosition"));
            lastLength = Truncate(ReadStatusNumber("InputWordLength"));
            if (reportWords) progress(false, lastPosition, lastLength);
        }
        std::this_thread::sleep_for(kPollInterval);
        // Handlers run here may replace the voice or start a nested read, so no status object is
        // kept across this call.
        if (dispatchEvents_) dispatchEvents_();
    }
    progress(true, lastPosition, lastLength);
    return result;
}

void VoiceEngine::SetVoiceSettingsApplier(std::function<void()> apply) { applyVoiceSettings_ = std::move(apply); }

void VoiceEngine::SetExportProgress(std::function<void(double share)> progress) {
    exportProgress_ = std::move(progress);
}

void VoiceEngine::SetWaitDispatcher(std::function<void()> dispatch) { dispatchWhileWaiting_ = std::move(dispatch); }

std::int32_t VoiceEngine::ExportWave(std::string_view fileName, std::string_view text, ExportReport* report) {
    AutomationObject stream;
    AutomationObject format;
    voiceObject.Create(kVoiceClass);  // ends whatever was being read
    stream.Create("SAPI.SpFileStream");
    // This must follow the Create above, since a new voice has default settings, and precede
    // Speak, so that the speech uses the window's.
    if (applyVoiceSettings_) applyVoiceSettings_();
    format.Create("SAPI.SpAudioFormat");
    format.WriteProperty("Type", OutputFormatCode);
    stream.WriteProperty("Format", format);
    const std::int32_t opened = stream.CallBool("Open", {fileName, kCreateForWrite, false});
    voiceObject.WriteProperty("AudioOutputStream", stream);
    voiceObject.CallBool("Speak", {text, kSpeakAsynchronously});
    // Counted in UTF-16 units, not UTF-8 bytes: "普通话" has length 3, not 9.
    const auto length = static_cast<double>(automation::Utf8ToUtf16(text).size());
    const auto showProgress = [this, length] {
        // An empty text is skipped, as it would divide by zero. Position 50 in a text of 200 gives
        // 0.25, and the cap keeps the share from passing 1.
        if (exportProgress_ && length > 0)
            exportProgress_(std::min(1.0, ReadStatusNumber("InputWordPosition") / length));
    };
    automation::SetWaitDispatcher([this, &showProgress] {
        if (dispatchWhileWaiting_) dispatchWhileWaiting_();
        showProgress();
    });
    voiceObject.CallBool("WaitUntilDone", {kNoTimeLimit});
    // The dispatcher refers to the local showProgress, so it has to be removed before this
    // function returns.
    automation::SetWaitDispatcher({});
    // Needs the exporting voice, so it has to run before voiceObject is replaced below.
    showProgress();  // where the speech ended, however soon that was
    const std::int32_t closed = stream.CallBool("Close");
    if (report) {
        report->skipped = static_cast<std::int32_t>(stream.ReadNumber("SkippedStretches"));
        report->error = static_cast<std::int32_t>(stream.ReadNumber("Error"));
    }
    // Create alone would keep the exporting voice if it failed. Clearing first drops this
    // reference to it either way, at the price of an empty holder when no new voice can be made.
    voiceObject.Clear();
    voiceObject.Create(kVoiceClass);  // a fresh voice for the sound card, with the defaults
    // This second close does not affect the result, which rests on the first one.
    stream.CallBool("Close");
    // The file counts as written only when it was created and its first close completed it.
    return opened && closed ? 1 : 0;
}
