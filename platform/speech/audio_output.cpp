#include "audio_output.h"

#include <cstdlib>
#include <cstring>

#include "espeak_synthesis.h"

namespace speech {

namespace {

// A device pulls this many samples at a time: about 23 ms, so that pause
// and stop are heard within one buffer.
constexpr Uint16 kDeviceBufferSamples = 512;

bool audioStarted = false;

SDL_AudioDeviceID OpenDevice(SDL_AudioCallback fill, void* userdata) {
    SDL_AudioSpec wanted{};
    wanted.freq = kSynthesisRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kDeviceBufferSamples;
    wanted.callback = fill;
    wanted.userdata = userdata;
    SDL_AudioSpec obtained{};
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);  // SDL converts to what the device wants
}

bool StartDriver(const char* driver) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// Starts SDL's audio with a driver that can open a device, and returns that first device.
SDL_AudioDeviceID StartAudio(SDL_AudioCallback fill, void* userdata) {
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    if (chosen && *chosen) {
        if (!StartDriver(chosen)) return 0;
        audioStarted = true;
        return OpenDevice(fill, userdata);
    }
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const char* driver = SDL_GetAudioDriver(i);
        // These two never reach a loudspeaker: only a user's explicit choice takes them.
        if (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0) continue;
        if (!StartDriver(driver)) continue;
        if (SDL_AudioDeviceID device = OpenDevice(fill, userdata)) {
            audioStarted = true;
            return device;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return 0;
}

}  // namespace

SDL_AudioDeviceID OpenAudioDevice(SDL_AudioCallback fill, void* userdata) {
    if (!audioStarted) return StartAudio(fill, userdata);
    return OpenDevice(fill, userdata);
}

void CloseAudioDevice(SDL_AudioDeviceID device) {
    if (device) SDL_CloseAudioDevice(device);
}

void ShutdownAudio() {
    if (!audioStarted) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
}

}  // namespace speech
