/*
 * Reads PSS figures from /proc and keeps the highest sum a sampling thread sees. Each PeakMemory
 * constructor hands that thread its own summing function, and the thread loops until the
 * destructor stops it. RunMeasured forks a program, samples it while waiting for its end, and
 * combines the peak with the times and the exit status.
 */
#include "bench/process_memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/synthesis/synthesis_service.h"

long PssKilobytes(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        // The colon matters: lines such as Pss_Anon: hold only parts of the total.
        if (line.rfind("Pss:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        long kilobytes = 0;
        fields >> kilobytes;
        return kilobytes;
    }
    return 0;
}

template <typename Sum>
void PeakMemory::Sample(Sum sum) {
    sampler_ = std::thread([this, sum] {
        while (!stop_) {
            const long total = sum();
            // Only the sampling thread writes the peak, so a separate compare and store loses no
            // update.
            if (total > peakKilobytes_) peakKilobytes_ = total;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

PeakMemory::PeakMemory() {
    Sample([] {
        long total = PssKilobytes(getpid());
        // The ids are asked for at each sample, so workers started later are counted too.
        for (pid_t worker : synthesis::TheSynthesis().WorkerIds()) total += PssKilobytes(worker);
        return total;
    });
}

long SummedPssKilobytes(pid_t process) {
    long total = PssKilobytes(process);
    // The children of each of its threads: a worker is started by the pool's own thread.
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;) total += PssKilobytes(child);
    }
    return total;
}

PeakMemory::PeakMemory(pid_t process) {
    Sample([process] { return SummedPssKilobytes(process); });
}

PeakMemory::~PeakMemory() {
    // Set before the join, or the loop would never end; the join then waits out the current sample
    // and sleep.
    stop_ = true;
    sampler_.join();
}

MeasuredRun RunMeasured(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent; status 127 makes
        // succeeded false.
        _exit(127);
    }
    MeasuredRun run;
    int status = 0;
    rusage usage{};
    {
        PeakMemory memory(child);
        wait4(child, &status, 0, &usage);
        run.megabytes = memory.Megabytes();
    }
    // 1 s and 500000 µs give 1.5.
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}
