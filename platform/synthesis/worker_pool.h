#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/synthesis/supervisor.h"
#include "platform/synthesis/synthesis_service.h"
#include "platform/threads/mutex.h"

/**
 * The synthesis workers of one engine, supervised on a thread of their own.
 *
 * Speech is synthesized in worker processes of our own (worker/), never in
 * the program's process: the engine has faults that abort or corrupt memory
 * on some texts, and allows one engine per process. The pool keeps one
 * worker from its start, starts more (up to one per core) while jobs wait,
 * and lets the extra ones go after a while without work. What happens when
 * a worker dies or hangs is the supervisor's (supervisor.h) and the job
 * plan's (job_plan.h): only what breaks the engine is lost, and a job that
 * cannot be finished at all fails, never ends short as if done.
 *
 * Listeners are called on the supervising thread, one at a time, and may
 * submit or cancel jobs from there.
 */
namespace synthesis {

class WorkerPool final : public SynthesisService, private SupervisorReports {
public:
    struct Options {
        std::filesystem::path executable;
        int workers = 1; /**< at most this many at once */
        WorkerLimits limits;
        /** An engine whose voices are not known this long after the start is left out. */
        std::chrono::milliseconds firstAnswer{2000};
        bool keepAWorker = true; /**< see Supervisor::Options */
        /**
         * The engine's voices when they are built into its worker: then the
         * pool knows them without starting one (as long as the worker is
         * there to be started), and no worker is asked for them.
         */
        std::vector<VoiceInfo> builtInVoices;
        std::filesystem::path voiceList; /**< see Supervisor::Options */
    };

    /**
     * The options of a pool of the program's workers called @p worker
     * ("tessavo-espeak-worker"): found in <program folder>/../libexec/tessavo/
     * (or the folder TESSAVO_WORKER_DIR names), one worker per core from 1 to
     * 8 (or TESSAVO_WORKERS), its voice list kept in VoiceListFile(worker),
     * and the default limits (TESSAVO_WORKER_HANG_MS, TESSAVO_WORKER_STOP_MS
     * and TESSAVO_WORKER_IDLE_MS shorten them, for tests). A setting that is
     * not a whole number in its range is refused with one line on standard
     * error, and the default is used.
     */
    static Options DefaultOptions(std::string_view worker = "tessavo-espeak-worker");

    /** A pool that starts its supervising thread and first worker when it is first used, or told to Start. */
    explicit WorkerPool(Options options);
    /** Ends every worker and the supervising thread. */
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /**
     * Starts the supervising thread and the first worker in the background,
     * unless they are already; no worker for an engine that need not keep
     * one and whose voices are built in.
     */
    void Start() override;

    /**
     * The installed voices, in the engine's order; waits for the engine to
     * answer (at most Options::firstAnswer) unless they are built in. Empty
     * when it cannot speak (then Problem says why).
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
    struct Request {
        enum class Kind { Submit, Cancel } kind;
        JobId job;
        Job text;
        Priority priority;
        std::weak_ptr<JobListener> listener;
    };

    void Post(Request request) EXCLUDES(mutex_);
    /** The supervising thread: takes requests, runs the supervisor, until the pool is stopping. */
    void Supervise() EXCLUDES(mutex_);

    // What the supervisor reports, on the supervising thread.
    void VoicesKnown(std::vector<VoiceInfo> voices, std::string problem) override EXCLUDES(mutex_);
    void WorkersChanged(std::vector<pid_t> workers) override EXCLUDES(mutex_);
    void Skipped() override EXCLUDES(mutex_);

    const Options options_;
    const bool voicesBuiltIn_; /**< the voices are known from the options: the worker is there */
    mutable threads::Mutex mutex_{threads::LockRank::Pool};
    std::condition_variable voicesKnown_;
    std::deque<Request> requests_ GUARDED_BY(mutex_);
    std::optional<std::vector<VoiceInfo>> voices_ GUARDED_BY(mutex_);
    std::vector<pid_t> workerIds_ GUARDED_BY(mutex_);
    std::int64_t skipped_ GUARDED_BY(mutex_) = 0;
    std::string problem_ GUARDED_BY(mutex_);
    bool stopping_ GUARDED_BY(mutex_) = false;
    int wake_ = -1; /**< an eventfd that wakes the supervising thread */
    std::once_flag started_;
    std::thread thread_; /**< set once, by Start */
};

}  // namespace synthesis
