/*
 * Keeps the account of what one worker has been asked and has not yet answered. State and deadline
 * are worked out from that account at each call, not stored, so they cannot disagree with it. The
 * methods here only record events at the times they are given.
 */
#include "platform/synthesis/worker_slot.h"

#include <algorithm>

namespace synthesis {

WorkerSlot::State WorkerSlot::GetState() const {
    if (!greeted_) return State::Starting;
    // One attempt not yet stopped is enough for Busy, even beside stopped ones.
    const bool live =
        voicesAsked_ || std::any_of(attempts_.begin(), attempts_.end(), [](const Attempt& a) { return !a.stopping; });
    if (live) return State::Busy;
    return attempts_.empty() ? State::Idle : State::Stopping;
}

std::optional<Deadline> WorkerSlot::NextDeadline(const WorkerLimits& limits, bool retirable) const {
    std::optional<Deadline> next;
    using Kind = Deadline::Kind;
    const auto consider = [&next](TimePoint at, const char* reason, Kind kind) {
        if (!next || at < next->at) next = Deadline{at, reason, kind};
    };
    switch (GetState()) {
    case State::Starting: consider(started_ + limits.hello, "it did not start", Kind::Answer); break;
    case State::Idle:
        if (retirable) consider(idleSince_ + limits.idleExit, "it had nothing to do", Kind::Rest);
        break;
    case State::Busy:
    case State::Stopping:
        if (voicesAsked_) consider(*voicesAsked_ + limits.voices, "it did not list its voices", Kind::Answer);
        // Only the front attempt is being spoken, so silence is held against it alone. Last heard
        // at 12 s with a limit of 5 s gives 17 s; another attempt stopped at 13 s with a limit of
        // 0.5 s is due at 13.5 s and wins.
        if (!attempts_.empty() && !attempts_.front().stopping)
            consider(lastHeard_ + limits.silence, "it hangs", Kind::Speech);
        for (const Attempt& attempt : attempts_)
            if (attempt.stopping) consider(attempt.stopSent + limits.stop, "it did not stop", Kind::Answer);
        break;
    }
    return next;
}

bool WorkerSlot::Greeted() {
    if (greeted_) return false;
    greeted_ = true;
    return true;
}

void WorkerSlot::AskVoices(TimePoint now) { voicesAsked_ = now; }

bool WorkerSlot::Answered(TimePoint now) {
    if (!voicesAsked_) return false;
    voicesAsked_.reset();
    proven_ = true;
    // Idling starts only when no attempts remain either; Finish makes the matching check.
    if (attempts_.empty()) idleSince_ = now;
    return true;
}

void WorkerSlot::Begin(Attempt attempt, TimePoint now) {
    // With work already queued the silence clock runs on; otherwise each new job would put off
    // noticing a hang.
    if (attempts_.empty()) lastHeard_ = now;
    attempts_.push_back(attempt);
    fresh_ = false;
}

void WorkerSlot::Stop(std::uint32_t wire, TimePoint now) {
    for (Attempt& attempt : attempts_) {
        // A repeated stop must not renew stopSent, which would push the deadline back.
        if (attempt.wire != wire || attempt.stopping) continue;
        attempt.stopping = true;
        attempt.stopSent = now;
    }
}

std::optional<WorkerSlot::Attempt> WorkerSlot::Finish(std::uint32_t wire, TimePoint now) {
    const auto found =
        std::find_if(attempts_.begin(), attempts_.end(), [wire](const Attempt& a) { return a.wire == wire; });
    if (found == attempts_.end()) return std::nullopt;
    // Copied first, because erase invalidates found.
    const Attempt attempt = *found;
    attempts_.erase(found);
    proven_ = true;
    if (attempts_.empty() && !voicesAsked_) idleSince_ = now;
    return attempt;
}

}  // namespace synthesis
