#include <gtest/gtest.h>

#include "platform/automation/utf.h"
#include "platform/language/chinese_reading.h"
#include "tests/support/chinese_readings.h"

using namespace language;

namespace {

std::string Utf8(std::u16string_view text) { return automation::Utf16ToUtf8(text); }

class ChineseReadingTest : public ::testing::TestWithParam<chinese_readings::Category> {};

TEST_P(ChineseReadingTest, NumbersAreReadAsAChineseReaderSaysThem) {
    for (const chinese_readings::Reading& reading : GetParam().readings) {
        EXPECT_EQ(Utf8(ReadNumbersInChinese(reading.text, ChineseVariety::Mandarin).Spoken()), Utf8(reading.mandarin))
            << Utf8(reading.text);
        EXPECT_EQ(Utf8(ReadNumbersInChinese(reading.text, ChineseVariety::Cantonese).Spoken()), Utf8(reading.cantonese))
            << Utf8(reading.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Categories, ChineseReadingTest, ::testing::ValuesIn(chinese_readings::kCategories),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

// Each rewritten expression is one word standing for all of its original:
// a word of its spoken text is told at the expression's first character,
// spanning it whole; words before and after it keep their places.
TEST(ChineseReadingTest, EachExpressionIsOneWordAtItsOriginalPlace) {
    const std::u16string text = u"气温-5°C，约3.14米";
    const RewrittenText rewritten = ReadNumbersInChinese(text, ChineseVariety::Mandarin);
    ASSERT_EQ(rewritten.Spoken(), u"气温零下五摄氏度，约三点一四米");
    EXPECT_EQ(rewritten.OriginalLength(), static_cast<std::int32_t>(text.size()));
    struct Row {
        Stretch spoken;
        bool told;
        Stretch original;
    } table[] = {
        {{0, 2}, true, {0, 2}},      // 气温, before any expression
        {{2, 4}, true, {2, 6}},      // 零下, the first words of -5°C: all of it
        {{4, 5}, false, {}},         // 五, inside it: told already
        {{5, 8}, false, {}},         // 摄氏度
        {{8, 9}, true, {6, 7}},      // ，
        {{9, 11}, true, {7, 12}},    // 约三: from a kept word into an expression, which it takes in
        {{14, 15}, true, {12, 13}},  // 米, after it
    };
    for (const Row& row : table) {
        Stretch original;
        EXPECT_EQ(rewritten.OriginalWord(row.spoken, original), row.told) << row.spoken.from;
        if (row.told) {
            EXPECT_EQ(original, row.original) << row.spoken.from;
        }
    }
}

}  // namespace
