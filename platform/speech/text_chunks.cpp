#include "text_chunks.h"

namespace speech {

namespace {

// A piece shorter than this is not cut at a weaker boundary than needed.
constexpr std::size_t kMinChunkLength = 40;

bool IsSentenceEnd(char16_t c) {
    return c == u'.' || c == u'!' || c == u'?' || c == u'\n' || c == u'。' || c == u'！' || c == u'？' || c == u'；' ||
           c == u';' || c == u'…';
}

bool IsClauseEnd(char16_t c) { return c == u',' || c == u'，' || c == u'、' || c == u':' || c == u'：'; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000'; }

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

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
