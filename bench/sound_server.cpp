/*
 * Runs PulseAudio and parec as child processes and reduces the recorded stream to one shared
 * value, the time the last loud block was read. A reader thread stores that time in an atomic, and
 * the waiting methods poll it from the caller's thread. A server has to exist before a recording
 * is made, because parec finds it through the environment set here.
 */
#include "bench/sound_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

constexpr int kLoud = 300;  // of 32767: well above the null sink's silence, far below speech
constexpr auto kLongestWait = std::chrono::seconds(10);

}  // namespace

// The caller owns the child and has to reap it. A command that cannot be executed still yields a
// pid; its process ends with status 127.
pid_t Start(const std::vector<std::string>& command, int output) {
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

SoundServer::SoundServer()
    : folder_(std::filesystem::temp_directory_path() / ("bench-sound-server-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
    const std::string socket = (folder_ / "native").string();
    // Set before the server is started, since a child gets its copy of the environment at the
    // fork.
    setenv("PULSE_RUNTIME_PATH", folder_.c_str(), 1);
    setenv("PULSE_STATE_PATH", folder_.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("PULSE_SINK", "bench", 1);
    unsetenv("SDL_AUDIODRIVER");
    server_ = Start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                     "--load=module-null-sink sink_name=bench rate=44100",
                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    const Clock::time_point limit = Clock::now() + kLongestWait;
    // The socket's appearance is taken as the sign that clients can connect.
    while (!std::filesystem::exists(socket) && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!std::filesystem::exists(socket)) {
        std::fprintf(stderr, "PulseAudio did not start (is it installed? see scripts/bench-packages.txt)\n");
        std::exit(2);
    }
}

SoundServer::~SoundServer() {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    std::filesystem::remove_all(folder_);
}

Recording::Recording() {
    int ends[2];
    if (pipe(ends) != 0) std::exit(2);
    recorder_ = Start(
        {"parec", "-d", "bench.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=5"},
        ends[1]);
    // With this copy of the write end open, Read would never see end of file and the destructor's
    // join would hang.
    close(ends[1]);
    reader_ = std::thread([this, in = ends[0]] { Read(in); });
}

Recording::~Recording() {
    // Ending parec closes the pipe's writing side, which ends Read and lets the join return.
    kill(recorder_, SIGTERM);
    waitpid(recorder_, nullptr, 0);
    reader_.join();
}

void Recording::Read(int in) {
    std::int16_t samples[256];
    for (;;) {
        const ssize_t got = read(in, samples, sizeof samples);
        if (got <= 0) break;
        // Bytes to samples: 512 bytes read are 256 samples, about 5.8 ms of sound.
        const std::int16_t* end = samples + got / 2;
        if (std::any_of(static_cast<const std::int16_t*>(samples), end,
                        [](std::int16_t s) { return s > kLoud || s < -kLoud; }))
            lastLoud_ = Clock::now().time_since_epoch().count();
    }
    close(in);
}

void Recording::WaitForQuiet(Clock::duration quiet) const {
    while (Clock::now() - LastLoud() < quiet) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Sound still fading from before @p start would count as the first, so wait for quiet beforehand.
// Loud at 1042 ms with a start at 1000 ms gives 42.
double Recording::FirstSoundAfter(Clock::time_point start) const {
    while (Clock::now() - start < kLongestWait) {
        if (LastLoud() > start) return std::chrono::duration<double, std::milli>(LastLoud() - start).count();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
}

}  // namespace bench
