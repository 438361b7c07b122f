#include "platform/chinese/cantonese_reading.h"

#include <cmath>

namespace chinese {

namespace {

// A character's reading counts as its own, whatever its context, where this share of its uses have it.
const float kClearLogShare = std::log(0.9f);

}  // namespace

SyllableReading ReadCantonese(const ReadingTable& table, std::u16string_view text) {
    // A character that is a word of its own keeps its reading only where that is clear (哋 dei6, 喇 laa3); else it is
    // left to espeak-ng's Cantonese, whose dictionary knows words the table's does not (行長 in 銀行行長).
    return ReadSyllables(table, text, {}, [&table](const CutText& cut, std::size_t word, std::int32_t at) {
        if (cut.wordReadings[word]) return DictionarySound(table, cut, word, at);
        const auto readings = table.Readings(cut.Character(at));
        if (readings.empty() || readings.front().logShare < kClearLogShare) return CharacterSound{};
        return CharacterSound{readings.front().syllable, table::CitationToneOf(readings.front().syllable)};
    });
}

}  // namespace chinese
