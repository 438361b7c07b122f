#pragma once

#include <SDL2/SDL.h>

/**
 * The part of SDL2 that plays sound, loaded from libSDL2 when it is first
 * asked for rather than when the program starts.
 *
 * SDL brings some thirty libraries with it (sound servers, window systems,
 * input), and loading them at start-up held every window and every command
 * back by about 10 ms, though many never play a sound: an export, a list of
 * voices, a window only looked at.
 */
namespace speech {

/** SDL's audio functions, with SDL's own signatures. */
struct SdlAudio {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_GetNumAudioDrivers) GetNumAudioDrivers;
    decltype(&SDL_GetAudioDriver) GetAudioDriver;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
};

/**
 * Loads libSDL2 on the first call and returns its audio functions, the same
 * table on every call; nullptr when the library or one of the functions
 * cannot be loaded, which leaves the program without sound output (noted
 * under TESSAVO_DEBUG). Safe from any thread.
 */
const SdlAudio* LoadSdlAudio();

}  // namespace speech
