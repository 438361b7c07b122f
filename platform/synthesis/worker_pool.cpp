#include "platform/synthesis/worker_pool.h"

#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "platform/process/log.h"
#include "platform/synthesis/worker_process.h"

namespace synthesis {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadBlock = 256 * 1024;
// Reads from one worker per round, so that a chatty one does not starve the others.
constexpr int kReadsPerRound = 4;
constexpr int kMaxWorkers = 8;
// Workers in a row that die before doing anything at all: then the engine is taken to be unavailable.
constexpr int kFailedStartsToGiveUp = 3;

std::chrono::milliseconds MillisecondsFromEnvironment(const char* name, std::chrono::milliseconds fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::chrono::milliseconds(std::atol(value)) : fallback;
}

int Cores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores);
    return 1;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000'; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Scripts written without blanks between words, where every character (or
// syllable) is a word of its own to the engine: Thai, Lao, Myanmar, Khmer,
// kana, Han (also beyond the first plane) and Hangul.
bool IsUnspaced(char16_t c) {
    return (c >= 0x0E00 && c <= 0x0EFF) || (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF) ||
           (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xD840 && c <= 0xD87F) || (c >= 0xF900 && c <= 0xFAFF);
}

// Where to split text[from, to) in two: the word start nearest the middle;
// in a run of a script without blanks, the character boundary nearest it.
// Nothing when the stretch is one word.
std::optional<std::int32_t> SplitPoint(const std::u16string& text, std::int32_t from, std::int32_t to) {
    const std::int32_t middle = from + (to - from) / 2;
    std::optional<std::int32_t> best;
    for (std::int32_t i = from + 1; i < to; ++i) {
        const bool wordStart = IsBlank(text[i - 1]) && !IsBlank(text[i]);
        if (wordStart && (!best || std::abs(i - middle) < std::abs(*best - middle))) best = i;
    }
    if (best || std::none_of(text.begin() + from, text.begin() + to, IsUnspaced)) return best;
    for (std::int32_t i = std::max(middle, from + 1); i < to; ++i)
        if (!IsLowSurrogate(text[i])) return i;
    for (std::int32_t i = middle; i > from; --i)
        if (!IsLowSurrogate(text[i])) return i;
    return std::nullopt;
}

}  // namespace

struct WorkerPool::Request {
    enum class Kind { Submit, Cancel } kind;
    JobId job;
    Job text;
    Priority priority;
    std::weak_ptr<JobListener> listener;
};

// One try of a stretch of a job's text on one worker.
struct WorkerPool::Attempt {
    JobId job;
    std::uint32_t wire; /**< the number the worker knows it by */
    std::int32_t from;
    std::int64_t firstSample; /**< the job's samples delivered before this attempt */
    bool stopping = false;    /**< cancelled: a Stop was sent, the answer is awaited */
    Clock::time_point stopSent;
};

struct WorkerPool::Worker {
    WorkerProcess process;
    FrameReader reader;
    std::vector<std::uint8_t> outgoing;
    bool ready = false;           /**< it has said who it is */
    bool fresh = true;            /**< it has been given nothing to speak yet */
    bool proven = false;          /**< it has answered a request */
    std::deque<Attempt> attempts; /**< in the order sent: the front one is being spoken */
    Clock::time_point started, lastHeard, idleSince;
};

struct WorkerPool::JobState {
    enum class Try { First, Retry, Part };
    struct Stretch {
        std::int32_t from, to;
        Try kind;
    };
    JobId id;
    Job job;
    Priority priority;
    std::weak_ptr<JobListener> listener;
    std::deque<Stretch> left; /**< what is still to be spoken, in order; the front one is tried next or now */
    bool onWorker = false;
    std::int64_t delivered = 0; /**< samples handed over, over all attempts */
    std::int32_t heardEnd = 0;  /**< where the last word delivered by the running attempt ends */
};

// Everything the supervising thread owns; nothing else touches it.
class WorkerPool::Supervisor {
public:
    explicit Supervisor(WorkerPool& pool) : pool_(pool), options_(pool.options_) {}

    void Run() {
        pthread_setname_np(pthread_self(), "tessavo-workers");
        StartWorker();
        std::vector<pollfd> ready;
        for (;;) {
            if (!TakeRequests()) break;
            Dispatch();
            FlushAll();
            ready.assign(1, pollfd{pool_.wake_, POLLIN, 0});
            for (const auto& worker : workers_)
                ready.push_back({worker->process.socket, short(POLLIN | (worker->outgoing.empty() ? 0 : POLLOUT)), 0});
            const int n = poll(ready.data(), ready.size(), TimeoutMilliseconds());
            if (n < 0 && errno != EINTR) break;
            if (ready[0].revents & POLLIN) {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t got = read(pool_.wake_, &count, sizeof count);
            }
            // Workers may go while their events are handled: look them up by socket.
            for (std::size_t i = 1; i < ready.size(); ++i) {
                Worker* worker = WorkerWithSocket(ready[i].fd);
                if (!worker) continue;
                if ((ready[i].revents & POLLOUT) && !Flush(*worker)) continue;
                if (ready[i].revents & (POLLIN | POLLHUP | POLLERR)) Read(*worker);
            }
            CheckTimes();
        }
        for (auto& worker : workers_) worker->process.End();
    }

private:
    // Takes what other threads asked for; false once the pool is stopping.
    bool TakeRequests() {
        std::deque<std::unique_ptr<Request>> requests;
        {
            threads::MutexLock lock(pool_.mutex_);
            if (pool_.stopping_) return false;
            requests.swap(pool_.requests_);
        }
        for (auto& request : requests) {
            if (request->kind == Request::Kind::Cancel) {
                Cancel(request->job);
                continue;
            }
            JobState& job = jobs_[request->job];
            job.id = request->job;
            job.job = std::move(request->text);
            job.priority = request->priority;
            job.listener = std::move(request->listener);
            job.left.push_back({0, static_cast<std::int32_t>(job.job.text.size()), JobState::Try::First});
            if (unavailable_) {
                Finish(job.id);
                continue;
            }
            Waiting(job.priority).push_back(job.id);
        }
        return true;
    }

    std::deque<JobId>& Waiting(Priority priority) {
        return priority == Priority::Speech ? waitingSpeech_ : waitingExport_;
    }

    void Cancel(JobId id) {
        const auto found = jobs_.find(id);
        if (found == jobs_.end()) return;
        std::erase(Waiting(found->second.priority), id);
        for (auto& worker : workers_) {
            for (Attempt& attempt : worker->attempts) {
                if (attempt.job != id || attempt.stopping) continue;
                attempt.stopping = true;
                attempt.stopSent = Clock::now();
                Send(*worker, Stop{attempt.wire});
            }
        }
        jobs_.erase(found);
    }

    // Gives waiting jobs to workers: reading aloud first, each to a worker with
    // nothing else to do; files two at a time per worker. Starts another worker
    // when a job finds none.
    void Dispatch() {
        if (!voicesAsked_) {
            for (auto& worker : workers_) {
                if (!worker->ready) continue;
                voicesAsked_ = true;
                Send(*worker, ListVoices{});
                break;
            }
        }
        bool wanting = false;
        for (auto* waiting : {&waitingSpeech_, &waitingExport_}) {
            for (auto it = waiting->begin(); it != waiting->end();) {
                JobState& job = jobs_.at(*it);
                Worker* worker = WorkerFor(job);
                if (!worker) {
                    wanting = true;
                    ++it;
                    continue;
                }
                Begin(*worker, job);
                it = waiting->erase(it);
            }
        }
        const bool starting = std::any_of(workers_.begin(), workers_.end(), [](const auto& w) { return !w->ready; });
        if (wanting && !starting && static_cast<int>(workers_.size()) < options_.workers) StartWorker();
    }

    // A worker that can take @p job now, the least busy one; none when it must wait.
    Worker* WorkerFor(const JobState& job) {
        const bool retry = job.left.front().kind == JobState::Try::Retry;
        const std::size_t limit = job.priority == Priority::Speech || retry ? 1 : 2;
        Worker* best = nullptr;
        for (auto& worker : workers_) {
            if (!worker->ready || worker->attempts.size() >= limit) continue;
            // A retry is made in a fresh engine, where one is to be had.
            if (retry && !worker->fresh && FreshWorkerCanCome()) continue;
            if (!best || worker->attempts.size() < best->attempts.size()) best = worker.get();
        }
        return best;
    }

    bool FreshWorkerCanCome() const {
        return static_cast<int>(workers_.size()) < options_.workers ||
               std::any_of(workers_.begin(), workers_.end(), [](const auto& w) { return !w->ready || w->fresh; });
    }

    void Begin(Worker& worker, JobState& job) {
        const JobState::Stretch& stretch = job.left.front();
        const std::uint32_t wire = nextWire_++;
        worker.attempts.push_back({job.id, wire, stretch.from, job.delivered, false, {}});
        if (worker.attempts.size() == 1) worker.lastHeard = Clock::now();
        worker.fresh = false;
        job.onWorker = true;
        job.heardEnd = stretch.from;
        Send(worker, Synthesize{wire, job.job.voice, job.job.wordsPerMinute, job.job.amplitude,
                                job.job.text.substr(stretch.from, stretch.to - stretch.from), job.job.transcription});
    }

    // Queues @p message for @p worker; it is written by FlushAll, or when the socket takes more.
    void Send(Worker& worker, const Message& message) { Encode(message, worker.outgoing); }

    void FlushAll() {
        for (std::size_t i = 0; i < workers_.size();) {
            const std::size_t before = workers_.size();
            Flush(*workers_[i]);
            if (workers_.size() >= before) ++i;  // else it was lost, and the next one moved here
        }
    }

    // Writes what is waiting for @p worker; false when that showed it dead (it is gone then).
    bool Flush(Worker& worker) {
        std::size_t sent = 0;
        while (sent < worker.outgoing.size()) {
            const ssize_t n =
                send(worker.process.socket, worker.outgoing.data() + sent, worker.outgoing.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            Lost(worker, "its socket is closed");
            return false;
        }
        worker.outgoing.erase(worker.outgoing.begin(), worker.outgoing.begin() + static_cast<std::ptrdiff_t>(sent));
        return true;
    }

    void Read(Worker& worker) {
        for (int round = 0; round < kReadsPerRound; ++round) {
            const std::span<std::uint8_t> space = worker.reader.Space(kReadBlock);
            const ssize_t got = read(worker.process.socket, space.data(), space.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (got <= 0) return Lost(worker, "it ended");
            worker.reader.Received(static_cast<std::size_t>(got));
            Message message;
            for (;;) {
                const FrameReader::Result result = worker.reader.Next(message);
                if (result == FrameReader::Result::NeedMore) break;
                if (result == FrameReader::Result::Malformed || !Handle(worker, std::move(message)))
                    return Lost(worker, "it sent a malformed message");
            }
            if (static_cast<std::size_t>(got) < space.size()) return;
        }
    }

    // Acts on one message; false when it breaks the protocol.
    bool Handle(Worker& worker, Message message) {
        worker.lastHeard = Clock::now();
        if (auto* hello = std::get_if<Hello>(&message)) {
            if (worker.ready || hello->version != kProtocolVersion) return false;
            worker.ready = true;
            if (!hello->problem.empty()) {
                ReportUnavailable(hello->problem);
                SetVoices({});
            }
            return true;
        }
        if (!worker.ready) return false;
        worker.proven = true;
        failedStarts_ = 0;
        if (auto* voices = std::get_if<synthesis::Voices>(&message)) {
            if (voices->voices.empty()) ReportUnavailable("no voices are installed");
            SetVoices(std::move(voices->voices));
            return true;
        }
        if (auto* speech = std::get_if<Speech>(&message)) {
            if (worker.attempts.empty() || worker.attempts.front().wire != speech->job) return false;
            const Attempt& attempt = worker.attempts.front();
            if (attempt.stopping) return true;
            JobState& job = jobs_.at(attempt.job);
            for (WordMark& word : speech->words) {
                word.sample += attempt.firstSample;
                word.position += attempt.from;
                job.heardEnd = std::max(job.heardEnd, word.position + std::max(word.length, 0));
            }
            job.delivered += static_cast<std::int64_t>(speech->samples.size());
            if (const auto listener = job.listener.lock())
                listener->OnSpeech(job.id, std::move(speech->samples), speech->words);
            return true;
        }
        if (auto* phonemes = std::get_if<Phonemes>(&message)) {
            if (worker.attempts.empty() || worker.attempts.front().wire != phonemes->job) return false;
            if (worker.attempts.front().stopping) return true;
            const JobState& job = jobs_.at(worker.attempts.front().job);
            if (const auto listener = job.listener.lock()) listener->OnPhonemes(job.id, std::move(phonemes->lines));
            return true;
        }
        if (auto* finished = std::get_if<Finished>(&message)) {
            const auto attempt = std::find_if(worker.attempts.begin(), worker.attempts.end(),
                                              [finished](const Attempt& a) { return a.wire == finished->job; });
            if (attempt == worker.attempts.end()) return false;
            const bool cancelled = attempt->stopping;
            const JobId id = attempt->job;
            worker.attempts.erase(attempt);
            if (worker.attempts.empty()) worker.idleSince = Clock::now();
            if (cancelled) return true;
            if (finished->outcome == Finished::Outcome::Failed)
                logging::Note("the speech engine could not speak a piece of job %llu", (unsigned long long)id);
            JobState& job = jobs_.at(id);
            job.onWorker = false;
            job.left.pop_front();
            Continue(job);
            return true;
        }
        return false;  // a message only the program sends
    }

    // After a stretch: the next one waits for a worker, or the job is done.
    void Continue(JobState& job) {
        if (job.left.empty()) return Finish(job.id);
        Waiting(job.priority).push_front(job.id);
    }

    void Finish(JobId id) {
        const auto found = jobs_.find(id);
        if (found == jobs_.end()) return;
        const auto listener = found->second.listener.lock();
        jobs_.erase(found);
        if (listener) listener->OnFinished(id);
    }

    // A worker died, hung or broke the protocol: it goes, and what it held is
    // retried, narrowed down or skipped.
    void Lost(Worker& worker, const char* why) {
        const pid_t pid = worker.process.pid;
        const std::string ended = worker.process.End();
        logging::Note("synthesis worker %d lost: %s (%s)", pid, why, ended.c_str());
        if (!voicesKnown_) voicesAsked_ = false;  // the next worker is asked
        // A worker that dies holding a job may have been killed by its text; one that dies before it
        // has done anything at all speaks against the engine itself.
        const bool blameless = worker.proven || !worker.attempts.empty();
        std::deque<Attempt> attempts = std::move(worker.attempts);
        std::erase_if(workers_, [&worker](const auto& w) { return w.get() == &worker; });
        PublishWorkers();
        bool front = true;
        for (const Attempt& attempt : attempts) {
            const bool spoken = front;
            front = false;
            if (attempt.stopping || !jobs_.count(attempt.job)) continue;
            JobState& job = jobs_.at(attempt.job);
            job.onWorker = false;
            if (spoken)
                Narrow(job);
            else
                Waiting(job.priority).push_front(job.id);
        }
        if (!blameless && ++failedStarts_ >= kFailedStartsToGiveUp) {
            ReportUnavailable("its worker does not start (" + ended + ")");
            return GiveUp();
        }
        if (workers_.empty()) StartWorker();
    }

    // The job's current stretch broke a worker: go on after what was delivered.
    void Narrow(JobState& job) {
        JobState::Stretch stretch = job.left.front();
        job.left.pop_front();
        // Blanks after the last word heard would otherwise make a part of their own at the next split.
        std::int32_t resume = std::clamp(job.heardEnd, stretch.from, stretch.to);
        while (resume < stretch.to && IsBlank(job.job.text[resume])) ++resume;
        if (resume < stretch.to) {
            if (stretch.kind == JobState::Try::First) {
                job.left.push_front({resume, stretch.to, JobState::Try::Retry});
            } else if (const auto split = SplitPoint(job.job.text, resume, stretch.to)) {
                job.left.push_front({*split, stretch.to, JobState::Try::Part});
                job.left.push_front({resume, *split, JobState::Try::Part});
            } else {
                Skip(job, resume, stretch.to);
            }
        }
        Continue(job);
    }

    void Skip(JobState& job, std::int32_t from, std::int32_t to) {
        const long long first = job.job.textOffset + from + 1;
        const long long last = job.job.textOffset + to;
        logging::Tell("the speech engine breaks on characters %lld-%lld of the text; skipped", first, last);
        {
            threads::MutexLock lock(pool_.mutex_);
            ++pool_.skipped_;
        }
        if (const auto listener = job.listener.lock()) listener->OnSkipped(job.id, from, to);
    }

    void CheckTimes() {
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < workers_.size();) {
            Worker& worker = *workers_[i];
            const char* why = nullptr;
            if (!worker.ready && now - worker.started > options_.helloWithin) why = "it did not start";
            for (const Attempt& attempt : worker.attempts)
                if (attempt.stopping && now - attempt.stopSent > options_.stopWithin) why = "it did not stop";
            if (!worker.attempts.empty() && !worker.attempts.front().stopping &&
                now - worker.lastHeard > options_.hangAfter)
                why = "it hangs";
            if (why) {
                Lost(worker, why);
                continue;  // the next worker has moved into this place
            }
            if (worker.ready && worker.attempts.empty() && workers_.size() > 1 &&
                now - worker.idleSince > options_.idleExit) {
                worker.process.End();
                workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(i));
                PublishWorkers();
                continue;
            }
            ++i;
        }
    }

    int TimeoutMilliseconds() const {
        std::optional<Clock::time_point> next;
        const auto consider = [&next](Clock::time_point t) { next = next ? std::min(*next, t) : t; };
        for (const auto& worker : workers_) {
            if (!worker->ready) consider(worker->started + options_.helloWithin);
            for (const Attempt& attempt : worker->attempts)
                if (attempt.stopping) consider(attempt.stopSent + options_.stopWithin);
            if (!worker->attempts.empty()) consider(worker->lastHeard + options_.hangAfter);
            if (worker->ready && worker->attempts.empty() && workers_.size() > 1)
                consider(worker->idleSince + options_.idleExit);
        }
        if (!next) return -1;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(wait + 1, 0, 60'000));
    }

    void StartWorker() {
        std::string problem;
        std::optional<WorkerProcess> process = WorkerProcess::Start(options_.executable, problem);
        if (!process) {
            ReportUnavailable(problem);
            return GiveUp();
        }
        auto worker = std::make_unique<Worker>();
        worker->process = *process;
        worker->started = worker->lastHeard = worker->idleSince = Clock::now();
        logging::Note("synthesis worker %d started", worker->process.pid);
        workers_.push_back(std::move(worker));
        PublishWorkers();
    }

    // No worker can speak: every job is over at once, now and later.
    void GiveUp() {
        unavailable_ = true;
        SetVoices({});
        std::vector<JobId> ids;
        for (const auto& [id, job] : jobs_) ids.push_back(id);
        waitingSpeech_.clear();
        waitingExport_.clear();
        for (JobId id : ids) Finish(id);
    }

    // Keeps the first reason the engine cannot speak, for whoever offers its voices to tell.
    void ReportUnavailable(const std::string& problem) {
        logging::Note("synthesis with %s unavailable: %s", options_.executable.c_str(), problem.c_str());
        threads::MutexLock lock(pool_.mutex_);
        if (pool_.problem_.empty()) pool_.problem_ = problem;
    }

    void SetVoices(std::vector<VoiceInfo> voices) {
        voicesKnown_ = true;
        {
            threads::MutexLock lock(pool_.mutex_);
            if (pool_.voices_) return;
            pool_.voices_ = std::move(voices);
        }
        pool_.voicesKnown_.notify_all();
    }

    void PublishWorkers() {
        std::vector<pid_t> ids;
        for (const auto& worker : workers_) ids.push_back(worker->process.pid);
        threads::MutexLock lock(pool_.mutex_);
        pool_.workerIds_ = std::move(ids);
    }

    Worker* WorkerWithSocket(int socket) {
        for (auto& worker : workers_)
            if (worker->process.socket == socket) return worker.get();
        return nullptr;
    }

    WorkerPool& pool_;
    const Options& options_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::unordered_map<JobId, JobState> jobs_;
    std::deque<JobId> waitingSpeech_, waitingExport_;
    std::uint32_t nextWire_ = 1;
    bool voicesAsked_ = false;
    bool voicesKnown_ = false;
    bool unavailable_ = false;
    int failedStarts_ = 0;
};

WorkerPool::Options WorkerPool::DefaultOptions(std::string_view worker) {
    Options options;
    std::filesystem::path folder;
    if (const char* chosen = std::getenv("TESSAVO_WORKER_DIR"); chosen && *chosen) {
        folder = chosen;
    } else {
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        folder = program.parent_path() / ".." / "libexec" / "tessavo";
    }
    options.executable = (folder / worker).lexically_normal();
    const char* workers = std::getenv("TESSAVO_WORKERS");
    options.workers = std::clamp(workers && *workers ? std::atoi(workers) : Cores(), 1, kMaxWorkers);
    options.hangAfter = MillisecondsFromEnvironment("TESSAVO_WORKER_HANG_MS", options.hangAfter);
    options.stopWithin = MillisecondsFromEnvironment("TESSAVO_WORKER_STOP_MS", options.stopWithin);
    options.idleExit = MillisecondsFromEnvironment("TESSAVO_WORKER_IDLE_MS", options.idleExit);
    return options;
}

WorkerPool::WorkerPool(Options options) : options_(std::move(options)) {
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    supervisor_ = std::make_unique<Supervisor>(*this);
    thread_ = std::thread([this] { supervisor_->Run(); });
}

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

std::vector<VoiceInfo> WorkerPool::Voices() {
    threads::MutexLock lock(mutex_);
    while (!voices_) lock.Wait(voicesKnown_);
    return *voices_;
}

void WorkerPool::Post(std::unique_ptr<Request> request) {
    {
        threads::MutexLock lock(mutex_);
        requests_.push_back(std::move(request));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
}

JobId WorkerPool::Submit(Job job, Priority priority, std::weak_ptr<JobListener> listener) {
    static std::atomic<JobId> next{1};
    const JobId id = next++;
    Post(std::make_unique<Request>(Request{Request::Kind::Submit, id, std::move(job), priority, std::move(listener)}));
    return id;
}

void WorkerPool::Cancel(JobId job) { Post(std::make_unique<Request>(Request{Request::Kind::Cancel, job, {}, {}, {}})); }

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
