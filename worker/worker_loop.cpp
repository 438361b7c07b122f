#include "worker/worker_loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>

namespace worker {

namespace {

constexpr int kSocket = 3;
constexpr std::size_t kReadBlock = 64 * 1024;
// Speech is sent in frames of about this many samples (1.5 s): each frame costs both
// processes a system call or two. The first of a job goes at once, for the first sound.
constexpr std::size_t kFrameSamples = 32768;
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

// Whether @p mark is where @p word stands in @p text (the engine may mark a word in parts).
bool MarksWord(const std::u16string& text, const synthesis::WordMark& mark, const std::u16string& word) {
    return !word.empty() && mark.position >= 0 &&
           text.compare(static_cast<std::size_t>(mark.position), word.size(), word) == 0;
}

std::u16string WordFromEnvironment(const char* name) {
    const char* word = std::getenv(name);
    std::u16string wide;
    for (const char* c = word; c && *c; ++c) wide += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return wide;
}

class Worker final : public SpeechOutput {
public:
    explicit Worker(SynthesisEngine& engine)
        : engine_(engine),
          crashWord_(WordFromEnvironment("TESSAVO_WORKER_CRASH_WORD")),
          hangWord_(WordFromEnvironment("TESSAVO_WORKER_HANG_WORD")) {}

    [[noreturn]] void Run() {
        Send(synthesis::Hello{synthesis::kProtocolVersion, engine_.Problem()});
        for (;;) {
            while (waiting_.empty()) ReadAndHandle(true);
            current_ = std::move(waiting_.front());
            waiting_.pop_front();
            stopped_ = false;
            emitted_ = 0;
            lastWordSample_ = 0;
            pending_ = {current_.job, {}, {}};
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
        const bool failing = std::any_of(words.begin(), words.end(), [this](const auto& word) {
            return MarksWord(current_.text, word, crashWord_) || MarksWord(current_.text, word, hangWord_);
        });
        if (failing || emitted_ == 0 || pending_.samples.size() >= kFrameSamples) Flush();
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

    // Sends the speech gathered so far, with the words that begin in it. An engine may tell of a word
    // before its speech: such a word waits for it, and the job's last block takes all that are left.
    void Flush(bool last = false) {
        const std::int64_t end = emitted_ + static_cast<std::int64_t>(pending_.samples.size());
        auto& words = pending_.words;
        const auto early = std::stable_partition(
            words.begin(), words.end(), [last, end](const synthesis::WordMark& w) { return last || w.sample < end; });
        std::vector<synthesis::WordMark> later(early, words.end());
        words.erase(early, words.end());
        for (synthesis::WordMark& word : words) word.sample = std::min(word.sample, end);
        if (!pending_.samples.empty() || !words.empty()) {
            FailOnPurpose(pending_);
            Send(pending_);
            emitted_ = end;
            pending_.samples.clear();
        }
        words = std::move(later);
    }

    // The test switches: abort, or hang, where the chosen word is about to be heard.
    void FailOnPurpose(synthesis::Speech& speech) {
        if (crashWord_.empty() && hangWord_.empty()) return;
        for (std::size_t i = 0; i < speech.words.size(); ++i) {
            const bool crash = MarksWord(current_.text, speech.words[i], crashWord_);
            if (!crash && !MarksWord(current_.text, speech.words[i], hangWord_)) continue;
            // What comes before the word is still delivered, as a real failure in the middle of a piece would.
            const auto before = std::clamp<std::int64_t>(speech.words[i].sample - emitted_, 0,
                                                         static_cast<std::int64_t>(speech.samples.size()));
            speech.samples.resize(static_cast<std::size_t>(before));
            speech.words.resize(i);
            Send(speech);
            if (crash) std::abort();
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }

    SynthesisEngine& engine_;
    const std::u16string crashWord_;
    const std::u16string hangWord_;
    synthesis::FrameReader reader_;
    std::deque<synthesis::Synthesize> waiting_;
    synthesis::Synthesize current_;
    synthesis::Speech pending_;  // of the current job, not sent yet
    bool stopped_ = false;
    std::int64_t emitted_ = 0;         // samples of the current job sent
    std::int64_t lastWordSample_ = 0;  // where the current job's last word told of begins
    std::chrono::steady_clock::time_point lastLook_;
};

}  // namespace

int RunWorker(SynthesisEngine& engine, int argc, char** argv) {
    // Die with the program, also when it is killed outright; if it is gone already, go at once.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 2 || std::to_string(getppid()) != argv[1]) return 0;
    signal(SIGPIPE, SIG_IGN);
    Worker(engine).Run();
}

}  // namespace worker
