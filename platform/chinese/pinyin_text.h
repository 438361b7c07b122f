#pragma once

#include <string>

#include "platform/language/rewritten_text.h"
#include "platform/chinese/syllable_reading.h"

namespace chinese {

/**
 * The text of @p reading as espeak-ng's Pinyin or Jyutping voice is to
 * speak it: each word of Han characters as one word of tone-numbered
 * syllables ("yin2hang2", "ngan4hong4"), followed by a blank, standing for
 * its characters; the rest as it stands. A word with a character of no
 * known reading is left in Han characters, for the voice to read as it can.
 */
language::RewrittenText SyllablesForSpeech(const SyllableReading& reading, const ReadingTable& table);

/**
 * The text of @p reading as a reader's pinyin, in UTF-8: each Han character
 * as a syllable with its tone marked (an erhua 儿 as the r of the syllable
 * before: nǎr), syllables apart, the rest as it stands ("nǐ hǎo，iPhone 15").
 * Citation tones, or with @p spoken the tones of connected speech ("nǐ hǎo"
 * or "ní hǎo").
 */
std::string PinyinForReaders(const SyllableReading& reading, const ReadingTable& table, bool spoken);

}  // namespace chinese
