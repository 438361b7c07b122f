#include "worker/espeak/reading_plan.h"

#include "platform/language/chinese_reading.h"
#include "platform/language/latin_runs.h"
#include "platform/text/characters.h"

namespace {

struct VoiceReading {
    const char* voice;
    language::ChineseVariety variety;
    const char* languageCode;
    /** Who reads the words of Latin letters, and who the rest; none when the voice reads all itself. */
    const char* latinVoice = nullptr;
    const char* otherVoice = nullptr;
};

constexpr VoiceReading kChineseVoices[] = {
    {"sit/cmn", language::ChineseVariety::Mandarin, "cmn", "gmw/en-US", "sit/cmn-Latn-pinyin"},
    {"sit/cmn-Latn-pinyin", language::ChineseVariety::Mandarin, "cmn"},
    {"sit/yue", language::ChineseVariety::Cantonese, "yue", "gmw/en", "sit/yue"},
    {"sit/yue-Latn-jyutping", language::ChineseVariety::Cantonese, "yue"},
};
constexpr const char* kLatinLanguage = "en";

// Whether the run @p stretch of @p text ends a clause: its last mark, before blanks, is a clause's end. A
// full stop right before the next run's first character ends an abbreviation ("U.S.的"), not a sentence.
bool EndsClause(std::u16string_view text, language::Stretch stretch) {
    std::int32_t end = stretch.to;
    while (end > stretch.from && text::IsBlank(text[end - 1])) --end;
    const bool last = stretch.to == static_cast<std::int32_t>(text.size());
    if (end == stretch.from || (text[end - 1] == u'.' && end == stretch.to && !last)) return false;
    return text::IsSentenceEnd(text[end - 1]) || text::IsClauseEnd(text[end - 1]);
}

}  // namespace

ReadingPlan PlanReading(const std::string& voice, std::u16string_view text) {
    ReadingPlan plan;
    const VoiceReading* reading = nullptr;
    for (const VoiceReading& candidate : kChineseVoices)
        if (voice == candidate.voice) reading = &candidate;
    if (!reading) {
        plan.text.Keep(text);
        plan.runs.push_back({voice,
                             "",
                             {0, static_cast<std::int32_t>(text.size())},
                             EndsClause(text, {0, static_cast<std::int32_t>(text.size())})});
        return plan;
    }
    plan.languageCode = reading->languageCode;
    plan.text = language::ReadNumbersInChinese(text, reading->variety);
    const std::u16string& spoken = plan.text.Spoken();
    if (!reading->latinVoice) {
        plan.runs.push_back({voice,
                             reading->languageCode,
                             {0, static_cast<std::int32_t>(spoken.size())},
                             EndsClause(spoken, {0, static_cast<std::int32_t>(spoken.size())})});
        return plan;
    }
    for (const language::LanguageRun& run : language::FindLatinRuns(spoken)) {
        plan.runs.push_back({run.latin ? reading->latinVoice : reading->otherVoice,
                             run.latin ? kLatinLanguage : reading->languageCode, run.stretch, false});
    }
    for (ReadingPlan::Run& run : plan.runs) run.pauseAfter = EndsClause(spoken, run.stretch);
    return plan;
}
