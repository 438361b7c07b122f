// What every engine's worker owes the supervisor, run over each of them:
// word marks in order and inside the text, one end per job, a stop
// answered in time, rate and volume applied.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/synthesis/worker_pool.h"
#include "tests/support/job_recorder.h"

using namespace synthesis;
using namespace std::chrono_literals;

namespace {

struct Engine {
    const char* worker;
    const char* voice;  // the name of the voice spoken with
};

// "espeak" for tessavo-espeak-worker.
std::string EngineName(const Engine& engine) {
    const std::string worker = engine.worker;
    // Drops "tessavo-" (8 characters) and "-worker" (7): of the 21 in "tessavo-espeak-worker", the
    // 6 of "espeak" remain. A worker's name must have both parts.
    return worker.substr(8, worker.size() - 8 - 7);
}
// GoogleTest accepts only letters, digits and underscores in these names, which the bare engine
// name satisfies and the voice's name would not.
std::string PrintEngine(const testing::TestParamInfo<Engine>& info) { return EngineName(info.param); }
void PrintTo(const Engine& engine, std::ostream* out) { *out << EngineName(engine); }

const std::u16string kText =
    u"The birch canoe slid on the smooth planks. Glue the sheet to the dark blue background. "
    u"It's easy to tell the depth of a well.";

double Seconds(const JobRecorder& job) { return static_cast<double>(job.Samples()) / kSampleRate; }

// Relative to full scale, from the mean square. The test of volume uses only the difference of two
// levels, so how loud an engine is by itself does not matter.
double Decibels(const JobRecorder& job) {
    const std::vector<std::int16_t> speech = job.Speech();
    double sum = 0;
    for (const std::int16_t s : speech) sum += static_cast<double>(s) * s;
    return 10 * std::log10(sum / static_cast<double>(speech.size()) / (32768.0 * 32768.0));
}

// Runs each test once per engine, with a new pool each time. SetUp turns the voice's displayed
// name into the identifier that jobs need; Submit queues a job without waiting, and Speak also
// waits for its end.
class WorkerContractTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        WorkerPool::Options options = WorkerPool::DefaultOptions(GetParam().worker);
        // With a single worker the jobs of a test share one process, so they must take turns, and
        // a changed process id means that this worker was replaced.
        options.workers = 1;
        pool = std::make_unique<WorkerPool>(options);
        for (const VoiceInfo& info : pool->Voices())
            if (info.name == GetParam().voice) voice = info.identifier;
        // A fatal failure in SetUp keeps the test body from running, so no job is submitted with
        // an empty voice.
        ASSERT_FALSE(voice.empty()) << "no voice " << GetParam().voice;
    }

    std::shared_ptr<JobRecorder> Submit(const std::u16string& text, int wordsPerMinute = 175, int amplitude = 100) {
        auto recorder = std::make_shared<JobRecorder>();
        // The id is kept so that a test can cancel the job it submitted last, through jobs.back().
        jobs.push_back(pool->Submit({voice, wordsPerMinute, amplitude, text}, Priority::Speech, recorder));
        return recorder;
    }
    std::shared_ptr<JobRecorder> Speak(const std::u16string& text, int wordsPerMinute = 175, int amplitude = 100) {
        auto recorder = Submit(text, wordsPerMinute, amplitude);
        EXPECT_TRUE(recorder->WaitUntilFinished());
        return recorder;
    }

    std::unique_ptr<WorkerPool> pool;
    std::string voice;
    std::vector<JobId> jobs;
};

TEST_P(WorkerContractTest, WordMarksComeInOrderInsideTheTextWithTheirSpeech) {
    const auto speech = Speak(kText);
    const std::vector<JobMark> marks = speech->Words();
    const std::vector<std::int64_t> before = speech->SamplesBeforeWords();
    // The text has 25 words; the bound leaves an engine free to mark a few of them together.
    ASSERT_GE(marks.size(), 20u);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(marks[i].position.At(), 0);
        EXPECT_GT(marks[i].length, 0);
        EXPECT_LE(marks[i].End().At(), static_cast<std::int32_t>(kText.size()));
        EXPECT_NE(kText[marks[i].position.At()], u' ') << "a word starts on a letter";
        if (i > 0) {
            // Words may touch but not overlap: each starts at or after the end of the one before,
            // and its sound strictly later.
            EXPECT_GE(marks[i].position, marks[i - 1].End());
            EXPECT_GT(marks[i].sample, marks[i - 1].sample);
        }
        EXPECT_LE(before[i], marks[i].sample) << "a mark comes with or before its speech";
        EXPECT_LT(marks[i].sample, speech->Samples());
    }
}

TEST_P(WorkerContractTest, EachJobEndsOnceAndInTurn) {
    std::vector<std::shared_ptr<JobRecorder>> recorders;
    // All four are submitted before the first wait, so they queue up behind each other. The empty
    // text stands between others to show that it too ends, and does not hold up the job after it.
    for (const char16_t* text : {u"First.", u"Second one.", u"", u"Third and last."}) recorders.push_back(Submit(text));
    for (const auto& recorder : recorders) ASSERT_TRUE(recorder->WaitUntilFinished());
    for (const auto& recorder : recorders) {
        EXPECT_EQ(recorder->Finished(), 1);
        EXPECT_TRUE(recorder->Failures().empty());
        EXPECT_TRUE(recorder->Skipped().empty());
    }
    // A twentieth of a second, 50 ms, is allowed for whatever silence an engine gives out for an
    // empty text.
    EXPECT_LT(recorders[2]->Samples(), kSampleRate / 20) << "nothing to say, next to nothing said";
    EXPECT_TRUE(recorders[2]->Words().empty());
}

// Stopped in the middle, the worker answers within its limit: it is kept,
// and it speaks the next job.
TEST_P(WorkerContractTest, AStopIsAnsweredAndTheWorkerIsKept) {
    // 24 copies of the text, about 3000 characters, so that plenty is left to say when the stop
    // comes.
    std::u16string text;
    while (text.size() < 3000) text += kText + u" ";
    // Waiting for the first samples makes sure that the stop meets a job being spoken, not one
    // still in the queue.
    const auto stopped = Submit(text);
    while (stopped->Samples() == 0) std::this_thread::sleep_for(1ms);
    const std::vector<pid_t> workers = pool->WorkerIds();
    // This must come before the next Speak, which adds its own id to the end of jobs.
    pool->Cancel(jobs.back());
    const auto next = Speak(u"Next.");
    EXPECT_EQ(next->Finished(), 1);
    EXPECT_GT(next->Samples(), 0);
    // A cancelled job gets no finish report, unlike an empty one, which gets exactly one.
    EXPECT_EQ(stopped->Finished(), 0);
    EXPECT_EQ(pool->WorkerIds(), workers) << "the worker answered its stop";
}

// Rate 10 (525 words a minute) three times as fast as rate 0, volume 20 a fifth as loud.
TEST_P(WorkerContractTest, RateAndVolumeAreApplied) {
    const auto normal = Speak(kText);
    EXPECT_NEAR(Seconds(*Speak(kText, 525)) / Seconds(*normal), 1 / 3.0, 0.06);
    // A fifth of the amplitude is about 14 dB less.
    EXPECT_NEAR(Decibels(*Speak(kText, 175, 20)) - Decibels(*normal), 20 * std::log10(0.2), 0.5);
}

// The second string must match a voice name the worker lists, character for character, or SetUp
// fails.
INSTANTIATE_TEST_SUITE_P(EveryEngine, WorkerContractTest,
                         testing::Values(Engine{"tessavo-espeak-worker", "English (America)"},
                                         Engine{"tessavo-flite-worker", "English (America) \u2014 rms, male (flite)"}),
                         PrintEngine);

}  // namespace
