#include "bench/process_memory.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/synthesis/worker_pool.h"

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

PeakMemory::PeakMemory() {
    sampler_ = std::thread([this] {
        while (!stop_) {
            long total = PssKilobytes(getpid());
            for (pid_t worker : synthesis::WorkerPool::Instance().WorkerIds()) total += PssKilobytes(worker);
            if (total > peakKilobytes_) peakKilobytes_ = total;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

PeakMemory::~PeakMemory() {
    stop_ = true;
    sampler_.join();
}
