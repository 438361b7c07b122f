#include "platform/speech/sdl_audio.h"

#include <dlfcn.h>

#include "platform/process/log.h"

namespace speech {

namespace {

// The run-time name of SDL 2's library, as every distribution installs it.
constexpr const char* kLibrary = "libSDL2-2.0.so.0";

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) logging::Note("%s has no %s", kLibrary, name);
    return function != nullptr;
}

const SdlAudio* Load() {
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        logging::Note("no sound output: %s", dlerror());
        return nullptr;
    }
    static SdlAudio sdl;
    const bool found = Find(library, "SDL_SetHint", sdl.SetHint) &&
                       Find(library, "SDL_InitSubSystem", sdl.InitSubSystem) &&
                       Find(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) &&
                       Find(library, "SDL_GetNumAudioDrivers", sdl.GetNumAudioDrivers) &&
                       Find(library, "SDL_GetAudioDriver", sdl.GetAudioDriver) &&
                       Find(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
                       Find(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
                       Find(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice);
    // The library stays loaded for the program's life: SDL's threads may outlive any one user.
    return found ? &sdl : nullptr;
}

}  // namespace

const SdlAudio* LoadSdlAudio() {
    static const SdlAudio* const sdl = Load();
    return sdl;
}

}  // namespace speech
