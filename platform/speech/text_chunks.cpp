#include "text_chunks.h"

#include "platform/text/characters.h"

namespace speech {

namespace {

// A piece shorter than this is not cut at a weaker boundary than needed.
constexpr std::size_t kMinChunkLength = 40;

}  // namespace

std::size_t ChunkEnd(std::u16string_view text, std::size_t start, std::size_t maxLength) {
    const std::size_t limit = start + maxLength;
    if (text.size() <= limit) return text.size();
    // The latest boundary of the strongest kind that still leaves a piece of some length.
    for (int strength = 3; strength >= 1; --strength) {
        for (std::size_t end = limit; end > start + kMinChunkLength; --end)
            if (text::CutStrength(text::CharacterBefore(text, end)) >= strength) return end;
    }
    return text::IsLowSurrogate(text[limit]) ? limit - 1 : limit;
}

}  // namespace speech
