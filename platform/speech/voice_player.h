#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio_output.h"
#include "espeak_synthesis.h"
#include "synthesis_thread.h"
#include "voice_settings.h"
#include "voice_status.h"
#include "wave_writer.h"

/**
 * What one voice speaks, to the sound card or into a file: its queue of
 * texts, synthesized a piece at a time on the synthesis thread and played on
 * its own SDL device, or written to the file as fast as the engine goes.
 *
 * Four threads meet here: the UI thread (Speak, Pause, Resume, Status,
 * settings, Abort), the synthesis thread (SynthesizeNext), the device's
 * audio thread (Fill) and the idle watch, which closes the device once
 * nothing has been left to play for half a second. All shared state is
 * behind one mutex, which is never held while calling into SDL: SDL holds
 * its device lock while our callback runs, and the callback takes our mutex.
 */
namespace speech {

class VoicePlayer final : public SynthesisSource, public std::enable_shared_from_this<VoicePlayer> {
public:
    VoicePlayer();
    ~VoicePlayer() override;
    VoicePlayer(const VoicePlayer&) = delete;
    VoicePlayer& operator=(const VoicePlayer&) = delete;

    /**
     * Queues @p text to be spoken after what is queued already and returns at
     * once. Opens the voice's device if it is closed. False, with nothing
     * queued, when there is no sound output at all, or when the speech goes
     * to a file that is not open.
     */
    bool Speak(std::u16string text);

    /**
     * Sends the speech of later texts into @p file instead of the sound card,
     * synthesized as fast as the engine goes. A null file (its stream was
     * never opened) takes nothing: Speak fails and the voice stays done.
     */
    void SpeakIntoFile(std::shared_ptr<WaveWriter> file);

    /** Holds the output at once; Resume goes on from the same sample. Also before any speech. */
    void Pause();
    void Resume();
    /** Whether the output is held (by Pause, not yet Resumed). */
    bool Paused() const;

    /**
     * Settings for the speech from now on. A change of voice, rate or volume
     * while speaking is heard at once: what was synthesized ahead is dropped
     * and speech goes on from the word being heard.
     */
    void SetSettings(const VoiceSettings& settings);

    /** Done (nothing queued or playing) or speaking (also while paused), and the word being heard. */
    StatusSnapshot Status() const;

    /** Waits until everything queued has been played: true, or false after @p milliseconds (-1: no limit). */
    bool WaitUntilDone(std::int32_t milliseconds);

    /** Ends all speech at once: the synthesis in progress stops and the device closes. */
    void Abort();

    Step SynthesizeNext() override;

private:
    struct Utterance;
    class Collector;

    static void SDLCALL Fill(void* player, Uint8* stream, int bytes);
    void FillSamples(std::int16_t* out, std::size_t count);
    std::int64_t BufferedSamples() const;  // requires mutex_
    /** Whether the device may be closed: nothing has been left to play for a while. */
    bool DeviceIdle() const;
    /** Drops speech synthesized ahead, to be made anew with new settings; true if any was. Requires mutex_. */
    bool Resynthesize();

    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Utterance>> queue_;
    VoiceSettings settings_;
    bool toFile_ = false;
    std::shared_ptr<WaveWriter> file_;
    bool aborted_ = false;
    std::chrono::steady_clock::time_point idleSince_;  // when the queue last became empty
    bool paused_ = false;  // the UI thread's own
    std::int32_t wordPosition_ = 0;
    std::int32_t wordLength_ = 0;
    // Last, so that it is destroyed first: the idle watch asks the player
    // about the device until the device's destructor has returned.
    AudioDevice device_;
};

}  // namespace speech
