// The supervisor driven step by step against fake workers (the test plays
// them over socket pairs) and a clock of the test's own: what a death, a
// missed deadline or a worker that cannot start comes to, without a process
// or a wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/synthesis/supervisor.h"
#include "tests/support/job_recorder.h"

using namespace synthesis;
using namespace std::chrono_literals;

namespace {

// The workers the supervisor starts, each the far end of a socket pair that the test speaks through.
class FakeWorkers {
public:
    ~FakeWorkers() {
        for (int end : ends_)
            if (end >= 0) close(end);
    }

    std::optional<WorkerProcess> Start(std::string& problem) {
        if (refuse) {
            problem = "no such file";
            return std::nullopt;
        }
        int sockets[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return std::nullopt;
        fcntl(sockets[0], F_SETFL, O_NONBLOCK);
        fcntl(sockets[1], F_SETFL, O_NONBLOCK);
        ends_.push_back(sockets[1]);
        readers_.emplace_back();
        inboxes_.emplace_back();
        return WorkerProcess{0, sockets[0]};  // no process: nothing to kill or reap
    }

    int Started() const { return static_cast<int>(ends_.size()); }

    void Send(int worker, const Message& message) {
        std::vector<std::uint8_t> bytes;
        Encode(message, bytes);
        ASSERT_EQ(write(ends_[worker], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What worker @p worker has been sent since Forget was last called for it.
    const std::vector<Message>& Received(int worker) {
        std::vector<Message>& messages = inboxes_[worker];
        FrameReader& reader = readers_[worker];
        for (;;) {
            const auto space = reader.Space(4096);
            const ssize_t got = read(ends_[worker], space.data(), space.size());
            if (got <= 0) break;
            reader.Received(static_cast<std::size_t>(got));
        }
        for (Message message; reader.Next(message) == FrameReader::Result::Message;) messages.push_back(message);
        return messages;
    }
    void Forget(int worker) { inboxes_[worker].clear(); }

    // The worker dies: its end of the socket closes.
    void Die(int worker) {
        close(ends_[worker]);
        ends_[worker] = -1;
    }

    bool refuse = false;  // further workers cannot be started

private:
    std::vector<int> ends_;
    std::vector<FrameReader> readers_;
    std::vector<std::vector<Message>> inboxes_;
};

class Reports final : public SupervisorReports {
public:
    void VoicesKnown(std::vector<VoiceInfo> known, std::string why) override {
        voices = std::move(known);
        problem = std::move(why);
        told = true;
    }
    void WorkersChanged(std::vector<pid_t> workers) override { live = workers.size(); }
    void Skipped() override { ++skipped; }

    bool told = false;
    std::vector<VoiceInfo> voices;
    std::string problem;
    std::size_t live = 0;
    int skipped = 0;
};

template <class T>
const T* Find(const std::vector<Message>& messages) {
    for (const Message& message : messages)
        if (const T* found = std::get_if<T>(&message)) return found;
    return nullptr;
}

class SupervisorTest : public ::testing::Test {
protected:
    SupervisorTest() {
        Supervisor::Options options = FakeEngine();
        options.workers = 2;
        options.firstAnswer = 2s;
        Supervise(options);
    }

    // The fake engine's workers, with short limits.
    Supervisor::Options FakeEngine() {
        Supervisor::Options options;
        options.startWorker = [this](std::string& problem) { return workers.Start(problem); };
        options.engine = "the fake engine";
        options.limits = {1s, 2s, 5s, 500ms, 10s};
        return options;
    }
    // A supervisor with @p options in place of the one before (whose workers end).
    void Supervise(const Supervisor::Options& options) {
        supervisor = std::make_unique<Supervisor>(
            options, [this] { return now; }, reports);
    }

    // A few steps at this moment: enough for what is sent to be read and answered.
    void Step() {
        for (int i = 0; i < 3; ++i) supervisor->RunOnce(now);
    }
    void Advance(std::chrono::milliseconds by) {
        now += by;
        Step();
    }

    // Worker @p worker says who it is and lists its one voice when asked.
    void Greet(int worker) {
        workers.Send(worker, Hello{});
        Step();
        if (Find<ListVoices>(workers.Received(worker))) workers.Send(worker, Voices{{{"Fake", "fake", {}}}});
        Step();
    }

    std::shared_ptr<JobRecorder> Submit(const std::u16string& text, Priority priority = Priority::Speech) {
        auto job = std::make_shared<JobRecorder>();
        supervisor->Submit(nextJob++, {"fake", 175, 100, text}, priority, job);
        Step();
        return job;
    }

    // The job worker @p worker was last given, since the last look.
    Synthesize JobOf(int worker) {
        const Synthesize* job = nullptr;
        for (const Message& message : workers.Received(worker))
            if (const auto* synthesize = std::get_if<Synthesize>(&message)) job = synthesize;
        EXPECT_NE(job, nullptr) << "worker " << worker << " was given no job";
        const Synthesize given = job ? *job : Synthesize{};
        workers.Forget(worker);
        return given;
    }

    TimePoint now{};
    FakeWorkers workers;
    Reports reports;
    std::unique_ptr<Supervisor> supervisor;
    JobId nextJob = 1;
};

TEST_F(SupervisorTest, AJobIsSpokenAndEnds) {
    Greet(0);
    EXPECT_EQ(reports.voices.size(), 1u);
    const auto job = Submit(u"one two");
    const Synthesize sent = JobOf(0);
    EXPECT_EQ(sent.text, u"one two");
    workers.Send(0, Speech{sent.job, {{0, 0, 3}, {100, 4, 3}}, std::vector<std::int16_t>(200, 1), true});
    workers.Send(0, Finished{sent.job, Finished::Outcome::Completed});
    Step();
    EXPECT_EQ(job->Positions(), (std::vector<std::int32_t>{0, 4}));
    EXPECT_EQ(job->Finished(), 1);
    EXPECT_TRUE(job->Failures().empty());
}

// After a death, speech goes on in a fresh worker from the first word not
// heard whole; a worker that sends nothing of its job for too long is dead too.
TEST_F(SupervisorTest, ADeadOrSilentWorkerIsReplacedAndTheJobGoesOnFromTheFirstWordNotHeard) {
    Greet(0);
    const auto job = Submit(u"one two three");
    const Synthesize first = JobOf(0);
    workers.Send(0, Speech{first.job, {{0, 0, 3}, {100, 4, 3}}, std::vector<std::int16_t>(150, 1), false});
    workers.Die(0);
    Step();
    ASSERT_EQ(workers.Started(), 2);
    Greet(1);
    const Synthesize retry = JobOf(1);
    EXPECT_EQ(retry.text, u"two three") << "two was being spoken when the worker died";
    workers.Send(1, Speech{retry.job, {{0, 0, 3}}, std::vector<std::int16_t>(100, 1), false});
    Step();
    Advance(4s);
    EXPECT_EQ(workers.Started(), 2) << "silent for 4 s: within the limit";
    Advance(2s);
    ASSERT_EQ(workers.Started(), 3) << "silent for 6 s: taken for hung";
    Greet(2);
    const Synthesize part = JobOf(2);
    EXPECT_EQ(part.text, u"two ") << "after the retry, narrowed down";
    EXPECT_EQ(job->Samples(), 250);
    EXPECT_TRUE(job->Failures().empty());
}

// When no worker can be had any more, the jobs fail and say where their
// unspoken text begins: never do they end as if they had been spoken.
TEST_F(SupervisorTest, AJobWhoseWorkerCannotBeReplacedFailsAndIsNeverDone) {
    Greet(0);
    const auto job = Submit(u"one two three", Priority::Export);
    const Synthesize sent = JobOf(0);
    workers.Send(0, Speech{sent.job, {{0, 0, 3}, {100, 4, 3}}, std::vector<std::int16_t>(150, 1), true});
    workers.refuse = true;
    workers.Die(0);
    Step();
    EXPECT_EQ(job->Finished(), 0);
    ASSERT_EQ(job->Failures().size(), 1u);
    EXPECT_EQ(job->Failures()[0].first, 8) << "three was not spoken";
    EXPECT_NE(job->Failures()[0].second.find("no such file"), std::string::npos) << job->Failures()[0].second;
    const auto later = Submit(u"later");
    EXPECT_EQ(later->Failures().size(), 1u) << "and every later job fails at once";
}

TEST_F(SupervisorTest, ThreeWorkersThatDieBeforeDoingAnythingGiveUpTheEngine) {
    const auto job = Submit(u"text");
    for (int worker = 0; worker < 3; ++worker) {
        ASSERT_EQ(workers.Started(), worker + 1);
        workers.Die(worker);
        Step();
    }
    EXPECT_TRUE(reports.told);
    EXPECT_TRUE(reports.voices.empty());
    EXPECT_NE(reports.problem.find("does not start"), std::string::npos) << reports.problem;
    EXPECT_EQ(job->Failures().size(), 1u);
}

// Every request has a limit: a worker that does not say who it is, does not
// list its voices or does not stop a job in time is replaced; an engine whose
// voices are not known within its first answer's limit is left out.
TEST_F(SupervisorTest, EveryRequestHasALimit) {
    Advance(1100ms);
    EXPECT_EQ(workers.Started(), 2) << "no hello within 1 s";
    workers.Send(1, Hello{});
    Step();
    EXPECT_TRUE(Find<ListVoices>(workers.Received(1)));
    Advance(1000ms);
    EXPECT_TRUE(reports.told) << "2 s after the start the engine's voices are left out";
    EXPECT_TRUE(reports.voices.empty());
    EXPECT_EQ(reports.problem, "the fake engine did not answer");
    Advance(1100ms);
    ASSERT_EQ(workers.Started(), 3) << "the voice list not answered within 2 s";
    workers.Send(2, Hello{});
    Step();
    const auto job = Submit(u"long text");
    workers.Send(2, Speech{JobOf(2).job, {}, std::vector<std::int16_t>(100)});
    Step();
    supervisor->Cancel(1);
    Step();
    EXPECT_TRUE(Find<Stop>(workers.Received(2)));
    Advance(600ms);
    EXPECT_EQ(workers.Started(), 4) << "the stop not answered within 0.5 s";
    EXPECT_EQ(job->Finished(), 0) << "a cancelled job is told nothing more";
    EXPECT_TRUE(job->Failures().empty());
}

// Workers that leave a request other than speech unanswered speak against
// the engine, not against the text they hold: the third in a row gives the
// engine up, and the job fails with nothing skipped.
TEST_F(SupervisorTest, WorkersThatDoNotAnswerGiveUpTheEngineNotTheText) {
    const auto job = Submit(u"text");
    workers.Send(0, Hello{});
    Step();
    ASSERT_TRUE(Find<Synthesize>(workers.Received(0)));
    Advance(2100ms);
    for (int worker = 1; worker < 3; ++worker) {
        ASSERT_EQ(workers.Started(), worker + 1);
        Advance(1100ms);
    }
    EXPECT_EQ(workers.Started(), 3);
    ASSERT_EQ(job->Failures().size(), 1u);
    EXPECT_EQ(job->Failures()[0].first, 0);
    EXPECT_TRUE(job->Skipped().empty()) << "the text is not blamed";
    EXPECT_EQ(job->Finished(), 0);
}

TEST_F(SupervisorTest, AVoiceTheEngineCannotLoadFailsTheJob) {
    Greet(0);
    const auto job = Submit(u"text");
    workers.Send(0, Finished{JobOf(0).job, Finished::Outcome::Failed});
    Step();
    ASSERT_EQ(job->Failures().size(), 1u);
    EXPECT_EQ(job->Failures()[0].first, 0);
    EXPECT_EQ(job->Finished(), 0);
}

// Workers that come for waiting jobs leave again after a while without work, but for the last one.
TEST_F(SupervisorTest, ExtraWorkersComeForWaitingJobsAndGoWhenIdle) {
    Greet(0);
    const auto first = Submit(u"one");
    const auto second = Submit(u"two");
    ASSERT_EQ(workers.Started(), 2) << "the second job found no free worker";
    Greet(1);
    for (int worker : {0, 1}) workers.Send(worker, Finished{JobOf(worker).job, Finished::Outcome::Completed});
    Step();
    EXPECT_EQ(first->Finished() + second->Finished(), 2);
    EXPECT_EQ(reports.live, 2u);
    Advance(11s);
    EXPECT_EQ(reports.live, 1u) << "one idle worker goes, the last stays";
    Advance(11s);
    EXPECT_EQ(reports.live, 1u);
}

// An engine whose voices are built into its worker starts none before the first job, is never left out
// for want of an answer, and its worker is not asked for the voices.
TEST_F(SupervisorTest, AnEngineWithBuiltInVoicesStartsNoWorkerBeforeTheFirstJob) {
    Supervisor::Options options = FakeEngine();
    options.keepAWorker = false;
    options.voicesBuiltIn = true;
    const int first = workers.Started();
    Supervise(options);
    Advance(5s);
    EXPECT_EQ(workers.Started(), first) << "no worker at rest";
    EXPECT_FALSE(reports.told) << "the engine is not left out";
    const auto job = Submit(u"one");
    ASSERT_EQ(workers.Started(), first + 1) << "the job starts a worker";
    workers.Send(first, Hello{});
    Step();
    EXPECT_EQ(Find<ListVoices>(workers.Received(first)), nullptr);
    workers.Send(first, Finished{JobOf(first).job, Finished::Outcome::Completed});
    Step();
    EXPECT_EQ(job->Finished(), 1);
}

// An engine that may rest lets its last worker go when it has nothing to do, keeps its voices, and starts
// a worker again for the next job.
TEST_F(SupervisorTest, AnEngineAtRestHasNoWorkerUntilTheNextJob) {
    Supervisor::Options options = FakeEngine();
    options.keepAWorker = false;
    const int first = workers.Started();  // the workers before are the fixture's own supervisor's
    Supervise(options);
    Step();
    ASSERT_EQ(workers.Started(), first + 1);
    Greet(first);
    ASSERT_EQ(reports.voices.size(), 1u);
    Advance(11s);
    EXPECT_EQ(reports.live, 0u) << "the idle engine rests";
    Advance(60s);
    EXPECT_EQ(workers.Started(), first + 1) << "and stays at rest";
    const auto job = Submit(u"again");
    ASSERT_EQ(workers.Started(), first + 2) << "the job starts a worker";
    workers.Send(first + 1, Hello{});
    Step();
    workers.Send(first + 1, Finished{JobOf(first + 1).job, Finished::Outcome::Completed});
    Step();
    EXPECT_EQ(job->Finished(), 1);
    EXPECT_EQ(reports.voices.size(), 1u) << "the voices stay known";
}

}  // namespace
