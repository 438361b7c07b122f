/*
 * Checks the conversions between UTF-8 and UTF-16 and the comparison of names without regard to
 * case. Valid text must survive the round trip; malformed input is not refused but comes out with
 * U+FFFD where it could not be read.
 */
#include <gtest/gtest.h>

#include "platform/automation/utf.h"

using namespace automation;

namespace {

TEST(UtfTest, ValidTextCrossesBothWaysUnchanged) {
    for (const std::string text : {"", "Hello", "Tessavo文本转语音", "é ß ü", "\xF0\x9F\x94\x8A speaker"}) {
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    }
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x94\x8A").size(), 2u) << "outside the BMP a character takes a surrogate pair";
}

TEST(UtfTest, MalformedBytesBecomeReplacementCharacters) {
    // The number of replacements counts too: F4 90 80 80 gives four, one for each byte. The row
    // with a zero byte states its length, as a plain literal would end at the zero.
    struct Row {
        const char* what;
        std::string bytes;
        std::u16string expected;
    } table[] = {
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"lone lead byte at the end", "ab\xE6", u"ab\uFFFD"},
        {"lead byte without continuation", "\xE6x", u"\uFFFDx"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"byte FF",
         "\xFF\xFE"
         "A",
         u"\uFFFD\uFFFDA"},
        {"zero byte is a character", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Row& row : table) EXPECT_EQ(Utf8ToUtf16(row.bytes), row.expected) << row.what;
    EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy") << "an unpaired surrogate";
}

TEST(UtfTest, NamesCompareWithoutRegardToLetterCase) {
    EXPECT_TRUE(EqualIgnoringCase(u"SAPI.SpVoice", u"sapi.spvoice"));
    EXPECT_FALSE(EqualIgnoringCase(u"SAPI.SpVoice", u"SAPI.SpVoice "));
    EXPECT_FALSE(EqualIgnoringCase(u"Rate", u"Rat"));
}

}  // namespace
