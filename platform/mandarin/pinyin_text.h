#pragma once

#include <string>

#include "platform/language/rewritten_text.h"
#include "platform/mandarin/mandarin_reading.h"

namespace mandarin {

/**
 * The text of @p reading as espeak-ng's Pinyin voice is to speak it: each
 * word of Han characters as one word of tone-numbered pinyin ("yin2hang2"),
 * followed by a blank, standing for its characters; the rest as it stands.
 * A word with a character of no known reading is left in Han characters,
 * for the voice to read as it can.
 */
language::RewrittenText PinyinForSpeech(const MandarinReading& reading, const MandarinTable& table);

/**
 * The text of @p reading as a reader's pinyin, in UTF-8: each Han character
 * as a syllable with its tone marked (an erhua 儿 as the r of the syllable
 * before: nǎr), syllables apart, the rest as it stands ("nǐ hǎo，iPhone 15").
 * Citation tones, or with @p spoken the tones of connected speech ("nǐ hǎo"
 * or "ní hǎo").
 */
std::string PinyinForReaders(const MandarinReading& reading, const MandarinTable& table, bool spoken);

}  // namespace mandarin
