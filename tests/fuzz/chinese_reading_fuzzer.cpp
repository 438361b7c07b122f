// Fuzzes how Chinese text is read: any text, as each Chinese voice of
// espeak-ng's worker plans to read it (the user's pronunciations, numbers in
// words, Mandarin as pinyin and Cantonese as Jyutping with the tables the
// build compiled, runs for the voice of Latin words), must never crash, must
// account for every character of the original, and must tell each spoken
// word at a place inside the original, in the order of the text; its runs
// must cover the spoken text in order. An input with a NUL byte is a
// pronunciation list before it and the text after it.
#include <cstdint>
#include <string>

#include "platform/automation/utf.h"
#include "platform/chinese/reading_table.h"
#include "worker/espeak/reading_plan.h"

using namespace language;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

class FuzzSources final : public ReadingSources {
public:
    explicit FuzzSources(std::string_view list) : list_(ParsePronunciations(list)) {
        std::vector<std::string> problems;
        words_ = chinese::UserWordsOf(Mandarin(), list_, problems);
    }
    const PronunciationList& Pronunciations() override { return list_; }
    const chinese::ReadingTable& Mandarin() override {
        static const chinese::ReadingTable table(TESSAVO_MANDARIN_TABLE);
        Check(table.Usable());
        return table;
    }
    const chinese::ReadingTable& Cantonese() override {
        static const chinese::ReadingTable table(TESSAVO_CANTONESE_TABLE);
        Check(table.Usable());
        return table;
    }
    std::span<const chinese::UserWord> MandarinWords() override { return words_; }

private:
    PronunciationList list_;
    std::vector<chinese::UserWord> words_;
};

void CheckPlan(const std::u16string& text, const char* voice, FuzzSources& sources) {
    const ReadingPlan plan = PlanReading(voice, text, sources);
    const RewrittenText& rewritten = plan.text;
    const auto length = static_cast<std::int32_t>(text.size());
    Check(rewritten.OriginalLength() == length);
    Check(!rewritten.Rewritten() ? rewritten.Spoken() == text : true);
    const auto spoken = static_cast<std::int32_t>(rewritten.Spoken().size());
    // Every spoken character as a word of its own, then words of two: told inside the text, in order.
    for (const std::int32_t size : {1, 2}) {
        std::int32_t last = -1;
        for (std::int32_t from = 0; from + size <= spoken; ++from) {
            Stretch original;
            if (!rewritten.OriginalWord({from, from + size}, original)) continue;
            Check(original.from >= 0 && original.from <= original.to && original.to <= length);
            Check(original.from >= last);
            last = original.from;
        }
    }
    std::int32_t covered = 0;
    for (const ReadingPlan::Run& run : plan.runs) {
        Check(run.stretch.from == covered && run.stretch.to >= run.stretch.from);
        covered = run.stretch.to;
    }
    Check(covered == spoken);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    FuzzSources sources(nul == std::string_view::npos ? std::string_view() : input.substr(0, nul));
    const std::u16string text = automation::Utf8ToUtf16(nul == std::string_view::npos ? input : input.substr(nul + 1));
    for (const char* voice : {"sit/cmn", "sit/cmn-Latn-pinyin", "sit/yue", "sit/yue-Latn-jyutping", "gmw/en-US"})
        CheckPlan(text, voice, sources);
    return 0;
}
