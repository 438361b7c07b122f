#include "espeak_synthesis.h"

#include <espeak-ng/speak_lib.h>

#include <string>
#include <vector>

#include "text_chunks.h"

namespace speech {

namespace {

// What the synthesis callback needs of the piece being spoken. Only the
// synthesis thread touches it.
struct PieceContext {
    SynthesisSink* sink;
    const std::vector<std::int32_t>* offsets;  // character index -> UTF-16 offset in the whole text
    std::int32_t lastPosition;
    bool stopped;
};
PieceContext* current = nullptr;
std::string loadedVoice;

int OnSynthesized(short* wav, int count, espeak_EVENT* events) {
    PieceContext& piece = *current;
    std::vector<WordMark> words;
    const auto characters = static_cast<std::int32_t>(piece.offsets->size()) - 1;
    for (const espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type != espeakEVENT_WORD || event->length <= 0) continue;
        // espeak-ng counts characters from 1; a word must lie within the piece and follow the one before.
        const std::int32_t first = event->text_position - 1;
        const std::int32_t last = std::min(first + event->length, characters);
        if (first < 0 || first >= characters || first < piece.lastPosition) continue;
        piece.lastPosition = first;
        const std::int32_t position = (*piece.offsets)[first];
        words.push_back({event->sample, position, (*piece.offsets)[last] - position});
    }
    const std::span<const std::int16_t> samples(wav, wav ? static_cast<std::size_t>(count) : 0);
    if (!piece.sink->Accept(samples, words)) piece.stopped = true;
    return piece.stopped ? 1 : 0;  // 1 ends the synthesis at once; espeak_Cancel would not
}

}  // namespace

bool SynthesizePiece(const VoiceSettings& settings, std::u16string_view text, std::size_t start, std::size_t end,
                     SynthesisSink& sink) {
    if (settings.voice.identifier.empty()) return false;
    if (loadedVoice != settings.voice.identifier) {
        if (espeak_SetVoiceByName(settings.voice.identifier.c_str()) != EE_OK) return false;
        loadedVoice = settings.voice.identifier;
    }
    espeak_SetParameter(espeakRATE, WordsPerMinute(settings.rate), 0);
    espeak_SetParameter(espeakVOLUME, Amplitude(settings.volume), 0);

    const PreparedChunk chunk = PrepareChunk(text, start, end);
    PieceContext piece{&sink, &chunk.offsets, 0, false};
    current = &piece;
    espeak_SetSynthCallback(OnSynthesized);
    const espeak_ERROR result = espeak_Synth(chunk.utf8.c_str(), chunk.utf8.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    current = nullptr;
    return result == EE_OK && !piece.stopped;
}

}  // namespace speech
