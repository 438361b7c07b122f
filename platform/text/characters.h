#pragma once

/**
 * What the characters of a text are to the places that cut it or read it:
 * one classification, so that every place agrees on where a sentence ends.
 */
namespace text {

/** A blank between words: space, tab, line breaks and the ideographic space. */
bool IsBlank(char16_t c);

/** A mark that ends a sentence (in any of the scripts the voices read), or a line break. */
bool IsSentenceEnd(char16_t c);

/** A mark that ends a clause within a sentence: commas, the ideographic enumeration comma, colons. */
bool IsClauseEnd(char16_t c);

/** The second half of a UTF-16 surrogate pair: no place to cut a text. */
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace text
