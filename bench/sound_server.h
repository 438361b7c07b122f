#pragma once

// A real sound server for the benchmarks that time first sounds: a private
// PulseAudio with one null sink ("bench"; nothing reaches a loudspeaker),
// and its monitor recorded as it comes. Programs started after a
// SoundServer is made play on it (PULSE_SERVER, PULSE_SINK; SDL_AUDIODRIVER
// is unset, so that they choose the sound server as on a desktop).
// Needs pulseaudio and pulseaudio-utils (scripts/bench-packages.txt).
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

/** Starts @p command, its standard output into @p output (else nowhere), its standard error nowhere. */
pid_t Start(const std::vector<std::string>& command, int output = -1);

class SoundServer {
public:
    SoundServer();
    ~SoundServer();

private:
    std::filesystem::path folder_;
    pid_t server_;
};

/** The null sink's monitor, recorded at 5 ms latency: when it was last louder than a whisper. */
class Recording {
public:
    Recording();
    ~Recording();

    Clock::time_point LastLoud() const { return Clock::time_point(Clock::duration(lastLoud_.load())); }

    /** Waits until nothing has been loud for @p quiet. */
    void WaitForQuiet(Clock::duration quiet) const;

    /** Waits for the first loud sample after @p start: its milliseconds after it, or -1 after 10 s. */
    double FirstSoundAfter(Clock::time_point start) const;

private:
    void Read(int in);

    pid_t recorder_;
    std::atomic<Clock::rep> lastLoud_{0};
    std::thread reader_;
};

}  // namespace bench
