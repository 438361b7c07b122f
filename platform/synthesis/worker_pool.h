#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/synthesis/protocol.h"
#include "platform/synthesis/synthesis_service.h"
#include "platform/threads/mutex.h"

/**
 * The synthesis workers of one engine and their supervisor.
 *
 * Speech is synthesized in worker processes of our own (worker/), never in
 * the program's process: the engine has faults that abort or corrupt memory
 * on some texts, and allows one engine per process. The pool keeps one
 * worker from its start, starts more (up to one per core) while jobs wait,
 * and lets the extra ones go after a while without work.
 *
 * A job is a piece of text to be spoken with a voice. A worker that dies
 * (exits, is killed, sends a malformed message), or hangs (holds a job and
 * sends nothing for a while, or does not answer a stop), is replaced, and
 * only what breaks the engine is lost: the job is retried once in a fresh
 * worker, from the first word not yet delivered; if that one dies too, what
 * is left is split at word boundaries and the parts are tried, down to the
 * smallest part that still breaks the engine, which alone is skipped (and
 * named, with its place in the text, on standard error). Speech goes on in
 * order after it, nothing delivered twice.
 *
 * A supervising thread does all the talking to the workers; listeners are
 * called on it, one at a time, and may submit or cancel jobs from there.
 */
namespace synthesis {

class WorkerPool final : public SynthesisService {
public:
    struct Options {
        std::filesystem::path executable;
        int workers = 1;                              /**< at most this many at once */
        std::chrono::milliseconds hangAfter{5000};    /**< silence of a worker holding a job */
        std::chrono::milliseconds stopWithin{500};    /**< a stop must be answered within this */
        std::chrono::milliseconds idleExit{10000};    /**< an extra worker without work goes after this */
        std::chrono::milliseconds helloWithin{10000}; /**< a new worker must have said who it is */
    };

    /**
     * The options of a pool of the program's workers called @p worker
     * ("tessavo-espeak-worker"): found in <program folder>/../libexec/tessavo/
     * (or the folder TESSAVO_WORKER_DIR names), one worker per core from 1 to
     * 8 (or TESSAVO_WORKERS), and the time limits above
     * (TESSAVO_WORKER_HANG_MS, TESSAVO_WORKER_STOP_MS and TESSAVO_WORKER_IDLE_MS
     * shorten them, for tests).
     */
    static Options DefaultOptions(std::string_view worker = "tessavo-espeak-worker");

    /** Starts the supervising thread and the first worker, in the background. */
    explicit WorkerPool(Options options);
    /** Ends every worker and the supervising thread. */
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /**
     * The installed voices, in the engine's order; waits for the first
     * worker to answer. Empty when no worker could start or its engine cannot
     * speak (then Problem says why).
     */
    std::vector<VoiceInfo> Voices() override EXCLUDES(mutex_);

    /** Why the engine cannot speak, once Voices has returned; empty while it can. */
    std::string Problem() const EXCLUDES(mutex_);

    JobId Submit(Job job, Priority priority, std::weak_ptr<JobListener> listener) override EXCLUDES(mutex_);
    void Cancel(JobId job) override EXCLUDES(mutex_);
    int MaxWorkers() const override { return options_.workers; }
    std::vector<pid_t> WorkerIds() const override EXCLUDES(mutex_);
    std::int64_t SkippedStretches() const override EXCLUDES(mutex_);

private:
    struct Request;
    struct Worker;
    struct Attempt;
    struct JobState;
    class Supervisor;

    void Post(std::unique_ptr<Request> request) EXCLUDES(mutex_);

    const Options options_;
    mutable threads::Mutex mutex_;
    std::condition_variable voicesKnown_;
    std::deque<std::unique_ptr<Request>> requests_ GUARDED_BY(mutex_);
    std::optional<std::vector<VoiceInfo>> voices_ GUARDED_BY(mutex_);
    std::vector<pid_t> workerIds_ GUARDED_BY(mutex_);
    std::int64_t skipped_ GUARDED_BY(mutex_) = 0;
    std::string problem_ GUARDED_BY(mutex_);
    bool stopping_ GUARDED_BY(mutex_) = false;
    int wake_ = -1; /**< an eventfd that wakes the supervising thread */
    std::unique_ptr<Supervisor> supervisor_;
    std::thread thread_;
};

}  // namespace synthesis
