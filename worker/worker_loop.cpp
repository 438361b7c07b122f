#include "worker/worker_loop.h"

#include <poll.h>
#include <signal.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>

namespace worker {

namespace {

constexpr int kSocket = 3;
constexpr std::size_t kReadBlock = 64 * 1024;
// Speech is sent in frames of about this many samples (3 s). Each frame wakes the program's
// threads that take it, and while the workers keep every core busy each wake-up costs more
// than the frame's copying: half this size costs an export a few percent more processor
// time, and twice it no less (measured). The first of a job goes at once, for the first sound.
constexpr std::size_t kFrameSamples = 65536;
// The longest speech of one word held back until the next begins (6 s): a longer one is sent as it comes.
constexpr std::int64_t kLongestHeldWord = 131072;
// How often a worker speaking a job looks for what the program has sent (a Stop).
constexpr std::chrono::milliseconds kLookInterval{5};

// The socket is gone: the program has ended or let this worker go.
[[noreturn]] void Leave() { _exit(0); }

void SendAll(const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = write(kSocket, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Leave();
        sent += static_cast<std::size_t>(n);
    }
}

void Send(const synthesis::Message& message) {
    std::vector<std::uint8_t> bytes;
    synthesis::Encode(message, bytes);
    SendAll(bytes);
}

class Worker final : public SpeechOutput {
public:
    Worker(SynthesisEngine& engine, BlockTap* tap) : engine_(engine), tap_(tap) {}

    [[noreturn]] void Run() {
        Send(synthesis::Hello{synthesis::kProtocolVersion, engine_.Problem(), engine_.VoicesKey()});
        for (;;) {
            while (waiting_.empty()) ReadAndHandle(true);
            current_ = std::move(waiting_.front());
            waiting_.pop_front();
            stopped_ = false;
            emitted_ = 0;
            lastWordSample_ = 0;
            // The buffers keep their room from job to job: growing them anew costs more than synthesis.
            pending_.job = current_.job;
            pending_.samples.clear();
            pending_.words.clear();
            const bool spoken = current_.transcription == synthesis::Transcription::None ? Speak() : Transcribe();
            using Outcome = synthesis::Finished::Outcome;
            Send(synthesis::Finished{current_.job, stopped_ ? Outcome::Stopped
                                                   : spoken ? Outcome::Completed
                                                            : Outcome::Failed});
        }
    }

    bool Speak() {
        const bool spoken = engine_.Speak(current_, *this);
        if (!stopped_) Flush(true);
        return spoken;
    }

    bool Transcribe() {
        synthesis::Phonemes phonemes{current_.job, {}};
        if (!engine_.Transcribe(current_, phonemes.lines)) return false;
        Send(phonemes);
        return true;
    }

    bool Emit(std::span<const std::int16_t> samples, std::span<const synthesis::WordMark> words) override {
        // What the program sent is looked at every few milliseconds: a stop is taken within one block.
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLook_ >= kLookInterval) {
            lastLook_ = now;
            while (!stopped_ && ReadAndHandle(false)) {
            }
        }
        if (stopped_) return false;
        pending_.samples.insert(pending_.samples.end(), samples.begin(), samples.end());
        for (synthesis::WordMark word : words) {
            // Words are heard in the order of the text: one the engine places before the word it told
            // of last (espeak-ng does with some texts) begins where that one does.
            word.sample = std::max(word.sample, lastWordSample_);
            lastWordSample_ = word.sample;
            pending_.words.push_back(word);
        }
        const bool urgent = tap_ && std::any_of(words.begin(), words.end(),
                                                [this](const auto& word) { return tap_->Urgent(current_, word); });
        if (urgent || emitted_ == 0 || pending_.samples.size() >= kFrameSamples) Flush();
        return true;
    }

private:
    // Reads what the program has sent (waiting for it when @p block) and acts on it; false when nothing came.
    bool ReadAndHandle(bool block) {
        pollfd ready{kSocket, POLLIN, 0};
        const int n = poll(&ready, 1, block ? -1 : 0);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) return false;
        const std::span<std::uint8_t> space = reader_.Space(kReadBlock);
        const ssize_t got = read(kSocket, space.data(), space.size());
        if (got < 0 && errno == EINTR) return true;
        if (got <= 0) Leave();
        reader_.Received(static_cast<std::size_t>(got));
        synthesis::Message message;
        for (;;) {
            const auto result = reader_.Next(message);
            if (result == synthesis::FrameReader::Result::NeedMore) return true;
            if (result == synthesis::FrameReader::Result::Malformed) Leave();
            Handle(std::move(message));
        }
    }

    void Handle(synthesis::Message message) {
        if (std::holds_alternative<synthesis::ListVoices>(message)) {
            Send(synthesis::Voices{engine_.Voices()});
        } else if (auto* job = std::get_if<synthesis::Synthesize>(&message)) {
            waiting_.push_back(std::move(*job));
        } else if (auto* stop = std::get_if<synthesis::Stop>(&message)) {
            if (stop->job == current_.job) stopped_ = true;
            const auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                              [stop](const auto& job) { return job.job == stop->job; });
            if (waiting != waiting_.end()) {
                waiting_.erase(waiting);
                Send(synthesis::Finished{stop->job, synthesis::Finished::Outcome::Stopped});
            }
        }
    }

    // Sends the speech gathered so far, with the words that begin in it. The job's first block goes at
    // once, for the first sound; after it, the word being spoken goes (its mark and its speech) only once
    // the next word has begun or the job ends, so that a worker that dies has handed on whole words, and
    // speech can go on from the first word not heard whole. An engine may tell of a word before its
    // speech: such a word waits for it, and the job's last block takes all that are left.
    void Flush(bool last = false) {
        const std::int64_t end = emitted_ + static_cast<std::int64_t>(pending_.samples.size());
        auto& words = pending_.words;
        std::int64_t cut = end;
        if (!last && emitted_ > 0) {
            std::int64_t spoken = emitted_;  // where the word being spoken began
            for (const synthesis::WordMark& word : words)
                if (word.sample < end) spoken = std::max(spoken, word.sample);
            // A word too long to hold whole goes as it comes.
            if (end - spoken <= kLongestHeldWord) cut = spoken;
        }
        const auto early = std::stable_partition(
            words.begin(), words.end(), [last, cut](const synthesis::WordMark& w) { return last || w.sample < cut; });
        std::vector<synthesis::WordMark> later(early, words.end());
        words.erase(early, words.end());
        for (synthesis::WordMark& word : words) word.sample = std::min(word.sample, cut);
        if (cut > emitted_ || !words.empty()) {
            held_.assign(pending_.samples.begin() + (cut - emitted_), pending_.samples.end());
            pending_.samples.resize(static_cast<std::size_t>(cut - emitted_));
            pending_.wordsWhole = last || emitted_ > 0;
            if (tap_)
                tap_->BeforeSending(current_, pending_, emitted_, [](const synthesis::Speech& part) { Send(part); });
            Send(pending_);
            emitted_ = cut;
            pending_.samples.assign(held_.begin(), held_.end());
        }
        words = std::move(later);
    }

    SynthesisEngine& engine_;
    BlockTap* const tap_;
    synthesis::FrameReader reader_;
    std::deque<synthesis::Synthesize> waiting_;
    synthesis::Synthesize current_;
    synthesis::Speech pending_;       // of the current job, not sent yet
    std::vector<std::int16_t> held_;  // the speech of the word being spoken, while a block goes without it
    bool stopped_ = false;
    std::int64_t emitted_ = 0;         // samples of the current job sent
    std::int64_t lastWordSample_ = 0;  // where the current job's last word told of begins
    std::chrono::steady_clock::time_point lastLook_;
};

}  // namespace

int RunWorker(SynthesisEngine& engine, int argc, char** argv, BlockTap* tap) {
    // Die with the program, also when it is killed outright; if it is gone already, go at once.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 2 || std::to_string(getppid()) != argv[1]) return 0;
    // Each stretch of speech passes through blocks of a few hundred kB that are freed again at once. With
    // glibc's defaults the heap gave them back to the system and took them anew every time, a thousand
    // times a minute of speech, the kernel zero-filling every page again: a sixth of a worker's time.
    // The heap now keeps what it had, up to a few MB.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    signal(SIGPIPE, SIG_IGN);
    Worker(engine, tap).Run();
}

}  // namespace worker
