#include "text_chunks.h"

#include "platform/text/characters.h"

namespace speech {

using text::IsBlank;
using text::IsClauseEnd;
using text::IsLowSurrogate;
using text::IsSentenceEnd;

namespace {

// A piece shorter than this is not cut at a weaker boundary than needed.
constexpr std::size_t kMinChunkLength = 40;

}  // namespace

std::size_t ChunkEnd(std::u16string_view text, std::size_t start, std::size_t maxLength) {
    const std::size_t limit = start + maxLength;
    if (text.size() <= limit) return text.size();
    // The latest boundary of the strongest kind that still leaves a piece of some length.
    for (auto isBoundary : {IsSentenceEnd, IsClauseEnd, IsBlank}) {
        for (std::size_t end = limit; end > start + kMinChunkLength; --end)
            if (isBoundary(text[end - 1])) return end;
    }
    return IsLowSurrogate(text[limit]) ? limit - 1 : limit;
}

}  // namespace speech
