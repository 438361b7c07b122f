/*
 * Runs a speaking voice through one entry, Invoke, which turns member ids into settings, control
 * calls and speech. Text takes one of two routes: to player_ for the sound card, or, once an
 * output stream has been put, to fileSpeech_ for that stream's file. The sound card route needs
 * ApplySettings before the text, while the file route takes the settings along with each text.
 * Done joins both routes, and waiting and the reported status rest on it.
 */
#include "sp_voice.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "file_stream.h"
#include "platform/automation/registry.h"
#include "platform/process/log.h"
#include "platform/synthesis/synthesis_service.h"
#include "voice_tokens.h"
#include "member_table.h"

namespace speech {

namespace {
// These ids tie the rows of Type to the cases of Invoke, so a new member needs an entry in all
// three places.
enum : MemberId {
    kGetVoices = 1,
    kVoice,
    kRate,
    kVolume,
    kStatus,
    kPause,
    kResume,
    kSpeak,
    kWaitUntilDone,
    kAudioOutputStream,
    kPaused
};
constexpr std::int32_t kSpeakAsynchronously = 1;
}  // namespace

const automation::TypeInfo& SpVoice::Type() const {
    // Built on the first call and shared by every voice. A property's get and put rows carry the
    // same id, and Invoke tells them apart by the invoke kind.
    static const automation::TypeInfo type({
        {u"GetVoices", kGetVoices, InvokeKind::Method, {}, VarType::Object},
        {u"Voice", kVoice, InvokeKind::PropertyGet, {}, VarType::Object},
        {u"Voice", kVoice, InvokeKind::PropertyPutRef, {{VarType::Object, true}}, VarType::Empty},
        {u"Rate", kRate, InvokeKind::PropertyGet, {}, VarType::Int32},
        {u"Rate", kRate, InvokeKind::PropertyPut, {{VarType::Int32}}, VarType::Empty},
        {u"Volume", kVolume, InvokeKind::PropertyGet, {}, VarType::Int32},
        {u"Volume", kVolume, InvokeKind::PropertyPut, {{VarType::Int32}}, VarType::Empty},
        {u"Status", kStatus, InvokeKind::PropertyGet, {}, VarType::Object},
        {u"Pause", kPause, InvokeKind::Method, {}, VarType::Empty},
        {u"Paused", kPaused, InvokeKind::PropertyGet, {}, VarType::Bool},
        {u"Resume", kResume, InvokeKind::Method, {}, VarType::Empty},
        {u"Speak", kSpeak, InvokeKind::Method, {{VarType::String}, {VarType::Int32}}, VarType::Int32},
        {u"WaitUntilDone", kWaitUntilDone, InvokeKind::Method, {{VarType::Int32}}, VarType::Bool},
        {u"AudioOutputStream",
         kAudioOutputStream,
         InvokeKind::PropertyPutRef,
         {{VarType::Object, true}},
         VarType::Empty},
    });
    return type;
}

namespace {
// How often a wait looks at the voice again, and lets the caller's housekeeping run.
constexpr std::chrono::milliseconds kWaitStep{10};
}  // namespace

SpVoice::SpVoice() : player_(std::make_shared<VoicePlayer>(synthesis::TheSynthesis())) {}

SpVoice::~SpVoice() {
    // Both are held by shared pointers, so dropping this voice's reference need not destroy them;
    // the explicit aborts end the speech.
    player_->Abort();
    if (fileSpeech_) fileSpeech_->Abort();
}

// With no voice installed this still yields settings, holding an empty VoiceInfo, so callers that
// need a real voice must ask CurrentVoice first.
VoiceSettings SpVoice::Settings() const { return {CurrentVoice().value_or(VoiceInfo{}), rate_, volume_}; }

void SpVoice::ApplySettings() { player_->SetSettings(Settings()); }

std::optional<VoiceInfo> SpVoice::CurrentVoice() const {
    // The default is looked up on each call and not stored, so chosenVoice_ stays empty until a
    // token is put.
    if (chosenVoice_) return chosenVoice_;
    const auto& voices = InstalledVoices();
    if (voices.empty()) return std::nullopt;
    return voices.front();
}

bool SpVoice::Speak(std::u16string text) {
    if (!toFile_) return player_->Speak(std::move(text));
    if (!file_) return false;  // a file stream that is not open takes nothing
    if (!CurrentVoice()) {
        file_->Fail(UnwrittenSpeech::NoVoice);  // speech from no voice would be an empty file called complete
        return false;
    }
    // Made by the first text for this file and kept for later ones. With 4 workers, for example,
    // the last argument is 8.
    if (!fileSpeech_) {
        auto& pool = synthesis::TheSynthesis();
        fileSpeech_ = std::make_shared<FileSpeech>(pool, file_, 2 * pool.MaxWorkers());
    }
    fileSpeech_->Speak(std::move(text), Settings());
    // True means only that the text was accepted; Done tells when it has been written.
    return true;
}

bool SpVoice::Done() const {
    // Both routes count, because text queued for the sound card before a stream was set may still
    // be playing while the file is written.
    return player_->Status().runningState == kRunningStateDone && (!fileSpeech_ || fileSpeech_->Done());
}

bool SpVoice::WaitUntilDone(std::int32_t milliseconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!Done()) {
        // The limit is tested only after Done, so 0 is a plain query that never sleeps. With -1
        // the deadline already lies in the past, and the sign test keeps it from ending the wait.
        // A limit of 25 ms is noticed at the first look after it, so the wait can overrun by a
        // step or more.
        if (milliseconds >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
        automation::DispatchWhileWaiting();
        std::this_thread::sleep_for(kWaitStep);
    }
    return true;
}

Status SpVoice::Invoke(MemberId id, InvokeKind kind, automation::DispatchParameters& parameters, Variant* result) {
    auto argument = [&]() -> const Variant& { return parameters.reversedArguments[0].Value(); };
    const bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    // Every put case reads its value through argument(), which indexes the first element
    // unchecked; this test is what makes that valid.
    if (put && parameters.reversedArguments.size() != 1) return Status::BadArgumentCount;
    switch (id) {
    case kGetVoices:
        *result = Variant::Object(automation::MakeRef<VoiceCollection>(InstalledVoices()));
        return Status::Ok;
    case kVoice:
        if (put) {
            // A null reference and an object of another class both come out of the cast as null,
            // and the voice in use is then left unchanged.
            auto* token = dynamic_cast<VoiceToken*>(argument().AsObject().get());
            if (!token) return Status::TypeMismatch;
            chosenVoice_ = token->Voice();
            ApplySettings();
            return Status::Ok;
        }
        if (auto voice = CurrentVoice()) {
            *result = Variant::Object(automation::MakeRef<VoiceToken>(std::move(*voice)));
            return Status::Ok;
        }
        return Status::MemberFailed;
    case kRate:
        // The comma expression stores the result first and then returns Ok.
        if (!put) return *result = Variant::Int32(rate_), Status::Ok;
        // A value out of range is no error for the caller: a rate of 15 becomes 10, is noted in
        // the log and still returns Ok.
        rate_ = std::clamp(argument().AsInt32(), kMinimumRate, kMaximumRate);
        if (rate_ != argument().AsInt32())
            logging::Note("Rate %d is out of range: %d is used", argument().AsInt32(), rate_);
        ApplySettings();
        return Status::Ok;
    case kVolume:
        if (!put) return *result = Variant::Int32(volume_), Status::Ok;
        volume_ = std::clamp(argument().AsInt32(), kMinimumVolume, kMaximumVolume);
        if (volume_ != argument().AsInt32())
            logging::Note("Volume %d is out of range: %d is used", argument().AsInt32(), volume_);
        ApplySettings();
        return Status::Ok;
    case kStatus: {
        StatusSnapshot status = player_->Status();
        // The player knows nothing of file speech, so its own state could read as done while a
        // file is still being written.
        if (!Done()) status.runningState = kRunningStateSpeaking;
        // Speech into a file tells how far it has got as speech on the sound card does.
        if (toFile_ && fileSpeech_) status.wordPosition = fileSpeech_->Reached();
        *result = Variant::Object(automation::MakeRef<VoiceStatus>(status));
        return Status::Ok;
    }
    case kPause: player_->Pause(); return Status::Ok;
    case kResume: player_->Resume(); return Status::Ok;
    case kPaused: *result = Variant::Bool(player_->Paused()); return Status::Ok;
    case kSpeak: {
        auto& arguments = parameters.reversedArguments;  // last first: [flags], text
        if (arguments.empty()) return Status::BadArgumentCount;
        // Speak("Hi", 1) arrives as [1, "Hi"], so the flags are at index 0 and the text is at the
        // back. With the text alone, index 0 is the text itself, hence the size test; flags are
        // then 0 and the call waits.
        const std::int32_t flags = arguments.size() > 1 ? arguments[0].AsInt32() : 0;
        // The text is taken over, not copied: it may be many megabytes.
        std::u16string text = arguments.back().TakeString();
        // Must come before Speak, since the player is given only the text there and uses the
        // settings it already holds.
        ApplySettings();
        if (!Speak(std::move(text))) {
            // The reasons follow the order of the checks in Speak: player refused, file present
            // but no voice, no file.
            logging::Note("a voice could not speak: %s", !toFile_ ? "no sound output"
                                                         : file_  ? "no voice is installed"
                                                                  : "its file stream is not open");
            return Status::MemberFailed;
        }
        // Waits for everything queued on this voice, not just this text. The stream number is
        // raised only afterwards, so refused text uses none up.
        if (!(flags & kSpeakAsynchronously)) WaitUntilDone(-1);
        *result = Variant::Int32(++streams_);
        return Status::Ok;
    }
    case kAudioOutputStream: {
        auto* stream = dynamic_cast<SpFileStream*>(argument().AsObject().get());
        if (!stream) return Status::TypeMismatch;
        toFile_ = true;
        // This is null for a stream that is not open; toFile_ stays set regardless, so Speak then
        // refuses text and does not fall back to the sound card.
        file_ = stream->Writer();
        if (fileSpeech_) fileSpeech_->Abort();  // a stream set anew starts a file of its own
        // Emptied so that the next Speak builds one bound to the new file_. The player is left
        // alone, and what it has queued plays on.
        fileSpeech_.reset();
        return Status::Ok;
    }
    case kWaitUntilDone: {
        if (parameters.reversedArguments.empty()) return Status::BadArgumentCount;
        *result = Variant::Bool(WaitUntilDone(parameters.reversedArguments[0].AsInt32()));
        return Status::Ok;
    }
    default: return Status::UnknownName;
    }
}

}  // namespace speech
