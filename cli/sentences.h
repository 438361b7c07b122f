#pragma once

#include <cstdint>
#include <string_view>

namespace say {

/**
 * Whether a sentence begins at @p at in @p text: at the start, after
 * terminal punctuation of any script (with only blanks, and quotation
 * marks or brackets that close it or open the next, between; not the full
 * stop of an initial or a title such as "Mrs.", nor one inside a word such
 * as "www.debian.org"), or after a blank line (a heading, a paragraph
 * without a full stop), or after a short line that ends without a mark (a
 * title, a line of verse; see text::LineBreakEndsClause). Any other single
 * line break, as in hard-wrapped text, is only a space.
 */
bool BeginsSentence(std::u16string_view text, std::int32_t at);

}  // namespace say
