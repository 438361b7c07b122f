/*
 * Converts UTF-16 to UTF-8 one character at a time, noting where each began, so that a character
 * count in the result leads back to the source.
 */
#include "worker/espeak/prepared_text.h"

#include "platform/automation/utf.h"
#include "platform/text/characters.h"

using text::IsLowSurrogate;

PreparedText PrepareText(std::u16string_view text) {
    PreparedText prepared;
    // Three bytes per unit is the most UTF-8 needs; a surrogate pair takes four for its two.
    prepared.utf8.reserve(text.size() * 3);
    prepared.offsets.reserve(text.size() + 1);
    std::u16string character;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool pairStart = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
        // An "a", a surrogate pair and a "b" give 0, 1, 3, then 4 as the end.
        prepared.offsets.push_back(static_cast<std::int32_t>(i));
        if (pairStart) {
            character.assign({c, text[i + 1]});
            ++i;
        } else {
            // Control characters would end or confuse the synthesizer's input.
            const bool control = (c < 0x20 && c != u'\n' && c != u'\t') || c == 0x7F;
            character.assign(1, control ? u' ' : c);
        }
        prepared.utf8 += automation::Utf16ToUtf8(character);
    }
    // Lets a word that reaches the end of the text look up its end like any other.
    prepared.offsets.push_back(static_cast<std::int32_t>(text.size()));
    return prepared;
}
