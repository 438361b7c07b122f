// What a fault of the speech engine costs while reading aloud, with the
// supervisor's real time limits: the time from a worker's death (it aborts
// at a word) to the next speech ready to be heard, and the same for a worker
// that hangs at a word. The worker's test switches make it fail at "zebra".
// Run: build/bench/fault_bench [runs]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/synthesis/worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::u16string kText = u"one two three zebra five six seven";
const std::int32_t kAfter = static_cast<std::int32_t>(kText.find(u"five"));

// Notes when the speech before the broken word last came, and when the word after it first did.
class Stopwatch final : public synthesis::JobListener {
public:
    void OnSpeech(synthesis::JobId, std::vector<std::int16_t>, std::span<const synthesis::WordMark> words) override {
        std::lock_guard lock(mutex_);
        const bool after = std::any_of(words.begin(), words.end(), [](auto& w) { return w.position >= kAfter; });
        if (resumed_) return;
        if (after) resumed_ = Clock::now();
        // Attempts after the fault deliver a little leading silence but no words.
        else if (!words.empty())
            lastBefore_ = Clock::now();
    }
    void OnSkipped(synthesis::JobId, std::int32_t, std::int32_t) override {}
    void OnFinished(synthesis::JobId) override {
        std::lock_guard lock(mutex_);
        finished_ = true;
        done_.notify_all();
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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Measure(const char* name, const char* variable, int runs) {
    setenv(variable, "zebra", 1);
    synthesis::WorkerPool pool(synthesis::WorkerPool::DefaultOptions());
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
        name, Median(gaps), gaps.front(), gaps.back(), runs);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    Measure("a worker that dies at a word", "TESSAVO_WORKER_CRASH_WORD", runs);
    Measure("a worker that hangs at a word", "TESSAVO_WORKER_HANG_WORD", std::max(1, runs / 3));
    return 0;
}
