/*
 * Maps a compiled table file into memory and answers lookups straight from its bytes. The
 * constructor checks the header and the bounds of its sections; header_ is set only once they
 * pass, and so marks the table as usable. Lookups by code point or feature key are binary
 * searches, which depend on the sorted order of those sections. The spans, views and pointers
 * handed out point into the mapping, so they must not outlive the table.
 */
#include "platform/chinese/reading_table.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace chinese {

namespace {

// Whether every section of @p header lies within the @p size bytes of the table, aligned for its records.
bool SectionsFit(const table::Header& header, std::size_t size) {
    // The offset is compared before it is subtracted, so the unsigned difference cannot wrap, and
    // dividing by the record size avoids a product that might overflow. With size 100, offset 96
    // and 8-byte records, 4 / 8 leaves room for none.
    const auto fits = [size](table::Section section, std::size_t record) {
        return section.offset % alignof(std::uint64_t) == 0 && section.offset <= size &&
               section.count <= (size - section.offset) / record;
    };
    // Reading units must equal key units in number because a word's keyStart indexes both.
    return fits(header.spellings, sizeof(table::Spelling)) && fits(header.words, sizeof(table::Word)) &&
           fits(header.keyUnits, sizeof(char16_t)) && fits(header.readingUnits, sizeof(table::SyllableCode)) &&
           header.readingUnits.count == header.keyUnits.count && fits(header.characters, sizeof(table::Character)) &&
           fits(header.characterReadings, sizeof(table::CharacterReading)) &&
           fits(header.polyphones, sizeof(table::Polyphone)) && fits(header.classes, sizeof(table::SyllableCode)) &&
           fits(header.features, sizeof(table::Feature)) && fits(header.weights, sizeof(float));
}

}  // namespace

ReadingTable::ReadingTable(const std::filesystem::path& path) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // The message is built before close, which may overwrite errno.
    if (file < 0 || fstat(file, &status) != 0) {
        problem_ = path.string() + ": " + std::strerror(errno);
        if (file >= 0) close(file);
        return;
    }
    size_ = static_cast<std::size_t>(status.st_size);
    // A file shorter than the header is not mapped, so the header can be read in full below; it
    // shares the failure path of mmap itself.
    void* mapped = size_ >= sizeof(table::Header) ? mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file, 0) : MAP_FAILED;
    // The mapping stays valid after its descriptor is closed.
    close(file);
    if (mapped == MAP_FAILED) {
        problem_ = path.string() + ": not a Mandarin table";
        size_ = 0;
        return;
    }
    // A text reads a few records here and there: reading ahead around each would map pages nobody reads.
    madvise(mapped, size_, MADV_RANDOM);
    // Set before the header is checked, so that the destructor also unmaps a file that is
    // rejected.
    bytes_ = static_cast<const char*>(mapped);
    const auto* header = reinterpret_cast<const table::Header*>(bytes_);
    if (std::memcmp(header->magic, table::kMagic, sizeof table::kMagic) != 0 || !SectionsFit(*header, size_)) {
        problem_ = path.string() + ": not a Mandarin table of this build";
        return;
    }
    header_ = header;
    words_ = Section<table::Word>(header_->words);
    keyUnits_ = Section<char16_t>(header_->keyUnits);
    readingUnits_ = Section<table::SyllableCode>(header_->readingUnits);
}

ReadingTable::~ReadingTable() {
    if (bytes_) munmap(const_cast<char*>(bytes_), size_);
}

// A word stores only where its key starts. With keyStarts 0, 2 and 5 and 9 key units in all, the
// words end at 2, 5 and 9.
std::size_t ReadingTable::KeyEnd(std::size_t word) const {
    return word + 1 < words_.size() ? words_[word + 1].keyStart : keyUnits_.size();
}

const table::Character* ReadingTable::FindCharacter(char32_t c) const {
    if (!header_) return nullptr;
    const auto characters = Section<table::Character>(header_->characters);
    const auto found = std::lower_bound(characters.begin(), characters.end(), c,
                                        [](const table::Character& entry, char32_t c) { return entry.codePoint < c; });
    return found != characters.end() && found->codePoint == c ? &*found : nullptr;
}

float ReadingTable::CharacterLogShare(char32_t c) const {
    const table::Character* character = FindCharacter(c);
    // A character without an entry gets the share for unseen ones; 0 is returned only without a
    // usable table or where an entry says so.
    return character ? character->logShare : header_ ? header_->logUnseenShare : 0.0f;
}

std::span<const table::CharacterReading> ReadingTable::Readings(char32_t c) const {
    const table::Character* character = FindCharacter(c);
    if (!character) return {};
    const auto characters = Section<table::Character>(header_->characters);
    const auto readings = Section<table::CharacterReading>(header_->characterReadings);
    const std::size_t next = static_cast<std::size_t>(character - characters.data()) + 1;
    // Readings end where the next character's begin: firstReading 4 followed by 6 gives the two at
    // 4 and 5.
    const std::size_t end = next < characters.size() ? characters[next].firstReading : readings.size();
    if (character->firstReading > end || end > readings.size()) return {};
    return readings.subspan(character->firstReading, end - character->firstReading);
}

const table::Polyphone* ReadingTable::Polyphone(char32_t c) const {
    if (!header_) return nullptr;
    const auto polyphones = Section<table::Polyphone>(header_->polyphones);
    const auto found = std::lower_bound(polyphones.begin(), polyphones.end(), c,
                                        [](const table::Polyphone& entry, char32_t c) { return entry.codePoint < c; });
    if (found == polyphones.end() || found->codePoint != c) return nullptr;
    // Classes and Weights take subspans without checking, so the ranges are tested here. The
    // product is taken in 64 bits: 70,000 features of 70,000 classes would wrap in 32.
    const bool fits = found->firstClass <= header_->classes.count &&
                      found->classCount <= header_->classes.count - found->firstClass &&
                      found->firstFeature <= header_->features.count &&
                      found->featureCount <= header_->features.count - found->firstFeature &&
                      found->firstWeight <= header_->weights.count &&
                      static_cast<std::uint64_t>(found->featureCount) * found->classCount <=
                          header_->weights.count - found->firstWeight;
    return fits ? &*found : nullptr;
}

// The polyphone must come from Polyphone() of this same table, which has checked its ranges.
std::span<const table::SyllableCode> ReadingTable::Classes(const table::Polyphone& polyphone) const {
    return Section<table::SyllableCode>(header_->classes).subspan(polyphone.firstClass, polyphone.classCount);
}

std::span<const float> ReadingTable::Weights(const table::Polyphone& polyphone, std::uint64_t feature) const {
    const auto features =
        Section<table::Feature>(header_->features).subspan(polyphone.firstFeature, polyphone.featureCount);
    const auto found = std::lower_bound(features.begin(), features.end(), feature,
                                        [](const table::Feature& entry, std::uint64_t key) { return entry.key < key; });
    if (found == features.end() || found->key != feature) return {};
    // Weights lie feature by feature, one row each: with 3 classes, the feature at row 2 has the
    // weights at firstWeight + 6 to + 8.
    const std::size_t row = static_cast<std::size_t>(found - features.begin());
    return Section<float>(header_->weights)
        .subspan(polyphone.firstWeight + row * polyphone.classCount, polyphone.classCount);
}

std::string_view ReadingTable::Spelling(table::SyllableCode syllable) const {
    const auto spellings = Section<table::Spelling>(header_->spellings);
    const unsigned place = table::SpellingOf(syllable);
    if (place >= spellings.size()) return {};
    const char* letters = spellings[place].letters;
    // A spelling that fills all its letters has no terminating zero, hence the bounded length.
    return {letters, strnlen(letters, sizeof spellings[place].letters)};
}

unsigned ReadingTable::SpellingPlace(std::string_view letters) const {
    if (!header_ || letters.empty()) return 0;
    const auto spellings = Section<table::Spelling>(header_->spellings);
    // Place 0 is skipped because it is the answer for no match.
    for (std::size_t place = 1; place < spellings.size(); ++place)
        if (Spelling(table::MakeSyllable(static_cast<unsigned>(place), 0, 0)) == letters)
            return static_cast<unsigned>(place);
    return 0;
}

}  // namespace chinese
