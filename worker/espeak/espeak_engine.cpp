#include "worker/espeak/espeak_engine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "worker/espeak/prepared_text.h"
#include "worker/slowed_output.h"

namespace {

// espeak-ng hands over this much speech at a time: small enough that the
// first sound is ready within a few milliseconds, large enough that a long
// text is not slowed down by the calls.
constexpr int kBlockMilliseconds = 100;

// What the synthesis callback needs of the job being spoken; espeak-ng
// hands it back with every event as the user data of espeak_Synth.
struct JobContext {
    worker::SpeechOutput& output;
    const std::vector<std::int32_t>& offsets;  // character index -> UTF-16 offset in the text
    std::int32_t lastCharacter = 0;
    bool stopped = false;
};

int OnSynthesized(short* wav, int count, espeak_EVENT* events) {
    auto& job = *static_cast<JobContext*>(events->user_data);
    std::vector<synthesis::WordMark> words;
    const auto characters = static_cast<std::int32_t>(job.offsets.size()) - 1;
    for (const espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type != espeakEVENT_WORD || event->length <= 0) continue;
        // espeak-ng counts characters from 1; a word must lie within the text and follow the one before.
        const std::int32_t first = event->text_position - 1;
        const std::int32_t last = std::min(first + event->length, characters);
        if (first < 0 || first >= characters || first < job.lastCharacter) continue;
        job.lastCharacter = first;
        const std::int32_t position = job.offsets[first];
        words.push_back({event->sample, position, job.offsets[last] - position});
    }
    const std::span<const std::int16_t> samples(wav, wav ? static_cast<std::size_t>(count) : 0);
    if (!job.output.Emit(samples, words)) job.stopped = true;
    return job.stopped ? 1 : 0;  // 1 ends the synthesis at once; espeak_Cancel would not
}

}  // namespace

EspeakEngine::EspeakEngine() {
    espeak_ng_InitializePath(nullptr);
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

bool EspeakEngine::Speak(const synthesis::Synthesize& request, worker::SpeechOutput& output) {
    if (!problem_.empty() || request.voice.empty()) return false;
    if (loadedVoice_ != request.voice) {
        if (espeak_SetVoiceByName(request.voice.c_str()) != EE_OK) return false;
        loadedVoice_ = request.voice;
    }
    // espeak-ng speaks no slower than its minimum rate; slower rates are its slowest speech, stretched.
    std::optional<worker::SlowedOutput> slowed;
    if (request.wordsPerMinute < espeakRATE_MINIMUM)
        slowed.emplace(output, static_cast<double>(request.wordsPerMinute) / espeakRATE_MINIMUM);
    espeak_SetParameter(espeakRATE, std::max(request.wordsPerMinute, espeakRATE_MINIMUM), 0);
    espeak_SetParameter(espeakVOLUME, request.amplitude, 0);

    const PreparedText text = PrepareText(request.text);
    JobContext job{slowed ? *slowed : output, text.offsets};
    const espeak_ERROR result =
        espeak_Synth(text.utf8.c_str(), text.utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &job);
    if (result == EE_OK && slowed && !job.stopped && !slowed->Finish()) job.stopped = true;
    return result == EE_OK || job.stopped;
}
