#pragma once

#include <cstdint>

/**
 * The layout of a Chinese front end's table (mandarin.table, cantonese.table),
 * which the build compiles from data/mandarin/ and data/cantonese/
 * (tools/chinese/compile_table.cpp) and the front end maps into memory as it
 * stands (ReadingTable): one header, then
 * sections of fixed-size records at the offsets it gives, each aligned to
 * eight bytes, in the byte order of the machine that built it. Only what
 * a text needs is read, so a text touches few of its pages.
 */
namespace chinese::table {

inline constexpr char kMagic[8] = {'T', 'S', 'V', 'M', 'A', 'N', 'D', '2'};

/** Where a section lies in the table: its first byte and how many records it holds. */
struct Section {
    std::uint32_t offset = 0;
    std::uint32_t count = 0;
};

/**
 * A syllable as the table writes it: its spelling's place in the syllable
 * section, its citation tone as its romanization numbers it (Mandarin: 1 to
 * 4, 5 for the particles that have none; Cantonese: 1 to 6) and the tone it
 * is spoken with in its word (the same, or Mandarin's 5 where the word's
 * dictionary entry has it neutral). 0 is no known reading.
 */
using SyllableCode = std::uint16_t;
inline constexpr int kToneBits = 3;
constexpr SyllableCode MakeSyllable(unsigned spelling, unsigned citationTone, unsigned spokenTone) {
    return static_cast<SyllableCode>(spelling << (2 * kToneBits) | spokenTone << kToneBits | citationTone);
}
constexpr unsigned SpellingOf(SyllableCode code) { return code >> (2 * kToneBits); }
constexpr unsigned CitationToneOf(SyllableCode code) { return code & 7u; }
constexpr unsigned SpokenToneOf(SyllableCode code) { return code >> kToneBits & 7u; }

/** A syllable's spelling without its tone, in letters a to z ("zhuang", "lv" for lü), zero-padded. */
struct Spelling {
    char letters[8];
};

/**
 * A word of two characters or more, in the order of their UTF-16 code
 * units. Its characters are the key units from keyStart to the next word's
 * keyStart; the reading units at the same places are its syllables, one per
 * character (a character of two code units has its syllable at the first).
 */
struct Word {
    std::uint32_t keyStart;
    float logShare;  // the natural logarithm of the share of all words written that are this word
};

/** A character: its code point, how often it is written as a word of its own, and its readings. */
struct Character {
    std::uint32_t codePoint;
    float logShare;
    std::uint32_t firstReading;  // in the character readings section; they end where the next character's begin
};

/** One reading of a character, with the natural logarithm of the share of its uses that have it. */
struct CharacterReading {
    SyllableCode syllable;
    std::uint16_t unused;
    float logShare;
};

/**
 * A character whose reading a context model chooses: its readings (classes)
 * and its features, each with one weight per reading.
 */
struct Polyphone {
    std::uint32_t codePoint;
    std::uint32_t firstClass;  // in the class section; classCount of them
    std::uint32_t classCount;
    std::uint32_t firstFeature;  // in the feature section; featureCount of them, by key
    std::uint32_t featureCount;
    std::uint32_t firstWeight;  // in the weight section: featureCount × classCount, feature by feature
};

/** A feature of a polyphone's context, by the hash of its text (FeatureKey). */
struct Feature {
    std::uint64_t key;
};

struct Header {
    char magic[8];
    float logUnseenShare;       // the share of a character never written on its own, as a logarithm
    std::uint32_t longestWord;  // in UTF-16 code units
    Section spellings;          // Spelling
    Section words;              // Word, by key
    Section keyUnits;           // char16_t
    Section readingUnits;       // SyllableCode, parallel to keyUnits
    Section characters;         // Character, by code point
    Section characterReadings;  // CharacterReading, the usual first
    Section polyphones;         // Polyphone, by code point
    Section classes;            // SyllableCode
    Section features;           // Feature
    Section weights;            // float
};

/** The key of a feature's text @p text of the polyphone @p codePoint: 64-bit FNV-1a over both. */
constexpr std::uint64_t FeatureKey(char32_t codePoint, const char* text, std::uint32_t length) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(codePoint >> shift));
    for (std::uint32_t i = 0; i < length; ++i) mix(static_cast<std::uint8_t>(text[i]));
    return hash;
}

}  // namespace chinese::table
