#include <gtest/gtest.h>

#include <fstream>

#include "platform/automation/utf.h"
#include "platform/language/pronunciations.h"

using namespace language;

namespace {

// Entries by a tab or the first blank, Han words as tone-numbered pinyin,
// the rest as respellings; comments, blank lines and Windows line ends are
// taken in stride; a broken line is told with its number and skipped; a word
// given twice has its last pronunciation.
TEST(PronunciationsTest, AListIsReadLineByLineAndBrokenLinesAreTold) {
    const PronunciationList list = ParsePronunciations(
        "# my list\r\n"
        "重庆\tchong2qing4\r\n"
        "\n"
        "New York\tnoo york\n"
        "单于 chan2 yu2\n"
        "Tessavo tess ah vo\n"
        "broken\n"
        "厦门 xiamen\n"
        "A股 a1gu3\n"
        "Tessavo tessa vo\n"
        "女 nü3\n");
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {{u"重庆", u"chong2qing4"},
                                                                             {u"New York", u"noo york"},
                                                                             {u"单于", u"chan2yu2"},
                                                                             {u"Tessavo", u"tessa vo"},
                                                                             {u"女", u"nv3"}};
    ASSERT_EQ(list.entries.size(), expected.size());
    std::size_t i = 0;
    for (const auto& [word, spoken] : expected) {
        EXPECT_EQ(list.entries[i].word, word);
        EXPECT_EQ(list.entries[i].spoken, spoken);
        EXPECT_EQ(list.entries[i].pinyin, word != u"New York" && word != u"Tessavo");
        ++i;
    }
    EXPECT_EQ(list.problems,
              (std::vector<std::string>{
                  "7: no pronunciation after the word",
                  "8: a Chinese word is spoken as pinyin with tone numbers (chong2qing4), not \"xiamen\"",
                  "9: a Chinese word is written in Han characters alone",
              }));
}

// A file's problems name it; a missing file is no list and no problem, an unreadable one is told.
TEST(PronunciationsTest, AFileIsReadOrToldWhyNot) {
    char folder[] = "/tmp/pronunciations-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path file = std::filesystem::path(folder) / "list.txt";
    std::ofstream(file) << "ok fine\nbroken\n";
    const PronunciationList list = ReadPronunciations(file);
    EXPECT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.problems, std::vector<std::string>{file.string() + ":2: no pronunciation after the word"});
    const PronunciationList missing = ReadPronunciations(std::filesystem::path(folder) / "none.txt");
    EXPECT_TRUE(missing.entries.empty() && missing.problems.empty());
    const PronunciationList folderItself = ReadPronunciations(folder);
    EXPECT_TRUE(folderItself.entries.empty());
    std::filesystem::remove_all(folder);
}

// Respelled words are replaced where they stand as words, the longest first,
// each one word at its place; Chinese words are the front end's, left here.
TEST(PronunciationsTest, RespelledWordsAreSpokenAsTheirRespelling) {
    const PronunciationList list = ParsePronunciations("Tess tes\nTessavo tess ah vo\nWeChat 微信\n重庆 chong2qing4\n");
    const std::u16string text = u"Tessavo和WeChat在重庆，Tessavos不是，Tess是。";
    const RewrittenText spoken = Respell(text, list);
    EXPECT_EQ(automation::Utf16ToUtf8(spoken.Spoken()), "tess ah vo和微信在重庆，Tessavos不是，tes是。");
    Stretch original;
    ASSERT_TRUE(spoken.OriginalWord({0, 4}, original));
    EXPECT_EQ(original, (Stretch{0, 7}));
    const std::size_t wechat = spoken.Spoken().find(u"微信");
    ASSERT_TRUE(
        spoken.OriginalWord({static_cast<std::int32_t>(wechat), static_cast<std::int32_t>(wechat + 2)}, original));
    EXPECT_EQ(text.substr(original.from, original.to - original.from), u"WeChat");
    EXPECT_FALSE(Respell(u"nothing here", list).Rewritten());
}

}  // namespace
