#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/synthesis/job_plan.h"
#include "platform/synthesis/synthesis_service.h"
#include "platform/synthesis/worker_slot.h"

/**
 * The supervisor of one engine's synthesis workers: it matches the jobs'
 * plans (JobPlan) to the workers' slots (WorkerSlot), and acts on what the
 * workers send and on the deadlines they miss.
 *
 * It runs in steps (RunOnce) on one thread, which is also the only thread
 * that submits and cancels jobs and on which listeners are told; it owns no
 * thread, no clock and no way of starting processes of its own, so a test
 * can drive it step by step against a fake worker, with a clock of its own.
 */
namespace synthesis {

/** What the supervisor tells whoever runs it, as it learns it. */
class SupervisorReports {
public:
    virtual ~SupervisorReports() = default;
    /** The engine's voices (empty, with why, when it cannot speak); told once. */
    virtual void VoicesKnown(std::vector<VoiceInfo> voices, std::string problem) = 0;
    /** The live workers' process ids, whenever they change. */
    virtual void WorkersChanged(std::vector<pid_t> workers) = 0;
    /** A stretch of some job was skipped. */
    virtual void Skipped() = 0;
};

class Supervisor {
public:
    struct Options {
        /** Starts a worker; nothing, with why in its argument, when it cannot. */
        std::function<std::optional<WorkerProcess>(std::string& problem)> startWorker;
        std::string engine; /**< the engine's name, for what the user is told */
        int workers = 1;    /**< at most this many at once */
        WorkerLimits limits;
        /** An engine whose voices are not known this long after the start is left out. */
        std::chrono::milliseconds firstAnswer{2000};
        /**
         * Whether one worker stays when there is nothing to do, so that speech
         * starts at once; otherwise the last one goes too once the voices are
         * known (they stay known), and the next job starts one again.
         */
        bool keepAWorker = true;
        /**
         * Whether the engine's voices are known without asking a worker
         * (they are built into it): then no worker is asked for them, and
         * an engine that need not keep a worker starts none until a job comes.
         */
        bool voicesBuiltIn = false;
        /**
         * Where the engine's voice list is kept between runs (see
         * VoiceListFile): a worker whose Hello names the key it is kept
         * under is not asked for it. Empty: kept nowhere.
         */
        std::filesystem::path voiceList;
    };

    /** Starts the first worker, unless none is wanted yet. */
    Supervisor(Options options, std::function<TimePoint()> now, SupervisorReports& reports);
    /** Ends every worker. */
    ~Supervisor();
    Supervisor(const Supervisor&) = delete;
    Supervisor& operator=(const Supervisor&) = delete;

    void Submit(JobId id, Job job, Priority priority, std::weak_ptr<JobListener> listener);
    void Cancel(JobId id);

    /**
     * One step: hands waiting jobs to workers and sends what is due, waits
     * for the workers until @p until or the next deadline (or until @p wake
     * can be read, which it drains), acts on what they sent and on the
     * deadlines that have passed, and lets go of the workers that are done.
     */
    void RunOnce(TimePoint until, int wake = -1);

    /** The live workers, for tests. */
    std::size_t Workers() const;

private:
    struct JobState {
        JobId id;
        Job job; /**< its settings; the text is the plan's */
        JobPlan plan;
        Priority priority;
        std::weak_ptr<JobListener> listener;
    };

    // The steps of RunOnce.
    bool Dispatch();
    void StartAnotherWorker();
    void Wait(TimePoint until, int wake);
    void CheckDeadlines();
    void RemoveGone();

    WorkerSlot* StartWorker();
    WorkerSlot* SlotFor(const JobState& job);
    bool FreshSlotCanCome() const;
    /** Whether an idle worker may be let go, of @p live. */
    bool Retirable(std::size_t live) const;
    bool WorkerWanted() const;
    void Begin(WorkerSlot& slot, JobState& job);
    void Send(WorkerSlot& slot, const Message& message);
    void Flush(WorkerSlot& slot);
    void Read(WorkerSlot& slot);
    /** Acts on one message; false when it breaks the protocol. */
    bool Handle(WorkerSlot& slot, Message message);
    /** After a stretch: the next one waits for a worker, or the job is done. */
    void Continue(JobState& job);
    /**
     * How a worker was lost: its process ended, it broke the protocol, it
     * stopped speaking in the middle of a job, or it let a request go unanswered.
     */
    enum class Loss { Ended, Broke, Hung, Unanswered };
    /** A worker died, hung or broke the protocol (@p why): it goes, and what it held is planned anew. */
    void Lose(WorkerSlot& slot, const std::string& why, Loss loss);
    /** The job cannot be finished: its listener is told so, and it is forgotten. */
    void Fail(JobId id, const std::string& why);
    /** No worker can speak: every job fails, now and later. */
    void GiveUp(const std::string& problem);
    void SetVoices(std::vector<VoiceInfo> voices, std::string problem);
    std::deque<JobId>& Waiting(Priority priority);
    std::vector<WorkerSlot*> LiveSlots() const;

    const Options options_;
    const std::function<TimePoint()> now_;
    SupervisorReports& reports_;
    const TimePoint started_;
    std::vector<std::unique_ptr<WorkerSlot>> slots_;
    std::vector<WorkerSlot*> gone_; /**< slots lost or let go in this step, removed at its end */
    std::map<JobId, JobState> jobs_;
    std::deque<JobId> waitingSpeech_, waitingExport_;
    std::uint32_t nextWire_ = 1;
    bool voicesKnown_;
    std::string voicesKey_; /**< what the first worker's Hello said the list is made of */
    bool unavailable_ = false;
    std::string problem_;
    int failedStarts_ = 0;
};

}  // namespace synthesis
