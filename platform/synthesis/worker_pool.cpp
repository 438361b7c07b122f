/*
 * Puts a thread-safe front before one engine's supervisor. Callers' requests go into a queue under
 * the mutex, an eventfd wakes the supervising thread, and that thread alone hands them to the
 * Supervisor. What the supervisor reports is stored under the same mutex, and the getters return
 * copies of it. The thread starts at the first need, and the destructor joins it.
 */
#include "platform/synthesis/worker_pool.h"

#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include "platform/process/helper_folder.h"
#include "platform/process/log.h"
#include "platform/synthesis/voice_list_file.h"
#include "platform/synthesis/worker_process.h"

namespace synthesis {

namespace {

constexpr int kMaxWorkers = 8;
constexpr long kLongestLimitMilliseconds = 600000;

int Cores() {
    cpu_set_t cores;
    // Counts the cores this process may run on, not the machine's: pinned to 2 of 16, it gets 2.
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores);
    return 1;
}

// The whole number the environment variable @p name holds, from @p low to
// @p high; @p fallback when it is not set, and when it is anything else
// (which is said once per process, however many pools read it).
long Setting(const char* name, long low, long high, long fallback) {
    const char* value = std::getenv(name);
    if (!value || !*value) return fallback;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(value, &end, 10);
    // strtol reports overflow only through errno, hence the reset before it. "4x" leaves end at
    // the x and is refused.
    if (errno == 0 && *end == '\0' && number >= low && number <= high) return number;
    static std::mutex mutex;
    static std::set<std::string> refused;
    std::lock_guard lock(mutex);
    if (refused.insert(name).second)
        logging::Tell("%s=%s is not a whole number from %ld to %ld; %ld is used", name, value, low, high, fallback);
    return fallback;
}

std::chrono::milliseconds MillisecondsSetting(const char* name, std::chrono::milliseconds fallback) {
    return std::chrono::milliseconds(Setting(name, 1, kLongestLimitMilliseconds, fallback.count()));
}

}  // namespace

WorkerPool::Options WorkerPool::DefaultOptions(std::string_view worker) {
    Options options;
    options.executable = (process::HelperFolder() / worker).lexically_normal();
    // With 16 cores the default is 8. TESSAVO_WORKERS=12 is out of range, so it too falls back to
    // the clamped core count.
    options.workers = static_cast<int>(Setting("TESSAVO_WORKERS", 1, kMaxWorkers, std::clamp(Cores(), 1, kMaxWorkers)));
    options.limits.silence = MillisecondsSetting("TESSAVO_WORKER_HANG_MS", options.limits.silence);
    options.limits.stop = MillisecondsSetting("TESSAVO_WORKER_STOP_MS", options.limits.stop);
    options.limits.idleExit = MillisecondsSetting("TESSAVO_WORKER_IDLE_MS", options.limits.idleExit);
    options.voiceList = VoiceListFile(worker);
    return options;
}

// voicesBuiltIn_ reads options_, so options_ must stay declared before it. Without an executable
// worker the built-in list is not used, and Voices waits for the supervisor's report.
WorkerPool::WorkerPool(Options options)
    : options_(std::move(options)),
      voicesBuiltIn_(!options_.builtInVoices.empty() && access(options_.executable.c_str(), X_OK) == 0) {
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    threads::MutexLock lock(mutex_);
    if (voicesBuiltIn_) voices_ = options_.builtInVoices;
}

void WorkerPool::Start() {
    // A second caller arriving meanwhile waits until thread_ is set.
    std::call_once(started_, [this] { thread_ = std::thread([this] { Supervise(); }); });
}

// stopping_ is set before the wake, so the woken thread finds it. wake_ is closed only after the
// join, since the thread waits on it until then. Requests still queued are dropped.
WorkerPool::~WorkerPool() {
    {
        threads::MutexLock lock(mutex_);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    close(wake_);
}

void WorkerPool::Supervise() {
    pthread_setname_np(pthread_self(), "tessavo-workers");
    const std::filesystem::path executable = options_.executable;
    Supervisor::Options options{
        [executable](std::string& problem) { return WorkerProcess::Start(executable, problem); },
        executable.filename().string(),
        options_.workers,
        options_.limits,
        options_.firstAnswer,
        options_.keepAWorker,
        voicesBuiltIn_,
        options_.voiceList};
    // Local to this function, so the supervisor is made, used and destroyed on this thread, before
    // the destructor's join returns.
    Supervisor supervisor(
        std::move(options), [] { return SupervisorClock::now(); }, *this);
    for (;;) {
        std::deque<Request> requests;
        {
            threads::MutexLock lock(mutex_);
            if (stopping_) return;
            // Takes the whole queue so that the mutex is free while the supervisor runs: its
            // reports lock it, and so do listeners that submit or cancel. Order is kept, so a
            // Cancel follows its Submit.
            requests.swap(requests_);
        }
        for (Request& request : requests) {
            if (request.kind == Request::Kind::Cancel)
                supervisor.Cancel(request.job);
            else
                supervisor.Submit(request.job, std::move(request.text), request.priority, std::move(request.listener));
        }
        supervisor.RunOnce(SupervisorClock::time_point::max(), wake_);
    }
}

void WorkerPool::VoicesKnown(std::vector<VoiceInfo> voices, std::string problem) {
    {
        threads::MutexLock lock(mutex_);
        // Both change under one lock, so whoever sees the list sees the problem that belongs to
        // it.
        voices_ = std::move(voices);
        problem_ = std::move(problem);
    }
    voicesKnown_.notify_all();
}

void WorkerPool::WorkersChanged(std::vector<pid_t> workers) {
    threads::MutexLock lock(mutex_);
    workerIds_ = std::move(workers);
}

void WorkerPool::Skipped() {
    threads::MutexLock lock(mutex_);
    ++skipped_;
}

std::vector<VoiceInfo> WorkerPool::Voices() {
    {
        threads::MutexLock lock(mutex_);
        if (voices_) return *voices_;
    }
    Start();
    // The loop guards against spurious wakes. Only the supervising thread sets voices_, so a
    // listener must not wait here before the list is known.
    threads::MutexLock lock(mutex_);
    while (!voices_) lock.Wait(voicesKnown_);
    return *voices_;
}

void WorkerPool::Post(Request request) {
    Start();
    {
        threads::MutexLock lock(mutex_);
        requests_.push_back(std::move(request));
    }
    // The eventfd adds up its writes: several posts may cause one wake, which is enough because
    // each round empties the queue.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
}

JobId WorkerPool::Submit(Job job, Priority priority, std::weak_ptr<JobListener> listener) {
    // Shared by all pools, so ids stay distinct across engines; 0 is not given out at the start.
    static std::atomic<JobId> next{1};
    const JobId id = next++;
    Post(Request{Request::Kind::Submit, id, std::move(job), priority, std::move(listener)});
    return id;
}

void WorkerPool::Cancel(JobId job) { Post(Request{Request::Kind::Cancel, job, {}, {}, {}}); }

std::string WorkerPool::Problem() const {
    threads::MutexLock lock(mutex_);
    return problem_;
}

std::vector<pid_t> WorkerPool::WorkerIds() const {
    threads::MutexLock lock(mutex_);
    return workerIds_;
}

std::int64_t WorkerPool::SkippedStretches() const {
    threads::MutexLock lock(mutex_);
    return skipped_;
}

}  // namespace synthesis
