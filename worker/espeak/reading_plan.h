#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/language/pronunciations.h"
#include "platform/language/rewritten_text.h"
#include "platform/chinese/reading_table.h"
#include "platform/chinese/user_words.h"

/**
 * How espeak-ng reads a text with one of its voices: the text as it is to
 * be spoken, and the runs of it that each voice speaks.
 *
 * Every voice first speaks the words of the user's pronunciation list as
 * they are respelled there (language::Respell).
 *
 * Its Chinese voices get the help their names promise. Mandarin and
 * Cantonese read numbers, and the signs and units around them, as words
 * (language::ReadNumbersInChinese). Mandarin's Han characters are read as
 * the pinyin a careful reader speaks (chinese::ReadMandarin), which the
 * Pinyin-reading voice says as written; Cantonese's as the Jyutping of their
 * words (chinese::ReadCantonese), which the Jyutping-reading voice says.
 * "Chinese (Mandarin, latin as English)" (sit/cmn) reads its words of Latin
 * letters with English (America), "Chinese (Cantonese)" (sit/yue) with
 * English (Great Britain). Every other voice reads the text as it stands,
 * in one run.
 */
struct ReadingPlan {
    struct Run {
        std::string voice;         /**< the espeak-ng voice that speaks it */
        std::string languageCode;  /**< its language, as espeak-ng marks a change of language: "en" */
        language::Stretch stretch; /**< its place in the spoken text */
        /**
         * It ends a clause: its voice makes the pause, also at the end of the
         * text, where the next piece of a long text goes on after it.
         */
        bool pauseAfter = false;
    };
    language::RewrittenText text;
    std::vector<Run> runs;    /**< in order, covering the spoken text */
    std::string languageCode; /**< the voice's own language where runs may change it: "cmn" */
};

/** What texts are read with beside their voice, each asked for only when a text needs it. */
class ReadingSources {
public:
    virtual ~ReadingSources() = default;
    /** The user's pronunciation list as it is now. */
    virtual const language::PronunciationList& Pronunciations() = 0;
    /** The Mandarin front end's table. */
    virtual const chinese::ReadingTable& Mandarin() = 0;
    /** The Cantonese front end's table. */
    virtual const chinese::ReadingTable& Cantonese() = 0;
    /** The Han words of the user's pronunciation list, as syllables of the Mandarin table. */
    virtual std::span<const chinese::UserWord> MandarinWords() = 0;
};

/**
 * How @p voice (an espeak-ng voice identifier) reads @p text. Where the
 * Mandarin table is not usable, Han characters are left for the voice to
 * read by itself.
 */
ReadingPlan PlanReading(const std::string& voice, std::u16string_view text, ReadingSources& sources);
