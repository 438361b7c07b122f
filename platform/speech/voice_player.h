#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "audio_output.h"
#include "speech_failure.h"
#include "platform/synthesis/synthesis_service.h"
#include "platform/threads/mutex.h"
#include "voice_settings.h"
#include "voice_status.h"

/**
 * What one voice reads aloud: its queue of texts, synthesized a piece at a
 * time by the synthesis workers, a couple of seconds ahead of what is heard,
 * and played on the voice's own SDL device.
 *
 * Four threads meet here: the caller's (Speak, Pause, Resume, Status,
 * settings, Abort), the workers' supervisor (the listener's calls), the
 * device's audio thread (Fill), and the idle watch, which closes the device
 * once nothing has been left to play for half a second. All shared state is
 * guarded by one mutex, which is never held while calling into SDL: SDL
 * holds its device lock while our callback runs, and the callback takes the
 * mutex. Jobs are submitted and cancelled with the mutex held (the pool only
 * queues them).
 */
namespace speech {

class VoicePlayer final : public synthesis::JobListener, public std::enable_shared_from_this<VoicePlayer> {
public:
    explicit VoicePlayer(synthesis::SynthesisService& pool);
    ~VoicePlayer() override;
    VoicePlayer(const VoicePlayer&) = delete;
    VoicePlayer& operator=(const VoicePlayer&) = delete;

    /**
     * Queues @p text to be spoken after what is queued already and returns at
     * once. Opens the voice's device if it is closed; false, with nothing
     * queued, when there is no sound output at all.
     */
    bool Speak(std::u16string text) EXCLUDES(mutex_);

    /** Holds the output at once; Resume goes on from the same sample. Also before any speech. */
    void Pause();
    void Resume();
    /** Whether the output is held (by Pause, not yet Resumed). */
    bool Paused() const;

    /**
     * Settings for the speech from now on, heard at once. The volume is a
     * gain on what is played: nothing is synthesized again. A change of voice
     * or rate drops what was synthesized ahead after the word being heard,
     * which is heard to its end; speech goes on from the next word.
     */
    void SetSettings(const VoiceSettings& settings) EXCLUDES(mutex_);

    /** Done (nothing queued or playing) or speaking (also while paused), and the word being heard. */
    StatusSnapshot Status() const EXCLUDES(mutex_);

    /** Why the last reading was cut short, and where in the text it stopped; none when nothing failed. */
    std::optional<SpeechFailure> Failed() const EXCLUDES(mutex_);

    /** Ends all speech at once: the synthesis in progress stops and the device closes. */
    void Abort() EXCLUDES(mutex_);

    void OnSpeech(synthesis::JobId job, std::vector<std::int16_t> samples,
                  std::span<const synthesis::JobMark> words) override EXCLUDES(mutex_);
    void OnSkipped(synthesis::JobId, synthesis::JobPosition, synthesis::JobPosition) override {
    }  // the supervisor has said it
    void OnFinished(synthesis::JobId job) override EXCLUDES(mutex_);
    /** A piece that cannot be spoken ends the reading at once: nothing queued is heard any more. */
    void OnFailed(synthesis::JobId job, synthesis::JobPosition from, const std::string& why) override EXCLUDES(mutex_);

private:
    struct Utterance;
    /** The piece being synthesized. */
    struct Piece {
        synthesis::JobId job;
        std::shared_ptr<Utterance> utterance;
        std::size_t start, end;   /**< its place in the utterance's text */
        std::int64_t firstSample; /**< the utterance's samples before it */

        PiecePlacement Placement() const { return {TextPosition(static_cast<std::int32_t>(start))}; }
    };

    static void SDLCALL Fill(void* player, Uint8* stream, int bytes);
    void FillSamples(std::int16_t* out, std::size_t count) EXCLUDES(mutex_);
    std::int64_t BufferedSamples() const REQUIRES(mutex_);
    /** Submits the next piece if one is due: none is being made and less than the look-ahead is ready. */
    void RequestSpeech() REQUIRES(mutex_);
    /** Drops speech synthesized ahead, to be made anew with new settings. */
    void Resynthesize() REQUIRES(mutex_);
    /** Whether the device may be closed: nothing has been left to play for a while. */
    bool DeviceIdle() const EXCLUDES(mutex_);

    synthesis::SynthesisService& pool_;
    mutable threads::Mutex mutex_{threads::LockRank::Speech};
    std::deque<std::shared_ptr<Utterance>> queue_ GUARDED_BY(mutex_);
    VoiceSettings settings_ GUARDED_BY(mutex_);
    std::optional<Piece> piece_ GUARDED_BY(mutex_);
    bool aborted_ GUARDED_BY(mutex_) = false;
    std::optional<SpeechFailure> failure_ GUARDED_BY(mutex_);
    std::chrono::steady_clock::time_point idleSince_ GUARDED_BY(mutex_);  // when the queue last became empty
    std::int32_t wordPosition_ GUARDED_BY(mutex_) = 0;
    std::int32_t wordLength_ GUARDED_BY(mutex_) = 0;
    bool paused_ = false;  // the caller's own
    // Last, so that it is destroyed first: the idle watch asks the player
    // about the device until the device's destructor has returned.
    AudioDevice device_;
};

}  // namespace speech
