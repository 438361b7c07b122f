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
#include <thread>
#include <vector>

#include "platform/synthesis/protocol.h"
#include "platform/threads/mutex.h"

/**
 * The synthesis workers and their supervisor.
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

using JobId = std::uint64_t;

/** What to speak, and how. */
struct Job {
    std::string voice; /**< the voice's identifier */
    std::int32_t wordsPerMinute = 175;
    std::int32_t amplitude = 100;
    std::u16string text;
    std::int64_t textOffset = 0; /**< where the text stands in the whole text it was cut from, for reports */
};

/** Speech sooner for reading aloud, later for files. */
enum class Priority { Speech, Export };

/** Told of a job's speech, on the supervising thread. */
class JobListener {
public:
    virtual ~JobListener() = default;
    /**
     * The next samples, handed over, and the words that begin among them
     * (samples counted from the job's start, positions in its text).
     */
    virtual void OnSpeech(JobId job, std::vector<std::int16_t> samples, std::span<const WordMark> words) = 0;
    /** text[from, to) was skipped: it broke the engine every time it was tried. */
    virtual void OnSkipped(JobId job, std::int32_t from, std::int32_t to) = 0;
    /** All the job's speech has been handed over (what could be spoken). Not called for a cancelled job. */
    virtual void OnFinished(JobId job) = 0;
};

class WorkerPool {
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
     * The options of the program's pool: the espeak-ng worker in
     * <program folder>/../libexec/tessavo/ (or the folder TESSAVO_WORKER_DIR
     * names), one worker per core from 1 to 8 (or TESSAVO_WORKERS), and the
     * time limits above (TESSAVO_WORKER_HANG_MS, TESSAVO_WORKER_STOP_MS and
     * TESSAVO_WORKER_IDLE_MS shorten them, for tests).
     */
    static Options DefaultOptions();

    /** The program's pool, started with DefaultOptions on first use. */
    static WorkerPool& Instance();

    /** Starts the supervising thread and the first worker, in the background. */
    explicit WorkerPool(Options options);
    /** Ends every worker and the supervising thread. */
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /**
     * The installed voices, in the engine's order; waits for the first
     * worker to answer. Empty when no worker could start or its engine cannot
     * speak (said once on standard error).
     */
    std::vector<VoiceInfo> Voices() EXCLUDES(mutex_);

    /** Queues @p job; its speech goes to @p listener (dropped once the listener is gone). */
    JobId Submit(Job job, Priority priority, std::weak_ptr<JobListener> listener) EXCLUDES(mutex_);

    /** Ends @p job at once: nothing more of it reaches its listener once the supervisor has taken this. */
    void Cancel(JobId job) EXCLUDES(mutex_);

    /** How many workers may run at once. */
    int MaxWorkers() const { return options_.workers; }

    /** The live workers' process ids. */
    std::vector<pid_t> WorkerIds() const EXCLUDES(mutex_);

    /** How many stretches have been skipped since the pool started. */
    std::int64_t SkippedStretches() const EXCLUDES(mutex_);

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
    bool stopping_ GUARDED_BY(mutex_) = false;
    int wake_ = -1; /**< an eventfd that wakes the supervising thread */
    std::unique_ptr<Supervisor> supervisor_;
    std::thread thread_;
};

}  // namespace synthesis
