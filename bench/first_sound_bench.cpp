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
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLoud = 300;  // of 32767: well above the null sink's silence, far below speech
constexpr auto kLongestWait = std::chrono::seconds(10);

pid_t Start(const std::vector<std::string>& command, int output = -1) {
    const pid_t child = fork();
    if (child == 0) {
        if (output >= 0) dup2(output, STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        if (output < 0) dup2(quiet, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// The sound server of the benchmark: PulseAudio with one null sink, in a folder of its own.
class SoundServer {
public:
    SoundServer() : folder_(std::filesystem::temp_directory_path() / ("first-sound-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(folder_);
        const std::string socket = (folder_ / "native").string();
        setenv("PULSE_RUNTIME_PATH", folder_.c_str(), 1);
        setenv("PULSE_STATE_PATH", folder_.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        setenv("PULSE_SINK", "bench", 1);
        unsetenv("SDL_AUDIODRIVER");  // the program picks the sound server, as on a desktop
        server_ = Start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                         "--load=module-null-sink sink_name=bench rate=44100",
                         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        const Clock::time_point limit = Clock::now() + kLongestWait;
        while (!std::filesystem::exists(socket) && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!std::filesystem::exists(socket)) {
            std::fprintf(stderr, "first_sound_bench: PulseAudio did not start (is it installed?)\n");
            std::exit(2);
        }
    }
    ~SoundServer() {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path folder_;
    pid_t server_;
};

// The null sink's monitor, read as it comes: when it was last loud.
class Recording {
public:
    Recording() {
        int ends[2];
        if (pipe(ends) != 0) std::exit(2);
        recorder_ = Start({"parec", "-d", "bench.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                           "--latency-msec=5"},
                          ends[1]);
        close(ends[1]);
        reader_ = std::thread([this, in = ends[0]] { Read(in); });
    }
    ~Recording() {
        kill(recorder_, SIGTERM);
        waitpid(recorder_, nullptr, 0);
        reader_.join();
    }

    /** When a sample louder than a whisper was last read. */
    Clock::time_point LastLoud() const { return Clock::time_point(Clock::duration(lastLoud_.load())); }

private:
    void Read(int in) {
        std::int16_t samples[256];
        for (;;) {
            const ssize_t got = read(in, samples, sizeof samples);
            if (got <= 0) break;
            const std::int16_t* end = samples + got / 2;
            if (std::any_of(static_cast<const std::int16_t*>(samples), end,
                            [](std::int16_t s) { return s > kLoud || s < -kLoud; }))
                lastLoud_ = Clock::now().time_since_epoch().count();
        }
        close(in);
    }

    pid_t recorder_;
    std::atomic<Clock::rep> lastLoud_{0};
    std::thread reader_;
};

// Starts a command and returns the milliseconds until its first sound, once it has ended.
double TimeFirstSound(const Recording& recording, const std::vector<std::string>& command) {
    // Start in quiet: nothing loud for the last 300 ms.
    while (Clock::now() - recording.LastLoud() < std::chrono::milliseconds(300))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Clock::time_point start = Clock::now();
    const pid_t child = Start(command);
    double firstSound = -1;
    while (firstSound < 0 && Clock::now() - start < kLongestWait) {
        if (recording.LastLoud() > start)
            firstSound = std::chrono::duration<double, std::milli>(recording.LastLoud() - start).count();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    waitpid(child, nullptr, 0);
    return firstSound;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s path/to/tessavo-say [runs] [text]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    const std::string text = argc > 3 ? argv[3] : "Hello there";
    SoundServer server;
    Recording recording;
    const std::vector<std::string> ours = {argv[1], "-q", "-t", text};
    const std::vector<std::string> peer = {"espeak-ng", text};
    TimeFirstSound(recording, peer);  // the server's first client sets up the sink
    std::vector<double> ourTimes, peerTimes;
    for (int i = 0; i < runs; ++i) {
        ourTimes.push_back(TimeFirstSound(recording, ours));
        peerTimes.push_back(TimeFirstSound(recording, peer));
    }
    if (std::count(ourTimes.begin(), ourTimes.end(), -1.0) || std::count(peerTimes.begin(), peerTimes.end(), -1.0)) {
        std::fprintf(stderr, "first_sound_bench: a command made no sound within %lld s\n",
                     static_cast<long long>(kLongestWait.count()));
        return 1;
    }
    std::printf("first sound of \"%s\" over %d runs (median, min):\n", text.c_str(), runs);
    std::printf("  tessavo-say  %.1f ms  %.1f ms\n", Median(ourTimes),
                *std::min_element(ourTimes.begin(), ourTimes.end()));
    std::printf("  espeak-ng    %.1f ms  %.1f ms\n", Median(peerTimes),
                *std::min_element(peerTimes.begin(), peerTimes.end()));
    std::printf("ratio of medians %.2f (target <= 1.2)\n", Median(ourTimes) / Median(peerTimes));
    return 0;
}
