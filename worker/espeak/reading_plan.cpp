#include "worker/espeak/reading_plan.h"

#include "platform/language/chinese_reading.h"
#include "platform/language/latin_runs.h"
#include "platform/chinese/cantonese_reading.h"
#include "platform/chinese/mandarin_reading.h"
#include "platform/chinese/pinyin_text.h"
#include "platform/text/characters.h"
#include "platform/text/short_lines.h"

namespace {

struct VoiceReading {
    const char* voice;
    language::ChineseVariety variety;
    const char* languageCode;
    /** The voice that says the syllables of the front end, written as they are romanized. */
    const char* syllableVoice;
    /** Who reads the words of Latin letters, and who the rest where no table gave its syllables; none when the
     * voice reads all itself. */
    const char* latinVoice = nullptr;
    const char* otherVoice = nullptr;
};

constexpr VoiceReading kChineseVoices[] = {
    {"sit/cmn", language::ChineseVariety::Mandarin, "cmn", "sit/cmn-Latn-pinyin", "gmw/en-US", "sit/cmn-Latn-pinyin"},
    {"sit/cmn-Latn-pinyin", language::ChineseVariety::Mandarin, "cmn", "sit/cmn-Latn-pinyin"},
    {"sit/yue", language::ChineseVariety::Cantonese, "yue", "sit/yue-Latn-jyutping", "gmw/en", "sit/yue"},
    {"sit/yue-Latn-jyutping", language::ChineseVariety::Cantonese, "yue", "sit/yue-Latn-jyutping"},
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

// @p text with the line breaks that end a clause without a mark (after a title, a line of verse) marked by a comma,
// which espeak-ng pauses at in every language: it would run the lines together.
language::RewrittenText ClausesOfShortLines(std::u16string_view text) {
    language::RewrittenText marked;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!text::LineBreakEndsClause(text, at)) continue;
        marked.Keep(text.substr(kept, at - kept));
        marked.Replace(1, u"\uFF0C");
        kept = at + 1;
    }
    marked.Keep(text.substr(kept));
    return marked;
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
    if (const language::RewrittenText marked =
            ClausesOfShortLines(plan.text.Rewritten() ? plan.text.Spoken() : original);
        marked.Rewritten())
        plan.text = plan.text.Rewritten() ? language::RewrittenText::Compose(plan.text, marked) : marked;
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
    // Where the words are read as syllables, the runs found in the words are moved to where they are spoken.
    std::vector<language::LanguageRun> runs = Runs(plan.text.Spoken(), reading->latinVoice != nullptr);
    const bool mandarin = reading->variety == language::ChineseVariety::Mandarin;
    const chinese::ReadingTable& table = mandarin ? sources.Mandarin() : sources.Cantonese();
    if (table.Usable()) {
        const std::u16string words = plan.text.Spoken();
        const language::RewrittenText syllables =
            chinese::SyllablesForSpeech(mandarin ? chinese::ReadMandarin(table, words, sources.MandarinWords())
                                                 : chinese::ReadCantonese(table, words),
                                        table);
        for (language::LanguageRun& run : runs)
            run.stretch = {syllables.SpokenAt(run.stretch.from), syllables.SpokenAt(run.stretch.to)};
        plan.text = language::RewrittenText::Compose(plan.text, syllables);
    }
    const std::u16string& spoken = plan.text.Spoken();
    for (const language::LanguageRun& run : runs) {
        const char* other = table.Usable() ? reading->syllableVoice : reading->otherVoice;
        const char* runVoice = run.latin ? reading->latinVoice : other;
        plan.runs.push_back({runVoice ? runVoice : voice, run.latin ? kLatinLanguage : reading->languageCode,
                             run.stretch, EndsClause(spoken, run.stretch)});
    }
    return plan;
}
