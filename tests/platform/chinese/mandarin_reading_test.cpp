// The Mandarin front end with the table the build compiled: what a careful reader says, as pinyin for the voice and
// for readers, each word standing for its characters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "platform/automation/utf.h"
#include "platform/chinese/mandarin_reading.h"
#include "platform/chinese/pinyin_text.h"
#include "platform/chinese/user_words.h"
#include "tests/support/mandarin_readings.h"

using namespace chinese;

namespace {

const ReadingTable& Table() {
    static const ReadingTable table(TESSAVO_MANDARIN_TABLE);
    return table;
}

std::string SpokenPinyin(std::u16string_view text) {
    std::string spoken = automation::Utf16ToUtf8(SyllablesForSpeech(ReadMandarin(Table(), text), Table()).Spoken());
    while (!spoken.empty() && spoken.back() == ' ') spoken.pop_back();
    return spoken;
}

class MandarinReadingTest : public ::testing::TestWithParam<mandarin_readings::Category> {};

TEST_P(MandarinReadingTest, TextIsReadAsACarefulReaderSaysIt) {
    ASSERT_TRUE(Table().Usable()) << Table().Problem();
    for (const mandarin_readings::Reading& reading : GetParam().readings)
        EXPECT_EQ(SpokenPinyin(reading.text), reading.pinyin) << automation::Utf16ToUtf8(reading.text);
}

INSTANTIATE_TEST_SUITE_P(Categories, MandarinReadingTest, ::testing::ValuesIn(mandarin_readings::kCategories),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

// Readers' pinyin: a syllable for each Han character with its tone marked
// (an erhua 儿 as the r of the one before), the rest of the text as it
// stands, apart from the syllables where it is letters or digits; citation
// tones, or those of connected speech.
TEST(PinyinForReadersTest, EachCharacterIsASyllableWithItsToneMarked) {
    struct Row {
        std::u16string_view text;
        const char* citation;
        const char* spoken;
    } table[] = {
        {u"你好，世界。", "nǐ hǎo，shì jiè。", "ní hǎo，shì jiè。"},
        {u"我用iPhone 15打电话", "wǒ yòng iPhone 15 dǎ diàn huà", "wǒ yòng iPhone 15 dǎ diàn huà"},
        {u"一个朋友", "yī gè péng yǒu", "yí ge péng you"},
        {u"去哪儿？", "qù nǎr？", "qù nǎr？"},
        {u"绿色的女人", "lǜ sè de nǚ rén", "lǜ sè de nǚ rén"},
        {u"嗯，𠀾字", "ń，𠀾 zì", "ń，𠀾 zì"},
    };
    for (const Row& row : table) {
        const SyllableReading reading = ReadMandarin(Table(), row.text);
        EXPECT_EQ(PinyinForReaders(reading, Table(), false), row.citation) << row.citation;
        EXPECT_EQ(PinyinForReaders(reading, Table(), true), row.spoken) << row.spoken;
    }
}

// Each pinyin word for the voice stands for the characters it came from,
// whole; the blank after it and what is not Han keep their own places.
TEST(SyllablesForSpeechTest, EachWordStandsForItsCharacters) {
    const std::u16string text = u"我用iPhone打电话，𠀾好";
    const language::RewrittenText spoken = SyllablesForSpeech(ReadMandarin(Table(), text), Table());
    ASSERT_EQ(automation::Utf16ToUtf8(spoken.Spoken()), "wo3 yong4 iPhone da3dian4hua4 ，𠀾 hao3 ");
    struct Row {
        const char16_t* word;
        std::u16string_view original;
    } table[] = {
        {u"wo3", u"我"}, {u"yong4", u"用"}, {u"iPhone", u"iPhone"}, {u"da3dian4hua4", u"打电话"}, {u"，", u"，"}};
    for (const Row& row : table) {
        const std::size_t at = spoken.Spoken().find(row.word);
        ASSERT_NE(at, std::u16string::npos);
        language::Stretch original;
        ASSERT_TRUE(spoken.OriginalWord(
            {static_cast<std::int32_t>(at), static_cast<std::int32_t>(at + std::u16string_view(row.word).size())},
            original));
        EXPECT_EQ(std::u16string_view(text).substr(original.from, original.to - original.from), row.original);
    }
}

// The user's own words stand as words wherever they are written and are read as they gave them, over the dictionary,
// the cut and the polyphone model; a word whose pinyin does not fit is left out and told.
TEST(UserWordsTest, TheUsersWordsAreReadAsTheyGaveThem) {
    const language::PronunciationList list =
        language::ParsePronunciations("行长 xing2zhang3\n还钱 hai2qian2\n𠀾字 hao3zi4\n长长 chang2\n好 hao9\n");
    std::vector<std::string> problems;
    const std::vector<UserWord> words = UserWordsOf(Table(), list, problems);
    EXPECT_EQ(words.size(), 3u);
    EXPECT_EQ(problems, (std::vector<std::string>{"长长: not a Mandarin syllable for each character: chang2"}));
    const auto read = [&words](std::u16string_view text) {
        std::string spoken =
            automation::Utf16ToUtf8(SyllablesForSpeech(ReadMandarin(Table(), text, words), Table()).Spoken());
        return spoken.substr(0, spoken.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(read(u"银行行长说"), "yin2hang2 xing2zhang3 shuo1");
    EXPECT_EQ(read(u"他还钱了"), "ta1 hai2qian2 le5");
    EXPECT_EQ(read(u"一𠀾字"), "yi4 hao3zi4");
    EXPECT_EQ(SpokenPinyin(u"银行行长说"), "yin2hang2hang2zhang3 shuo1") << "without the user's words";
}

// A table that is missing or is not one is not used, and says why.
TEST(ReadingTableTest, AMissingOrForeignTableIsRefused) {
    const ReadingTable missing("/nonexistent/mandarin.table");
    EXPECT_FALSE(missing.Usable());
    EXPECT_NE(missing.Problem().find("/nonexistent/mandarin.table"), std::string::npos) << missing.Problem();

    char path[] = "/tmp/mandarin-table-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    close(file);
    std::ofstream(path) << std::string(4096, 'x');
    const ReadingTable foreign(path);
    EXPECT_FALSE(foreign.Usable());
    EXPECT_NE(foreign.Problem().find("not a Mandarin table"), std::string::npos) << foreign.Problem();
    EXPECT_TRUE(foreign.Readings(U'好').empty());
    unlink(path);
}

}  // namespace
