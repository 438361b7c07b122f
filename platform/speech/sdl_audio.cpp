/*
 * Looks up SDL's audio functions by name at run time, so that callers reach them through a table
 * of pointers instead of linking to the library.
 */
#include "platform/speech/sdl_audio.h"

#include "platform/process/shared_library.h"

namespace speech {

const SdlAudio* LoadSdlAudio() {
    // SDL 2's library by its run-time name, as every distribution installs it.
    return process::LoadTable<SdlAudio>("libSDL2-2.0.so.0", [](const process::Library& library, SdlAudio& sdl) {
        // The chain stops at the first name not found, so one absent function fails the whole
        // table; a member added to SdlAudio needs its lookup here.
        return library.Find("SDL_SetHint", sdl.SetHint) && library.Find("SDL_InitSubSystem", sdl.InitSubSystem) &&
               library.Find("SDL_QuitSubSystem", sdl.QuitSubSystem) &&
               library.Find("SDL_GetNumAudioDrivers", sdl.GetNumAudioDrivers) &&
               library.Find("SDL_GetAudioDriver", sdl.GetAudioDriver) &&
               library.Find("SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
               library.Find("SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
               library.Find("SDL_CloseAudioDevice", sdl.CloseAudioDevice);
    });
}

}  // namespace speech
