#include "audio_output.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <utility>

#include "platform/speech/sdl_audio.h"
#include "platform/synthesis/protocol.h"

namespace speech {

namespace {

// A device pulls this many samples at a time: about 23 ms, so that pause
// and stop are heard within one buffer.
constexpr Uint16 kDeviceBufferSamples = 512;

// How often open devices are asked whether they are idle.
constexpr std::chrono::milliseconds kIdleWatchInterval{250};

// SDL2 does not guard its table of open devices against opens and closes
// from several threads at once, so every such call goes through this lock.
// SDL's callbacks never take it.
threads::Mutex sdlMutex;
bool audioStarted GUARDED_BY(sdlMutex) = false;
const SdlAudio* sdlAudio GUARDED_BY(sdlMutex) = nullptr;  // loaded with the first device

SDL_AudioDeviceID OpenDevice(SDL_AudioCallback fill, void* userdata) REQUIRES(sdlMutex) {
    SDL_AudioSpec wanted{};
    wanted.freq = synthesis::kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kDeviceBufferSamples;
    wanted.callback = fill;
    wanted.userdata = userdata;
    SDL_AudioSpec obtained{};
    return sdlAudio->OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);  // SDL converts to what the device wants
}

bool StartDriver(const char* driver) REQUIRES(sdlMutex) {
    sdlAudio->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdlAudio->SetHint(SDL_HINT_AUDIODRIVER, driver);
    return sdlAudio->InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// Starts SDL's audio with a driver that can open a device, and returns that first device.
SDL_AudioDeviceID StartAudio(SDL_AudioCallback fill, void* userdata) REQUIRES(sdlMutex) {
    if (!sdlAudio && !(sdlAudio = LoadSdlAudio())) return 0;
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    if (chosen && *chosen) {
        if (!StartDriver(chosen)) return 0;
        audioStarted = true;
        return OpenDevice(fill, userdata);
    }
    for (int i = 0; i < sdlAudio->GetNumAudioDrivers(); ++i) {
        const char* driver = sdlAudio->GetAudioDriver(i);
        // These two never reach a loudspeaker: only a user's explicit choice takes them.
        if (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0) continue;
        if (!StartDriver(driver)) continue;
        if (SDL_AudioDeviceID device = OpenDevice(fill, userdata)) {
            audioStarted = true;
            return device;
        }
        sdlAudio->QuitSubSystem(SDL_INIT_AUDIO);
    }
    return 0;
}

// The idle watch: a thread that asks every open device, now and then,
// whether it may be closed. It sleeps while no device is open. Locks are
// taken in the order idleWatchMutex, a device's own, sdlMutex.
threads::Mutex idleWatchMutex;
std::condition_variable idleWatchChanged;
std::set<AudioDevice*> watchedDevices GUARDED_BY(idleWatchMutex);
bool idleWatchStopping GUARDED_BY(idleWatchMutex) = false;
std::thread idleWatch GUARDED_BY(idleWatchMutex);

void WatchIdleDevices() {
    pthread_setname_np(pthread_self(), "tessavo-idle");
    threads::MutexLock lock(idleWatchMutex);
    while (!idleWatchStopping) {
        if (watchedDevices.empty()) {
            lock.Wait(idleWatchChanged);
            continue;
        }
        lock.WaitUntil(idleWatchChanged, std::chrono::steady_clock::now() + kIdleWatchInterval);
        for (AudioDevice* device : watchedDevices) device->CloseIfIdle();
    }
}

void Watch(AudioDevice* device) {
    threads::MutexLock lock(idleWatchMutex);
    if (!watchedDevices.insert(device).second) return;
    idleWatchStopping = false;
    if (!idleWatch.joinable()) idleWatch = std::thread(WatchIdleDevices);
    idleWatchChanged.notify_all();
}

// Loading SDL ahead of the first device (PrepareAudio).
threads::Mutex preparationMutex;
std::thread preparation GUARDED_BY(preparationMutex);

void Unwatch(AudioDevice* device) {
    threads::MutexLock lock(idleWatchMutex);
    watchedDevices.erase(device);
}

}  // namespace

AudioDevice::AudioDevice(SDL_AudioCallback fill, void* userdata, std::function<bool()> idle)
    : fill_(fill), userdata_(userdata), idle_(std::move(idle)) {}

AudioDevice::~AudioDevice() {
    Unwatch(this);
    Close();
}

bool AudioDevice::Open() {
    {
        threads::MutexLock lock(mutex_);
        if (id_) return true;
        threads::MutexLock sdl(sdlMutex);
        id_ = audioStarted ? OpenDevice(fill_, userdata_) : StartAudio(fill_, userdata_);
        if (!id_) return false;
        sdlAudio->PauseAudioDevice(id_, held_ ? 1 : 0);
    }
    Watch(this);  // not under our own lock: the watch takes its lock first
    return true;
}

void AudioDevice::Hold(bool held) {
    threads::MutexLock lock(mutex_);
    held_ = held;
    if (!id_) return;
    threads::MutexLock sdl(sdlMutex);
    sdlAudio->PauseAudioDevice(id_, held ? 1 : 0);
}

void AudioDevice::Close() {
    threads::MutexLock lock(mutex_);
    CloseLocked();
}

void AudioDevice::CloseIfIdle() {
    threads::MutexLock lock(mutex_);
    if (id_ && idle_()) CloseLocked();
}

void AudioDevice::CloseLocked() {
    if (!id_) return;
    threads::MutexLock sdl(sdlMutex);
    sdlAudio->CloseAudioDevice(std::exchange(id_, 0));
}

void PrepareAudio() {
    threads::MutexLock lock(preparationMutex);
    if (!preparation.joinable()) preparation = std::thread([] { LoadSdlAudio(); });
}

void ShutdownAudio() {
    std::thread watch, prepared;
    {
        threads::MutexLock lock(idleWatchMutex);
        idleWatchStopping = true;
        watch = std::move(idleWatch);
    }
    {
        threads::MutexLock lock(preparationMutex);
        prepared = std::move(preparation);
    }
    idleWatchChanged.notify_all();
    if (watch.joinable()) watch.join();
    if (prepared.joinable()) prepared.join();
    threads::MutexLock sdl(sdlMutex);
    if (!audioStarted) return;
    sdlAudio->QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
}

}  // namespace speech
