// What tessavo-say --phonemes shows a text becomes, against what espeak-ng
// itself shows (espeak-ng -x) for the words the text is meant to be read as.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/automation/utf.h"
#include "tests/support/chinese_readings.h"
#include "tests/support/mandarin_readings.h"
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

class ChinesePhonemesTest : public ::testing::TestWithParam<chinese_readings::Category> {};

// Each reading of a category in a clause of its own: the phonemes of the
// text are those of the expected Chinese words, as the front ends read them.
TEST_P(ChinesePhonemesTest, NumbersAreSpokenAsTheirChineseWords) {
    std::string text, mandarin, cantonese;
    for (const chinese_readings::Reading& reading : GetParam().readings) {
        text += automation::Utf16ToUtf8(reading.text) + "。\n";
        mandarin += automation::Utf16ToUtf8(reading.mandarin) + "。\n";
        cantonese += automation::Utf16ToUtf8(reading.cantonese) + "。\n";
    }
    constexpr char kMandarin[] = "Chinese (Mandarin, latin as Pinyin)";
    constexpr char kCantonese[] = "Chinese (Cantonese, latin as Jyutping)";
    EXPECT_EQ(TessavoPhonemes(kMandarin, text), TessavoPhonemes(kMandarin, mandarin));
    EXPECT_EQ(TessavoPhonemes(kCantonese, text), TessavoPhonemes(kCantonese, cantonese));
}

INSTANTIATE_TEST_SUITE_P(Categories, ChinesePhonemesTest, ::testing::ValuesIn(chinese_readings::kCategories),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

class MandarinPhonemesTest : public ::testing::TestWithParam<mandarin_readings::Category> {};

// Mandarin is spoken as the pinyin a careful reader says: the phonemes of
// each text, in a clause of its own, are those espeak-ng's Pinyin voice
// gives the expected pinyin, in both Mandarin voices.
TEST_P(MandarinPhonemesTest, HanCharactersAreSpokenAsTheirPinyin) {
    std::string text, pinyin;
    for (const mandarin_readings::Reading& reading : GetParam().readings) {
        text += automation::Utf16ToUtf8(reading.text) + "。\n";
        pinyin += std::string(reading.pinyin) + " 。\n";
    }
    const std::vector<std::string> expected = EspeakPhonemes("sit/cmn-Latn-pinyin", pinyin);
    EXPECT_EQ(TessavoPhonemes("Chinese (Mandarin, latin as Pinyin)", text), expected);
    EXPECT_EQ(TessavoPhonemes("Chinese (Mandarin, latin as English)", text), expected);
}

INSTANTIATE_TEST_SUITE_P(Categories, MandarinPhonemesTest, ::testing::ValuesIn(mandarin_readings::kCategories),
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
    constexpr char kPinyinName[] = "Chinese (Mandarin, latin as Pinyin)";
    constexpr char kPinyin[] = "sit/cmn-Latn-pinyin";
    const std::string hello = Part(kPinyin, "ni3hao3");
    EXPECT_EQ(TessavoPhonemes(kEnglish, "你好"), std::vector<std::string>{hello});
    EXPECT_EQ(TessavoPhonemes(kPinyinName, "你好"), std::vector<std::string>{hello});
    EXPECT_EQ(hello.find("(en)"), std::string::npos) << hello;

    struct Row {
        const char* text;
        std::string phonemes;
        const char* asPinyin;  // what the Pinyin voice reads
    } table[] = {
        {"我用iPhone打电话",
         Part(kPinyin, "wo3 yong4") + " (en)" + Part("en-us", "iPhone") + "(cmn) " + Part(kPinyin, "da3dian4hua4"),
         "wo3 yong4 iPhone da3dian4hua4"},
        {"Google Play很好用", "(en)" + Part("en-us", "Google Play") + "(cmn) " + Part(kPinyin, "hen3 hao3 yong4"),
         "Google Play hen3 hao3 yong4"},
        {"我喜欢Wi-Fi", Part(kPinyin, "wo3 xi3huan5") + " (en)" + Part("en-us", "Wi-Fi") + "(cmn)",
         "wo3 xi3huan5 Wi-Fi"},
    };
    for (const Row& row : table) {
        EXPECT_EQ(TessavoPhonemes(kEnglish, row.text), std::vector<std::string>{row.phonemes}) << row.text;
        EXPECT_EQ(TessavoPhonemes(kPinyinName, row.text), EspeakPhonemes(kPinyin, row.asPinyin)) << row.text;
    }
    constexpr char kJyutping[] = "sit/yue-Latn-jyutping";
    EXPECT_EQ(TessavoPhonemes("Chinese (Cantonese)", "我用iPhone打电话"),
              std::vector<std::string>{Part(kJyutping, "ngo5 jung6") + " (en)" + Part("en", "iPhone") + "(yue) " +
                                       Part(kJyutping, "daa2din6waa2")});
}

// Cantonese is read as the Jyutping of the words Rime's dictionary knows, in Traditional or Simplified characters,
// and of the characters whose reading is clear; the rest as espeak-ng reads it (行長, which the dictionary lacks).
TEST(CantonesePhonemesTest, WordsAreSpokenAsTheirJyutping) {
    const struct {
        const char* text;
        const char* spoken;  // what the Jyutping voice is given
    } table[] = {
        {"我哋去行街", "ngo5 dei6 heoi3 haang4gaai1"},
        {"銀行行長", "ngan4hong4 行長"},
        {"你識唔識講广东话", "nei5 sik1 m4 sik1 gong2 gwong2dung1waa2"},
        {"返屋企喇", "faan2 uk1kei2 laa3"},
    };
    for (const auto& row : table) {
        const std::vector<std::string> expected = EspeakPhonemes("sit/yue-Latn-jyutping", row.spoken);
        EXPECT_EQ(TessavoPhonemes("Chinese (Cantonese, latin as Jyutping)", row.text), expected) << row.text;
        EXPECT_EQ(TessavoPhonemes("Chinese (Cantonese)", row.text), expected) << row.text;
    }
}

// --pinyin shows the text as a reader's pinyin, a syllable for each Han
// character with the tone a dictionary gives, the rest as it stands;
// --pinyin=spoken the tones of connected speech, with numbers read out.
TEST(PinyinTest, ChineseIsShownAsPinyinWithItsTones) {
    struct Row {
        const char* text;
        const char* citation;
        const char* spoken;
    } table[] = {
        {"银行行长说一个不对。", "yín háng háng zhǎng shuō yī gè bù duì。", "yín háng háng zhǎng shuō yí ge bú duì。"},
        {"你好，我用iPhone 15打电话", "nǐ hǎo，wǒ yòng iPhone 15 dǎ diàn huà",
         "ní hǎo，wǒ yòng iPhone shí wǔ dǎ diàn huà"},
        {"共2个人，去哪儿？", "gòng 2 gè rén，qù nǎr？", "gòng liǎng ge rén，qù nǎr？"},
        {"Hello there.", "Hello there.", "Hello there."},
    };
    for (const Row& row : table) {
        const ProgramRun citation = RunProgram({TESSAVO_SAY, "--pinyin", "-t", row.text});
        EXPECT_EQ(citation.status, 0) << citation.err;
        EXPECT_EQ(citation.out, std::string(row.citation) + "\n");
        const ProgramRun spoken = RunProgram({TESSAVO_SAY, "--pinyin=spoken", "-t", row.text});
        EXPECT_EQ(spoken.out, std::string(row.spoken) + "\n");
    }
}

// The user's pronunciations come before everything else, from the list
// named or their own: a Chinese word as the pinyin they gave it, any other
// word as its respelling; a broken line is told with its number and the
// rest is spoken.
TEST(PronunciationsTest, TheUsersOwnPronunciationsComeFirst) {
    char folder[] = "/tmp/pronunciations-cli-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path config = std::filesystem::path(folder) / "tessavo";
    std::filesystem::create_directories(config);
    const std::string list = (config / "pronunciations.txt").string();
    std::ofstream(list) << "行长 xing2zhang3\nTessavo\nWeChat wee chat\n";
    constexpr char kEnglish[] = "Chinese (Mandarin, latin as English)";
    const std::string text = "银行行长用WeChat";
    const std::vector<std::string> expected{Part("sit/cmn-Latn-pinyin", "yin2hang2 xing2zhang3 yong4") + " (en)" +
                                            Part("en-us", "wee chat") + "(cmn)"};
    const ProgramRun named =
        RunProgram({TESSAVO_SAY, "--phonemes", "--voice", kEnglish, "--pronunciations", list}, text);
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(Lines(named.out), expected);
    EXPECT_EQ(named.err, "tessavo-say: " + list + ":2: no pronunciation after the word\n");
    const ProgramRun own =
        RunProgram({TESSAVO_SAY, "--phonemes", "--voice", kEnglish}, text, {"XDG_CONFIG_HOME=" + std::string(folder)});
    EXPECT_EQ(Lines(own.out), expected) << "the user's own list, where they keep it";
    EXPECT_EQ(RunProgram({TESSAVO_SAY, "--pinyin", "--pronunciations", list}, text).out,
              "yín háng xíng zhǎng yòng WeChat\n");
    const ProgramRun missing = RunProgram({TESSAVO_SAY, "--pronunciations", list + ".none", "-t", "x"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.err, "tessavo-say: cannot read " + list + ".none: no such file\n");
    std::filesystem::remove_all(folder);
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
