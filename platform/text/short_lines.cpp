#include "platform/text/short_lines.h"

#include "platform/text/characters.h"

namespace text {

bool LineBreakEndsClause(std::u16string_view text, std::size_t at) {
    if (at >= text.size() ||
        !(text[at] == u'\n' || (text[at] == u'\r' && (at + 1 == text.size() || text[at + 1] != u'\n'))))
        return false;
    // The next line has words at once: after a blank line the paragraph has ended anyway.
    std::size_t next = at + 1;
    while (next < text.size() && IsBlank(text[next]) && !IsLineBreak(text[next])) ++next;
    if (next == text.size() || IsLineBreak(text[next])) return false;
    std::size_t end = at > 0 && text[at] == u'\n' && text[at - 1] == u'\r' ? at - 1 : at;  // CR LF is one break
    while (end > 0 && IsBlank(text[end - 1]) && !IsLineBreak(text[end - 1])) --end;
    if (end == 0 || IsLineBreak(text[end - 1])) return false;
    const char32_t last = CharacterBefore(text, end);
    if (IsSentenceEnd(last) || IsClauseEnd(last) || last == U'-' || last == U'\u00AD') return false;
    std::size_t start = end;
    while (start > 0 && !IsLineBreak(text[start - 1])) {
        --start;
        if (end - start > 2 * kShortLineColumns) return false;
    }
    return TerminalColumns(text.substr(start, end - start)) < kShortLineColumns;
}

}  // namespace text
