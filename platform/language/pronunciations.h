#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/language/rewritten_text.h"

/**
 * A user's own pronunciations: a list of words and how each is spoken, that
 * the voices apply before anything else, so that a reader can fix a name or a
 * rare reading without waiting for us.
 *
 * The list is plain text (UTF-8), an entry a line: the word, then how it is
 * spoken, apart by a tab or, where the line has no tab, by the first blank.
 * A word of Han characters is spoken as the pinyin given with tone numbers,
 * a syllable each ("重庆 chong2qing4", "单于 chan2 yu2"); any other word is
 * spoken as its respelling ("Tessavo tess ah vo", "WeChat 微信"). Blank
 * lines and lines that begin with # are skipped; so is a broken line, which
 * is reported with its line number, and never stops the rest.
 */
namespace language {

struct Pronunciation {
    std::u16string word;
    std::u16string spoken;  // the respelling, or the pinyin syllables without blanks ("chong2qing4")
    bool pinyin = false;    // a Han word spoken as pinyin
};

struct PronunciationList {
    std::vector<Pronunciation> entries;  // in the list's order; a word given twice, its last
    std::vector<std::string> problems;   // a line each: "3: no pronunciation after the word"
};

/** The list written as @p text. */
PronunciationList ParsePronunciations(std::string_view text);

/**
 * The list kept in the file @p path; empty where there is none. Its problems
 * name the file ("/home/u/.config/tessavo/pronunciations.txt:3: ..."); a
 * file that cannot be read is one ("...: cannot read it: Permission denied").
 */
PronunciationList ReadPronunciations(const std::filesystem::path& path);

/**
 * Where the list in use is kept: the file TESSAVO_PRONUNCIATIONS names (as
 * tessavo-say --pronunciations sets it for its voices), else the user's own,
 * $XDG_CONFIG_HOME/tessavo/pronunciations.txt (~/.config when that is not
 * set).
 */
std::filesystem::path PronunciationsPath();

/**
 * @p text with the words of @p list that are respelled spoken as their
 * respelling: the longest entry that begins at a place wins, and a word of
 * spaced letters (Latin, Cyrillic, ...) only where it stands as a word, not
 * inside a longer one. Each replaced word is one word at its place.
 */
RewrittenText Respell(std::u16string_view text, const PronunciationList& list);

}  // namespace language
