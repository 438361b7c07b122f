#include "platform/speech/sdl_audio.h"

#include "platform/process/shared_library.h"

namespace speech {

namespace {

const SdlAudio* Load() {
    // SDL 2's library by its run-time name, as every distribution installs it.
    const process::Library library("libSDL2-2.0.so.0");
    if (!library) return nullptr;
    static SdlAudio sdl;
    const bool found = library.Find("SDL_SetHint", sdl.SetHint) &&
                       library.Find("SDL_InitSubSystem", sdl.InitSubSystem) &&
                       library.Find("SDL_QuitSubSystem", sdl.QuitSubSystem) &&
                       library.Find("SDL_GetNumAudioDrivers", sdl.GetNumAudioDrivers) &&
                       library.Find("SDL_GetAudioDriver", sdl.GetAudioDriver) &&
                       library.Find("SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
                       library.Find("SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
                       library.Find("SDL_CloseAudioDevice", sdl.CloseAudioDevice);
    return found ? &sdl : nullptr;
}

}  // namespace

const SdlAudio* LoadSdlAudio() {
    static const SdlAudio* const sdl = Load();
    return sdl;
}

}  // namespace speech
