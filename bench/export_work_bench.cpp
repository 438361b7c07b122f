// Processor time of a WAV export as a multiple of the synthesis work in it,
// against espeak-ng -w's: each program speaks the same 20,000 words while
// perf samples it (cpu-clock, every thread and child process), and its
// samples are divided by those that fell in libespeak-ng. Each figure comes
// from within one run, so it holds however the machine's speed drifts from
// one run to the next, which on a shared machine moves whole processes'
// timings by more than what is measured here. Also printed, as medians of
// the runs' pairs, which that drift does move: the processor time in all, and
// the samples of espeak-ng's own work, which show whether synthesis itself
// got slower in the workers. Needs perf (package linux-perf).
// Run: build/bench/export_work_bench [runs] [tessavo-say]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/median.h"
#include "bench/english_words.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWords = 20000;

// Runs @p arguments with standard output into @p output (-1: thrown away); false unless it exits with 0.
bool Run(const std::vector<std::string>& arguments, int output = -1) {
    const pid_t child = fork();
    if (child == 0) {
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(output >= 0 ? output : nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Work {
    long samples = 0;    // all the program's
    long synthesis = 0;  // those in libespeak-ng
    double PerSynthesis() const { return static_cast<double>(samples) / static_cast<double>(synthesis); }
};

// Samples @p command under perf, in @p folder; exits when perf or the command fails.
Work Sample(std::vector<std::string> command, const fs::path& folder) {
    const std::string data = folder / "perf.data";
    std::vector<std::string> record{"perf", "record", "-q", "-F", "4000", "-e", "cpu-clock", "-o", data, "--"};
    record.insert(record.end(), command.begin(), command.end());
    if (!Run(record)) {
        std::fprintf(stderr, "export_work_bench: \"%s\" failed under perf record (packages linux-perf, espeak-ng)\n",
                     command.front().c_str());
        std::exit(2);
    }
    const fs::path listing = folder / "samples.txt";
    const int output = open(listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool listed = output >= 0 && Run({"perf", "script", "-i", data, "-F", "ip,dso"}, output);
    if (output >= 0) close(output);
    if (!listed) {
        std::fprintf(stderr, "export_work_bench: perf script failed\n");
        std::exit(2);
    }
    Work work;
    std::ifstream samples(listing);
    for (std::string line; std::getline(samples, line);) {
        ++work.samples;
        if (line.find("/libespeak-ng.so") != std::string::npos) ++work.synthesis;
    }
    if (work.synthesis == 0) {
        std::fprintf(stderr, "export_work_bench: no sample fell in libespeak-ng\n");
        std::exit(2);
    }
    return work;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path say =
        argc > 2 ? fs::path(argv[2]) : fs::canonical("/proc/self/exe").parent_path() / "../cli/tessavo-say";
    std::string folderName = fs::temp_directory_path() / "tessavo-export-work-XXXXXX";
    if (!mkdtemp(folderName.data())) return 2;
    const fs::path folder = folderName;
    const std::string text = (folder / "text.txt").string();
    std::ofstream(text) << EnglishWords(kWords);

    const std::vector<std::string> peer{"espeak-ng", "-v", "en-us", "-s", "175", "-w", folder / "espeak-ng.wav",
                                        "-f",        text};
    const std::vector<std::string> ours{
        say, "--quiet", "--voice", "English (America)", text, "-o", folder / "tessavo.wav"};
    std::vector<double> theirs, our, allOfIt, synthesis;
    for (int run = 0; run < runs; ++run) {
        // Taken in turns, each first in every other run.
        const bool peerFirst = run % 2 == 0;
        const Work first = Sample(peerFirst ? peer : ours, folder);
        const Work second = Sample(peerFirst ? ours : peer, folder);
        const Work& peerWork = peerFirst ? first : second;
        const Work& ourWork = peerFirst ? second : first;
        theirs.push_back(peerWork.PerSynthesis());
        our.push_back(ourWork.PerSynthesis());
        allOfIt.push_back(static_cast<double>(ourWork.samples) / static_cast<double>(peerWork.samples));
        synthesis.push_back(static_cast<double>(ourWork.synthesis) / static_cast<double>(peerWork.synthesis));
        std::printf("run %d: espeak-ng -w %.4f, tessavo-say %.4f of its synthesis work\n", run + 1, theirs.back(),
                    our.back());
    }
    std::printf(
        "WAV export of %d words, processor time per unit of synthesis work (medians of %d): espeak-ng -w "
        "%.4f, tessavo-say %.4f; ratio %.3f (target <= 1.03)\n",
        kWords, runs, bench::Median(theirs), bench::Median(our), bench::Median(our) / bench::Median(theirs));
    std::printf(
        "tessavo-say against espeak-ng -w, run by run (medians of %d): processor time %.3f, its synthesis "
        "work alone %.3f\n",
        runs, bench::Median(allOfIt), bench::Median(synthesis));
    fs::remove_all(folder);
    return 0;
}
