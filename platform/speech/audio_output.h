#pragma once

#include <SDL2/SDL.h>

#include <functional>

#include "platform/threads/mutex.h"

/**
 * The machine's sound output, through SDL2: one device per speaking voice,
 * each pulling 22050 Hz 16-bit mono samples from its own callback.
 *
 * SDL's audio starts with the first device: the driver named by
 * SDL_AUDIODRIVER if set, else each of SDL's drivers in turn until a device
 * opens (SDL's own choice can pick a driver that then fails to open). SDL is
 * told to leave SIGINT and SIGTERM alone: they belong to the program.
 */
namespace speech {

/**
 * One voice's device. It is opened when the voice has something to play and
 * closed again once the voice has had nothing to play for a while: even a
 * held SDL device streams silence, which keeps the sound card and the sound
 * server busy. A held device with speech waiting stays open, at its sample.
 *
 * The callback runs on SDL's audio thread and must not call into this
 * object. Open, Hold and Close may come from any thread.
 */
class AudioDevice {
public:
    /**
     * A device that plays what @p fill hands it, once open. @p idle tells
     * whether it may be closed now; it is asked about every quarter of a
     * second while the device is open, never from the callback.
     */
    AudioDevice(SDL_AudioCallback fill, void* userdata, std::function<bool()> idle);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /** Opens the device unless it is open; false when there is no sound output at all. */
    bool Open() EXCLUDES(mutex_);

    /** Holds the output at once, or lets it go on from the same sample; kept while closed. */
    void Hold(bool held) EXCLUDES(mutex_);

    /** Closes the device; once this returns, the callback runs no more. */
    void Close() EXCLUDES(mutex_);

    /** Closes the device if it is open and idle. For the idle watch. */
    void CloseIfIdle() EXCLUDES(mutex_);

private:
    void CloseLocked() REQUIRES(mutex_);

    const SDL_AudioCallback fill_;
    void* const userdata_;
    const std::function<bool()> idle_;
    threads::Mutex mutex_{threads::LockRank::AudioDevice};
    SDL_AudioDeviceID id_ GUARDED_BY(mutex_) = 0;
    bool held_ GUARDED_BY(mutex_) = false;
};

/**
 * Loads SDL in the background, for a program that is about to play: its
 * first device then opens without waiting for the library to load.
 */
void PrepareAudio();

/** Ends SDL's audio and the idle watch, once every device is closed. */
void ShutdownAudio();

}  // namespace speech
