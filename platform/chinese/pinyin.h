#pragma once

#include <string>

#include "platform/chinese/reading_table.h"

/**
 * Syllables written as pinyin: with tone numbers, as espeak-ng's Pinyin
 * voice reads them ("hang2", "de5", "dian3r"), or with tone marks, as
 * readers write them ("háng", "de", "diǎnr").
 */
namespace chinese {

/** A syllable that is heard: its spelling, its tone (1 to 5) and whether an erhua r ends it. */
struct Sound {
    table::SyllableCode syllable = 0;
    unsigned tone = 0;
    bool rhotic = false;
};

/** @p syllable with its citation tone as a number: "hang2". */
std::string CitationNumbered(const ReadingTable& table, table::SyllableCode syllable);

/**
 * @p sound with its tone as a number, an erhua r after it ("dian3r": espeak-ng
 * gives the tone to the letters it follows and says a final r lightly).
 */
std::string Numbered(const ReadingTable& table, Sound sound);

/** @p sound with its tone marked, as UTF-8 ("diǎnr"; ü for v; no mark for the neutral tone). */
std::string Marked(const ReadingTable& table, Sound sound);

}  // namespace chinese
