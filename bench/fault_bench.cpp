// What a fault of the speech engine costs while reading aloud, with the
// supervisor's real time limits: the time from a worker's death (it aborts
// at a word) to the next speech ready to be heard, and the same for a worker
// that hangs at a word. The test build of the worker fails at "zebra".
// Then what forty workers killed from outside during an export do to its
// length: speech goes on from the start of the word cut off, so no word is
// lost; what differs is pauses cut short and words heard twice.
// Run: build/bench/fault_bench [runs]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "bench/median.h"
#include "platform/synthesis/worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::u16string kText = u"one two three zebra five six seven";
const std::int32_t kAfter = static_cast<std::int32_t>(kText.find(u"five"));

// Notes when the speech before the broken word last came, and when the word after it first did.
class Stopwatch final : public synthesis::JobListener {
public:
    void OnSpeech(synthesis::JobId, std::vector<std::int16_t>, std::span<const synthesis::JobMark> words) override {
        std::lock_guard lock(mutex_);
        const bool after = std::any_of(words.begin(), words.end(), [](auto& w) { return w.position.At() >= kAfter; });
        if (resumed_) return;
        if (after) resumed_ = Clock::now();
        // Attempts after the fault deliver a little leading silence but no words.
        else if (!words.empty())
            lastBefore_ = Clock::now();
    }
    void OnSkipped(synthesis::JobId, synthesis::JobPosition, synthesis::JobPosition) override {}
    void OnFinished(synthesis::JobId) override {
        std::lock_guard lock(mutex_);
        finished_ = true;
        done_.notify_all();
    }
    void OnFailed(synthesis::JobId, synthesis::JobPosition, const std::string& why) override {
        std::fprintf(stderr, "fault_bench: the job failed: %s\n", why.c_str());
        std::exit(2);
    }
    // Milliseconds from the last speech before the fault to the first after it.
    double Gap() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return finished_; });
        if (!resumed_) return -1;
        return std::chrono::duration<double, std::milli>(*resumed_ - lastBefore_).count();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    Clock::time_point lastBefore_;
    std::optional<Clock::time_point> resumed_;
    bool finished_ = false;
};

// Counts the speech of one job, and tells when it has ended.
class Tally final : public synthesis::JobListener {
public:
    void OnSpeech(synthesis::JobId, std::vector<std::int16_t> samples, std::span<const synthesis::JobMark>) override {
        std::lock_guard lock(mutex_);
        samples_ += static_cast<std::int64_t>(samples.size());
        changed_.notify_all();
    }
    void OnSkipped(synthesis::JobId, synthesis::JobPosition from, synthesis::JobPosition to) override {
        std::fprintf(stderr, "fault_bench: characters %d-%d skipped\n", from.At(), to.At());
    }
    void OnFinished(synthesis::JobId) override {
        std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }
    void OnFailed(synthesis::JobId, synthesis::JobPosition, const std::string& why) override {
        std::fprintf(stderr, "fault_bench: the job failed: %s\n", why.c_str());
        std::exit(2);
    }
    // Waits until the job has ended or handed on more than @p samples; false when it has ended.
    bool WaitBeyond(std::int64_t samples) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_ || samples_ > samples; });
        return !finished_;
    }
    std::int64_t Samples() {
        std::lock_guard lock(mutex_);
        return samples_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t samples_ = 0;
    bool finished_ = false;
};

void Measure(const char* name, const char* variable, int runs) {
    setenv(variable, "zebra", 1);
    synthesis::WorkerPool::Options options = synthesis::WorkerPool::DefaultOptions();
    options.executable = FAULTY_ESPEAK_WORKER;
    synthesis::WorkerPool pool(options);
    std::string voice;
    for (const auto& v : pool.Voices())
        if (v.name == "English (America)") voice = v.identifier;
    std::vector<double> gaps;
    for (int run = 0; run < runs; ++run) {
        auto stopwatch = std::make_shared<Stopwatch>();
        pool.Submit({voice, 175, 100, kText}, synthesis::Priority::Speech, stopwatch);
        gaps.push_back(stopwatch->Gap());
    }
    unsetenv(variable);
    std::sort(gaps.begin(), gaps.end());
    std::printf(
        "%s: from the last speech before it to the next speech after it, median %.1f ms (min %.1f, max %.1f, "
        "%d runs)\n",
        name, bench::Median(gaps), gaps.front(), gaps.back(), runs);
}

// Speaks @p text as a file is spoken and kills the pool's workers @p kills
// times along the way, evenly over the speech of a clean run of @p clean
// samples; returns the samples handed on.
std::int64_t Export(const std::u16string& text, int kills, std::int64_t clean) {
    synthesis::WorkerPool pool(synthesis::WorkerPool::DefaultOptions());
    std::string voice;
    for (const auto& v : pool.Voices())
        if (v.name == "English (America)") voice = v.identifier;
    auto tally = std::make_shared<Tally>();
    pool.Submit({voice, 175, 100, text}, synthesis::Priority::Export, tally);
    for (int kill = 1; kill <= kills; ++kill) {
        if (!tally->WaitBeyond(clean * kill / (kills + 1))) break;
        for (pid_t worker : pool.WorkerIds()) ::kill(worker, SIGKILL);
    }
    tally->WaitBeyond(std::numeric_limits<std::int64_t>::max());
    return tally->Samples();
}

void MeasureKills(int kills) {
    std::u16string text;
    for (int i = 0; text.size() < 40000; ++i)
        text += u"Sentence " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                u" of the book goes on for a while, and then it ends. ";
    const std::int64_t clean = Export(text, 0, 0);
    const std::int64_t killed = Export(text, kills, clean);
    std::printf("%d workers killed during an export of %.0f s: %+.2f %% of its length (%+.2f s)\n", kills,
                static_cast<double>(clean) / synthesis::kSampleRate,
                100.0 * static_cast<double>(killed - clean) / static_cast<double>(clean),
                static_cast<double>(killed - clean) / synthesis::kSampleRate);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    if (runs > 0) Measure("a worker that dies at a word", "TESSAVO_WORKER_CRASH_WORD", runs);
    if (runs > 0) Measure("a worker that hangs at a word", "TESSAVO_WORKER_HANG_WORD", std::max(1, runs / 3));
    MeasureKills(40);
    return 0;
}
