#include "bench/process_memory.h"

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
            if (total > peakKilobytes_) peakKilobytes_ = total;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

PeakMemory::PeakMemory() {
    Sample([] {
        long total = PssKilobytes(getpid());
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
    stop_ = true;
    sampler_.join();
}
