#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/language/rewritten_text.h"
#include "platform/mandarin/mandarin_table.h"

/**
 * How espeak-ng reads a text with one of its voices: the text as it is to
 * be spoken, and the runs of it that each voice speaks.
 *
 * Its Chinese voices get the help their names promise. Mandarin and
 * Cantonese read numbers, and the signs and units around them, as words
 * (language::ReadNumbersInChinese). Mandarin's Han characters are read as
 * the pinyin a careful reader speaks (mandarin::ReadMandarin), which the
 * Pinyin-reading voice says as written. "Chinese (Mandarin, latin as English)"
 * (sit/cmn) reads its Chinese with the Pinyin-reading Mandarin voice, which
 * reads Han characters right where sit/cmn reads many of them as English,
 * and its words of Latin letters with English (America); "Chinese
 * (Cantonese)" (sit/yue) its words of Latin letters with English (Great
 * Britain). Every other voice reads the text as it stands, in one run.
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

/** The Mandarin front end's table: asked for only when a Mandarin voice reads a text. */
using MandarinTableSource = std::function<const mandarin::MandarinTable&()>;

/**
 * How @p voice (an espeak-ng voice identifier) reads @p text. Where the
 * Mandarin table is not usable, Han characters are left for the voice to
 * read by itself.
 */
ReadingPlan PlanReading(const std::string& voice, std::u16string_view text, const MandarinTableSource& mandarin);
