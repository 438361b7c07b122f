/*
 * Turns the pinyin entries of a pronunciation list into words with one syllable code per UTF-16
 * unit. Entries without pinyin are skipped; one that fails the checks adds a message to problems,
 * and the loop goes on to the next.
 */
#include "platform/chinese/user_words.h"

#include <algorithm>

#include "platform/automation/utf.h"
#include "platform/text/characters.h"

namespace chinese {

std::vector<UserWord> UserWordsOf(const ReadingTable& table, const language::PronunciationList& list,
                                  std::vector<std::string>& problems) {
    std::vector<UserWord> words;
    for (const language::Pronunciation& entry : list.entries) {
        if (!entry.pinyin) continue;
        // The syllables, a tone number ending each: "chong2qing4" is chong2, qing4.
        std::vector<table::SyllableCode> syllables;
        std::string letters;
        bool known = true;
        for (const char c : automation::Utf16ToUtf8(entry.spoken)) {
            if (c < '1' || c > '5') {
                letters += c;
                continue;
            }
            const unsigned spelling = table.SpellingPlace(letters);
            known = known && spelling != 0;
            // The digit serves as both citation and spoken tone, so "chong2" gets 2 for each.
            syllables.push_back(table::MakeSyllable(spelling, c - '0', c - '0'));
            letters.clear();
        }
        // Low surrogates are left out, so a surrogate pair counts as one character.
        const auto characters = static_cast<std::size_t>(
            std::count_if(entry.word.begin(), entry.word.end(), [](char16_t c) { return !text::IsLowSurrogate(c); }));
        if (!known || syllables.size() != characters) {
            problems.push_back(automation::Utf16ToUtf8(entry.word) + ": not a Mandarin syllable for each character: " +
                               automation::Utf16ToUtf8(entry.spoken));
            continue;
        }
        // A character's syllable at its first code unit, as the table has them.
        UserWord word{entry.word, {}};
        auto syllable = syllables.begin();
        // The count check above keeps the iterator within the syllables: a pair followed by a
        // single unit takes two and yields first, 0, second.
        for (const char16_t unit : entry.word) word.reading.push_back(text::IsLowSurrogate(unit) ? 0 : *syllable++);
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace chinese
