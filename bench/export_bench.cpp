// Wave export against espeak-ng's own "-w", same 20,000-word text, voice and
// rate, in one run: wall times at 22050 Hz 16-bit mono (the synthesizer's own
// format) and at 48 kHz 16-bit stereo (resampled), with all synthesis
// workers and with one, as ratios to espeak-ng's; and the peak memory of the
// program with its workers (summed PSS) while it exports. Then the same text
// through tessavo-say, the command-line program, into WAV (22050 Hz) and
// MP3, and into WAV with flite's rms voice, with its peak memory and its
// processor time (the workers' included) against espeak-ng's.
// Run: SDL_AUDIODRIVER=dummy build/bench/export_bench [runs] [tessavo-say]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/median.h"
#include "bench/english_words.h"
#include "bench/process_memory.h"
#include "engine/the_engine.h"
#include "platform/platform.h"
#include "platform/synthesis/synthesis_service.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWords = 20000;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The processor time, user and system, of a child that has ended and the children it waited for.
double CpuSeconds(const rusage& usage) {
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timed {
    double seconds;
    double cpu = 0;        // processor seconds, the workers' included
    double megabytes = 0;  // peak summed PSS of the program and its workers
};

Timed TimeEspeakNg(const fs::path& textFile, const fs::path& wave) {
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execlp("espeak-ng", "espeak-ng", "-v", "en-us", "-s", "175", "-w", wave.c_str(), "-f", textFile.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "export_bench: espeak-ng did not run (package espeak-ng)\n");
        std::exit(2);
    }
    return {Seconds(start), CpuSeconds(usage)};
}

double TimeExport(const std::string& text, const fs::path& wave, std::int32_t format) {
    OutputFormatCode = format;
    const Clock::time_point start = Clock::now();
    if (theEngine->ExportWave(wave.string(), text) != 1) {
        std::fprintf(stderr, "export_bench: the export failed\n");
        std::exit(2);
    }
    return Seconds(start);
}

// tessavo-say run on @p textFile into @p output, as a user runs it.
Timed TimeSay(const fs::path& say, const fs::path& textFile, const fs::path& output, const char* voice) {
    const MeasuredRun run = RunMeasured({say, "--quiet", "--voice", voice, textFile, "-o", output});
    if (!run.succeeded) {
        std::fprintf(stderr, "export_bench: tessavo-say failed\n");
        std::exit(2);
    }
    return {run.seconds, run.cpuSeconds, run.megabytes};
}

// Our export's median wall time over @p runs, in this process (its pool has as many workers as it was given).
double MedianExport(const std::string& text, const fs::path& wave, std::int32_t format, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(TimeExport(text, wave, format));
    return bench::Median(times);
}

// The same, in a copy of this program run with one synthesis worker.
double MedianExportWithOneWorker(const fs::path& textFile, std::int32_t format, int runs) {
    const std::string command = "TESSAVO_WORKERS=1 /proc/" + std::to_string(getpid()) + "/exe --ours " +
                                std::to_string(format) + " " + std::to_string(runs) + " " + textFile.string();
    FILE* child = popen(command.c_str(), "r");
    double seconds = 0;
    if (!child || std::fscanf(child, "%lf", &seconds) != 1) {
        std::fprintf(stderr, "export_bench: the one-worker run failed\n");
        std::exit(2);
    }
    pclose(child);
    return seconds;
}

void StartEngine() {
    PlatformInitialize();
    CreateTheEngine();
    // The voice and rate espeak-ng is given: English (America) at 175 words a minute.
    theEngine->SetVoiceSettingsApplier([] {
        theEngine->SetRate(0);
        theEngine->SetVolume(100);
        theEngine->SelectVoice("English (America)");
    });
}

void StopEngine() {
    ReleaseEngine();
    PlatformUninitialize();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--ours") {  // the one-worker run: FORMAT RUNS TEXT-FILE
        std::ifstream in(argv[4]);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        StartEngine();
        std::printf("%f\n", MedianExport(text, fs::path(argv[4]).replace_extension(".wav"), std::atoi(argv[2]),
                                         std::atoi(argv[3])));
        StopEngine();
        return 0;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const fs::path folder = fs::temp_directory_path() / ("tessavo-export-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string text = EnglishWords(kWords);
    std::ofstream(folder / "text.txt") << text;

    StartEngine();
    const int workers = synthesis::TheSynthesis().MaxWorkers();
    struct Case {
        const char* name;
        std::int32_t format;
    } cases[] = {{"22050 Hz 16-bit mono", 0}, {"48 kHz 16-bit stereo", 39}};
    double peak = 0;
    for (const Case& c : cases) {
        // Runs of the three side by side, so that the machine's changing speed touches them alike.
        std::vector<double> theirs, ours, one;
        for (int run = 0; run < runs; ++run) {
            theirs.push_back(TimeEspeakNg(folder / "text.txt", folder / "espeak-ng.wav").seconds);
            {
                PeakMemory memory;
                ours.push_back(TimeExport(text, folder / "tessavo.wav", c.format));
                peak = std::max(peak, memory.Megabytes());
            }
            one.push_back(MedianExportWithOneWorker(folder / "text.txt", c.format, 1));
        }
        const double espeak = bench::Median(theirs);
        std::printf(
            "%s, %d words: espeak-ng -w %.3f s; Tessavo with %d workers %.3f s (ratio %.3f), with 1 worker "
            "%.3f s (ratio %.3f); medians of %d\n",
            c.name, kWords, espeak, workers, bench::Median(ours), bench::Median(ours) / espeak, bench::Median(one),
            bench::Median(one) / espeak, runs);
    }
    std::printf("peak memory while exporting, program and workers (summed PSS): %.1f MB\n", peak);
    StopEngine();

    // tessavo-say, beside the window's program: the same text to WAV and to MP3.
    const fs::path say =
        argc > 2 ? fs::path(argv[2]) : fs::canonical("/proc/self/exe").parent_path() / "../cli/tessavo-say";
    struct SayCase {
        const char* name;
        const char* voice;
        const char* file;
    } sayCases[] = {
        {"tessavo-say to WAV", "English (America)", "say.wav"},
        {"tessavo-say to MP3", "English (America)", "say.mp3"},
        {"tessavo-say to WAV with flite's rms", "English (America) \u2014 rms, male (flite)", "rms.wav"},
    };
    for (const SayCase& c : sayCases) {
        std::vector<double> theirs, ours, theirCpu, ourCpu;
        double megabytes = 0;
        for (int run = 0; run < runs; ++run) {
            const Timed peer = TimeEspeakNg(folder / "text.txt", folder / "espeak-ng.wav");
            theirs.push_back(peer.seconds);
            theirCpu.push_back(peer.cpu);
            const Timed timed = TimeSay(say, folder / "text.txt", folder / c.file, c.voice);
            ours.push_back(timed.seconds);
            ourCpu.push_back(timed.cpu);
            megabytes = std::max(megabytes, timed.megabytes);
        }
        std::printf(
            "%s, %d words: espeak-ng -w %.3f s; tessavo-say %.3f s (ratio %.3f); processor time %.3f s against "
            "%.3f s (ratio %.3f); peak memory %.1f MB (summed PSS); medians of %d\n",
            c.name, kWords, bench::Median(theirs), bench::Median(ours), bench::Median(ours) / bench::Median(theirs),
            bench::Median(ourCpu), bench::Median(theirCpu), bench::Median(ourCpu) / bench::Median(theirCpu), megabytes,
            runs);
    }
    fs::remove_all(folder);
    return 0;
}
