#include "cli/sentences.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

#include "platform/text/characters.h"
#include "platform/text/short_lines.h"

namespace say {

namespace {

// Titles that stand before a name, with their full stop: "Mrs. Patel" is one sentence.
constexpr std::u16string_view kTitles[] = {u"Mr", u"Mrs", u"Ms",  u"Dr",   u"Prof", u"St",  u"Mt",  u"Jr",
                                           u"Sr", u"Rev", u"Gen", u"Capt", u"Lt",   u"Col", u"Sgt", u"vs"};

// Whether the full stop at @p dot ends an abbreviation rather than a sentence: an initial ("J. R. R. Tolkien",
// "e.g.") or a title before a name.
bool EndsAbbreviation(std::u16string_view text, std::size_t dot) {
    std::size_t start = dot;
    while (start > 0 && text[start - 1] < 0x80 && std::isalpha(text[start - 1])) --start;
    if (start > 0 && !text::IsBlank(text[start - 1]) && text[start - 1] != u'.' && !text::IsOpening(text[start - 1]))
        return false;
    const std::u16string_view word = text.substr(start, dot - start);
    // "I." ends a sentence ("So did I.") more often than it is an initial.
    if (word.size() == 1) return word[0] != u'I';
    return std::find(std::begin(kTitles), std::end(kTitles), word) != std::end(kTitles);
}

}  // namespace

bool BeginsSentence(std::u16string_view text, std::int32_t at) {
    int lineBreaks = 0;
    const std::size_t start = std::min<std::size_t>(static_cast<std::size_t>(std::max(at, 0)), text.size());
    for (std::size_t end = start; end > 0;) {
        const char32_t c = text::CharacterBefore(text, end);
        if (text::IsSentenceEnd(c)) {
            // A Latin full stop or mark with a letter right after it is inside a word ("www.debian.org").
            if (c < 0x80 && end == start && start < text.size() && text[start] < 0x80 && std::isalnum(text[start]))
                return false;
            return c != U'.' || !EndsAbbreviation(text, end - 1);
        }
        // A sentence's closing quote or bracket is its own, an opening one the next sentence's.
        if (text::IsClosing(c) || text::IsOpening(c) || text::IsStraightQuote(c)) {
            end -= c > 0xFFFF ? 2 : 1;
            continue;
        }
        if (!text::IsBlank(c)) return false;
        // CR LF is one line break.
        if (text::IsLineBreak(c) && !(c == U'\r' && end < text.size() && text[end] == u'\n')) {
            if (++lineBreaks == 1 && text::LineBreakEndsClause(text, end - 1)) return true;
        }
        if (lineBreaks >= 2) return true;
        --end;
    }
    return true;  // the start of the text
}

}  // namespace say
