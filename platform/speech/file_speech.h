#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/synthesis/synthesis_service.h"
#include "platform/threads/mutex.h"
#include "speech_destination.h"
#include "speech_failure.h"
#include "voice_settings.h"

/**
 * A voice's speech into a file: every text cut at sentence or paragraph
 * ends into pieces of a few thousand characters, synthesized by all the
 * workers at once (at most two pieces in flight per worker), and handed on
 * in order, as fast as the engine goes.
 *
 * The supervisor's thread only files the pieces' speech away; a thread of
 * this object's own hands it on in order, so a slow destination holds up
 * nothing else; the destination is told everything on that thread, also
 * that the speech failed, when a piece cannot be finished. Memory stays bounded: pieces are submitted only while fewer
 * than the limit are unfinished or not yet handed on.
 */
namespace speech {

class FileSpeech final : public synthesis::JobListener, public std::enable_shared_from_this<FileSpeech> {
public:
    /** The longest piece, in UTF-16 code units. */
    static constexpr std::size_t kPieceLength = 2000;

    FileSpeech(synthesis::SynthesisService& pool, std::shared_ptr<SpeechDestination> destination, int piecesInFlight);
    ~FileSpeech() override;
    FileSpeech(const FileSpeech&) = delete;
    FileSpeech& operator=(const FileSpeech&) = delete;

    /** Queues @p text, to be spoken with @p settings after what is queued already. */
    void Speak(std::u16string text, const VoiceSettings& settings) EXCLUDES(mutex_);

    /** Whether everything queued has been handed to the destination, or the speech has failed or stopped. */
    bool Done() const EXCLUDES(mutex_);

    /** How far the speech handed on has got: where its last word ends, in its text. */
    std::int32_t Reached() const EXCLUDES(mutex_);

    /** The failure that ended the speech, once Done; none when it did not fail. */
    std::optional<SpeechFailure> Failed() const EXCLUDES(mutex_);

    /** Stops at once; nothing more reaches the destination. */
    void Abort() EXCLUDES(mutex_);

    void OnSpeech(synthesis::JobId job, std::vector<std::int16_t> samples,
                  std::span<const synthesis::JobMark> words) override EXCLUDES(mutex_);
    void OnSkipped(synthesis::JobId job, synthesis::JobPosition from, synthesis::JobPosition to) override
        EXCLUDES(mutex_);
    void OnFinished(synthesis::JobId job) override EXCLUDES(mutex_);
    void OnFailed(synthesis::JobId job, synthesis::JobPosition from, const std::string& why) override EXCLUDES(mutex_);

private:
    struct Text {
        std::u16string text;
        VoiceSettings settings;
        std::size_t cut = 0; /**< where the next piece starts */
    };
    struct Piece {
        synthesis::JobId job = 0;
        PiecePlacement placement;                     /**< its place in its text */
        std::deque<std::vector<std::int16_t>> blocks; /**< speech not yet handed on, as it came */
        std::vector<synthesis::JobMark> words;
        std::int64_t firstSample = -1; /**< the file's samples before it, once it is being handed on */
        int skipped = 0;
        bool finished = false;
    };

    /** Stops: cancels the pieces under way and forgets what is queued. */
    void Stop() REQUIRES(mutex_);
    /** Submits pieces while fewer than the limit are under way. */
    void SubmitPieces() REQUIRES(mutex_);
    Piece* PieceOf(synthesis::JobId job) REQUIRES(mutex_);
    /** The thread that hands the pieces on in order. */
    void HandOn() EXCLUDES(mutex_);

    synthesis::SynthesisService& pool_;
    const std::shared_ptr<SpeechDestination> destination_;
    const std::size_t piecesInFlight_;
    mutable threads::Mutex mutex_{threads::LockRank::Speech};
    std::condition_variable changed_;
    std::deque<Text> texts_ GUARDED_BY(mutex_);    /**< the front one is being cut into pieces */
    std::deque<Piece> pieces_ GUARDED_BY(mutex_);  /**< in order; the front one is being handed on */
    std::int64_t handedOn_ GUARDED_BY(mutex_) = 0; /**< samples given to the destination */
    std::int32_t reached_ GUARDED_BY(mutex_) = 0;  /**< the end of the last word given to the destination */
    bool handingOn_ GUARDED_BY(mutex_) = false;    /**< the thread has taken something it has not handed on yet */
    bool stopping_ GUARDED_BY(mutex_) = false;
    std::optional<SpeechFailure> failure_ GUARDED_BY(mutex_);
    bool failureTold_ GUARDED_BY(mutex_) = false; /**< the destination knows of the failure */
    std::thread thread_;
};

}  // namespace speech
