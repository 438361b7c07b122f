#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/chinese/reading_table.h"
#include "platform/chinese/user_words.h"

namespace chinese {

/**
 * A text's characters, cut into words: each run of Han characters into the
 * dictionary's words, by the likeliest cut (the one whose words' shares
 * multiply to the most, as a unigram model of the language has it), and
 * every other character a word of its own.
 */
struct CutText {
    std::u16string_view text;  // the text cut, which must outlive the cut
    std::vector<char32_t> characters;
    /** Where each character begins in the text, in UTF-16 code units, and the text's length after the last. */
    std::vector<std::int32_t> starts;
    /** The character each word begins with, and the number of characters after the last word. */
    std::vector<std::int32_t> wordStarts;
    /** Each word's syllables in the dictionary, one per UTF-16 code unit; null for a word of one character. */
    std::vector<const table::SyllableCode*> wordReadings;
    /** Whether each word is the user's own, read as they gave it whatever its context. */
    std::vector<bool> userWords;

    char32_t Character(std::int32_t i) const { return characters[static_cast<std::size_t>(i)]; }
    std::int32_t Start(std::int32_t i) const { return starts[static_cast<std::size_t>(i)]; }
    std::size_t WordCount() const { return wordReadings.size(); }
    std::int32_t WordLength(std::size_t word) const { return wordStarts[word + 1] - wordStarts[word]; }
};

/** @p text cut into words; a word of @p userWords always stands as a word where it is written. */
CutText CutIntoWords(const ReadingTable& table, std::u16string_view text, std::span<const UserWord> userWords = {});

}  // namespace chinese
