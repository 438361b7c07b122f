#pragma once

#include <string_view>

#include "platform/chinese/reading_table.h"
#include "platform/chinese/syllable_reading.h"

/**
 * Chinese text as a reader of Cantonese says it: the Jyutping syllables of
 * the words the dictionary knows (data/cantonese/, from Rime's Cantonese
 * schema) and of the characters whose reading is clear, said as written
 * (Cantonese has no tone changes of the kind Mandarin has); the other
 * characters have none here, and are left for espeak-ng's own Cantonese.
 */
namespace chinese {

/** How @p text is read in Cantonese; the text must outlive the reading. */
SyllableReading ReadCantonese(const ReadingTable& table, std::u16string_view text);

}  // namespace chinese
