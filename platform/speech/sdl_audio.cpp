#include "platform/speech/sdl_audio.h"

#include "platform/process/shared_library.h"

namespace speech {

namespace {

// The run-time name of SDL 2's library, as every distribution installs it.
constexpr const char* kLibrary = "libSDL2-2.0.so.0";

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    return process::FindFunction(library, kLibrary, name, function);
}

const SdlAudio* Load() {
    void* library = process::LoadLibrary(kLibrary);
    if (!library) return nullptr;
    static SdlAudio sdl;
    const bool found = Find(library, "SDL_SetHint", sdl.SetHint) &&
                       Find(library, "SDL_InitSubSystem", sdl.InitSubSystem) &&
                       Find(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) &&
                       Find(library, "SDL_GetNumAudioDrivers", sdl.GetNumAudioDrivers) &&
                       Find(library, "SDL_GetAudioDriver", sdl.GetAudioDriver) &&
                       Find(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
                       Find(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
                       Find(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice);
    return found ? &sdl : nullptr;
}

}  // namespace

const SdlAudio* LoadSdlAudio() {
    static const SdlAudio* const sdl = Load();
    return sdl;
}

}  // namespace speech
