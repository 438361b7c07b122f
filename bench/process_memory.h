#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

/**
 * The memory of the program and its synthesis workers together, as the
 * peak of their summed proportional set sizes (PSS: shared pages counted
 * once, split between the processes that share them, where RSS would count
 * the shared libraries in every process again). Sampled every 20 ms on a
 * thread of its own while the object lives.
 */
class PeakMemory {
public:
    /** This program and its pool's workers. */
    PeakMemory();
    /** Another program, @p process, and its children (its workers). */
    explicit PeakMemory(pid_t process);
    ~PeakMemory();
    /** The peak so far, in MB. */
    double Megabytes() const { return peakKilobytes_ / 1024.0; }

private:
    template <typename Sum>
    void Sample(Sum sum);

    std::atomic<long> peakKilobytes_{0};
    std::atomic<bool> stop_{false};
    std::thread sampler_;
};

/**
 * What a program took, run to its end: its wall time, its processor time with
 * that of the children it waited for (its workers), and the peak of their
 * summed PSS; and whether it ended with status 0.
 */
struct MeasuredRun {
    double seconds = 0;
    double cpuSeconds = 0;
    double megabytes = 0;
    bool succeeded = false;
};

/** Runs @p arguments (the program first, looked up on the path) and measures it. */
MeasuredRun RunMeasured(const std::vector<std::string>& arguments);

/** The PSS of process @p pid in kB; 0 when it cannot be read (the process is gone). */
long PssKilobytes(pid_t pid);

/** The summed PSS of @p process and its children (a program and its workers) in kB. */
long SummedPssKilobytes(pid_t process);
