/*
 * Moves speech jobs through a pool of worker processes, one text stretch at a time, from a
 * single-threaded step loop. A submitted job waits in a queue by priority until a dispatch turns
 * its next stretch into a numbered attempt held by a worker's slot. Replies read from the socket
 * are matched to that attempt, shifted into the job's own positions and passed to its listener,
 * after which the job is queued again or finished. Lost workers leave the set of live slots at
 * once, but their objects stay until the step ends, because the steps hold plain pointers to them.
 */
#include "platform/synthesis/supervisor.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/process/log.h"
#include "platform/synthesis/voice_list_file.h"

namespace synthesis {

namespace {

// The room asked for per read. A frame can be four times as long (1 MiB), so it may take several
// reads, the reader holding the part that has come.
constexpr std::size_t kReadBlock = 256 * 1024;
// Reads from one worker per step, so that a chatty one does not starve the others.
constexpr int kReadsPerStep = 4;
// Workers in a row that die before doing anything at all: then the engine is taken to be unavailable.
constexpr int kFailedStartsToGiveUp = 3;
// The longest a step waits when nothing is due.
constexpr std::chrono::milliseconds kLongestWait{60000};

}  // namespace

// The members are set in the order the class declares them: started_ calls now_, and voicesKnown_
// reads options_, not the moved-from argument. The reports object must be ready for calls already,
// since starting a worker here tells it of the change, or of the failure.
Supervisor::Supervisor(Options options, std::function<TimePoint()> now, SupervisorReports& reports)
    : options_(std::move(options)),
      now_(std::move(now)),
      reports_(reports),
      started_(now_()),
      voicesKnown_(options_.voicesBuiltIn) {
    if (WorkerWanted()) StartWorker();
}

// Jobs still held are dropped without a word to their listeners.
Supervisor::~Supervisor() {
    for (auto& slot : slots_) slot->End();
}

std::size_t Supervisor::Workers() const { return LiveSlots().size(); }

// A copy, so that a caller can lose workers while looping over it. The pointers in it stay valid
// until RemoveGone, but a slot may have joined gone_ since the copy was made.
std::vector<WorkerSlot*> Supervisor::LiveSlots() const {
    std::vector<WorkerSlot*> live;
    for (const auto& slot : slots_)
        if (std::find(gone_.begin(), gone_.end(), slot.get()) == gone_.end()) live.push_back(slot.get());
    return live;
}

std::deque<JobId>& Supervisor::Waiting(Priority priority) {
    return priority == Priority::Speech ? waitingSpeech_ : waitingExport_;
}

// The text moves into the plan first, so the stored job's own text is not to be read afterwards.
// The job is stored even when the engine is unavailable, because Fail looks there for the
// listener; OnFailed then comes from within this call. Each id must be new, as emplace would keep
// the earlier job.
void Supervisor::Submit(JobId id, Job job, Priority priority, std::weak_ptr<JobListener> listener) {
    JobPlan plan(std::move(job.text));
    jobs_.emplace(id, JobState{id, std::move(job), std::move(plan), priority, std::move(listener)});
    if (unavailable_) return Fail(id, "speech synthesis with " + options_.engine + " is unavailable: " + problem_);
    Waiting(priority).push_back(id);
}

// An unknown id is ignored. The job is forgotten at once, while an attempt being spoken stays in
// its slot, stopping, until the worker confirms with Finished; replies that arrive meanwhile must
// therefore be dropped before the job is looked up. The listener is not called.
void Supervisor::Cancel(JobId id) {
    const auto found = jobs_.find(id);
    if (found == jobs_.end()) return;
    std::erase(Waiting(found->second.priority), id);
    for (WorkerSlot* slot : LiveSlots()) {
        for (const WorkerSlot::Attempt& attempt : slot->Attempts()) {
            if (attempt.job != id || attempt.stopping) continue;
            slot->Stop(attempt.wire, now_());
            Send(*slot, Stop{attempt.wire});
        }
    }
    jobs_.erase(found);
}

// With two live workers either may go; the last may only when none has to be kept and the voices
// are known.
bool Supervisor::Retirable(std::size_t live) const { return live > 1 || (!options_.keepAWorker && voicesKnown_); }

// A worker from the start, for the voices; one is kept from then on unless the engine may rest.
bool Supervisor::WorkerWanted() const {
    return options_.keepAWorker || !voicesKnown_ || !waitingSpeech_.empty() || !waitingExport_.empty();
}

// The order matters: messages queued by Dispatch are flushed before the wait, and slots are freed
// last, when no step holds a pointer to one. A worker just started gets no job until its Hello has
// been read, so its jobs wait for a later step.
void Supervisor::RunOnce(TimePoint until, int wake) {
    if (!unavailable_ && WorkerWanted() && LiveSlots().empty()) StartWorker();
    if (Dispatch()) StartAnotherWorker();
    for (WorkerSlot* slot : LiveSlots()) Flush(*slot);
    Wait(until, wake);
    CheckDeadlines();
    RemoveGone();
}

// For jobs that found no worker free: another worker, up to the limit, one starting at a time.
void Supervisor::StartAnotherWorker() {
    // With a limit of three, one busy worker and five waiting jobs, this step starts a second
    // worker; a third must wait until the second has greeted.
    const std::vector<WorkerSlot*> live = LiveSlots();
    const bool starting = std::any_of(live.begin(), live.end(),
                                      [](WorkerSlot* s) { return s->GetState() == WorkerSlot::State::Starting; });
    if (!unavailable_ && !starting && static_cast<int>(live.size()) < options_.workers) StartWorker();
}

// A process that cannot be started at all makes the engine unavailable at once, without counting
// towards kFailedStartsToGiveUp.
WorkerSlot* Supervisor::StartWorker() {
    std::string problem;
    std::optional<WorkerProcess> process = options_.startWorker(problem);
    if (!process) {
        GiveUp(problem);
        return nullptr;
    }
    slots_.push_back(std::make_unique<WorkerSlot>(*process, now_()));
    logging::Note("synthesis worker %d started", process->pid);
    std::vector<pid_t> ids;
    for (WorkerSlot* slot : LiveSlots()) ids.push_back(slot->Pid());
    reports_.WorkersChanged(std::move(ids));
    return slots_.back().get();
}

// Gives waiting jobs to workers: reading aloud first, each to a worker with
// nothing else to do; files two at a time per worker. Asks the first worker
// that can answer for the voices, until they are known. True when a job is
// left waiting for want of a worker.
bool Supervisor::Dispatch() {
    const std::vector<WorkerSlot*> live = LiveSlots();
    if (!voicesKnown_) {
        // Only live slots are looked at, so when the worker that was asked is lost, another gets
        // the question.
        const bool asked = std::any_of(live.begin(), live.end(), [](WorkerSlot* s) { return s->AskedForVoices(); });
        for (WorkerSlot* slot : live) {
            if (asked || slot->GetState() == WorkerSlot::State::Starting) continue;
            slot->AskVoices(now_());
            Send(*slot, ListVoices{});
            break;
        }
    }
    bool wanting = false;
    for (auto* waiting : {&waitingSpeech_, &waitingExport_}) {
        for (auto it = waiting->begin(); it != waiting->end();) {
            JobState& job = jobs_.at(*it);
            WorkerSlot* slot = SlotFor(job);
            // A job that must wait keeps its place but does not hold up those behind it, which may
            // fit a worker it could not use.
            if (!slot) {
                wanting = true;
                ++it;
                continue;
            }
            Begin(*slot, job);
            it = waiting->erase(it);
        }
    }
    return wanting;
}

// A worker that can take @p job now, the least busy one; none when it must wait.
WorkerSlot* Supervisor::SlotFor(const JobState& job) {
    // The plan of a waiting job must have a next stretch, as it is read unchecked. With one and
    // zero attempts held, a file job goes to the idle worker; with one each, to the earlier in the
    // list; with two each, it waits.
    const bool fresh = job.plan.Next()->freshEngine;
    const std::size_t limit = job.priority == Priority::Speech || fresh ? 1 : 2;
    WorkerSlot* best = nullptr;
    for (WorkerSlot* slot : LiveSlots()) {
        if (slot->GetState() == WorkerSlot::State::Starting || slot->Attempts().size() >= limit) continue;
        // A retry is made in a fresh engine, where one is to be had.
        if (fresh && !slot->Fresh() && FreshSlotCanCome()) continue;
        if (!best || slot->Attempts().size() < best->Attempts().size()) best = slot;
    }
    return best;
}

// Below the limit this is true because a job left waiting makes RunOnce start another worker. With
// a limit of one and a live worker that is neither fresh nor starting it is false, and the retry
// takes that worker instead of waiting for ever.
bool Supervisor::FreshSlotCanCome() const {
    const std::vector<WorkerSlot*> live = LiveSlots();
    return static_cast<int>(live.size()) < options_.workers || std::any_of(live.begin(), live.end(), [](WorkerSlot* s) {
               return s->GetState() == WorkerSlot::State::Starting || s->Fresh();
           });
}

void Supervisor::Begin(WorkerSlot& slot, JobState& job) {
    const JobStretch stretch = job.plan.Next()->stretch;
    job.plan.Begin();
    // Each attempt gets a number of its own, not the job's, so a reply to an earlier attempt
    // cannot pass for one to a later attempt. For a stretch from 100 to 180 the worker gets 80
    // units, and its unit 5 is the job's unit 105; the placement stored in the attempt serves to
    // convert back.
    const std::uint32_t wire = nextWire_++;
    slot.Begin({job.id, wire, {JobPosition(stretch.from)}, false, {}}, now_());
    Send(slot, Synthesize{wire, job.job.voice, job.job.wordsPerMinute, job.job.amplitude,
                          job.plan.Text().substr(stretch.from, stretch.to - stretch.from), job.job.transcription});
}

// Only queues the bytes. The socket is not touched, so sending can never lose the slot in the
// middle of a caller's work.
void Supervisor::Send(WorkerSlot& slot, const Message& message) { Encode(message, slot.Outgoing()); }

// Sends what the socket takes and keeps the rest: of 1000 bytes with 600 accepted, 400 stay
// queued, and Wait then asks poll for POLLOUT.
void Supervisor::Flush(WorkerSlot& slot) {
    std::vector<std::uint8_t>& outgoing = slot.Outgoing();
    std::size_t sent = 0;
    while (sent < outgoing.size()) {
        // MSG_NOSIGNAL turns a write to a closed socket into an error return; without it SIGPIPE
        // could end the whole program.
        const ssize_t n = send(slot.Socket(), outgoing.data() + sent, outgoing.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return Lose(slot, "its socket is closed", Loss::Ended);
    }
    outgoing.erase(outgoing.begin(), outgoing.begin() + static_cast<std::ptrdiff_t>(sent));
}

void Supervisor::Wait(TimePoint until, int wake) {
    const TimePoint now = now_();
    TimePoint next = std::min(until, now + kLongestWait);
    if (!voicesKnown_) next = std::min(next, started_ + options_.firstAnswer);
    // A worker lost on the way here (its messages could not go out) is replaced without waiting: with no
    // other worker there would be nothing to wake the loop.
    if (!gone_.empty()) next = now;
    const std::vector<WorkerSlot*> live = LiveSlots();
    for (WorkerSlot* slot : live)
        if (const auto deadline = slot->NextDeadline(options_.limits, Retirable(live.size())))
            next = std::min(next, deadline->at);
    std::vector<pollfd> ready;
    if (wake >= 0) ready.push_back({wake, POLLIN, 0});
    for (WorkerSlot* slot : live)
        ready.push_back({slot->Socket(), static_cast<short>(POLLIN | (slot->Outgoing().empty() ? 0 : POLLOUT)), 0});
    // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the deadline. A time
    // already past is raised to 0, because poll takes a negative timeout as no limit.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    const int n = poll(ready.data(), ready.size(), static_cast<int>(std::max<long long>(wait, 0)));
    if (n <= 0) return;
    // Walks the results in the order they were filled in: the wake descriptor first, if there is
    // one, then the live slots. The index must advance even for a slot that is passed over.
    std::size_t at = 0;
    if (wake >= 0 && (ready[at++].revents & POLLIN)) {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t got = read(wake, &count, sizeof count);
    }
    for (WorkerSlot* slot : live) {
        const short events = ready[at++].revents;
        if (std::find(gone_.begin(), gone_.end(), slot) != gone_.end()) continue;
        if (events & POLLOUT) Flush(*slot);
        if (std::find(gone_.begin(), gone_.end(), slot) != gone_.end()) continue;
        // A hang-up is read too, so that what a worker sent before it died is still handled before
        // the end of the stream loses it.
        if (events & (POLLIN | POLLHUP | POLLERR)) Read(*slot);
    }
}

void Supervisor::Read(WorkerSlot& slot) {
    for (int round = 0; round < kReadsPerStep; ++round) {
        const std::span<std::uint8_t> space = slot.Reader().Space(kReadBlock);
        const ssize_t got = read(slot.Socket(), space.data(), space.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) return Lose(slot, "it ended", Loss::Ended);
        slot.Reader().Received(static_cast<std::size_t>(got));
        slot.Heard(now_());
        Message message;
        for (;;) {
            const FrameReader::Result result = slot.Reader().Next(message);
            if (result == FrameReader::Result::NeedMore) break;
            if (result == FrameReader::Result::Malformed || !Handle(slot, std::move(message)))
                return Lose(slot, "it sent a malformed message", Loss::Broke);
        }
        // A read that did not fill the room has emptied the socket for now, so another would most
        // likely find nothing.
        if (static_cast<std::size_t>(got) < space.size()) return;
    }
}

bool Supervisor::Handle(WorkerSlot& slot, Message message) {
    if (auto* hello = std::get_if<Hello>(&message)) {
        if (hello->version != kProtocolVersion || !slot.Greeted()) return false;
        if (!hello->problem.empty()) {
            // The greeting itself was valid, so this returns true: the engine is given up, not the
            // worker treated as broken.
            GiveUp(hello->problem);
        } else if (!voicesKnown_ && !hello->voicesKey.empty() && !options_.voiceList.empty()) {
            // Remembered only while the list is unknown and there is a file to keep it in, so a
            // non-empty key later implies a path. A list found under the key settles the voices
            // before Dispatch asks for them.
            voicesKey_ = hello->voicesKey;
            if (auto kept = KeptVoiceList(options_.voiceList, voicesKey_)) SetVoices(std::move(*kept), "");
        }
        return true;
    }
    if (slot.GetState() == WorkerSlot::State::Starting) return false;
    // Hello alone does not get this far: a worker that greets and then dies still counts as a
    // failed start, and any later message sets the count back to zero.
    slot.Proved();
    failedStarts_ = 0;
    if (auto* voices = std::get_if<Voices>(&message)) {
        if (!slot.Answered(now_())) return false;
        // An empty list is not kept, so that the next run asks again.
        if (!voicesKey_.empty() && !voices->voices.empty())
            KeepVoiceList(options_.voiceList, voicesKey_, voices->voices);
        SetVoices(std::move(voices->voices), "no voices are installed");
        return true;
    }
    // What a job's attempt sends comes from the attempt being spoken, the front one.
    const auto front = [&slot](std::uint32_t wire) {
        return !slot.Attempts().empty() && slot.Attempts().front().wire == wire ? &slot.Attempts().front() : nullptr;
    };
    if (auto* speech = std::get_if<Speech>(&message)) {
        const WorkerSlot::Attempt* attempt = front(speech->job);
        if (!attempt) return false;
        // Must come before the lookup: Cancel has already erased the job, and at() would throw.
        if (attempt->stopping) return true;
        JobState& job = jobs_.at(attempt->job);
        std::vector<JobMark> words;
        words.reserve(speech->words.size());
        for (const WordMark& word : speech->words) {
            JobMark moved = word.Outward(attempt->placement);
            // The worker counts samples from the start of the attempt: sample 2205 of an attempt
            // that starts at 44100 is sample 46305 of the job.
            moved.sample += job.plan.AttemptStart();
            words.push_back(moved);
        }
        // The plan is told before the samples are moved away to the listener. A listener that
        // cancels from its callback erases the job, so nothing uses it after that.
        job.plan.Heard(static_cast<std::int64_t>(speech->samples.size()), words, speech->wordsWhole);
        if (const auto listener = job.listener.lock()) listener->OnSpeech(job.id, std::move(speech->samples), words);
        return true;
    }
    if (auto* phonemes = std::get_if<Phonemes>(&message)) {
        const WorkerSlot::Attempt* attempt = front(phonemes->job);
        if (!attempt) return false;
        if (attempt->stopping) return true;
        const JobState& job = jobs_.at(attempt->job);
        if (const auto listener = job.listener.lock()) listener->OnPhonemes(job.id, std::move(phonemes->lines));
        return true;
    }
    if (auto* finished = std::get_if<Finished>(&message)) {
        // The attempt leaves the slot first; otherwise the Cancel inside Fail would find it and
        // send a Stop for work that is already over.
        const std::optional<WorkerSlot::Attempt> attempt = slot.Finish(finished->job, now_());
        if (!attempt) return false;
        if (attempt->stopping || !jobs_.count(attempt->job)) return true;
        JobState& job = jobs_.at(attempt->job);
        if (finished->outcome == Finished::Outcome::Failed) {
            Fail(job.id, options_.engine + " cannot speak with the voice \"" + job.job.voice + "\"");
            return true;
        }
        job.plan.Done();
        Continue(job);
        return true;
    }
    return false;  // a message only the program sends
}

void Supervisor::Continue(JobState& job) {
    // At the front, so that a job's next stretch goes before other waiting jobs of its priority.
    if (!job.plan.Finished()) return Waiting(job.priority).push_front(job.id);
    // Listener and id are copied because erasing destroys the job they came from. The listener is
    // told last, when it may submit or cancel without disturbing anything here.
    const auto listener = job.listener.lock();
    const JobId id = job.id;
    jobs_.erase(id);
    if (listener) listener->OnFinished(id);
}

void Supervisor::Lose(WorkerSlot& slot, const std::string& why, Loss loss) {
    if (std::find(gone_.begin(), gone_.end(), &slot) != gone_.end()) return;
    // Marked as gone before the jobs are dealt with, so that no Stop or new attempt goes to this
    // slot. A second call for the same slot does nothing.
    gone_.push_back(&slot);
    const pid_t pid = slot.Pid();
    const WorkerProcess::Ending ended = slot.End(loss == Loss::Ended);
    logging::Note("synthesis worker %d lost: %s (%s)", pid, why.c_str(), ended.description.c_str());
    // A worker that dies or hangs speaking may have been broken by its text. One that dies before it
    // has done anything at all, or leaves a request other than speech unanswered, speaks against the
    // engine itself, not against the text it held. One killed from outside, against neither.
    const std::deque<WorkerSlot::Attempt> attempts = slot.TakeAttempts();
    const bool textBlamed = !ended.fromOutside && loss != Loss::Unanswered;
    const bool engineBlamed = !slot.Proven() && !ended.fromOutside && (attempts.empty() || loss == Loss::Unanswered);
    bool front = true;
    for (const WorkerSlot::Attempt& attempt : attempts) {
        // Cleared before the checks below, so that when the front attempt was being stopped, the
        // one behind it does not take the blame for text that was never spoken.
        const bool spoken = std::exchange(front, false);
        if (attempt.stopping || !jobs_.count(attempt.job)) continue;
        JobState& job = jobs_.at(attempt.job);
        if (!spoken) {
            Waiting(job.priority).push_front(job.id);
            continue;
        }
        const JobPlan::Breakage broken = textBlamed ? job.plan.Broke() : job.plan.Interrupted();
        if (broken.verdict == JobPlan::Verdict::Skipped) {
            // Stretches count from 0 and exclude their end; the log counts from 1 and includes it.
            // With an offset of 200, a skipped stretch from 10 to 15 is told as characters
            // 211-215.
            const long long first = job.job.textOffset + broken.skipped.from + 1;
            const long long last = job.job.textOffset + broken.skipped.to;
            logging::Tell("the speech engine breaks on characters %lld-%lld of the text; skipped", first, last);
            reports_.Skipped();
            if (const auto listener = job.listener.lock())
                listener->OnSkipped(job.id, JobPosition(broken.skipped.from), JobPosition(broken.skipped.to));
        }
        Continue(job);
    }
    // Comes after the jobs are back in their queues, so that giving up fails them as well.
    if (engineBlamed && ++failedStarts_ >= kFailedStartsToGiveUp)
        GiveUp("its worker does not start (" + ended.description + ")");
}

void Supervisor::Fail(JobId id, const std::string& why) {
    const auto found = jobs_.find(id);
    if (found == jobs_.end()) return;
    JobState& job = found->second;
    // Tells the listener where the unspoken text begins, or 0 when the plan has no stretch left.
    // It and the listener are taken before Cancel erases the job.
    const JobPosition from(job.plan.Next() ? job.plan.Next()->stretch.from : 0);
    logging::Note("job %llu failed: %s", static_cast<unsigned long long>(id), why.c_str());
    const auto listener = job.listener.lock();
    Cancel(id);
    if (listener) listener->OnFailed(id, from, why);
}

void Supervisor::GiveUp(const std::string& problem) {
    logging::Note("synthesis with %s unavailable: %s", options_.engine.c_str(), problem.c_str());
    // The first reason is kept for all later failures.
    if (!unavailable_) problem_ = problem;
    unavailable_ = true;
    SetVoices({}, problem);
    // The ids are copied because Fail erases from jobs_ during the loop. One that a listener
    // cancels meanwhile is ignored by Fail, and a job submitted meanwhile fails in Submit, as
    // unavailable_ is already set.
    std::vector<JobId> ids;
    for (const auto& [id, job] : jobs_) ids.push_back(id);
    for (JobId id : ids) Fail(id, "speech synthesis with " + options_.engine + " is unavailable: " + problem_);
}

void Supervisor::SetVoices(std::vector<VoiceInfo> voices, std::string problem) {
    // The first answer stands. A list that arrives after the time limit is not reported, though
    // Handle may have written it to the file for the next run.
    if (voicesKnown_) return;
    voicesKnown_ = true;
    if (!voices.empty()) problem.clear();
    reports_.VoicesKnown(std::move(voices), std::move(problem));
}

void Supervisor::CheckDeadlines() {
    const TimePoint now = now_();
    // Only the voices are settled here: the worker stays, and jobs may still be spoken.
    if (!voicesKnown_ && now >= started_ + options_.firstAnswer) {
        const auto seconds = std::chrono::duration<double>(options_.firstAnswer).count();
        logging::Tell("speech synthesis with %s did not answer within %g s; its voices are left out",
                      options_.engine.c_str(), seconds);
        SetVoices({}, options_.engine + " did not answer");
    }
    const std::vector<WorkerSlot*> live = LiveSlots();
    for (WorkerSlot* slot : live) {
        const auto deadline = slot->NextDeadline(options_.limits, Retirable(live.size()));
        if (!deadline || now < deadline->at) continue;
        if (deadline->kind != Deadline::Kind::Rest) {
            Lose(*slot, deadline->reason, deadline->kind == Deadline::Kind::Speech ? Loss::Hung : Loss::Unanswered);
        } else if (Retirable(LiveSlots().size())) {
            gone_.push_back(slot);
            slot->End();  // let go for idling
        }
    }
}

// Frees the slots and reports the remaining process ids once per step, however many workers went.
void Supervisor::RemoveGone() {
    if (gone_.empty()) return;
    std::erase_if(
        slots_, [this](const auto& slot) { return std::find(gone_.begin(), gone_.end(), slot.get()) != gone_.end(); });
    gone_.clear();
    std::vector<pid_t> ids;
    for (const auto& slot : slots_) ids.push_back(slot->Pid());
    reports_.WorkersChanged(std::move(ids));
}

}  // namespace synthesis
