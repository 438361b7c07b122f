#include "worker/espeak/espeak_engine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "worker/espeak/prepared_text.h"
#include "worker/espeak/reading_plan.h"
#include "worker/files_key.h"
#include "worker/slowed_output.h"

namespace {

// espeak-ng hands over this much speech at a time: small enough that the
// first sound is ready within a few milliseconds, large enough that a long
// text is not slowed down by the calls.
constexpr int kBlockMilliseconds = 100;

}  // namespace

// What the synthesis callback needs of the job being spoken; espeak-ng
// hands it back with every event as the user data of espeak_Synth.
struct EspeakEngine::Job {
    worker::SpeechOutput* output;  // none while the job is only transcribed
    const ReadingPlan& plan;
    // The run being synthesized: its text as espeak-ng takes it and where it stands in the spoken text.
    const PreparedText* run = nullptr;
    std::int32_t runStart = 0;
    std::int64_t runFirstSample = 0;  // the job's samples before the run
    std::int64_t samples = 0;         // the job's samples so far
    std::int32_t lastCharacter = 0;   // of the run
    bool stopped = false;
};

int EspeakEngine::OnSynthesized(short* wav, int count, espeak_EVENT* events) {
    auto& job = *static_cast<Job*>(events->user_data);
    std::vector<synthesis::WordMark> words;
    const std::vector<std::int32_t>& offsets = job.run->offsets;
    const auto characters = static_cast<std::int32_t>(offsets.size()) - 1;
    for (const espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type != espeakEVENT_WORD || event->length <= 0) continue;
        // espeak-ng counts characters from 1; a word must lie within the text and follow the one before.
        const std::int32_t first = event->text_position - 1;
        const std::int32_t last = std::min(first + event->length, characters);
        if (first < 0 || first >= characters || first < job.lastCharacter) continue;
        job.lastCharacter = first;
        // Words are told where they stand in the job's own text, however it was rewritten to be spoken.
        language::Stretch original;
        if (!job.plan.text.OriginalWord({job.runStart + offsets[first], job.runStart + offsets[last]}, original))
            continue;
        words.push_back({job.runFirstSample + event->sample, original.from, original.to - original.from});
    }
    const std::span<const std::int16_t> samples(wav, wav ? static_cast<std::size_t>(count) : 0);
    job.samples += static_cast<std::int64_t>(samples.size());
    if (job.output && !job.output->Emit(samples, words)) job.stopped = true;
    return job.stopped ? 1 : 0;  // 1 ends the synthesis at once; espeak_Cancel would not
}

namespace {

// The lines of what espeak-ng wrote while it traced a run's phonemes.
std::vector<std::string> Lines(const char* text, std::size_t size) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < size;) {
        const char* end = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
        const std::size_t length = end ? static_cast<std::size_t>(end - (text + at)) : size - at;
        std::string line(text + at, length);
        line.erase(0, line.find_first_not_of(' '));
        if (!line.empty()) lines.push_back(std::move(line));
        at += length + 1;
    }
    return lines;
}

// espeak-ng's @p version with the key of the files its voice list is read from: those in its @p data folder.
std::string KeyOfVoiceFiles(const std::string& version, const std::filesystem::path& data) {
    Dl_info library{};
    const std::filesystem::path libraryFile =
        dladdr(reinterpret_cast<void*>(&espeak_ListVoices), &library) && library.dli_fname ? library.dli_fname : "";
    return "espeak-ng " + version + " " +
           worker::FilesKey({data / "voices", data / "lang", libraryFile, "/proc/self/exe"});
}

}  // namespace

EspeakEngine::EspeakEngine() {
    espeak_ng_InitializePath(nullptr);
    const char* data = nullptr;
    const char* version = espeak_Info(&data);
    // Both are on the way to the first word: the files are looked at while espeak-ng loads its data.
    std::future<std::string> voicesKey =
        std::async(std::launch::async, KeyOfVoiceFiles, std::string(version ? version : "?"),
                   std::filesystem::path(data ? data : ""));
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status == ENS_OK) status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kBlockMilliseconds, nullptr);
    if (status != ENS_OK) {
        char message[512];
        espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
        problem_ = message;
        espeak_ng_ClearErrorContext(&context);
        return;
    }
    voicesKey_ = voicesKey.get();
    espeak_SetSynthCallback(OnSynthesized);
}

std::vector<synthesis::VoiceInfo> EspeakEngine::Voices() {
    std::vector<synthesis::VoiceInfo> voices;
    if (!problem_.empty()) return voices;
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        synthesis::VoiceInfo info{
            list[i]->name ? list[i]->name : "", list[i]->identifier ? list[i]->identifier : "", {}};
        // languages: repeated (priority byte, zero-terminated tag), ended by a zero byte.
        for (const char* p = list[i]->languages; p && *p;) {
            const int priority = static_cast<unsigned char>(*p++);
            info.languages.push_back({priority, p});
            p += std::strlen(p) + 1;
        }
        voices.push_back(std::move(info));
    }
    return voices;
}

bool EspeakEngine::UseVoice(const std::string& voice) {
    if (loadedVoice_ == voice) return true;
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) return false;
    loadedVoice_ = voice;
    return true;
}

bool EspeakEngine::SynthesizeRun(const ReadingPlan::Run& run, const synthesis::Synthesize& request, Job& job) {
    // A voice that reads part of another's text stands in for it only where it is installed.
    if (!UseVoice(run.voice) && !UseVoice(request.voice)) return false;
    espeak_SetParameter(espeakRATE, std::max(request.wordsPerMinute, espeakRATE_MINIMUM), 0);
    espeak_SetParameter(espeakVOLUME, request.amplitude, 0);
    const PreparedText text = PrepareText(
        std::u16string_view(job.plan.text.Spoken()).substr(run.stretch.from, run.stretch.to - run.stretch.from));
    job.run = &text;
    job.runStart = run.stretch.from;
    job.runFirstSample = job.samples;
    job.lastCharacter = 0;
    const unsigned flags = espeakCHARS_UTF8 | (run.pauseAfter ? espeakENDPAUSE : 0);
    const espeak_ERROR result =
        espeak_Synth(text.utf8.c_str(), text.utf8.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, &job);
    job.run = nullptr;
    return result == EE_OK || job.stopped;
}

bool EspeakEngine::Speak(const synthesis::Synthesize& request, worker::SpeechOutput& output) {
    if (!problem_.empty() || request.voice.empty()) return false;
    // espeak-ng speaks no slower than its minimum rate; slower rates are its slowest speech, stretched.
    std::optional<worker::SlowedOutput> slowed;
    if (request.wordsPerMinute < espeakRATE_MINIMUM)
        slowed.emplace(output, static_cast<double>(request.wordsPerMinute) / espeakRATE_MINIMUM);
    const ReadingPlan plan = PlanReading(request.voice, request.text, sources_);
    Job job{slowed ? &*slowed : &output, plan};
    for (const ReadingPlan::Run& run : plan.runs) {
        if (!SynthesizeRun(run, request, job)) return false;
        if (job.stopped) return true;
    }
    if (slowed && !slowed->Finish()) job.stopped = true;
    return true;
}

bool EspeakEngine::Transcribe(const synthesis::Synthesize& request, std::vector<std::string>& lines) {
    if (!problem_.empty() || request.voice.empty()) return false;
    const ReadingPlan plan = PlanReading(request.voice, request.text, sources_);
    Job job{nullptr, plan};
    const int notation =
        request.transcription == synthesis::Transcription::Ipa ? espeakPHONEMES_IPA : espeakPHONEMES_SHOW;
    // A run that ends within a clause is continued on its line by the next run.
    bool lineOpen = false;
    for (const ReadingPlan::Run& run : plan.runs) {
        char* traced = nullptr;
        std::size_t size = 0;
        FILE* trace = open_memstream(&traced, &size);
        if (!trace) return false;
        espeak_SetPhonemeTrace(notation, trace);
        const bool synthesized = SynthesizeRun(run, request, job);
        espeak_SetPhonemeTrace(0, nullptr);
        std::fclose(trace);
        std::vector<std::string> runLines = Lines(traced, size);
        std::free(traced);
        if (!synthesized) return false;
        for (std::size_t i = 0; i < runLines.size(); ++i) {
            // What a voice of another language speaks is marked as espeak-ng marks a change of language.
            std::string line = runLines[i];
            if (run.languageCode != plan.languageCode)
                line = "(" + run.languageCode + ")" + line + "(" + plan.languageCode + ")";
            if (i == 0 && lineOpen && !lines.empty())
                lines.back() += " " + line;
            else
                lines.push_back(std::move(line));
        }
        if (!runLines.empty()) lineOpen = !run.pauseAfter;
    }
    return true;
}
