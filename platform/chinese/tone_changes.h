#pragma once

#include <vector>

#include "platform/chinese/reading_table.h"
#include "platform/chinese/word_cut.h"

namespace chinese {

struct CharacterSound;

/**
 * Gives the syllables of @p cut the tones of connected speech, from their
 * citation tones and the neutral tones their words have:
 *  - 一 is yí before a fourth tone and yì before the others, but yī where it
 *    is counted or ordered (第一, 十一, 一九八四, 一月) or ends its word or
 *    phrase, and neutral between a verb and its repetition (看一看);
 *  - 不 is bú before a fourth tone;
 *  - a third tone before a third tone of its own word is second (展览馆
 *    zhán lán guǎn), also before one its word says neutral (小姐 xiáo jie)
 *    but in a doubled word (姐姐 jiě jie);
 *  - an erhua 儿 becomes the r of the syllable before it (哪儿 nǎr).
 */
void ChangeTones(const ReadingTable& table, const CutText& cut, std::vector<CharacterSound>& sounds);

}  // namespace chinese
