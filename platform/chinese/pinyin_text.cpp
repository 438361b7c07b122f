/*
 * Writes a finished reading out as text in two forms. SyllablesForSpeech works by words and
 * records which stretches of the original are kept or replaced, while PinyinForReaders works by
 * characters and returns only the joined text. Both pair each character of the cut with the sound
 * at the same index, so the two lists must match in length.
 */
#include "platform/chinese/pinyin_text.h"

#include "platform/automation/utf.h"
#include "platform/text/characters.h"

namespace chinese {

namespace {

// The bounds count characters but the text is indexed in UTF-16 units, so both go through Start;
// the upper one may be one past the last character.
std::u16string_view Characters(const CutText& cut, std::int32_t from, std::int32_t to) {
    const std::int32_t start = cut.Start(from);
    return cut.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(cut.Start(to) - start));
}

}  // namespace

language::RewrittenText SyllablesForSpeech(const SyllableReading& reading, const ReadingTable& table) {
    const CutText& cut = reading.cut;
    language::RewrittenText spoken;
    for (std::size_t word = 0; word < cut.WordCount(); ++word) {
        const std::int32_t from = cut.wordStarts[word], to = cut.wordStarts[word + 1];
        std::string pinyin;
        for (std::int32_t i = from; i < to; ++i) {
            const CharacterSound& sound = reading.sounds[static_cast<std::size_t>(i)];
            if (!sound.syllable) {
                // One unknown character discards the syllables gathered so far, so a word is never
                // half replaced.
                pinyin.clear();
                break;
            }
            if (!sound.silent) pinyin += Numbered(table, sound.Spoken());
        }
        const std::u16string_view original = Characters(cut, from, to);
        if (pinyin.empty()) {
            spoken.Keep(original);
            continue;
        }
        // The blank before a word that would run into the letters or digits before it stands for nothing.
        const std::u16string& before = spoken.Spoken();
        if (!before.empty() && text::IsLetterOrDigit(text::CharacterBefore(before, before.size())))
            spoken.Replace(0, u" ");
        // The length is in UTF-16 units, so a character stored as a surrogate pair counts as two.
        spoken.Replace(static_cast<std::int32_t>(original.size()), automation::Utf8ToUtf16(pinyin + " "));
    }
    return spoken;
}

std::string PinyinForReaders(const SyllableReading& reading, const ReadingTable& table, bool spoken) {
    const CutText& cut = reading.cut;
    std::string out;
    bool afterSyllable = false;
    for (std::size_t i = 0; i < cut.characters.size(); ++i) {
        const CharacterSound& sound = reading.sounds[i];
        const char32_t c = cut.characters[i];
        if (!sound.syllable) {
            // Only a letter or digit needs the blank; a comma stays attached to the syllable
            // before it.
            if (afterSyllable && text::IsLetterOrDigit(c)) out += ' ';
            out += automation::Utf16ToUtf8(
                Characters(cut, static_cast<std::int32_t>(i), static_cast<std::int32_t>(i + 1)));
            afterSyllable = false;
            continue;
        }
        // Skipping leaves afterSyllable as it was, so the syllable after a silent character is
        // still set apart.
        if (sound.silent) continue;
        // Text in out means an earlier character was written, so i - 1 is a valid index.
        if (afterSyllable || (!out.empty() && text::IsLetterOrDigit(cut.characters[i - 1]))) out += ' ';
        out += Marked(table, spoken ? sound.Spoken() : sound.Citation());
        afterSyllable = true;
    }
    return out;
}

}  // namespace chinese
