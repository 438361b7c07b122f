/*
 * Answers questions about single code points from ICU's property tables, and reads those code
 * points out of UTF-16 and UTF-8 views. A character fetched from either encoding can be handed to
 * the predicates as it is. CutStrength ranks places to cut by combining the predicates, while
 * TerminalColumns walks a whole UTF-16 text itself. The functions keep no state between calls.
 */
#include "platform/text/characters.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

namespace text {

bool IsBlank(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool IsLineBreak(char32_t c) { return c == U'\n' || c == U'\r' || c == U'\u0085' || c == U'\u2028' || c == U'\u2029'; }

bool IsSentenceEnd(char32_t c) { return c == U'…' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_S_TERM); }

bool IsClauseEnd(char32_t c) {
    // Terminal_Punctuation covers full stops too, so sentence marks are ruled out first.
    return !IsSentenceEnd(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_TERMINAL_PUNCTUATION);
}

bool IsOpening(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_START_PUNCTUATION || type == U_INITIAL_PUNCTUATION;
}

bool IsClosing(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_END_PUNCTUATION || type == U_FINAL_PUNCTUATION;
}

bool IsUnspaced(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    // The letter test leaves out the digits and combining marks of these scripts.
    return U_SUCCESS(status) && u_isalpha(static_cast<UChar32>(c)) && uscript_breaksBetweenLetters(script);
}

bool IsLetterOrDigit(char32_t c) { return u_isalnum(static_cast<UChar32>(c)); }

bool IsInvisibleControl(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

bool IsHan(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    // 〇 is a letter-number to Unicode, not a letter, so it has to be named.
    return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HAN &&
           (u_isalpha(static_cast<UChar32>(c)) || c == U'〇');
}

namespace {

bool IsEastAsianWideNotHangul(char32_t c) {
    const auto width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    if (width != U_EA_WIDE && width != U_EA_FULLWIDTH && width != U_EA_HALFWIDTH) return false;
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(c), &status) != USCRIPT_HANGUL;
}

}  // namespace

bool JoinsAcrossLineBreak(char32_t before, char32_t after) {
    return IsEastAsianWideNotHangul(before) && IsEastAsianWideNotHangul(after);
}

int CutStrength(char32_t c) {
    // Line breaks are also blanks: tested after IsBlank, they would score 1 instead of 3.
    if (IsSentenceEnd(c) || IsLineBreak(c)) return 3;
    if (IsClauseEnd(c)) return 2;
    return IsBlank(c) ? 1 : 0;
}

std::size_t TerminalColumns(std::u16string_view text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = CharacterAt(text, at);
        at += c > 0xFFFF ? 2 : 1;
        const auto width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
        // The index has already moved on, so skipping a mark cannot stall the loop.
        if (u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK) continue;
        columns += width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
    }
    return columns;
}

char32_t CharacterAt(std::u16string_view text, std::size_t at) {
    // The index must lie inside the text. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    const char16_t unit = text[at];
    if (IsHighSurrogate(unit) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]))
        return 0x10000 + ((unit - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    return unit;
}

char32_t CharacterBefore(std::u16string_view text, std::size_t end) {
    // The end must be at least 1, or the index wraps around.
    const char16_t unit = text[end - 1];
    if (IsLowSurrogate(unit) && end >= 2 && IsHighSurrogate(text[end - 2])) return CharacterAt(text, end - 2);
    return unit;
}

char32_t CharacterAt(std::string_view text, std::size_t at) {
    // Reads past the end yield 0, so a truncated sequence stays within the view.
    const auto byte = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(at);
    if (lead < 0x80) return lead;
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0) return 0;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes. E4
    // B8 AD starts as 4, then becomes 0x138 and 0x4E2D.
    char32_t c = lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) c = (c << 6) | (byte(at + i) & 0x3F);
    return c;
}

char32_t LastCharacter(std::string_view text) {
    std::size_t at = text.size();
    while (at > 0 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80) --at;
    // The loop stops just past the lead byte, hence the step back; a text of nothing but
    // continuation bytes gives 0.
    return at > 0 ? CharacterAt(text, at - 1) : 0;
}

}  // namespace text
