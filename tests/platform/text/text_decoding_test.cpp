#include <gtest/gtest.h>

#include <iconv.h>

#include "platform/text/text_decoding.h"

using namespace text;

namespace {

// A paragraph as a Chinese user writes one: long enough for a detector to recognise its encoding.
constexpr char kParagraph[] =
    "今天天气很好，我们去公园散步。公园里有很多人，有的在跑步，有的在打太极拳，"
    "还有的在下棋。孩子们在草地上放风筝，老人们坐在长椅上聊天。Hello 123。";

// @p utf8 in @p encoding, through iconv.
std::string Encoded(std::string_view utf8, const char* encoding) {
    const iconv_t converter = iconv_open(encoding, "UTF-8");
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    EXPECT_NE(iconv(converter, &in, &inLeft, &at, &outLeft), static_cast<std::size_t>(-1)) << encoding;
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

std::u16string Utf16(std::string_view utf8) { return DecodeAs(utf8, "UTF-8")->text; }

TEST(TextDecodingTest, FilesSavedByUsersEditorsReadTheSameUnderEveryLocale) {
    const std::u16string paragraph = Utf16(kParagraph);
    struct Row {
        const char* what;
        std::string bytes;
    } table[] = {
        {"UTF-8", kParagraph},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + std::string(kParagraph)},
        {"UTF-16LE with a mark", "\xFF\xFE" + Encoded(kParagraph, "UTF-16LE")},
        {"UTF-16BE with a mark", "\xFE\xFF" + Encoded(kParagraph, "UTF-16BE")},
        {"UTF-16LE without a mark", Encoded(kParagraph, "UTF-16LE")},
        {"UTF-16BE without a mark", Encoded(kParagraph, "UTF-16BE")},
        {"GB18030", Encoded(kParagraph, "GB18030")},
        {"GBK", Encoded(kParagraph, "GBK")},
    };
    for (const char* locale : {"zh_CN.UTF-8", "en_US.UTF-8", "C"}) {
        for (const Row& row : table) {
            const DecodedText decoded = DecodeText(row.bytes, locale);
            EXPECT_EQ(decoded.text, paragraph) << row.what << " under " << locale;
            EXPECT_FALSE(decoded.invalidAt) << row.what << " under " << locale;
        }
    }
}

TEST(TextDecodingTest, TheUsersLanguageNamesTheEncodingOfOlderFiles) {
    struct Row {
        std::string bytes;
        const char* locale;
        std::u16string text;
        const char* encoding;
    } table[] = {
        {"plain", "C", u"plain", "UTF-8"},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", "ja_JP.UTF-8", u"你好", "UTF-8"},  // valid UTF-8 wins over the locale
        {"\xC4\xE3\xBA\xC3", "zh_CN.UTF-8", u"你好", "GB18030"},
        {"\xC4\xE3\xBA\xC3", "zh_SG", u"你好", "GB18030"},
        {"\xA7\x41\xA6\x6E", "zh_TW.UTF-8", u"你好", "BIG5"},
        {"\xA7\x41\xA6\x6E", "zh_HK", u"你好", "BIG5"},
        {"\x82\xA0", "ja_JP", u"あ", "SHIFT_JIS"},
        {"\xB0\xA1", "ko_KR.UTF-8", u"가", "EUC-KR"},
    };
    for (const Row& row : table) {
        const DecodedText decoded = DecodeText(row.bytes, row.locale);
        EXPECT_EQ(decoded.text, row.text) << row.bytes << " under " << row.locale;
        EXPECT_EQ(decoded.encoding, row.encoding) << row.bytes << " under " << row.locale;
    }
}

// Big5 text decodes without an error in GB18030, and GB2312 text in Big5, as nonsense: a Chinese text in the
// other Chinese table than the user's language's is read in that table, as the detector finds it and its bytes
// show it; text in the user's own table stays in it.
TEST(TextDecodingTest, AChineseTextInTheOtherChineseTableIsReadInIt) {
    constexpr char kTraditional[] =
        "今天天氣很好，我們去公園散步。公園裡有很多人，有的在跑步，有的在打太極拳，"
        "還有的在下棋。孩子們在草地上放風箏，老人們坐在長椅上聊天。";
    const struct {
        const char* text;
        const char* encoding;
        const char* locale;
    } table[] = {
        {kTraditional, "BIG5", "zh_CN.UTF-8"},    {kTraditional, "BIG5", "zh_TW.UTF-8"},
        {kParagraph, "GB18030", "zh_TW.UTF-8"},   {kParagraph, "GB18030", "zh_CN.UTF-8"},
        {kTraditional, "GB18030", "zh_CN.UTF-8"},  // traditional characters in GBK's table
    };
    for (const auto& row : table) {
        const DecodedText decoded = DecodeText(Encoded(row.text, row.encoding), row.locale);
        EXPECT_EQ(decoded.text, Utf16(row.text)) << row.encoding << " under " << row.locale;
        EXPECT_EQ(decoded.encoding, row.encoding) << row.encoding << " under " << row.locale;
    }
}

// What does not decode is replaced, and where it begins is told: by the
// user's language where it has an encoding of its own (a damaged file is
// still read in it), else as UTF-8 once the detector has nothing exact.
TEST(TextDecodingTest, BytesThatDoNotDecodeAreReplacedAndTheFirstIsTold) {
    struct Row {
        std::string bytes;
        const char* locale;
        std::u16string text;
        std::size_t invalidAt;
    } table[] = {
        {"abc\xC4\xE3\xFF", "zh_CN.UTF-8", u"abc你\uFFFD", 5},
        {"\xEF\xBB\xBF"
         "a\xC3",
         "C", u"a\uFFFD", 4},
        {std::string("\xFF\xFE\x41\x00\x42", 5), "C", u"A\uFFFD", 4},  // half a unit at the end
        {"\xBD\xF1\xCC\xFF\xFF", "en_US.UTF-8", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 0},
    };
    for (const Row& row : table) {
        const DecodedText decoded = DecodeText(row.bytes, row.locale);
        EXPECT_EQ(decoded.text, row.text) << row.bytes;
        EXPECT_EQ(decoded.invalidAt, row.invalidAt) << row.bytes;
    }
    EXPECT_FALSE(DecodeAs("abc", "NO-SUCH-ENCODING"));
    EXPECT_EQ(DecodeAs("\xC4\xE3", "GB18030")->text, u"你");
}

TEST(TextDecodingTest, AnEditorReadsEightBitTextUpToItsFirstZeroByteAndUtf16Whole) {
    EXPECT_EQ(ReadableText(std::string("ab\0cd", 5), "C"), u"ab");
    EXPECT_EQ(ReadableText(std::string("\xFF\xFE"
                                       "A\0B\0",
                                       6),
                           "C"),
              u"AB");
    EXPECT_EQ(ReadableText(std::string("\xFE\xFF\0A\0B", 6), "C"), u"AB");
    EXPECT_EQ(ReadableText(std::string("A\0B\0\n\0", 6), "zh_CN.UTF-8"), u"AB\n");
    EXPECT_EQ(ReadableText(std::string("ab\0\0cd", 6), "C"), u"ab") << "zeros at both parities: no UTF-16";
    EXPECT_EQ(ReadableText("\xC4\xE3\xBA\xC3\xFF", "zh_CN.UTF-8"), u"你好\uFFFD");
    EXPECT_EQ(ReadableText("", "C"), u"");
}

// A text read in blocks decodes to what it decodes to whole, wherever the blocks cut its characters,
// and the first bad byte is told at its offset in the whole text.
TEST(StreamDecoderTest, BlocksDecodeAsTheWholeWhereverTheyCut) {
    const std::string bad = std::string(kParagraph).substr(0, 30) + "\xFF" + std::string(kParagraph).substr(30);
    const struct {
        std::string bytes;
        const char* encoding;
    } table[] = {
        {kParagraph, "UTF-8"},
        {"\xEF\xBB\xBF" + std::string(kParagraph), "UTF-8"},
        {"\xFF\xFE" + Encoded(kParagraph, "UTF-16LE"), "UTF-16LE"},
        {Encoded(kParagraph, "GB18030"), "GB18030"},
        {"\xFE\xFF" + Encoded(kParagraph, "UTF-16BE"), "UTF-16BE"},
        {bad, "UTF-8"},
        {std::string(kParagraph).substr(0, 31), "UTF-8"},  // ends inside a character
    };
    for (const auto& row : table) {
        const DecodedText whole = *DecodeAs(row.bytes, row.encoding);
        for (std::size_t block = 1; block <= 7; ++block) {
            StreamDecoder decoder(row.encoding);
            ASSERT_TRUE(decoder.Known());
            std::u16string text;
            for (std::size_t at = 0; at < row.bytes.size(); at += block)
                decoder.Decode(std::string_view(row.bytes).substr(at, block), at + block >= row.bytes.size(), text);
            EXPECT_EQ(text, whole.text) << row.encoding << " in blocks of " << block;
            EXPECT_EQ(decoder.InvalidAt(), whole.invalidAt) << row.encoding << " in blocks of " << block;
        }
    }
    EXPECT_FALSE(StreamDecoder("NO-SUCH-ENCODING").Known());
}

// The encoding of a long text is found from its start; a character cut off where the start ends is no
// sign of another encoding.
TEST(StreamDecoderTest, TheEncodingIsFoundFromTheStartOfTheText) {
    const std::string utf8 = kParagraph;
    const std::string gb = Encoded(kParagraph, "GB18030");
    EXPECT_EQ(EncodingFound(utf8.substr(0, 31), "en_US.UTF-8", false), "UTF-8");
    EXPECT_EQ(EncodingFound(utf8.substr(0, 31), "zh_CN.UTF-8", false), "UTF-8");
    EXPECT_EQ(EncodingFound(utf8.substr(0, 31), "zh_CN.UTF-8", true), "GB18030") << "a whole text ends there";
    EXPECT_EQ(EncodingFound(gb.substr(0, 41), "zh_CN.UTF-8", false), "GB18030");
    EXPECT_EQ(EncodingFound(gb, "en_US.UTF-8", true), "GB18030") << "the detector's guess, valid throughout";
}

}  // namespace
