#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/chinese/reading_table.h"
#include "platform/chinese/word_cut.h"

/**
 * The reading of a character that has several, chosen by its context: a
 * linear model over what surrounds it (the characters on either side, alone
 * and in pairs and threes, its word and the words beside it, the readings
 * the dictionary gives it in every word that covers it), trained on
 * sentences whose readings a person checked (tools/chinese/).
 */
namespace chinese {

/** The features of the context of character @p at of @p cut, whose word is @p word: texts such as "l1=银". */
std::vector<std::string> PolyphoneFeatures(const ReadingTable& table, const CutText& cut, std::size_t word,
                                           std::int32_t at);

/**
 * The reading the model of @p polyphone gives character @p at of @p cut,
 * whose word is @p word; its citation syllable.
 */
table::SyllableCode ChooseReading(const ReadingTable& table, const table::Polyphone& polyphone, const CutText& cut,
                                  std::size_t word, std::int32_t at);

}  // namespace chinese
