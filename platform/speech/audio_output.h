#pragma once

#include <SDL2/SDL.h>

/**
 * The machine's sound output, through SDL2: one device per speaking voice,
 * each pulling 22050 Hz 16-bit mono samples from its own callback.
 */
namespace speech {

/**
 * Opens a device that plays what @p fill hands it, paused at first.
 * The first call starts SDL's audio: the driver named by SDL_AUDIODRIVER if
 * set, else each of SDL's drivers in turn until a device opens (SDL's own
 * choice can pick a driver that then fails to open). Returns 0 when there is
 * no sound output at all. Called from the UI thread only.
 */
SDL_AudioDeviceID OpenAudioDevice(SDL_AudioCallback fill, void* userdata);

/** Closes a device; once it returns, its callback runs no more. */
void CloseAudioDevice(SDL_AudioDeviceID device);

/** Ends SDL's audio, once every device is closed. */
void ShutdownAudio();

}  // namespace speech
