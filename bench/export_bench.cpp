// Wave export against espeak-ng's own "-w", same text, voice and rate, in one
// run: the ratio of wall times at 22050 Hz 16-bit mono (the synthesizer's own
// format) and at 48 kHz 16-bit stereo (resampled), and the peak memory of this
// process. Run: SDL_AUDIODRIVER=dummy build/bench/export_bench [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/the_engine.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 5,000 English words, varied enough to read like text.
std::string FiveThousandWords() {
    const char* const words[] = {"the",     "speech",   "engine",  "reads",   "every", "sentence", "aloud", "while",
                                 "a",       "listener", "follows", "quietly", "and",   "nothing",  "is",    "lost",
                                 "between", "pages",    "of",      "this",    "long",  "story",    "about", "voices"};
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += words[(i * 7 + i / 24) % 24];
        text += (i % 12 == 11) ? ". " : " ";
    }
    return text;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double TimeEspeakNg(const fs::path& textFile, const fs::path& wave) {
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execlp("espeak-ng", "espeak-ng", "-v", "en-us", "-s", "175", "-w", wave.c_str(), "-f", textFile.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "export_bench: espeak-ng did not run (package espeak-ng)\n");
        std::exit(2);
    }
    return Seconds(start);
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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const fs::path folder = fs::temp_directory_path() / ("tessavo-export-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string text = FiveThousandWords();
    std::ofstream(folder / "text.txt") << text;

    PlatformInitialize();
    CreateTheEngine();
    // The voice and rate espeak-ng is given: English (America) at 175 words a minute.
    theEngine->SetVoiceSettingsApplier([] {
        theEngine->SetRate(0);
        theEngine->SetVolume(100);
        theEngine->SelectVoice("English (America)");
    });
    struct Case {
        const char* name;
        std::int32_t format;
    } cases[] = {{"22050 Hz 16-bit mono", 0}, {"48 kHz 16-bit stereo", 39}};
    for (const Case& c : cases) {
        std::vector<double> ours, theirs;
        for (int run = 0; run < runs; ++run) {
            theirs.push_back(TimeEspeakNg(folder / "text.txt", folder / "espeak-ng.wav"));
            ours.push_back(TimeExport(text, folder / "tessavo.wav", c.format));
        }
        std::printf("%s: Tessavo %.3f s, espeak-ng -w %.3f s, ratio %.3f (medians of %d)\n", c.name, Median(ours),
                    Median(theirs), Median(ours) / Median(theirs), runs);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the exporting process: %.1f MB\n", usage.ru_maxrss / 1024.0);
    ReleaseEngine();
    PlatformUninitialize();
    fs::remove_all(folder);
    return 0;
}
