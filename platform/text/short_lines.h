#pragma once

#include <cstddef>
#include <string_view>

/**
 * Line breaks that end a clause where no punctuation does. A single line
 * break in wrapped prose is only a space; but a short line without a mark
 * at its end (a title, an author's line, a line of verse) is not run into
 * the next.
 */
namespace text {

/** The most columns (two for a Chinese character) a line may take to be short: wrapped prose runs wider. */
constexpr std::size_t kShortLineColumns = 50;

/**
 * Whether the line break at @p at of @p text (its LF, or a CR not followed
 * by one) ends a clause: the line before it has words, is short and ends
 * in no punctuation or hyphen, and a line with words follows at once.
 */
bool LineBreakEndsClause(std::u16string_view text, std::size_t at);

}  // namespace text
