#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "voice_settings.h"

/**
 * One piece of speech synthesized by espeak-ng. Runs on the synthesis
 * thread only: espeak-ng is one engine per process and not reentrant.
 */
namespace speech {

/** espeak-ng's output: 22050 samples a second, 16-bit, one channel. */
constexpr int kSynthesisRate = 22050;

/** A word being heard from a sample on: where it stands in the spoken text (UTF-16 code units). */
struct WordMark {
    std::int64_t sample; /**< counted from the start of the piece's speech */
    std::int32_t position;
    std::int32_t length;
};

/** Where synthesized speech goes. */
class SynthesisSink {
public:
    virtual ~SynthesisSink() = default;
    /**
     * Takes the next samples, with the words that begin among them (their
     * sample numbers counted from the start of this piece). Returning false
     * stops the synthesis of the piece at once.
     */
    virtual bool Accept(std::span<const std::int16_t> samples, std::span<const WordMark> words) = 0;
};

/**
 * Speaks text[start, end) with @p settings into @p sink, as fast as the
 * engine goes. Word positions are reported within the whole text. Returns
 * false when espeak-ng could not speak (it did not start, or the sink stopped it).
 */
bool SynthesizePiece(const VoiceSettings& settings, std::u16string_view text, std::size_t start, std::size_t end,
                     SynthesisSink& sink);

}  // namespace speech
