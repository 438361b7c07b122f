// Audiobooks against the two-step pipelines of the peers, on the same text: a
// 20,000-word EPUB book (ten chapters, made by pandoc) into M4B, MP3, Ogg
// Vorbis and Opus files by tessavo-say, against espeak-ng -w of its text
// followed by ffmpeg -c:a aac, lame, oggenc and opusenc, each at the quality
// tessavo-say writes. Wall times, the runs interleaved, their medians, and the
// median of the runs' own ratios (each run's pair measured back to back, so a
// machine that slows down from one minute to the next moves both alike); and
// the peak summed PSS of tessavo-say and its workers while it makes the M4B,
// MP3 and Ogg Vorbis files of a book of BOOK_MEGABYTES of text (default 2).
// Run: build/bench/audiobook_bench [runs=3] [book_megabytes=2] [tessavo-say]
// Needs pandoc and ffmpeg (test packages), lame, oggenc and opusenc
// (scripts/bench-packages.txt).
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

#include "bench/median.h"
#include "bench/process_memory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// English words, varied enough to read like text.
std::string Words(long count, long firstWord) {
    const char* const words[] = {"the",     "speech",   "engine",  "reads",   "every", "sentence", "aloud", "while",
                                 "a",       "listener", "follows", "quietly", "and",   "nothing",  "is",    "lost",
                                 "between", "pages",    "of",      "this",    "long",  "story",    "about", "voices"};
    std::string text;
    for (long i = firstWord; i < firstWord + count; ++i) {
        text += words[(i * 7 + i / 24) % 24];
        text += (i % 12 == 11) ? ".\n" : " ";
        if (i % 120 == 119) text += "\n";
    }
    return text;
}

// A Markdown book of @p words in ten chapters. A heading needs a blank line before it: a chapter's text need not
// end its last line.
std::string Book(long words) {
    std::string book = "---\ntitle: The Long Story\nauthor: A. Writer\nlang: en-US\n---\n\n";
    for (int chapter = 0; chapter < 10; ++chapter)
        book +=
            "# Chapter " + std::to_string(chapter + 1) + "\n\n" + Words(words / 10, chapter * (words / 10)) + "\n\n";
    return book;
}

// Starts @p arguments, their standard output into the file @p output where one is given.
pid_t Start(const std::vector<std::string>& arguments, const char* output = nullptr) {
    const pid_t child = fork();
    if (child == 0) {
        if (output) {
            std::FILE* out = std::fopen(output, "w");
            if (!out) _exit(126);
            dup2(fileno(out), STDOUT_FILENO);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// Waits for @p child, started as @p name, to end; exits the benchmark when it failed.
void Finish(pid_t child, const std::string& name) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "audiobook_bench: %s failed (status %d)\n", name.c_str(), status);
        std::exit(2);
    }
}

// Runs @p arguments to their end; exits the benchmark when they fail.
void Run(const std::vector<std::string>& arguments, const char* output = nullptr) {
    Finish(Start(arguments, output), arguments[0]);
}

double TimeOf(const std::vector<std::vector<std::string>>& steps) {
    const Clock::time_point start = Clock::now();
    for (const auto& step : steps) Run(step);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The peak summed PSS of @p arguments' process and its children, in MB.
double PeakOf(const std::vector<std::string>& arguments) {
    const pid_t child = Start(arguments);
    const PeakMemory memory(child);
    Finish(child, arguments[0]);
    return memory.Megabytes();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const double bookMegabytes = argc > 2 ? std::atof(argv[2]) : 2;
    const std::string say =
        argc > 3 ? argv[3] : (fs::canonical("/proc/self/exe").parent_path() / "../cli/tessavo-say").string();
    const fs::path folder = fs::temp_directory_path() / ("audiobook-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const auto file = [&folder](const char* name) { return (folder / name).string(); };

    std::ofstream(file("book.md")) << Book(20000);
    Run({"pandoc", file("book.md"), "-o", file("book.epub")});
    // The peers read the text tessavo-say reads from the book.
    Run({say, "--text-only", file("book.epub")}, file("book.txt").c_str());
    const std::vector<std::string> espeak = {"espeak-ng",      "-v", "en-us",         "-w",
                                             file("peer.wav"), "-f", file("book.txt")};

    // Each kind, and the peer's second step from peer.wav (LAME's -V 4 is its default).
    struct Kind {
        const char* name;
        const char* extension;
        std::vector<std::string> peer;
        std::vector<double> ours = {}, theirs = {}, ratios = {};
    };
    std::vector<Kind> kinds = {
        {"M4B", "m4b", {"ffmpeg", "-v", "error", "-y", "-i", file("peer.wav"), "-c:a", "aac", file("peer.m4a")}},
        {"MP3", "mp3", {"lame", "--quiet", file("peer.wav"), file("peer.mp3")}},
        {"Ogg Vorbis", "ogg", {"oggenc", "--quiet", "-q", "4", file("peer.wav"), "-o", file("peer.ogg")}},
        {"Opus", "opus", {"opusenc", "--quiet", "--bitrate", "64", file("peer.wav"), file("peer.opus")}},
    };
    for (int run = 0; run < runs; ++run) {
        for (Kind& kind : kinds) {
            const std::string output = file("book.") + kind.extension;
            kind.ours.push_back(TimeOf({{say, "-q", "--voice", "en-us", file("book.epub"), "-o", output}}));
            kind.theirs.push_back(TimeOf({espeak, kind.peer}));
            kind.ratios.push_back(kind.ours.back() / kind.theirs.back());
            std::fprintf(stderr, "run %d: %s %.2f s, espeak-ng + %s %.2f s\n", run + 1, kind.name, kind.ours.back(),
                         kind.peer[0].c_str(), kind.theirs.back());
        }
    }
    std::printf("20,000-word EPUB, %d cores, medians of %d runs:\n", static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)),
                runs);
    for (const Kind& kind : kinds)
        std::printf("  %s: tessavo-say %.2f s, espeak-ng -w + %s %.2f s: ratio %.2f (target <= 0.6)\n", kind.name,
                    bench::Median(kind.ours), kind.peer[0].c_str(), bench::Median(kind.theirs),
                    bench::Median(kind.ratios));

    const auto words = static_cast<long>(bookMegabytes * 1e6 / 6.3);  // the words of about that much text
    std::ofstream(file("large.md")) << Book(words);
    Run({"pandoc", file("large.md"), "-o", file("large.epub")});
    for (const char* kind : {"m4b", "mp3", "ogg"}) {
        const std::string output = file("large.") + kind;
        const double peak = PeakOf({say, "-q", "--voice", "en-us", file("large.epub"), "-o", output});
        std::printf("  %.1f MB book (%ld words) into %s: peak summed PSS %.1f MB (target < 150)\n",
                    static_cast<double>(fs::file_size(file("large.md"))) / 1e6, words, kind, peak);
    }
    fs::remove_all(folder);
}
