#pragma once

#include <string_view>
#include <vector>

#include "platform/chinese/reading_table.h"
#include "platform/chinese/syllable_reading.h"
#include "platform/chinese/user_words.h"

/**
 * Chinese text as a careful reader of Mandarin says it: each Han character's
 * syllable, chosen by its word in the dictionary and, for the characters
 * whose reading their context decides, by the polyphone model; then the
 * tones as they are spoken (tone_changes.h).
 */
namespace chinese {

/** How @p text is read, the user's own words as they gave them; the text must outlive the reading. */
SyllableReading ReadMandarin(const ReadingTable& table, std::u16string_view text,
                             std::span<const UserWord> userWords = {});

}  // namespace chinese
