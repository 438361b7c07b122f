#include "cli/sentences.h"

#include <algorithm>

#include "platform/text/characters.h"
#include "platform/text/short_lines.h"

namespace say {

bool BeginsSentence(std::u16string_view text, std::int32_t at) {
    int lineBreaks = 0;
    for (std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(std::max(at, 0)), text.size()); end > 0;) {
        const char32_t c = text::CharacterBefore(text, end);
        if (text::IsSentenceEnd(c)) return true;
        // A sentence's closing quote or bracket is its own, an opening one the next sentence's.
        if (text::IsClosing(c) || text::IsOpening(c)) {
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
