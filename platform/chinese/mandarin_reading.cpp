#include "platform/chinese/mandarin_reading.h"

#include "platform/chinese/polyphone_choice.h"
#include "platform/chinese/tone_changes.h"

namespace chinese {

namespace {

table::SyllableCode CitationOnly(table::SyllableCode syllable) {
    return table::MakeSyllable(table::SpellingOf(syllable), table::CitationToneOf(syllable), 0);
}

// Its word's or its own syllable, unless the polyphone model chooses another; the user's words as given.
CharacterSound SoundOf(const ReadingTable& table, const CutText& cut, std::size_t word, std::int32_t at) {
    CharacterSound sound = DictionarySound(table, cut, word, at);
    const table::Polyphone* polyphone = cut.userWords[word] ? nullptr : table.Polyphone(cut.Character(at));
    if (!polyphone) return sound;
    const table::SyllableCode chosen = ChooseReading(table, *polyphone, cut, word, at);
    // The word's neutral tone stays where the model agrees with the dictionary on the syllable.
    if (chosen && CitationOnly(chosen) != CitationOnly(sound.syllable)) sound = {chosen, table::CitationToneOf(chosen)};
    return sound;
}

}  // namespace

SyllableReading ReadMandarin(const ReadingTable& table, std::u16string_view text, std::span<const UserWord> userWords) {
    SyllableReading reading = ReadSyllables(
        table, text, userWords,
        [&table](const CutText& cut, std::size_t word, std::int32_t at) { return SoundOf(table, cut, word, at); });
    ChangeTones(table, reading.cut, reading.sounds);
    return reading;
}

}  // namespace chinese
