// Time from starting a command to its first sound on a real sound server:
// tessavo-say against espeak-ng on the same text, started in turns.
//
// The benchmark starts its own PulseAudio server with a null sink (nothing
// reaches a loudspeaker), records the sink's monitor with parec at 5 ms
// latency, and takes the first recorded sample louder than a whisper after a
// command's start as its first sound. The recording's own delay is in both
// figures alike.
// Needs pulseaudio and pulseaudio-utils (scripts/bench-packages.txt).
// Run: first_sound_bench path/to/tessavo-say [runs] [text]
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/median.h"
#include "bench/sound_server.h"

namespace {

using bench::Clock;

// Starts a command and returns the milliseconds until its first sound, once it has ended.
double TimeFirstSound(const bench::Recording& recording, const std::vector<std::string>& command) {
    recording.WaitForQuiet(std::chrono::milliseconds(300));
    const Clock::time_point start = Clock::now();
    const pid_t child = bench::Start(command);
    const double firstSound = recording.FirstSoundAfter(start);
    waitpid(child, nullptr, 0);
    return firstSound;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s path/to/tessavo-say [runs] [text]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    const std::string text = argc > 3 ? argv[3] : "Hello there";
    bench::SoundServer server;
    bench::Recording recording;
    const std::vector<std::string> ours = {argv[1], "-q", "-t", text};
    const std::vector<std::string> peer = {"espeak-ng", text};
    TimeFirstSound(recording, peer);  // the server's first client sets up the sink
    std::vector<double> ourTimes, peerTimes;
    for (int i = 0; i < runs; ++i) {
        ourTimes.push_back(TimeFirstSound(recording, ours));
        peerTimes.push_back(TimeFirstSound(recording, peer));
    }
    if (std::count(ourTimes.begin(), ourTimes.end(), -1.0) || std::count(peerTimes.begin(), peerTimes.end(), -1.0)) {
        std::fprintf(stderr, "first_sound_bench: a command made no sound within 10 s\n");
        return 1;
    }
    std::printf("first sound of \"%s\" over %d runs (median, min):\n", text.c_str(), runs);
    std::printf("  tessavo-say  %.1f ms  %.1f ms\n", bench::Median(ourTimes),
                *std::min_element(ourTimes.begin(), ourTimes.end()));
    std::printf("  espeak-ng    %.1f ms  %.1f ms\n", bench::Median(peerTimes),
                *std::min_element(peerTimes.begin(), peerTimes.end()));
    std::printf("ratio of medians %.2f (target <= 1.2)\n", bench::Median(ourTimes) / bench::Median(peerTimes));
    return 0;
}
