// tessavo-say's memory with a very large text on its standard input: the peak
// summed PSS of the program and its workers while it writes the speech of
// MEGABYTES of text (generated as it is taken, through a pipe) into a WAV
// file, over SECONDS of the run; then the program is interrupted. The text
// is read as it is spoken, so the peak stays that of a short text.
// Run: build/bench/input_memory_bench [seconds=60] [megabytes=200] [tessavo-say]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/process_memory.h"

namespace {

namespace fs = std::filesystem;

// A paragraph of English with a few Chinese sentences, as a book mixing both would have.
std::string Paragraph(long number) {
    return "Chapter " + std::to_string(number) +
           " begins where the last one ended, and the reader follows the story page after page. "
           "今天是第" +
           std::to_string(number) + "天，我们继续读这本书。 Nothing is lost between the pages.\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const long megabytes = argc > 2 ? std::atol(argv[2]) : 200;
    const fs::path say =
        argc > 3 ? fs::path(argv[3]) : fs::canonical("/proc/self/exe").parent_path() / "../cli/tessavo-say";
    const fs::path wave = fs::temp_directory_path() / ("input-memory-bench-" + std::to_string(getpid()) + ".wav");
    signal(SIGPIPE, SIG_IGN);

    int text[2];
    if (pipe2(text, O_CLOEXEC) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(text[0], STDIN_FILENO);
        execl(say.c_str(), "tessavo-say", "-q", "-o", wave.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(text[0]);
    std::thread writer([&] {
        const long bytes = megabytes << 20;
        long written = 0;
        for (long number = 1; written < bytes; ++number) {
            const std::string paragraph = Paragraph(number);
            if (write(text[1], paragraph.data(), paragraph.size()) <= 0) break;
            written += static_cast<long>(paragraph.size());
        }
        close(text[1]);
    });
    double peak = 0;
    {
        PeakMemory memory(child);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < end && waitpid(child, &status, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peak = memory.Megabytes();
    }
    kill(child, SIGINT);
    waitpid(child, nullptr, 0);
    writer.join();
    fs::remove(wave);
    std::printf(
        "%ld MB of text on standard input, %d s of writing its speech: peak summed PSS %.1f MB "
        "(target < 150 MB)\n",
        megabytes, seconds, peak);
    return 0;
}
