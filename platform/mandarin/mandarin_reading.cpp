/*
 * Gives each Han character of a text its syllable and spoken tone. The text is cut into words
 * first, because the dictionary reading and the polyphone model both depend on the word. Each
 * character is then sounded on its own, and the tone changes run last over the whole row of
 * sounds.
 */
#include "platform/mandarin/mandarin_reading.h"

#include "platform/mandarin/polyphone_choice.h"
#include "platform/mandarin/tone_changes.h"
#include "platform/text/characters.h"

namespace mandarin {

namespace {

// Zeroing the last part lets two codes be compared by spelling and citation tone alone.
table::SyllableCode CitationOnly(table::SyllableCode syllable) {
    return table::MakeSyllable(table::SpellingOf(syllable), table::CitationToneOf(syllable), 0);
}

// The syllable the dictionary gives character @p at of word @p word, or none.
table::SyllableCode DictionarySyllable(const CutText& cut, std::size_t word, std::int32_t at) {
    const table::SyllableCode* reading = cut.wordReadings[word];
    if (!reading) return 0;
    // Readings have one entry per UTF-16 unit, not per character, hence the difference of starts.
    return reading[cut.Start(at) - cut.Start(cut.wordStarts[word])];
}

CharacterSound SoundOf(const MandarinTable& table, const CutText& cut, std::size_t word, std::int32_t at) {
    const char32_t c = cut.Character(at);
    const table::SyllableCode inWord = DictionarySyllable(cut, word, at);
    CharacterSound sound{inWord, table::SpokenToneOf(inWord)};
    // A word the user gave is final: neither the model nor the fallback below may alter it.
    if (cut.userWords[word]) return sound;
    if (const table::Polyphone* polyphone = table.Polyphone(c)) {
        const table::SyllableCode chosen = ChooseReading(table, *polyphone, cut, word, at);
        // The word's neutral tone stays where the model agrees with the dictionary on the syllable.
        if (chosen && CitationOnly(chosen) != CitationOnly(inWord)) sound = {chosen, table::CitationToneOf(chosen)};
    }
    // Reached when neither the word nor the model gave a syllable; the character's first listed
    // reading is then used.
    if (!sound.syllable) {
        const auto readings = table.Readings(c);
        if (!readings.empty()) sound = {readings.front().syllable, table::CitationToneOf(readings.front().syllable)};
    }
    return sound;
}

}  // namespace

MandarinReading ReadMandarin(const MandarinTable& table, std::u16string_view text,
                             std::span<const UserWord> userWords) {
    MandarinReading reading{CutIntoWords(table, text, userWords), {}};
    const CutText& cut = reading.cut;
    // Characters that are not Han keep the empty sound made here, so indexes match the cut's
    // characters.
    reading.sounds.resize(cut.characters.size());
    for (std::size_t word = 0; word < cut.WordCount(); ++word)
        for (std::int32_t at = cut.wordStarts[word]; at < cut.wordStarts[word + 1]; ++at)
            if (text::IsHan(cut.Character(at)))
                reading.sounds[static_cast<std::size_t>(at)] = SoundOf(table, cut, word, at);
    ChangeTones(table, cut, reading.sounds);
    return reading;
}

}  // namespace mandarin
