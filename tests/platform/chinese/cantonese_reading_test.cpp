// The Cantonese front end with the table the build compiled.
#include <gtest/gtest.h>

#include "platform/automation/utf.h"
#include "platform/chinese/cantonese_reading.h"
#include "platform/chinese/pinyin_text.h"

using namespace chinese;

namespace {

// The words the dictionary knows are read as its Jyutping, written in Traditional or Simplified characters; a
// character standing alone only where its reading is clear, else not at all (left for espeak-ng's Cantonese).
TEST(CantoneseReadingTest, KnownWordsAndClearCharactersAreReadAsJyutping) {
    static const ReadingTable table(TESSAVO_CANTONESE_TABLE);
    ASSERT_TRUE(table.Usable()) << table.Problem();
    const struct {
        std::u16string_view text;
        const char* spoken;
    } rows[] = {
        {u"銀行", "ngan4hong4"},
        {u"银行", "ngan4hong4"},
        {u"行街", "haang4gaai1"},
        {u"長大", "zoeng2daai6"},
        {u"长度", "coeng4dou6"},
        {u"我哋", "ngo5 dei6"},
        {u"行", "行"},
        {u"長", "長"},
        {u"打電話", "daa2din6waa2"},
        {u"今日係2024年", "gam1jat6 hai6 2024 nin4"},
    };
    for (const auto& row : rows) {
        std::string spoken =
            automation::Utf16ToUtf8(SyllablesForSpeech(ReadCantonese(table, row.text), table).Spoken());
        spoken.erase(spoken.find_last_not_of(' ') + 1);
        EXPECT_EQ(spoken, row.spoken) << automation::Utf16ToUtf8(row.text);
    }
}

}  // namespace
