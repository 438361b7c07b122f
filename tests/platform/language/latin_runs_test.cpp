/*
 * Splits mixed texts into Latin and other runs and compares them, written back as one marked
 * string, with the split each table row expects.
 */
#include <gtest/gtest.h>

#include "platform/automation/utf.h"
#include "platform/language/latin_runs.h"

using namespace language;

namespace {

// The runs of @p text, Latin ones in brackets: "我用[iPhone]打电话".
std::string Marked(std::u16string_view text) {
    std::u16string marked;
    for (const LanguageRun& run : FindLatinRuns(text)) {
        const std::u16string_view part = text.substr(run.stretch.from, run.stretch.to - run.stretch.from);
        // Other runs get bars so that a needless split shows: 你好 cut in two would read |你||好|.
        marked += run.latin ? u"[" + std::u16string(part) + u"]" : u"|" + std::u16string(part) + u"|";
    }
    return automation::Utf16ToUtf8(marked);
}

// Punctuation after a Latin word stays in its run, even the full-width 。 after iPhone.
TEST(LatinRunsTest, WordsOfLatinLettersAreRunsOfTheirOwnWithWhatJoinsThem) {
    struct Row {
        std::u16string_view text;
        const char* runs;
    } table[] = {
        {u"我用iPhone打电话", "|我用|[iPhone]|打电话|"},
        {u"iPhone很好", "[iPhone]|很好|"},
        {u"我爱Google Play", "|我爱|[Google Play]"},
        {u"连上Wi-Fi了", "|连上|[Wi-Fi]|了|"},
        {u"U.S.的经济", "[U.S.]|的经济|"},
        {u"用MP3听", "|用|[MP3]|听|"},
        {u"他说Hello, world. 然后走了", "|他说|[Hello, world. ]|然后走了|"},
        {u"用iPhone。然后", "|用|[iPhone。]|然后|"},
        {u"Rock & Roll", "[Rock & Roll]"},
        {u"你好", "|你好|"},
        {u"", ""},
    };
    // Empty text must give no run, since an empty one would show as || or [].
    for (const Row& row : table) EXPECT_EQ(Marked(row.text), row.runs);
}

}  // namespace
