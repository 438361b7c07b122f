#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/chinese/pinyin.h"
#include "platform/chinese/reading_table.h"
#include "platform/chinese/user_words.h"
#include "platform/chinese/word_cut.h"
#include "platform/text/characters.h"

namespace chinese {

/** How one character is read; none of it for a character that is not Han or has no known reading. */
struct CharacterSound {
    table::SyllableCode syllable = 0;  // its spelling and citation tone
    unsigned spokenTone = 0;           // as it is spoken, after the tone changes of connected speech
    bool rhotic = false;               // an erhua r ends it: the 儿 after it is said as that r
    bool silent = false;               // the 儿 of an erhua, said as the r of the syllable before

    Sound Citation() const { return {syllable, table::CitationToneOf(syllable), rhotic}; }
    Sound Spoken() const { return {syllable, spokenTone, rhotic}; }
};

/** A text cut into words, with the syllable each of its characters is read with. */
struct SyllableReading {
    CutText cut;
    std::vector<CharacterSound> sounds;  // one per character of the cut
};

/**
 * The syllable the dictionary gives character @p at of word @p word of
 * @p cut, or else the character's usual reading; none for a character that
 * has no reading.
 */
CharacterSound DictionarySound(const ReadingTable& table, const CutText& cut, std::size_t word, std::int32_t at);

/**
 * @p text cut into the words of @p table (the user's words among them), each
 * Han character read as @p sound says: DictionarySound, say. The text must
 * outlive the reading.
 */
template <typename Sound>
SyllableReading ReadSyllables(const ReadingTable& table, std::u16string_view text, std::span<const UserWord> userWords,
                              Sound sound) {
    SyllableReading reading{CutIntoWords(table, text, userWords), {}};
    const CutText& cut = reading.cut;
    reading.sounds.resize(cut.characters.size());
    for (std::size_t word = 0; word < cut.WordCount(); ++word)
        for (std::int32_t at = cut.wordStarts[word]; at < cut.wordStarts[word + 1]; ++at)
            if (text::IsHan(cut.Character(at))) reading.sounds[static_cast<std::size_t>(at)] = sound(cut, word, at);
    return reading;
}

}  // namespace chinese
