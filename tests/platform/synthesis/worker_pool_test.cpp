// The supervisor with real espeak-ng workers, workers that fail on purpose
// (the worker's test switches), and a fake worker that breaks the protocol.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/synthesis/flite_voice_list.h"
#include "platform/synthesis/worker_pool.h"
#include "tests/support/job_recorder.h"

using namespace synthesis;
using namespace std::chrono_literals;

namespace {

WorkerPool::Options Options(const char* executable = ESPEAK_WORKER, int workers = 2) {
    WorkerPool::Options options;
    options.executable = executable;
    options.workers = workers;
    options.limits.silence = 300ms;
    options.limits.stop = 300ms;
    options.limits.hello = 500ms;
    options.limits.idleExit = 10s;
    return options;
}

std::string VoiceOf(WorkerPool& pool) {
    for (const VoiceInfo& voice : pool.Voices())
        if (voice.name == "English (America)") return voice.identifier;
    return {};
}

// Speaks @p text on @p pool and waits for the end.
std::shared_ptr<JobRecorder> Speak(WorkerPool& pool, const std::u16string& text) {
    auto recorder = std::make_shared<JobRecorder>();
    pool.Submit({VoiceOf(pool), 175, 100, text}, Priority::Speech, recorder);
    EXPECT_TRUE(recorder->WaitUntilFinished()) << "the job never finished";
    return recorder;
}

// Where each word of @p text starts.
std::vector<std::int32_t> WordStarts(const std::u16string& text) {
    std::vector<std::int32_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != u' ' && (i == 0 || text[i - 1] == u' ')) starts.push_back(static_cast<std::int32_t>(i));
    return starts;
}

TEST(WorkerPoolTest, AJobsWordsAndSpeechComeInOrderAndItEnds) {
    WorkerPool pool(Options());
    EXPECT_GT(pool.Voices().size(), 100u) << "espeak-ng-data brings about 130 voices";
    const std::u16string text = u"one two three four";
    const auto recorder = Speak(pool, text);
    EXPECT_EQ(recorder->Positions(), WordStarts(text));
    EXPECT_GT(recorder->Samples(), 22050) << "more than a second of speech";
    EXPECT_TRUE(recorder->Skipped().empty());
    EXPECT_EQ(pool.WorkerIds().size(), 1u) << "one worker is enough for one job at a time";
}

// A worker that dies or hangs at one word: every other word is spoken, in
// order, that word alone is skipped, and the pool is whole again. The word
// whose sound the death cut off may be heard twice, never lost.
TEST(WorkerPoolTest, OnlyTheWordThatBreaksTheEngineIsLost) {
    const std::u16string text = u"alpha bravo charlie delta echo foxtrot golf hotel";
    const std::int32_t delta = static_cast<std::int32_t>(text.find(u"delta"));
    std::vector<std::int32_t> expected = WordStarts(text);
    std::erase(expected, delta);
    for (const char* fault : {"TESSAVO_WORKER_CRASH_WORD", "TESSAVO_WORKER_HANG_WORD"}) {
        SCOPED_TRACE(fault);
        setenv(fault, "delta", 1);
        WorkerPool pool(Options(FAULTY_ESPEAK_WORKER));
        const auto recorder = Speak(pool, text);
        unsetenv(fault);
        std::vector<std::int32_t> told = recorder->Positions();
        const auto repeats = std::unique(told.begin(), told.end());
        EXPECT_LE(told.end() - repeats, 1) << "one word at most is heard twice, right after itself";
        told.erase(repeats, told.end());
        EXPECT_EQ(told, expected) << "nothing missing but the word that breaks the engine";
        EXPECT_TRUE(recorder->Failures().empty());
        ASSERT_EQ(recorder->Skipped().size(), 1u);
        const auto [from, to] = recorder->Skipped().front();
        EXPECT_EQ(from, delta);
        EXPECT_LE(to, delta + 6) << "no more than the word and the blank after it";
        EXPECT_EQ(pool.SkippedStretches(), 1);
        EXPECT_FALSE(pool.WorkerIds().empty()) << "the pool is whole again";
        EXPECT_EQ(Speak(pool, u"echo")->Positions(), std::vector<std::int32_t>{0});
    }
}

// Workers killed from outside in the middle of a job: speech goes on from
// the start of the word cut off, every word is heard, none is skipped.
TEST(WorkerPoolTest, WorkersKilledFromOutsideLoseNoWord) {
    std::u16string text;
    while (text.size() < 3000) text += u"The ship left the harbour at dawn, and nobody knew where it was going. ";
    WorkerPool pool(Options(ESPEAK_WORKER, 1));
    const std::int64_t clean = Speak(pool, text)->Samples();
    auto recorder = std::make_shared<JobRecorder>();
    pool.Submit({VoiceOf(pool), 175, 100, text}, Priority::Export, recorder);
    constexpr int kKills = 10;
    for (int kill = 1; kill <= kKills; ++kill) {
        while (recorder->Samples() <= clean * kill / (kKills + 1) && recorder->Finished() == 0)
            std::this_thread::sleep_for(1ms);
        for (const pid_t worker : pool.WorkerIds()) ::kill(worker, SIGKILL);
    }
    ASSERT_TRUE(recorder->WaitUntilFinished());
    EXPECT_EQ(recorder->Finished(), 1);
    EXPECT_TRUE(recorder->Skipped().empty());
    std::vector<std::int32_t> told = recorder->Positions();
    told.erase(std::unique(told.begin(), told.end()), told.end());
    EXPECT_EQ(told, WordStarts(text)) << "every word, in order";
    EXPECT_NEAR(static_cast<double>(recorder->Samples()), static_cast<double>(clean), 0.005 * clean);
}

TEST(WorkerPoolTest, ACancelledJobEndsAndFreesItsWorker) {
    WorkerPool pool(Options(ESPEAK_WORKER, 1));
    std::u16string text;
    while (text.size() < 3000) text += u"A long text that would keep the only worker busy for a while. ";
    auto cancelled = std::make_shared<JobRecorder>();
    const JobId job = pool.Submit({VoiceOf(pool), 175, 100, text}, Priority::Export, cancelled);
    while (cancelled->Samples() == 0) std::this_thread::sleep_for(1ms);
    pool.Cancel(job);
    const auto next = Speak(pool, u"next");
    EXPECT_EQ(next->Positions(), std::vector<std::int32_t>{0});
    EXPECT_EQ(cancelled->Finished(), 0) << "a cancelled job is not reported as finished";
}

// A worker that breaks the protocol is handled like one that died: it never
// brings the program down, nothing waits for it for ever, and a job that no
// worker can take fails rather than ending as if spoken.
TEST(WorkerPoolTest, AWorkerThatBreaksTheProtocolIsTreatedAsDead) {
    for (const char* mode : {"garbage", "huge", "truncated", "version", "silent", "exit"}) {
        SCOPED_TRACE(mode);
        setenv("FAKE_WORKER_MODE", mode, 1);
        WorkerPool pool(Options(FAKE_WORKER));
        EXPECT_TRUE(pool.Voices().empty()) << "no engine: no voices";
        auto recorder = std::make_shared<JobRecorder>();
        pool.Submit({"fake", 175, 100, u"text"}, Priority::Speech, recorder);
        EXPECT_TRUE(recorder->WaitUntilFinished(10s)) << "the job ends all the same";
        EXPECT_EQ(recorder->Samples(), 0);
        // Whether a worker that dies holding the job is taken to be broken by the text (and the
        // text is skipped) or to be no engine at all (and the job fails) depends on when the job
        // reached it; never does the job end as if it had been spoken.
        if (recorder->Finished() == 1) {
            EXPECT_EQ(recorder->Skipped(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 4}}));
        } else {
            ASSERT_EQ(recorder->Failures().size(), 1u);
            EXPECT_EQ(recorder->Failures().front().first, 0) << "none of the text was spoken";
        }
    }
    setenv("FAKE_WORKER_MODE", "bad-speech", 1);
    WorkerPool pool(Options(FAKE_WORKER));
    EXPECT_EQ(pool.Voices().size(), 1u);
    auto recorder = std::make_shared<JobRecorder>();
    pool.Submit({"fake", 175, 100, u"one two"}, Priority::Speech, recorder);
    EXPECT_TRUE(recorder->WaitUntilFinished());
    EXPECT_EQ(recorder->Skipped(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 4}, {4, 7}}))
        << "tried, retried, narrowed down to each word, and skipped";
    unsetenv("FAKE_WORKER_MODE");
}

// Starts two workers busy with speech, lists them in @p list and dies by kill -9.
[[noreturn]] void KillWhileSpeaking(const std::string& list) {
    WorkerPool pool(Options(ESPEAK_WORKER, 2));
    const std::u16string text(2000, u'a');
    std::vector<std::shared_ptr<JobRecorder>> recorders(2, std::make_shared<JobRecorder>());
    for (const auto& recorder : recorders) pool.Submit({VoiceOf(pool), 175, 100, text}, Priority::Speech, recorder);
    while (pool.WorkerIds().size() < 2) std::this_thread::sleep_for(1ms);
    std::ofstream out(list);
    for (pid_t id : pool.WorkerIds()) out << id << "\n";
    out.close();
    raise(SIGKILL);
    std::abort();
}

// The program killed outright takes its workers with it.
TEST(WorkerPoolTest, KillingTheProgramLeavesNoWorker) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Written by the child, which runs this test again in a process of its own.
    const std::string list = testing::TempDir() + "tessavo-killed-program-workers";
    EXPECT_EXIT(KillWhileSpeaking(list), testing::KilledBySignal(SIGKILL), "");
    std::ifstream in(list);
    std::vector<pid_t> workers;
    for (pid_t id; in >> id;) workers.push_back(id);
    ASSERT_EQ(workers.size(), 2u);
    for (pid_t id : workers) {
        // Gone, or a zombie left for init to reap.
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        for (;;) {
            std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
            std::string pid, name, state;
            if (!(stat >> pid >> name >> state) || state == "Z") break;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "worker " << id << " lives on";
            std::this_thread::sleep_for(10ms);
        }
    }
    std::remove(list.c_str());
}

// An engine at rest holds no worker: the last one goes after idling, the voices stay known (the engine's own
// list, not asked again), and the next job starts a worker that speaks it.
TEST(WorkerPoolTest, AnEngineAtRestLetsItsLastWorkerGoAndStartsOneForTheNextJob) {
    WorkerPool::Options options = Options(ESPEAK_WORKER, 1);
    options.keepAWorker = false;
    options.limits.idleExit = 200ms;
    WorkerPool pool(options);
    const std::vector<VoiceInfo> voices = pool.Voices();
    ASSERT_GT(voices.size(), 100u);
    const std::shared_ptr<JobRecorder> first = Speak(pool, u"Before the rest.");
    EXPECT_GT(first->Samples(), 0);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!pool.WorkerIds().empty()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the idle worker was never let go";
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(pool.Voices().size(), voices.size()) << "the voices stay known without a worker";
    const std::shared_ptr<JobRecorder> second = Speak(pool, u"After the rest.");
    EXPECT_EQ(second->Finished(), 1) << "the next job starts a worker again";
    EXPECT_TRUE(second->Failures().empty());
    EXPECT_GT(second->Samples(), 0);
}

// flite's voices are built into its worker: the pool lists them without starting one, the first job starts
// it; without the worker to start there are no voices to list.
TEST(WorkerPoolBuiltInVoicesTest, AreListedWithoutAWorkerWhileTheWorkerIsThere) {
    WorkerPool::Options options = Options(FLITE_WORKER, 1);
    options.keepAWorker = false;
    options.builtInVoices = FliteVoiceList();
    WorkerPool pool(options);
    pool.Start();
    const std::vector<VoiceInfo> voices = pool.Voices();
    ASSERT_EQ(voices.size(), FliteVoiceList().size());
    EXPECT_EQ(voices.front().identifier, "flite/rms");
    EXPECT_TRUE(pool.WorkerIds().empty()) << "no worker was started for the list";
    auto spoken = std::make_shared<JobRecorder>();
    pool.Submit({"flite/rms", 175, 100, u"Hello there."}, Priority::Speech, spoken);
    ASSERT_TRUE(spoken->WaitUntilFinished());
    EXPECT_GT(spoken->Samples(), 0) << "the first job starts one";

    options.executable = std::filesystem::path(FLITE_WORKER).parent_path() / "no-such-worker";
    WorkerPool missing(options);
    EXPECT_TRUE(missing.Voices().empty());
    EXPECT_FALSE(missing.Problem().empty());
}

}  // namespace
