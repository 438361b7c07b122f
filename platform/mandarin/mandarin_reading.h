#pragma once

#include <string_view>
#include <vector>

#include "platform/mandarin/mandarin_table.h"
#include "platform/mandarin/pinyin.h"
#include "platform/mandarin/word_cut.h"

/**
 * Chinese text as a careful reader of Mandarin says it: each Han character's
 * syllable, chosen by its word in the dictionary and, for the characters
 * whose reading their context decides, by the polyphone model; then the
 * tones as they are spoken (tone_changes.h).
 */
namespace mandarin {

/** How one character is read; none of it for a character that is not Han or has no known reading. */
struct CharacterSound {
    table::SyllableCode syllable = 0;  // its spelling and citation tone
    unsigned spokenTone = 0;           // 1 to 5, after the tone changes of connected speech
    bool rhotic = false;               // an erhua r ends it: the 儿 after it is said as that r
    bool silent = false;               // the 儿 of an erhua, said as the r of the syllable before

    Sound Citation() const { return {syllable, table::CitationToneOf(syllable), rhotic}; }
    Sound Spoken() const { return {syllable, spokenTone, rhotic}; }
};

struct MandarinReading {
    CutText cut;
    std::vector<CharacterSound> sounds;  // one per character of the cut
};

/** How @p text is read, the user's own words as they gave them; the text must outlive the reading. */
MandarinReading ReadMandarin(const MandarinTable& table, std::u16string_view text,
                             std::span<const UserWord> userWords = {});

}  // namespace mandarin
