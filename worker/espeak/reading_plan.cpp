#include "worker/espeak/reading_plan.h"

#include "platform/language/chinese_reading.h"
#include "platform/language/latin_runs.h"
#include "platform/mandarin/mandarin_reading.h"
#include "platform/mandarin/pinyin_text.h"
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

// The runs of @p text, as FindLatinRuns cuts it or whole where one voice reads it all.
std::vector<language::LanguageRun> Runs(std::u16string_view text, bool latinApart) {
    if (latinApart) return language::FindLatinRuns(text);
    return {{{0, static_cast<std::int32_t>(text.size())}, false}};
}

}  // namespace

ReadingPlan PlanReading(const std::string& voice, std::u16string_view original, ReadingSources& sources) {
    ReadingPlan plan;
    plan.text = language::Respell(original, sources.Pronunciations());
    const std::u16string respelled = plan.text.Rewritten() ? plan.text.Spoken() : std::u16string();
    const std::u16string_view text = plan.text.Rewritten() ? std::u16string_view(respelled) : original;
    const VoiceReading* reading = nullptr;
    for (const VoiceReading& candidate : kChineseVoices)
        if (voice == candidate.voice) reading = &candidate;
    if (!reading) {
        plan.runs.push_back({voice,
                             "",
                             {0, static_cast<std::int32_t>(text.size())},
                             EndsClause(text, {0, static_cast<std::int32_t>(text.size())})});
        return plan;
    }
    plan.languageCode = reading->languageCode;
    const language::RewrittenText numbers = language::ReadNumbersInChinese(text, reading->variety);
    plan.text = plan.text.Rewritten() ? language::RewrittenText::Compose(plan.text, numbers) : numbers;
    // Where the words are read as pinyin, the runs found in the words are moved to where they are spoken.
    std::vector<language::LanguageRun> runs = Runs(plan.text.Spoken(), reading->latinVoice != nullptr);
    const mandarin::MandarinTable* table =
        reading->variety == language::ChineseVariety::Mandarin ? &sources.Mandarin() : nullptr;
    if (table && table->Usable()) {
        const std::u16string words = plan.text.Spoken();
        const language::RewrittenText pinyin =
            mandarin::PinyinForSpeech(mandarin::ReadMandarin(*table, words, sources.MandarinWords()), *table);
        for (language::LanguageRun& run : runs)
            run.stretch = {pinyin.SpokenAt(run.stretch.from), pinyin.SpokenAt(run.stretch.to)};
        plan.text = language::RewrittenText::Compose(plan.text, pinyin);
    }
    const std::u16string& spoken = plan.text.Spoken();
    for (const language::LanguageRun& run : runs) {
        const char* runVoice = run.latin ? reading->latinVoice : reading->otherVoice;
        plan.runs.push_back({runVoice ? runVoice : voice, run.latin ? kLatinLanguage : reading->languageCode,
                             run.stretch, EndsClause(spoken, run.stretch)});
    }
    return plan;
}
