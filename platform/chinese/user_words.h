#pragma once

#include <string>
#include <vector>

#include "platform/language/pronunciations.h"
#include "platform/chinese/reading_table.h"

namespace chinese {

/** A word of the user's own with the syllables they gave it, one per UTF-16 code unit as the table has them. */
struct UserWord {
    std::u16string word;
    std::vector<table::SyllableCode> reading;
};

/**
 * The Han words of @p list with their pinyin as syllables of @p table; an
 * entry whose syllables are not as many as its characters, or not syllables
 * of Mandarin, is left out with a line in @p problems.
 */
std::vector<UserWord> UserWordsOf(const ReadingTable& table, const language::PronunciationList& list,
                                  std::vector<std::string>& problems);

}  // namespace chinese
