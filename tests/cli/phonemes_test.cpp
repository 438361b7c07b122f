// What tessavo-say --phonemes shows a text becomes, against what espeak-ng
// itself shows (espeak-ng -x) for the words the text is meant to be read as.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/automation/utf.h"
#include "tests/support/chinese_readings.h"
#include "tests/support/program_run.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line.erase(0, line.find_first_not_of(' '));
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TessavoPhonemes(const std::string& voice, const std::string& text,
                                         const char* notation = "--phonemes") {
    const ProgramRun run = RunProgram({TESSAVO_SAY, notation, "--voice", voice}, text);
    EXPECT_EQ(run.status, 0) << run.err;
    return Lines(run.out);
}

// What espeak-ng shows it speaks @p text with, in its voice @p voice, a line per clause.
std::vector<std::string> EspeakPhonemes(const char* voice, const std::string& text) {
    const ProgramRun run = RunProgram({"espeak-ng", "-q", "-x", "-v", voice, text});
    EXPECT_EQ(run.status, 0) << run.err;
    return Lines(run.out);
}

// The one line espeak-ng shows for a part of a clause.
std::string Part(const char* voice, const std::string& text) {
    const std::vector<std::string> lines = EspeakPhonemes(voice, text);
    EXPECT_EQ(lines.size(), 1u) << text;
    return lines.empty() ? "" : lines[0];
}

struct Voice {
    const char* name;    // as tessavo-say takes it
    const char* espeak;  // the espeak-ng voice that reads the expected words
    bool cantonese;
};
constexpr Voice kVoices[] = {
    {"Chinese (Mandarin, latin as Pinyin)", "sit/cmn-Latn-pinyin", false},
    {"Chinese (Cantonese, latin as Jyutping)", "sit/yue-Latn-jyutping", true},
};

class ChinesePhonemesTest : public ::testing::TestWithParam<chinese_readings::Category> {};

// Each reading of a category in a clause of its own: the phonemes of the
// text are those espeak-ng gives the expected Chinese words.
TEST_P(ChinesePhonemesTest, NumbersAreSpokenAsTheirChineseWords) {
    for (const Voice& voice : kVoices) {
        std::string text, expected;
        for (const chinese_readings::Reading& reading : GetParam().readings) {
            text += automation::Utf16ToUtf8(reading.text) + "。\n";
            expected += automation::Utf16ToUtf8(voice.cantonese ? reading.cantonese : reading.mandarin) + "。\n";
        }
        EXPECT_EQ(TessavoPhonemes(voice.name, text), EspeakPhonemes(voice.espeak, expected)) << voice.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Categories, ChinesePhonemesTest, ::testing::ValuesIn(chinese_readings::kCategories),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

// "latin as English" reads Han characters in Mandarin (never English with
// tone digits) and words of Latin letters in English, wherever they stand;
// "latin as Pinyin" reads both as Pinyin; Cantonese reads its Latin words
// in British English.
TEST(MixedTextPhonemesTest, EnglishWordsAreSpokenInEnglishAndChineseInChinese) {
    constexpr char kEnglish[] = "Chinese (Mandarin, latin as English)";
    constexpr char kPinyin[] = "sit/cmn-Latn-pinyin";
    const std::string hello = Part(kPinyin, "你好");
    EXPECT_EQ(TessavoPhonemes(kEnglish, "你好"), std::vector<std::string>{hello});
    EXPECT_EQ(TessavoPhonemes("Chinese (Mandarin, latin as Pinyin)", "你好"), std::vector<std::string>{hello});
    EXPECT_EQ(hello.find("(en)"), std::string::npos) << hello;

    struct Row {
        const char* text;
        std::string phonemes;
    } table[] = {
        {"我用iPhone打电话",
         Part(kPinyin, "我用") + " (en)" + Part("en-us", "iPhone") + "(cmn) " + Part(kPinyin, "打电话")},
        {"Google Play很好用", "(en)" + Part("en-us", "Google Play") + "(cmn) " + Part(kPinyin, "很好用")},
        {"我喜欢Wi-Fi", Part(kPinyin, "我喜欢") + " (en)" + Part("en-us", "Wi-Fi") + "(cmn)"},
    };
    for (const Row& row : table) {
        EXPECT_EQ(TessavoPhonemes(kEnglish, row.text), std::vector<std::string>{row.phonemes}) << row.text;
        EXPECT_EQ(TessavoPhonemes("Chinese (Mandarin, latin as Pinyin)", row.text), EspeakPhonemes(kPinyin, row.text))
            << row.text;
    }
    EXPECT_EQ(TessavoPhonemes("Chinese (Cantonese)", "我用iPhone打电话"),
              std::vector<std::string>{Part("sit/yue", "我用") + " (en)" + Part("en", "iPhone") + "(yue) " +
                                       Part("sit/yue", "打电话")});
}

// Other languages' voices show just what espeak-ng shows, in its notation or the IPA; flite's its phones.
TEST(PhonemesTest, EveryVoiceShowsWhatItSpeaks) {
    const std::string text = "Hello there, my friend. It works!";
    EXPECT_EQ(TessavoPhonemes("English (America)", text), EspeakPhonemes("en-us", text));
    const ProgramRun ipa = RunProgram({"espeak-ng", "-q", "--ipa", "-v", "en-us", text});
    EXPECT_EQ(TessavoPhonemes("English (America)", text, "--ipa"), Lines(ipa.out));
    EXPECT_EQ(TessavoPhonemes("English (America) \u2014 slt, female (flite)", "Hello world."),
              std::vector<std::string>{"hh ax0 l ow1 w er1 l d"});
    EXPECT_EQ(TessavoPhonemes("English (America) \u2014 slt, female (flite)", "Hello world.", "--ipa"),
              std::vector<std::string>{"h\u0259\u02c8lo\u028a w\u025dld"});
    const ProgramRun refused = RunProgram({TESSAVO_SAY, "--phonemes", "-o", "x.wav"}, "text");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "tessavo-say: --phonemes and --ipa print the phonemes and write no --output\n");
}

}  // namespace
