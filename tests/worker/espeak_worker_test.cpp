// espeak-ng's worker reading Chinese, driven by the supervisor as the program drives it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/synthesis/worker_pool.h"
#include "tests/support/job_recorder.h"

using namespace synthesis;

namespace {

constexpr char kLatinAsEnglish[] = "sit/cmn";
constexpr char kLatinAsPinyin[] = "sit/cmn-Latn-pinyin";

class EspeakWorkerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pool = new WorkerPool(WorkerPool::DefaultOptions()); }
    static void TearDownTestSuite() { delete pool; }

    static std::shared_ptr<JobRecorder> Speak(const std::string& voice, const std::u16string& text,
                                              Transcription transcription = Transcription::None) {
        auto recorder = std::make_shared<JobRecorder>();
        pool->Submit({voice, 175, 100, text, 0, transcription}, Priority::Speech, recorder);
        EXPECT_TRUE(recorder->WaitUntilFinished());
        return recorder;
    }

    static WorkerPool* pool;
};
WorkerPool* EspeakWorkerTest::pool = nullptr;

// The longest stretch of near silence between the first and the last sound, in milliseconds.
double LongestInnerSilence(const std::vector<std::int16_t>& speech) {
    constexpr int kQuiet = 300;
    const auto loud = [](std::int16_t s) { return std::abs(s) >= kQuiet; };
    const auto first = std::find_if(speech.begin(), speech.end(), loud);
    const auto last = std::find_if(speech.rbegin(), speech.rend(), loud).base();
    std::ptrdiff_t longest = 0, run = 0;
    for (auto s = first; s < last; ++s) {
        run = loud(*s) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return 1000.0 * static_cast<double>(longest) / kSampleRate;
}

// The voice named "latin as English" reads Han characters with the Pinyin-reading voice: the same phonemes,
// with their tones, and never English letters for them; a word of the text is one word of pinyin (ni2hao3).
TEST_F(EspeakWorkerTest, TheLatinAsEnglishVoiceReadsChineseAsMandarin) {
    const std::vector<std::string> phonemes =
        Speak(kLatinAsEnglish, u"你好，今天天气很好。", Transcription::Phonemes)->Phonemes();
    EXPECT_EQ(phonemes, Speak(kLatinAsPinyin, u"你好，今天天气很好。", Transcription::Phonemes)->Phonemes());
    ASSERT_FALSE(phonemes.empty());
    EXPECT_EQ(phonemes[0], "ni35X'Au214_|");
}

// A number rewritten is one word over all of its characters; so is an
// English word and a word of Han characters read as pinyin; every other
// word keeps its place, and the marks keep the order of the text.
TEST_F(EspeakWorkerTest, WordMarksPointIntoTheTextAsTheUserWroteIt) {
    const std::u16string text = u"气温-5°C，约3.14米，我用iPhone打电话。";
    for (const char* voice : {kLatinAsEnglish, kLatinAsPinyin}) {
        const std::vector<JobMark> words = Speak(voice, text)->Words();
        std::vector<std::u16string> told;
        std::int32_t previous = -1;
        for (const JobMark& word : words) {
            ASSERT_GT(word.position.At(), previous) << voice;
            ASSERT_LE(word.End().At(), static_cast<std::int32_t>(text.size())) << voice;
            told.push_back(text.substr(word.position.At(), word.length));
            previous = word.position.At();
        }
        for (const std::u16string expression : {u"-5°C", u"气温", u"打电话"})
            EXPECT_EQ(std::count(told.begin(), told.end(), expression), 1) << voice;
        EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                [](const std::u16string& word) { return word.find(u"3.14") != std::u16string::npos; }),
                  1)
            << voice;
    }
    const std::vector<JobMark> english = Speak(kLatinAsEnglish, u"我用iPhone打电话")->Words();
    EXPECT_TRUE(std::any_of(english.begin(), english.end(), [](const JobMark& w) { return w.position.At() == 2; }))
        << "iPhone, told where it begins";
}

// English inside Chinese is spoken by another voice without a gap that the
// text does not have; where the text has a pause, it is kept.
TEST_F(EspeakWorkerTest, EnglishWordsJoinTheChineseWithoutAGap) {
    EXPECT_LT(LongestInnerSilence(Speak(kLatinAsEnglish, u"我用iPhone打电话")->Speech()), 100);
    EXPECT_LT(LongestInnerSilence(Speak(kLatinAsEnglish, u"Google Play很好用")->Speech()), 100);
    EXPECT_GT(LongestInnerSilence(Speak(kLatinAsEnglish, u"我用iPhone。然后打电话")->Speech()), 200);
}

// A long text is spoken in pieces: one that ends a sentence ends with the
// sentence's pause, so that the pieces last as long as the whole.
TEST_F(EspeakWorkerTest, APieceThatEndsASentenceEndsWithItsPause) {
    for (const char* voice : {"gmw/en-US", kLatinAsEnglish}) {
        const auto whole = Speak(voice, u"Hello there. How are you? 你好。")->Samples();
        const auto pieces = Speak(voice, u"Hello there. ")->Samples() + Speak(voice, u"How are you? ")->Samples() +
                            Speak(voice, u"你好。")->Samples();
        EXPECT_NEAR(static_cast<double>(pieces), static_cast<double>(whole), 0.02 * whole) << voice;
    }
}

// A short line without a mark at its end (a title, a line of verse) is a clause of its own, in any language;
// wrapped prose goes on across its line breaks.
TEST_F(EspeakWorkerTest, AShortLineIsAClauseOfItsOwn) {
    const struct {
        const char* voice;
        std::u16string text;
        std::size_t clauses;
    } table[] = {
        {"gmw/en-US", u"The Title\nIt begins here.", 2},
        {"gmw/en-US", u"The Title It begins here.", 1},
        {kLatinAsEnglish, u"第一章 开始\r\n今天天气很好。", 2},
        {kLatinAsEnglish, u"The ship left the harbour at dawn and nobody on the quay knew where\nit was going.", 1},
    };
    for (const auto& row : table)
        EXPECT_EQ(Speak(row.voice, row.text, Transcription::Phonemes)->Phonemes().size(), row.clauses)
            << row.voice << " " << std::string(row.text.begin(), row.text.end());
    const std::vector<JobMark> words = Speak("gmw/en-US", u"The Title\nIt begins")->Words();
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[2].position.At(), 10) << "It, where the text has it";
}

// The worker only synthesises: it never connects to the sound server, not even while espeak-ng starts.
TEST(EspeakWorkerSoundServerTest, TheWorkerNeverConnectsToTheSoundServer) {
    const std::filesystem::path server =
        std::filesystem::temp_directory_path() / ("sound-server-" + std::to_string(getpid()));
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, server.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 8), 0);
    setenv("PULSE_SERVER", ("unix:" + server.string()).c_str(), 1);
    {
        WorkerPool pool(WorkerPool::DefaultOptions());
        auto recorder = std::make_shared<JobRecorder>();
        pool.Submit({"gmw/en-US", 175, 100, u"Hello there.", 0, Transcription::None}, Priority::Speech, recorder);
        ASSERT_TRUE(recorder->WaitUntilFinished());
        EXPECT_GT(recorder->Samples(), 0);
    }
    unsetenv("PULSE_SERVER");
    EXPECT_LT(accept(listening, nullptr, nullptr), 0) << "a worker connected to the sound server";
    close(listening);
    std::filesystem::remove(server);
}

}  // namespace
