#pragma once

#include <cstddef>
#include <string_view>

/**
 * What the characters of a text are to the places that cut it or read it:
 * one classification, from the Unicode properties ICU keeps, so that every
 * place agrees on where a sentence ends and where a word may begin.
 */
namespace text {

/** A blank between words (Unicode's White_Space): spaces, tabs, line breaks, the ideographic space. */
bool IsBlank(char32_t c);

/** A line break: line feed, carriage return, next line, line and paragraph separators. */
bool IsLineBreak(char32_t c);

/**
 * A mark that ends a sentence, in any script (Unicode's Sentence_Terminal:
 * . ! ? 。 ！ ？ । ॥ ። ؟ ۔ ։ ။ ...), or an ellipsis, with which sentences
 * trail off.
 */
bool IsSentenceEnd(char32_t c);

/** A mark that ends a clause but not a sentence (Unicode's Terminal_Punctuation otherwise): , ; : 、 ， ； ： ។ ... */
bool IsClauseEnd(char32_t c);

/** An opening bracket or quotation mark (Unicode's Ps and Pi: “ 「 《 （ ( [): it belongs to what follows it. */
bool IsOpening(char32_t c);
/** A closing bracket or quotation mark (Pe and Pf: ” 」 》 ） ) ]): it belongs to what comes before it. */
bool IsClosing(char32_t c);
/** A typewriter's quotation mark, " or ': it opens or closes by where it stands. */
inline bool IsStraightQuote(char32_t c) { return c == U'"' || c == U'\''; }

/**
 * A letter of a script written without blanks between its words, where a
 * text may be cut between any two letters: Han, kana, Thai, Lao, Khmer,
 * Myanmar (ICU's uscript_breaksBetweenLetters).
 */
bool IsUnspaced(char32_t c);

/**
 * Whether a line break between @p before and @p after, in text wrapped to
 * lines, stands for no space at all: both are East Asian wide, fullwidth or
 * halfwidth characters other than Hangul (Chinese and Japanese letters and
 * their punctuation), as CSS Text has it. Elsewhere it is a space.
 */
bool JoinsAcrossLineBreak(char32_t before, char32_t after);

/**
 * How many columns @p text takes on a terminal: two for each East Asian wide
 * or fullwidth character (Chinese, Japanese, Korean), none for a combining
 * mark, one for the rest.
 */
std::size_t TerminalColumns(std::u16string_view text);

/** How strong a place to cut a text the place after @p c is: 3 after a sentence or a line, 2 after a clause, 1 after a
 * blank, 0 none. */
int CutStrength(char32_t c);

/** A letter or a digit of any script (Unicode's L and Nd categories). */
bool IsLetterOrDigit(char32_t c);

/**
 * A character that is not seen but changes what is around it: a control
 * (Unicode's Cc: C0 and C1 controls, the terminal's escapes) or a format
 * character (Cf: U+202E and the other bidirectional controls, zero-width
 * marks).
 */
bool IsInvisibleControl(char32_t c);

/** A Han character, as Chinese is written (Unicode's Han script, letters and 〇). */
bool IsHan(char32_t c);

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

/** The character that begins at UTF-16 index @p at of @p text (a lone surrogate stands for itself). */
char32_t CharacterAt(std::u16string_view text, std::size_t at);
/** The character that ends just before UTF-16 index @p end of @p text. */
char32_t CharacterBefore(std::u16string_view text, std::size_t end);

/** The character whose UTF-8 bytes begin at @p at of @p text; 0 for bytes that begin none, or past the end. */
char32_t CharacterAt(std::string_view text, std::size_t at);
/** The character that ends UTF-8 @p text; 0 for an empty text. */
char32_t LastCharacter(std::string_view text);

}  // namespace text
