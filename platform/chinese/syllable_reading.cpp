/*
 * Finds a character's default reading, preferring the syllable its word gives it over the first of
 * its own readings.
 */
#include "platform/chinese/syllable_reading.h"

namespace chinese {

CharacterSound DictionarySound(const ReadingTable& table, const CutText& cut, std::size_t word, std::int32_t at) {
    if (const table::SyllableCode* reading = cut.wordReadings[word]) {
        // Word readings are indexed by code unit, counted from the word's start; a 0 there falls
        // through to the character's readings.
        const table::SyllableCode inWord = reading[cut.Start(at) - cut.Start(cut.wordStarts[word])];
        if (inWord) return {inWord, table::SpokenToneOf(inWord)};
    }
    const auto readings = table.Readings(cut.Character(at));
    if (readings.empty()) return {};
    return {readings.front().syllable, table::CitationToneOf(readings.front().syllable)};
}

}  // namespace chinese
