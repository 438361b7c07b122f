#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/synthesis/protocol.h"
#include "platform/synthesis/synthesis_service.h"
#include "platform/synthesis/worker_process.h"

namespace synthesis {

using SupervisorClock = std::chrono::steady_clock;
using TimePoint = SupervisorClock::time_point;

/** How long a worker may take to answer each kind of request. */
struct WorkerLimits {
    std::chrono::milliseconds hello{10000};    /**< a new worker says who it is */
    std::chrono::milliseconds voices{2000};    /**< the voice list, once asked */
    std::chrono::milliseconds silence{5000};   /**< a worker speaking a job sends something */
    std::chrono::milliseconds stop{500};       /**< a stopped job's end */
    std::chrono::milliseconds idleExit{10000}; /**< an extra worker without work goes after this (not a fault) */
};

/** What a slot waits for next, and until when. */
struct Deadline {
    /** What is due: an answer to a request, speech of the job being spoken, or nothing (the worker idles). */
    enum class Kind { Answer, Speech, Rest };
    TimePoint at;
    const char* reason; /**< "it hangs", ... */
    Kind kind;          /**< a worker that misses an Answer or Speech is broken; one that Rests is let go */
};

/**
 * One worker process as the supervisor keeps it: what it has been asked and
 * not yet answered, and so its state and its one deadline.
 */
class WorkerSlot {
public:
    enum class State {
        Starting, /**< it has not said who it is */
        Idle,     /**< nothing asked of it is unanswered */
        Busy,     /**< it holds a job or a request for its voices */
        Stopping, /**< all it holds is stopped: their ends are awaited */
    };
    /** One try of a stretch of a job on this worker. */
    struct Attempt {
        JobId job;
        std::uint32_t wire;                                                  /**< the number the worker knows it by */
        text::Placement<text::origin::Attempt, text::origin::Job> placement; /**< where its text begins in the job's */
        bool stopping = false;
        TimePoint stopSent;
    };

    WorkerSlot(WorkerProcess process, TimePoint now)
        : process_(process), started_(now), lastHeard_(now), idleSince_(now) {}

    State GetState() const;
    /**
     * The time by which the worker must next have answered, or (when nothing
     * is asked of it and @p retirable) by which it is let go for idling.
     */
    std::optional<Deadline> NextDeadline(const WorkerLimits& limits, bool retirable) const;

    int Socket() const { return process_.socket; }
    pid_t Pid() const { return process_.pid; }
    /** Lets the process go (see WorkerProcess::End) and says how it ended. */
    WorkerProcess::Ending End(bool ending = false) { return process_.End(ending); }

    /** It has spoken nothing yet: a fresh engine, for a retry. */
    bool Fresh() const { return fresh_; }
    /** It has answered a request: a death is not the engine failing to start. */
    bool Proven() const { return proven_; }
    const std::deque<Attempt>& Attempts() const { return attempts_; }
    std::deque<Attempt> TakeAttempts() { return std::move(attempts_); }

    /** Something came from the worker at @p now. */
    void Heard(TimePoint now) { lastHeard_ = now; }
    /** It answered something after its Hello: its engine works. */
    void Proved() { proven_ = true; }
    /** Its Hello; false when it had said it already. */
    bool Greeted();
    void AskVoices(TimePoint now);
    bool AskedForVoices() const { return voicesAsked_.has_value(); }
    /** Its voice list; false when none was asked for. */
    bool Answered(TimePoint now);
    void Begin(Attempt attempt, TimePoint now);
    void Stop(std::uint32_t wire, TimePoint now);
    /** The attempt the worker knows as @p wire is over; none when it held no such attempt. */
    std::optional<Attempt> Finish(std::uint32_t wire, TimePoint now);

    /** Bytes to send, and what of them is sent. */
    std::vector<std::uint8_t>& Outgoing() { return outgoing_; }
    FrameReader& Reader() { return reader_; }

private:
    WorkerProcess process_;
    FrameReader reader_;
    std::vector<std::uint8_t> outgoing_;
    std::deque<Attempt> attempts_; /**< in the order sent: the front one is being spoken */
    bool greeted_ = false;
    bool fresh_ = true;
    bool proven_ = false;
    std::optional<TimePoint> voicesAsked_;
    TimePoint started_, lastHeard_, idleSince_;
};

}  // namespace synthesis
