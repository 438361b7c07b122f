// Reading aloud through the program's own path (theEngine's voice, the
// synthesis workers, the SDL device), measured from outside:
//   latency: time from "Speak" to the first word being handed to the device,
//            for a one-line text and for a 1 MB text (the median of several runs),
//            and for a Chinese line with numbers and an English word;
//   soak:    peak memory of the program and its synthesis workers (summed
//            PSS) and CPU use while a 10 MB text is spoken for a while, CPU
//            split into the workers' synthesis and the program's own.
// Run: SDL_AUDIODRIVER=dummy build/bench/speaking_bench [latency|soak] [seconds]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_memory.h"
#include "engine/voice_engine.h"
#include "platform/platform.h"
#include "platform/synthesis/synthesis_service.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kFliteVoice[] = "English (America) \u2014 rms, male (flite)";
const char kChineseVoice[] = "Chinese (Mandarin, latin as English)";
const char kChineseLine[] = "今天是2024年3月5日，气温-5°C，我用iPhone花了¥5.20。";

std::string TextOfSize(std::size_t bytes) {
    const std::string sentence = "The quick brown fox jumps over the lazy dog, and the dog does not mind at all. ";
    std::string text;
    text.reserve(bytes + sentence.size());
    while (text.size() < bytes) text += sentence;
    return text;
}

// The word @p engine's voice reports as heard: position and length.
std::pair<double, double> WordHeard(VoiceEngine& engine) {
    const auto status = engine.voiceObject.ReadObject("Status");
    return {status->ReadNumber("InputWordPosition"), status->ReadNumber("InputWordLength")};
}

// Milliseconds from Speak until @p engine's voice reports the first word of @p text as heard.
double TimeToFirstSound(VoiceEngine& engine, const std::string& text) {
    const std::pair<double, double> before = WordHeard(engine);
    const Clock::time_point start = Clock::now();
    engine.voiceObject.CallBool("Speak", {text, std::int32_t{1}});
    while (WordHeard(engine) == before) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Report(const char* name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("Speak to first sound, %s: median %.1f ms (min %.1f, max %.1f)\n", name, times[times.size() / 2],
                times.front(), times.back());
}

void Latency() {
    constexpr int kRuns = 9;
    for (const auto& [name, bytes] :
         {std::pair{"one line", std::size_t{60}}, std::pair{"1 MB", std::size_t{1} << 20}}) {
        const std::string text = TextOfSize(bytes);
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            VoiceEngine engine;
            engine.Initialize();
            times.push_back(TimeToFirstSound(engine, text));
        }
        Report(name, times);
    }
    // The same voice again, once its device has been closed for having nothing to play.
    VoiceEngine engine;
    engine.Initialize();
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        times.push_back(TimeToFirstSound(engine, TextOfSize(60)));
        engine.voiceObject.CallBool("WaitUntilDone", {std::int32_t{-1}});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    Report("one line, device reopened after being idle", times);

    // A Chinese line: its numbers in words, its English word by another voice.
    times.clear();
    for (int run = 0; run < kRuns; ++run) {
        VoiceEngine chinese;
        chinese.Initialize();
        chinese.SelectVoice(kChineseVoice);
        times.push_back(TimeToFirstSound(chinese, kChineseLine));
        chinese.voiceObject.CallBool("WaitUntilDone", {std::int32_t{-1}});
    }
    Report("a Chinese line with numbers and an English word", times);

    // A flite voice, and what each kind of worker takes once it has spoken.
    times.clear();
    for (int run = 0; run < kRuns; ++run) {
        VoiceEngine flite;
        flite.Initialize();
        flite.SelectVoice(kFliteVoice);
        times.push_back(TimeToFirstSound(flite, TextOfSize(60)));
        flite.voiceObject.CallBool("WaitUntilDone", {std::int32_t{-1}});
    }
    Report("one line, flite's rms", times);
    for (pid_t worker : synthesis::TheSynthesis().WorkerIds()) {
        std::ifstream name("/proc/" + std::to_string(worker) + "/comm");
        std::string comm;
        std::getline(name, comm);
        std::printf("worker %s (%d): %.1f MB PSS\n", comm.c_str(), worker, PssKilobytes(worker) / 1024.0);
    }
}

double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds a process has used, from /proc/<pid>/stat: utime is field 14, stime 15.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    if (line.empty()) return 0;
    std::istringstream fields(line.substr(line.rfind(')') + 2));  // from field 3 on
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Soak(int seconds) {
    VoiceEngine engine;
    engine.Initialize();
    PeakMemory memory;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    double workersBefore = 0;
    for (pid_t worker : synthesis::TheSynthesis().WorkerIds()) workersBefore += ProcessCpuSeconds(worker);
    const Clock::time_point start = Clock::now();
    {
        const std::string text = TextOfSize(std::size_t{10} << 20);
        engine.voiceObject.CallBool("Speak", {text, std::int32_t{1}});
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    double workers = -workersBefore;
    for (pid_t worker : synthesis::TheSynthesis().WorkerIds()) workers += ProcessCpuSeconds(worker);
    const double program = CpuSeconds(after) - CpuSeconds(before);
    std::printf("speaking a 10 MB text for %.0f s: peak memory of the program and its workers (summed PSS) %.1f MB\n",
                wall, memory.Megabytes());
    std::printf("CPU: synthesis workers %.2f %% of one core, the program beyond synthesis %.2f %%\n",
                100 * workers / wall, 100 * program / wall);
    engine.voiceObject.Clear();
}

}  // namespace

int main(int argc, char** argv) {
    PlatformInitialize();
    const std::string mode = argc > 1 ? argv[1] : "latency";
    if (mode == "soak")
        Soak(argc > 2 ? std::atoi(argv[2]) : 30);
    else
        Latency();
    PlatformUninitialize();
    return 0;
}
