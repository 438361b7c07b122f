#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <sstream>

#include "cli/chapter_files.h"
#include "cli/command_line.h"
#include "cli/message_line.h"
#include "cli/output_plan.h"
#include "cli/pause_point.h"
#include "cli/progress_line.h"
#include "cli/say_error.h"
#include "cli/sentences.h"
#include "cli/text_input.h"
#include "cli/voice_choice.h"
#include "platform/automation/utf.h"
#include "platform/text/characters.h"
#include "tests/support/file_bytes.h"

using namespace say;
namespace fs = std::filesystem;

namespace {

// The status of the SayError that @p action throws; Done when it throws none.
template <typename Action>
ExitStatus StatusOf(Action action, std::string* message = nullptr) {
    try {
        action();
    } catch (const SayError& error) {
        if (message) *message = error.what();
        return error.Status();
    }
    return ExitStatus::Done;
}

// Everything @p source hands out, joined.
std::u16string AllOf(TextSource& source) {
    std::u16string text;
    while (const auto parcel = source.Next()) text += *parcel;
    return text;
}

class TextSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tessavo-inputs-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    }

    fs::path folder;
};

// The shared decoder's answer, exactly or not at all: the first byte that
// does not decode is named, by its offset, and so is the way out; also far
// into a long input, read in blocks.
TEST_F(TextSourceTest, UndecodableBytesAreAnErrorNamingTheInputAndTheOffset) {
    const std::string longText = std::string(5 << 20, 'a') + "\xFF";
    struct Row {
        std::string bytes;
        const char* locale;
        std::optional<std::string> encoding;
        ExitStatus status;
        std::string message;
    } table[] = {
        {"\xBD\xF1\xCC\xFF\xFF", "C", std::nullopt, ExitStatus::InputUnreadable,
         ": not valid UTF-8 at byte 0; name its encoding with --encoding"},
        {"abc\xC4\xE3\xFF", "zh_CN.UTF-8", std::nullopt, ExitStatus::InputUnreadable,
         ": not valid GB18030 at byte 5; name its encoding with --encoding"},
        {"ok\xA7\x41\xFF\xFF", "zh_TW", std::nullopt, ExitStatus::InputUnreadable,
         ": not valid BIG5 at byte 4; name its encoding with --encoding"},
        {"abc\xFF", "C", "UTF-8", ExitStatus::InputUnreadable, ": not valid UTF-8 at byte 3"},
        {longText, "C", std::nullopt, ExitStatus::InputUnreadable,
         ": not valid UTF-8 at byte 5242880; name its encoding with --encoding"},
    };
    for (const Row& row : table) {
        const std::string file = Write("in.txt", row.bytes);
        std::string message;
        EXPECT_EQ(StatusOf(
                      [&] {
                          TextSource source({file}, row.encoding, row.locale);
                          AllOf(source);
                      },
                      &message),
                  row.status);
        EXPECT_EQ(message, file + row.message);
    }
    std::string message;
    EXPECT_EQ(StatusOf([&] { TextSource({Write("in.txt", "abc")}, "NO-SUCH-ENCODING"); }, &message),
              ExitStatus::BadUsage);
    EXPECT_EQ(message, "unknown encoding \"NO-SUCH-ENCODING\"");
    TextSource named({Write("in.txt", "\xC4\xE3\xBA\xC3")}, "GB18030", "C");
    EXPECT_EQ(AllOf(named), u"你好") << "named by the user";
}

TEST_F(TextSourceTest, InputsAreReadInOrderWithStandardInputWhereItIsNamed) {
    const std::string one = Write("one.txt", "first");
    const std::string two = Write("two.txt", "\xEF\xBB\xBFthird");
    int pipe_[2];
    ASSERT_EQ(pipe(pipe_), 0);
    ASSERT_EQ(write(pipe_[1], "second", 6), 6);
    close(pipe_[1]);
    const int savedInput = dup(STDIN_FILENO);
    dup2(pipe_[0], STDIN_FILENO);
    close(pipe_[0]);
    TextSource source({one, "-", two}, std::nullopt);
    EXPECT_LT(source.Fraction(), 0) << "standard input's size is not known";
    const std::u16string text = AllOf(source);
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    EXPECT_EQ(text, u"first\nsecond\nthird");

    std::string message;
    const std::string blank = Write("blank.txt", " \n\t\n");
    EXPECT_EQ(StatusOf([&] { TextSource({blank}, std::nullopt); }, &message), ExitStatus::InputUnreadable);
    EXPECT_EQ(message, "nothing to say: the input is empty");
    EXPECT_EQ(StatusOf([&] { TextSource({folder.string()}, std::nullopt); }, &message), ExitStatus::InputUnreadable);
    EXPECT_EQ(message, "cannot read " + folder.string() + ": it is a folder");
}

// A long text comes in parcels that end where sentences end, none longer than the limit, together the
// whole text, with the share read growing to all of it.
TEST_F(TextSourceTest, ALongTextComesInParcelsCutAtSentenceEnds) {
    std::string book;
    for (int i = 0; i < 400; ++i)
        book += i % 7 == 6 ? "第" + std::to_string(i) + "句话说完了。\n" : "A short sentence. ";
    const std::string file = Write("book.txt", book);
    TextSource source({file}, std::nullopt, "C", 300);
    std::u16string whole;
    double fraction = source.Fraction();
    EXPECT_EQ(fraction, 0);
    while (const auto parcel = source.Next()) {
        EXPECT_LE(parcel->size(), 300u);
        const std::size_t last = parcel->find_last_not_of(u" \n");
        EXPECT_TRUE(last != std::u16string::npos && ((*parcel)[last] == u'.' || (*parcel)[last] == u'。'))
            << "cut at " << whole.size() + parcel->size();
        whole += *parcel;
        EXPECT_GE(source.Fraction(), fraction);
        fraction = source.Fraction();
    }
    TextSource again({file}, std::nullopt, "C");
    EXPECT_EQ(whole, AllOf(again));
    EXPECT_EQ(fraction, 1);
}

std::vector<speech::VoiceInfo> SomeVoices() {
    return {
        {"English (Great Britain)", "gmw/en", {{2, "en-gb"}, {2, "en"}}},
        {"Chinese (Mandarin, latin as English)", "sit/cmn", {{5, "cmn"}, {5, "zh-cmn"}, {5, "zh"}}},
        {"Chinese (Mandarin, latin as Pinyin)", "sit/cmn-Latn-pinyin", {{5, "cmn-latn-pinyin"}, {5, "zh"}}},
        {"English (America)", "gmw/en-US", {{2, "en-us"}, {3, "en"}}},
        {"German", "gmw/de", {{5, "de"}}},
        {"English (America) \u2014 slt, female (flite)", "flite/slt", {{5, "en-us"}}},
        {"Danish", "gmw/da", {{5, "da"}}},
        {"Chinese (Cantonese, latin as Jyutping)", "sit/yue-Latn-jyutping", {{5, "yue"}, {5, "zh-yue"}, {8, "zh"}}},
        {"Chinese (Cantonese)", "sit/yue", {{5, "yue"}, {5, "zh-yue"}, {8, "zh"}}},
    };
}

TEST(VoiceChoiceTest, AVoiceIsFoundByItsDescriptionALanguageCodeOrItsShortName) {
    const struct {
        const char* wanted;
        const char* voice;
    } table[] = {
        {"English (America)", "English (America)"},
        {"english (america)", "English (America)"},
        {"gmw/de", "German"},
        {"en-us", "English (America)"},
        {"en_US", "English (America)"},
        {"en", "English (Great Britain)"},               // the best priority
        {"zh", "Chinese (Mandarin, latin as English)"},  // as a Chinese user is offered them
        {"zh_CN", "Chinese (Mandarin, latin as English)"},
        {"zh-TW", "Chinese (Mandarin, latin as English)"},
        {"普通话", "Chinese (Mandarin, latin as English)"},
        {"中文", "Chinese (Mandarin, latin as English)"},
        {"yue", "Chinese (Cantonese)"},
        {"zh-HK", "Chinese (Cantonese)"},
        {"粤语", "Chinese (Cantonese)"},
        {"cmn-latn-pinyin", "Chinese (Mandarin, latin as Pinyin)"},
        {"DE", "German"},
        {"slt", "English (America) \u2014 slt, female (flite)"},  // a short name, as --list-voices shows it
        {"SLT", "English (America) \u2014 slt, female (flite)"},
        {"da", "Danish"},  // also a short name: the same voice
    };
    for (const auto& row : table) {
        const auto found = FindVoice(SomeVoices(), row.wanted);
        ASSERT_TRUE(found) << row.wanted;
        EXPECT_EQ(found->name, row.voice) << row.wanted;
    }
    for (const char* unknown : {"Englsh (America)", "fr", "", "English"})
        EXPECT_FALSE(FindVoice(SomeVoices(), unknown));
    EXPECT_EQ(NearestVoices(SomeVoices(), "Englsh (America)", 2),
              (std::vector<std::string>{"English (America)", "English (Great Britain)"}));
    EXPECT_EQ(NearestVoices(SomeVoices(), "english", 2),
              (std::vector<std::string>{"English (Great Britain)", "English (America)"}));
    EXPECT_EQ(NearestVoices(SomeVoices(), "dee", 1), std::vector<std::string>{"German"});
}

// A document's language tag finds the voice of its language, however much of the tag the voices list.
TEST(VoiceChoiceTest, ADocumentsLanguageFindsItsVoiceFromTheWholeTagDown) {
    const struct {
        const char* tag;
        const char* voice;  // none: no voice speaks it
    } table[] = {
        {"en-US", "English (America)"},
        {"en-GB", "English (Great Britain)"},
        {"en-AU", "English (Great Britain)"},  // English, at the best priority
        {"zh-CN", "Chinese (Mandarin, latin as English)"},
        {"zh-Hans-CN", "Chinese (Mandarin, latin as English)"},
        {"zh-HK", "Chinese (Cantonese)"},
        {"DE_de", "German"},
        {"fr-FR", nullptr},
        {"slt", nullptr},  // a short name is no language
        {"", nullptr},
    };
    for (const auto& row : table) {
        const auto found = VoiceForLanguage(SomeVoices(), row.tag);
        EXPECT_EQ(found ? found->name : "(none)", row.voice ? row.voice : "(none)") << row.tag;
    }
}

constexpr say::OptionInfo kLineOptions[] = {
    {'o', "output", "file", "Writes the speech into <file>."},
    {'q', "quiet", nullptr, "Shows no progress."},
    {'\0', "rate", "rate", "The speech rate."},
    {'\0', "voice", "voice", "A voice whose description is long enough to wrap: 第三章 回家 第四章 出发 第五章 归来."},
};

// Options and file names in any order, as GNU tools take them; each mistake named in one sentence.
TEST(CommandLineTest, ReadsOptionsAndFilesInAnyOrderAndNamesMistakes) {
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> files;
        std::string output, rate, error;
        bool quiet;
    } table[] = {
        {{"a.txt", "-o", "x.wav", "b.txt", "--rate", "-3"}, {"a.txt", "b.txt"}, "x.wav", "-3", "", false},
        {{"--rate=2", "-qoy.wav", "-"}, {"-"}, "y.wav", "2", "", true},
        {{"--output", "1.wav", "--output=2.wav", "--", "--rate"}, {"--rate"}, "2.wav", "", "", false},
        {{"--ra", "4", "--qui"}, {}, "", "4", "", true},
        {{"a.txt", "--rate"}, {}, "", "", "Missing value after '--rate'.", false},
        {{"-qo"}, {}, "", "", "Missing value after '-o'.", false},
        {{"--no-such-option"}, {}, "", "", "Unknown option 'no-such-option'.", false},
        {{"-Z"}, {}, "", "", "Unknown option 'Z'.", false},
        {{"--quiet=3"}, {}, "", "", "Unexpected value after '--quiet'.", false},
    };
    for (const auto& row : table) {
        std::vector<std::string> arguments{"tessavo-say"};
        arguments.insert(arguments.end(), row.words.begin(), row.words.end());
        const say::CommandLine line(kLineOptions, arguments);
        SCOPED_TRACE(testing::PrintToString(row.words));
        EXPECT_EQ(line.Error(), row.error);
        if (!row.error.empty()) continue;
        EXPECT_EQ(line.Positional(), row.files);
        EXPECT_EQ(line.Value("output").value_or(""), row.output);
        EXPECT_EQ(line.Value("rate").value_or(""), row.rate);
        EXPECT_EQ(line.IsSet("quiet"), row.quiet);
    }
}

// The help lists every option with its value, descriptions in a column of their own, no line over 79 columns of a
// terminal (a Chinese character takes two).
TEST(CommandLineTest, HelpWrapsDescriptionsInTheirOwnColumn) {
    const std::string help =
        say::HelpText("tessavo-say", "Speaks text.", kLineOptions, {"files", "[files...]", "Text files to speak."});
    EXPECT_EQ(help.rfind("Usage: tessavo-say [options] [files...]\nSpeaks text.\n\nOptions:\n", 0), 0u) << help;
    EXPECT_NE(help.find("  -o, --output <file>  Writes the speech into <file>.\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  -q, --quiet          Shows no progress.\n"), std::string::npos) << help;
    EXPECT_NE(help.find("\nArguments:\n  files                Text files to speak.\n"), std::string::npos) << help;
    std::istringstream lines(help);
    int wrapped = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(text::TerminalColumns(automation::Utf8ToUtf16(line)), 79u) << line;
        if (line.rfind(std::string(23, ' '), 0) == 0) ++wrapped;
    }
    EXPECT_GT(wrapped, 0) << "the voice's description goes on under its own column: " << help;
}

TEST(OutputPlanTest, TheExtensionChoosesTheKindAndTheOptionsTheFormat) {
    const struct Row {
        const char* file;
        std::optional<std::string> format;
        std::optional<int> rate, bits, channels;
        speech::SoundFileKind kind;
        int expectedRate, expectedBits, expectedChannels;
    } table[] = {
        {"a.wav", {}, {}, {}, {}, speech::SoundFileKind::Wav, 22050, 16, 1},
        {"a.WAV", "48kHZ 16 Bit Stereo", {}, {}, {}, speech::SoundFileKind::Wav, 48000, 16, 2},
        {"a.wav", "11khz 8 bit mono", {}, {}, {}, speech::SoundFileKind::Wav, 11025, 8, 1},
        {"a.wav", {}, 8000, 8, 2, speech::SoundFileKind::Wav, 8000, 8, 2},
        {"a.flac", {}, 44100, {}, {}, speech::SoundFileKind::Flac, 44100, 16, 1},
        {"a.ogg", {}, {}, {}, 2, speech::SoundFileKind::Vorbis, 22050, 16, 2},
        {"a.opus", {}, {}, {}, {}, speech::SoundFileKind::Opus, 48000, 16, 1},
        {"a.opus", {}, 16000, {}, {}, speech::SoundFileKind::Opus, 16000, 16, 1},
        {"dir/a.mp3", {}, {}, {}, {}, speech::SoundFileKind::Mp3, 22050, 16, 1},
    };
    for (const Row& row : table) {
        SayOptions options;
        options.output = row.file;
        options.format = row.format;
        options.sampleRate = row.rate;
        options.bits = row.bits;
        options.channels = row.channels;
        const OutputPlan plan = PlanOutput(options);
        EXPECT_EQ(plan.kind, row.kind) << row.file;
        EXPECT_EQ(plan.format.rate, row.expectedRate) << row.file;
        EXPECT_EQ(plan.format.bits, row.expectedBits) << row.file;
        EXPECT_EQ(plan.format.channels, row.expectedChannels) << row.file;
    }
    // --type names the kind whatever the name; standard output is WAV unless it does.
    const struct {
        const char* file;
        std::optional<std::string> type;
        speech::SoundFileKind kind;
    } typed[] = {{"-", {}, speech::SoundFileKind::Wav},
                 {"-", "mp3", speech::SoundFileKind::Mp3},
                 {"-", "OGG", speech::SoundFileKind::Vorbis},
                 {"book.wav", "flac", speech::SoundFileKind::Flac},
                 {"book", "opus", speech::SoundFileKind::Opus}};
    for (const auto& row : typed) {
        SayOptions options;
        options.output = row.file;
        options.type = row.type;
        EXPECT_EQ(PlanOutput(options).kind, row.kind) << row.file << " " << row.type.value_or("");
    }
    for (const char* type : {"aiff", "", ".wav"}) {
        SayOptions options;
        options.output = "-";
        options.type = type;
        EXPECT_EQ(StatusOf([&] { PlanOutput(options); }), ExitStatus::BadUsage) << type;
    }
    const struct {
        const char* file;
        std::optional<std::string> format;
        std::optional<int> rate;
    } refused[] = {{"a.txt", {}, {}},
                   {"a", {}, {}},
                   {"a.wav", "96kHZ 16 Bit Mono", {}},
                   {"a.opus", {}, 22050},
                   {"a.mp3", {}, 96000}};
    for (const auto& row : refused) {
        SayOptions options;
        options.output = row.file;
        options.format = row.format;
        options.sampleRate = row.rate;
        EXPECT_EQ(StatusOf([&] { PlanOutput(options); }), ExitStatus::BadUsage) << row.file;
    }
}

// A chapter's file in a folder is named by its number and title, the title made safe as a file's name: it
// stays in the folder, is not hidden, and holds nothing a player's file system refuses.
TEST(ChapterFileNameTest, TitlesAreMadeSafeAsFileNames) {
    const OutputPlan folder{"/books/voyage", speech::SoundFileKind::Mp3, {22050, 16, 1}, true};
    const struct {
        int number;
        std::string title, name;
    } table[] = {
        {3, "第三章 回家", "003 第三章 回家.mp3"},
        {1, "../../etc/passwd", "001 etc passwd.mp3"},
        {2, ".hidden", "002 hidden.mp3"},
        {4, "What? Yes: \"no\" <b>|</b>*\\", "004 What Yes no b b.mp3"},
        {5, "line\nbreak\ttab  ", "005 line break tab.mp3"},
        {6, "", "006.mp3"},
        {1234, "...", "1234.mp3"},
        {7, std::string(200, 'a'), "007 " + std::string(180, 'a') + ".mp3"},
        {8, std::string(178, 'a') + "长", "008 " + std::string(178, 'a') + ".mp3"},
        {9, "Two\u202Egpj.exe", "009 Twogpj.exe.mp3"},
        {10, "zero\u200Bwidth \x1b[31mred\u0085", "010 zerowidth [31mred.mp3"},
    };
    for (const auto& row : table)
        EXPECT_EQ(ChapterFileName(folder, row.number, row.title), fs::path("/books/voyage") / row.name) << row.title;
    const OutputPlan file{"/books/voyage.m4b", speech::SoundFileKind::M4b, {22050, 16, 1}};
    EXPECT_EQ(ChapterFileName(file, 12, "../whatever"), fs::path("/books/voyage-012.m4b"));
}

// Messages quote documents and their names: what could command a terminal is shown as an escape, the rest as it is.
TEST(MessageLineTest, ControlsAndBrokenBytesAreShownAsEscapes) {
    const struct {
        std::string message, shown;
    } table[] = {
        {"cannot read 春天.epub: it lacks a.xhtml", "cannot read 春天.epub: it lacks a.xhtml"},
        {"it lacks \x1b]0;owned\x07.xhtml", "it lacks \\x1b]0;owned\\x07.xhtml"},
        {"line\nbreak\rand\ttab", "line\\x0abreak\\x0dand\\x09tab"},
        {"C1 \u009b31m and \u202Efdp.exe", "C1 \\u009b31m and \\u202efdp.exe"},
        {"broken \xff\xe6\x98 bytes", "broken \\xff\\xe6\\x98 bytes"},
    };
    for (const auto& row : table) EXPECT_EQ(Shown(row.message), row.shown) << row.shown;
}

TEST(ProgressTextTest, TellsTheShareDoneTheChapterTheAudioTheSpeedAndTheTimeLeft) {
    EXPECT_EQ(ProgressText({0.42, 754}, 10), " 42%  0:12:34 of audio  75.4x real time  0:00:14 left");
    EXPECT_EQ(ProgressText({0.42, 754, 3, 12}, 10),
              " 42%  chapter 3 of 12  0:12:34 of audio  75.4x real time  0:00:14 left");
    EXPECT_EQ(ProgressText({0, 0}, 0.1), "  0%  0:00:00 of audio");
    EXPECT_EQ(ProgressText({1, 7322}, 20), "100%  2:02:02 of audio  366.1x real time");
    EXPECT_EQ(ProgressText({-1, 754}, 10), "0:12:34 of audio  75.4x real time") << "a text of unknown length";
    EXPECT_EQ(SummaryText({"book.m4b"}, 12, 18753, 143'200'000), "book.m4b: 12 chapters, 5:12:33 of audio, 143.2 MB");
    EXPECT_EQ(SummaryText({"a-001.mp3", "a-002.mp3", "a-003.mp3"}, 0, 61, 1'000'000),
              "3 files, a-001.mp3 to a-003.mp3: 0:01:01 of audio, 1.0 MB");
}

// Speech drawn as text, a character each 5 ms (110 samples): '#' loud, '+' softer, '.' silent, ':' a breath; '^'
// stands where the word mark is. The cut is given as the character it falls in.
TEST(PausePointTest, CutsInTheMiddleOfTheLongestPauseBeforeTheMark) {
    const struct {
        const char* what;
        std::string speech;
        std::size_t cutIn;  // the character the cut falls in
    } table[] = {
        {"the pause before the word", "#####..........^####", 10},
        {"a mark that leads its sound", "#####.......^...#####", 10},
        {"a mark that lags its sound", "#####..........###^##", 10},
        {"the sentence's pause, not a gap inside a word", "##.##########...........#.#^##", 18},
        {"a gap after the mark is inside the word", "###########^###.....###", 11},
        {"a voice that breathes between words", "####::::::::::^####", 9},
        {"no pause: the quietest moment", "####+##^####", 4},
    };
    constexpr std::size_t kFrame = 110;
    for (const auto& row : table) {
        std::vector<std::int16_t> samples;
        std::size_t mark = 0;
        for (const char c : row.speech) {
            if (c == '^') {
                mark = samples.size();
                continue;
            }
            const std::int16_t level = c == '.' ? 0 : c == ':' ? 300 : c == '+' ? 3000 : 9000;
            for (std::size_t i = 0; i < kFrame; ++i) samples.push_back(i % 2 ? level : -level);
        }
        EXPECT_EQ(say::PausePoint(samples, mark) / kFrame, row.cutIn) << row.what;
    }
    EXPECT_EQ(say::PausePoint(std::vector<std::int16_t>(50, 0), 20), 20u) << "shorter than a frame";
}

// Where sentences begin: after terminal punctuation, quotation marks of either kind between, not after the full stop
// of an initial or a title.
TEST(SentencesTest, ASentenceBeginsAfterItsEndAndItsQuotationMarks) {
    const struct {
        std::u16string text;
        bool begins;  // at the mark "|", taken out
    } table[] = {
        {u"He left. |Then", true},       {u"He left.\" |Then", true},
        {u"He left. \"|Then", true},     {u"“走吧。”|他说", true},
        {u"he said, |then", false},      {u"Mrs. |Patel", false},
        {u"J. R. R. |Tolkien", false},   {u"see e.g. |this", false},
        {u"So did I. |Then", true},      {u"a line of hard-wrapped prose runs on to the margin\n|and on", false},
        {u"a paragraph\n\n|Then", true},
    };
    for (const auto& row : table) {
        std::u16string text = row.text;
        const auto at = static_cast<std::int32_t>(text.find(u'|'));
        text.erase(static_cast<std::size_t>(at), 1);
        EXPECT_EQ(say::BeginsSentence(text, at), row.begins) << automation::Utf16ToUtf8(row.text);
    }
}

// Speech in blocks, as the file speech hands it on: a word every 0.2 s, a
// sentence every five words, the word marks a block ahead of their speech.
// Each word's sound begins at its mark and is followed by a short gap
// (23 ms); a sentence's last word is shorter and followed by a pause (109 ms).
class ChapterFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tessavo-chapters-" + std::to_string(getpid()));
        fs::create_directories(folder);
        for (int i = 0; i < 100; ++i) text += (i % 5 == 4) ? u"word. " : u"word ";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Speaks words @p first .. @p first + @p count - 1 of the text as a text of their own, as a parcel of a
    // longer text is spoken: word marks counted from its start, samples from the start of its speech; the
    // text's own chapters begin at the words @p chapterWords (numbered in the whole text).
    void Speak(ChapterFiles& files, int first = 0, int count = 100, const std::vector<int>& chapterWords = {}) {
        constexpr int kWord = 4410;  // 0.2 s
        const std::size_t begin = WordAt(first);
        std::vector<say::TextChapter> chapters;
        for (const int word : chapterWords)
            if (word >= first && word < first + count)
                chapters.push_back({static_cast<std::int32_t>(WordAt(word) - begin), "Word " + std::to_string(word)});
        files.BeginText(text.substr(begin, first + count < 100 ? WordAt(first + count) - begin : std::u16string::npos),
                        chapters);
        std::vector<speech::TextMark> words;
        for (int i = 0; i < count; ++i) {
            const auto position = static_cast<std::int32_t>(WordAt(first + i) - begin);
            words.push_back({static_cast<std::int64_t>(i) * kWord + 100, position, 4});
        }
        for (int block = 0; block < count / 5; ++block) {
            // Words 5 × block .. 5 × block + 9: this block's and the next one's.
            const std::size_t from = std::min<std::size_t>(block * 5 + (block ? 5 : 0), words.size());
            const std::size_t to = std::min<std::size_t>(block * 5 + 10, words.size());
            std::vector<std::int16_t> sound(5 * kWord, 0);
            for (int i = 0; i < 5; ++i) {
                const int sounding = (first + block * 5 + i) % 5 == 4 ? kLastWordSound : kWordSound;
                std::fill_n(sound.begin() + i * kWord + 100, sounding, std::int16_t{8000});
            }
            ASSERT_TRUE(files.Take(std::move(sound), std::span(words).subspan(from, to - from)));
        }
    }
    // The samples a word sounds for: most of its 0.2 s, or a sentence's last, followed by its pause.
    static constexpr int kWordSound = 3900, kLastWordSound = 2000;
    // The pause before a sentence, in samples: it ends where the sentence's first word's mark stands.
    static constexpr int kPause = 4410 - kLastWordSound;

    // Whether @p file's speech begins and ends with 20 ms of silence, or at the edges given not.
    static bool SilentAtItsEdges(const fs::path& file, bool start = true, bool end = true) {
        SF_INFO info{};
        SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
        if (!sound) return false;
        std::vector<short> samples(static_cast<std::size_t>(info.frames));
        sf_read_short(sound, samples.data(), info.frames);
        sf_close(sound);
        const auto silent = [](auto from, auto to) { return std::all_of(from, to, [](short s) { return s == 0; }); };
        constexpr int kEdge = 441;
        return samples.size() > 2 * kEdge && (!start || silent(samples.begin(), samples.begin() + kEdge)) &&
               (!end || silent(samples.end() - kEdge, samples.end()));
    }
    // Where word @p i begins in the text.
    std::size_t WordAt(int i) const {
        std::size_t at = 0;
        for (int word = 0; word < i; ++word) at = text.find(u"word", at) + 1;
        return text.find(u"word", at);
    }

    fs::path folder;
    std::u16string text;
};

TEST_F(ChapterFilesTest, ChaptersAreCutInThePauseBeforeASentenceAndHoldAllTheSpeech) {
    OutputPlan plan{folder / "book.wav", speech::SoundFileKind::Wav, {22050, 16, 1}};
    // 1.5 s chapters: the first sentence start after 1.5 s is at 2 s (word 10), each cut in the pause before it.
    ChapterFiles files(plan, 33075);
    Speak(files);
    files.Finish();
    ASSERT_EQ(files.Written().size(), 10u);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < files.Written().size(); ++i) {
        EXPECT_EQ(files.Written()[i].filename(),
                  "book-" + std::string(i < 9 ? "00" : "0") + std::to_string(i + 1) + ".wav");
        SF_INFO info{};
        SNDFILE* sound = sf_open(files.Written()[i].c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr);
        sf_close(sound);
        // The first ends before word 10's mark, by less than the pause; the next ones are cut alike.
        if (i == 0) {
            EXPECT_LT(info.frames, 10 * 4410 + 100);
            EXPECT_GT(info.frames, 10 * 4410 + 100 - kPause);
        } else if (i < 9) {
            EXPECT_EQ(info.frames, 10 * 4410) << i;
        }
        EXPECT_TRUE(SilentAtItsEdges(files.Written()[i], i > 0, i < 9)) << i << ": cut in a sound";
        total += info.frames;
    }
    EXPECT_EQ(total, 100 * 4410);
    EXPECT_EQ(files.SamplesTaken(), 100 * 4410);
    EXPECT_EQ(files.TextReached(), static_cast<std::int32_t>(text.size()) - 2);
}

// Hard-wrapped text (most plain-text books) breaks lines inside sentences at
// the margin: those line breaks are spaces, and chapters are still cut where
// sentences end, at their full stops or at blank lines.
TEST_F(ChapterFilesTest, LineBreaksInsideASentenceDoNotEndIt) {
    const struct {
        const char* what;
        std::u16string wordEnd, sentenceEnd;
    } table[] = {
        {"wrapped at the margin", u" as a line of wrapped prose runs on to the margin\n", u".\n"},
        {"wrapped with Windows line ends", u" as a line of wrapped prose runs on to the margin\r\n", u".\r\n"},
        {"paragraphs without full stops", u" as a line of wrapped prose runs on to the margin\n", u"\n\n"},
    };
    for (const auto& row : table) {
        text.clear();
        for (int i = 0; i < 100; ++i) text += u"word" + (i % 5 == 4 ? row.sentenceEnd : row.wordEnd);
        const fs::path book = folder / row.what / "book.wav";
        fs::create_directories(book.parent_path());
        ChapterFiles files({book, speech::SoundFileKind::Wav, {22050, 16, 1}}, 33075);
        Speak(files);
        files.Finish();
        // As in plain text: the first sentence start after 1.5 s is at 2 s (word 10), and so on.
        ASSERT_EQ(files.Written().size(), 10u) << row.what;
        SF_INFO info{};
        sf_close(sf_open(files.Written()[1].c_str(), SFM_READ, &info));
        EXPECT_EQ(info.frames, 10 * 4410) << row.what;
        EXPECT_TRUE(SilentAtItsEdges(files.Written()[1])) << row.what;
    }
}

// A long text is spoken a parcel at a time: the chapters come out as from the text in one piece, also
// where a chapter runs on from one parcel into the next.
TEST_F(ChapterFilesTest, ParcelsOfATextMakeTheSameChaptersAsTheWhole) {
    ChapterFiles files({folder / "book.wav", speech::SoundFileKind::Wav, {22050, 16, 1}}, 33075);
    Speak(files, 0, 35);
    Speak(files, 35, 30);
    Speak(files, 65, 35);
    files.Finish();
    ASSERT_EQ(files.Written().size(), 10u);
    for (std::size_t i = 1; i < 9; ++i) {
        SF_INFO info{};
        sf_close(sf_open(files.Written()[i].c_str(), SFM_READ, &info));
        EXPECT_EQ(info.frames, 10 * 4410) << i;
    }
    EXPECT_EQ(files.SamplesTaken(), 100 * 4410);
}

// Subtitles have a cue per sentence, timed from its first word to the next sentence's; with a file per chapter,
// each chapter's file has subtitles of its own, timed from its start, whatever parcels the text came in: a
// text in three parcels gives the same files as in one piece.
TEST_F(ChapterFilesTest, SubtitlesHaveACuePerSentenceInEachChaptersFileThroughParcels) {
    // 1.5 s chapters, cut where a sentence begins: ten files of two sentences.
    const auto subtitles = [this](const std::string& name, const std::vector<std::pair<int, int>>& parcels) {
        ChapterFiles files({folder / (name + ".wav"), speech::SoundFileKind::Wav, {22050, 16, 1}}, 33075,
                           folder / (name + ".srt"));
        for (const auto& [first, count] : parcels) Speak(files, first, count);
        files.Finish();
        std::vector<std::string> parts;
        for (int i = 1; fs::exists(folder / (name + "-" + (i < 10 ? "00" : "0") + std::to_string(i) + ".srt")); ++i)
            parts.push_back(FileBytes(folder / (name + "-" + (i < 10 ? "00" : "0") + std::to_string(i) + ".srt")));
        return parts;
    };
    const std::vector<std::string> whole = subtitles("whole", {{0, 100}});
    ASSERT_EQ(whole.size(), 10u);
    const std::string sentence = "word word word word word.";
    // The first cue begins with the file; each later cue and file begins in the middle of the pause before its
    // sentence, from 0.900 s to 1.005 s (from 1.900 s to 2.005 s before the next file).
    EXPECT_EQ(whole[0], "1\n00:00:00,000 --> 00:00:00,952\n" + sentence + "\n\n2\n00:00:00,952 --> 00:00:01,952\n" +
                            sentence + "\n\n");
    for (std::size_t i = 1; i < 9; ++i)
        EXPECT_EQ(whole[i], "1\n00:00:00,000 --> 00:00:01,000\n" + sentence + "\n\n2\n00:00:01,000 --> 00:00:02,000\n" +
                                sentence + "\n\n")
            << i;
    EXPECT_NE(whole[9].find("--> 00:00:02,048\n"), std::string::npos) << "the last ends with the speech: " << whole[9];
    EXPECT_EQ(subtitles("parcels", {{0, 35}, {35, 30}, {65, 35}}), whole);
}

// A document's own chapters: each file from the pause before the first word of its chapter, whatever the
// sentences, also where a chapter begins in another parcel than the one before.
TEST_F(ChapterFilesTest, ADocumentsOwnChaptersAreCutWhereTheyBegin) {
    ChapterFiles files({folder / "book.wav", speech::SoundFileKind::Wav, {22050, 16, 1}},
                       ChapterPlan::AtTextChapters());
    const std::vector<int> chapters = {0, 10, 37, 65};
    Speak(files, 0, 35, chapters);
    Speak(files, 35, 30, chapters);
    Speak(files, 65, 35, chapters);
    files.Finish();
    ASSERT_EQ(files.Written().size(), 4u);
    // Words 10 and 65 begin sentences; word 37 follows a word's short gap.
    const std::int64_t marks[] = {10 * 4410 + 100, 37 * 4410 + 100, 65 * 4410 + 100};
    const std::int64_t pauses[] = {kPause, 4410 - kWordSound, kPause};
    std::int64_t start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        SF_INFO info{};
        sf_close(sf_open(files.Written()[i].c_str(), SFM_READ, &info));
        const std::int64_t end = start + info.frames;
        if (i < 3) {
            EXPECT_LT(end, marks[i]) << i;
            EXPECT_GT(end, marks[i] - pauses[i]) << i << ": in the pause before it";
        } else {
            EXPECT_EQ(end, 100 * 4410);
        }
        start = end;
    }
}

TEST_F(ChapterFilesTest, WithoutChaptersOneFileHoldsItAll) {
    ChapterFiles files({folder / "book.wav", speech::SoundFileKind::Wav, {22050, 16, 1}}, ChapterPlan());
    Speak(files);
    files.Finish();
    ASSERT_EQ(files.Written(), std::vector<fs::path>{folder / "book.wav"});
    SF_INFO info{};
    sf_close(sf_open((folder / "book.wav").c_str(), SFM_READ, &info));
    EXPECT_EQ(info.frames, 100 * 4410);
}

TEST_F(ChapterFilesTest, AFileThatCannotBeCreatedIsTheOutputsFault) {
    std::string message;
    EXPECT_EQ(StatusOf(
                  [&] {
                      ChapterFiles({folder / "missing" / "book.wav", speech::SoundFileKind::Wav, {22050, 16, 1}},
                                   ChapterPlan());
                  },
                  &message),
              ExitStatus::OutputUnwritable);
    EXPECT_EQ(message, "cannot write " + (folder / "missing" / "book.wav").string() + ": No such file or directory");
    EXPECT_EQ(StatusOf(
                  [&] {
                      ChapterFiles({folder, speech::SoundFileKind::Wav, {22050, 16, 1}}, ChapterPlan());
                  },
                  &message),
              ExitStatus::OutputUnwritable);
    EXPECT_EQ(message, "cannot write " + folder.string() + ": it is a folder");
}

}  // namespace
