#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/chinese/table_format.h"

/**
 * The Mandarin front end's dictionary and polyphone model, as the build
 * compiled them (table_format.h), mapped read-only into memory: the page
 * cache holds one copy for every process that reads Chinese, and each
 * process holds only the pages its texts touched.
 */
namespace chinese {

class ReadingTable {
public:
    /**
     * The table in the file @p path; Usable() is false, with Problem() saying
     * why, where it is missing, unreadable or not a table of this build.
     */
    explicit ReadingTable(const std::filesystem::path& path);
    ~ReadingTable();
    ReadingTable(const ReadingTable&) = delete;
    ReadingTable& operator=(const ReadingTable&) = delete;

    bool Usable() const { return header_ != nullptr; }
    const std::string& Problem() const { return problem_; }

    /** A word of the dictionary: its characters' UTF-16 code units, the share of words it is, its syllables. */
    struct Word {
        std::size_t length = 0;  // in UTF-16 code units
        float logShare = 0;
        const table::SyllableCode* reading = nullptr;  // one per code unit; a character's at its first unit
    };

    /**
     * Calls @p found with each word of two characters or more that @p text
     * begins with, shortest first.
     */
    template <typename Found>
    void WordsAt(std::u16string_view text, Found found) const;

    /** How often @p c is written as a word of its own, as the logarithm of its share of all words. */
    float CharacterLogShare(char32_t c) const;
    /** The readings of @p c, the usual first, each with the logarithm of its share; empty where it has none. */
    std::span<const table::CharacterReading> Readings(char32_t c) const;

    /** The model that chooses the reading of @p c in its context; null where it has none. */
    const table::Polyphone* Polyphone(char32_t c) const;
    std::span<const table::SyllableCode> Classes(const table::Polyphone& polyphone) const;
    /** The weights of @p feature for each of @p polyphone's classes; empty where the model does not know it. */
    std::span<const float> Weights(const table::Polyphone& polyphone, std::uint64_t feature) const;

    /** The letters of a syllable's spelling: "hang". */
    std::string_view Spelling(table::SyllableCode syllable) const;
    /** The place of the spelling @p letters ("hang", "lv") among the table's; 0 where Mandarin has none such. */
    unsigned SpellingPlace(std::string_view letters) const;

private:
    template <typename Record>
    std::span<const Record> Section(table::Section section) const {
        return {reinterpret_cast<const Record*>(bytes_ + section.offset), section.count};
    }
    std::size_t KeyEnd(std::size_t word) const;
    const table::Character* FindCharacter(char32_t c) const;

    const char* bytes_ = nullptr;
    std::size_t size_ = 0;
    const table::Header* header_ = nullptr;
    std::span<const table::Word> words_;
    std::span<const char16_t> keyUnits_;
    std::span<const table::SyllableCode> readingUnits_;
    std::string problem_;
};

template <typename Found>
void ReadingTable::WordsAt(std::u16string_view text, Found found) const {
    // The words that begin with the text's first n units lie together in the sorted list, and within them those
    // that go on with the next unit: each further unit narrows the range by two binary searches.
    std::size_t from = 0, to = words_.size();
    const std::size_t longest = std::min<std::size_t>(text.size(), header_ ? header_->longestWord : 0);
    for (std::size_t n = 1; n <= longest && from < to; ++n) {
        const char16_t unit = text[n - 1];
        const auto unitOf = [this](std::size_t word, std::size_t n) {
            const std::size_t start = words_[word].keyStart;
            return start + n - 1 < KeyEnd(word) ? static_cast<int>(keyUnits_[start + n - 1]) : -1;
        };
        std::size_t low = from, high = to;
        while (low < high) {  // the first word whose n-th unit is not below the text's
            const std::size_t middle = low + (high - low) / 2;
            if (unitOf(middle, n) < unit)
                low = middle + 1;
            else
                high = middle;
        }
        from = low;
        high = to;
        while (low < high) {  // the first word whose n-th unit is above it
            const std::size_t middle = low + (high - low) / 2;
            if (unitOf(middle, n) <= unit)
                low = middle + 1;
            else
                high = middle;
        }
        to = low;
        if (from < to && KeyEnd(from) - words_[from].keyStart == n)
            found(Word{n, words_[from].logShare, readingUnits_.data() + words_[from].keyStart});
    }
}

}  // namespace chinese
