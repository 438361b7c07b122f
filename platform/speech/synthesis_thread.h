#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "voice_catalogue.h"

/**
 * The one thread that talks to espeak-ng.
 *
 * espeak-ng keeps one engine per process and is not reentrant, so every call
 * into it runs here: first its start and the reading of its voice list (in
 * the background, so the caller's own start-up goes on meanwhile), then the
 * synthesis of every speaking voice, a piece at a time.
 */
namespace speech {

/** Something that has speech to synthesize, a piece at a time (a speaking voice). */
class SynthesisSource {
public:
    enum class Step { Synthesized, Waiting, Finished };
    virtual ~SynthesisSource() = default;
    /**
     * Called on the synthesis thread: synthesizes the next piece if the source
     * wants one now (Synthesized), or says it wants none yet (Waiting: its
     * output is far enough ahead) or none any more (Finished).
     */
    virtual Step SynthesizeNext() = 0;
};

class SynthesisThread {
public:
    /** The process's synthesis thread, started on first use. */
    static SynthesisThread& Instance();

    /**
     * The installed voices in the user's order (see OrderForLocale); waits for
     * espeak-ng to have started. Empty when it could not start.
     */
    const std::vector<VoiceInfo>& Voices();

    /**
     * Has the thread synthesize @p source's speech, a piece at a time, taking
     * turns with every other source, until the source is finished or gone.
     * A source that is waiting (a paused voice, say) holds up no other.
     */
    void Add(std::weak_ptr<SynthesisSource> source);

    /** Runs queued jobs to the end, then ends the thread; the next use starts it anew. */
    void Stop();

    ~SynthesisThread();

private:
    SynthesisThread();
    void EnsureRunning();  // requires mutex_ held
    void Loop();
    /** Gives each source a turn; true when one of them synthesized something. */
    bool SynthesizeRound();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::weak_ptr<SynthesisSource>> sources_;
    bool stopping_ = false;
    bool sourceAdded_ = false;
    std::thread thread_;
    std::shared_future<std::vector<VoiceInfo>> voices_;
};

}  // namespace speech
