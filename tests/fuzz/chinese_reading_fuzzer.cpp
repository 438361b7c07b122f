// Fuzzes how Chinese text is read: any text, rewritten for Mandarin or
// Cantonese, must never crash, must account for every character of the
// original, and must tell each spoken word at a place inside the original,
// in the order of the text; its Latin runs must cover the spoken text in order.
#include <cstdint>
#include <string>

#include "platform/automation/utf.h"
#include "platform/language/chinese_reading.h"
#include "platform/language/latin_runs.h"

using namespace language;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckReading(const std::u16string& text, ChineseVariety variety) {
    const RewrittenText rewritten = ReadNumbersInChinese(text, variety);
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
    for (const LanguageRun& run : FindLatinRuns(rewritten.Spoken())) {
        Check(run.stretch.from == covered && run.stretch.to > run.stretch.from);
        covered = run.stretch.to;
    }
    Check(covered == spoken);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = automation::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size));
    CheckReading(text, ChineseVariety::Mandarin);
    CheckReading(text, ChineseVariety::Cantonese);
    return 0;
}
