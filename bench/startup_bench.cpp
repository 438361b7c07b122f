// Start-up time of the real program: from just before it is started to the
// moment its window is mapped on the X display, over several runs, against
// the floor: a bare Qt Widgets window (bare_window, built beside this
// benchmark), started in turns with it on the same display. Then the memory
// each holds at rest: the summed PSS of the program and its workers a while
// after its window was mapped, against the bare windows'.
// Run under X (Xvfb will do): startup_bench build/app/tessavo [runs] [seconds at rest]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

// A program's windows carry its name as their class.
bool IsWindowOf(Display* display, Window window, const char* name) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    const bool match = hint.res_name && std::strcmp(hint.res_name, name) == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

// Starts the program and waits until its window is mapped; its process, and how long that took in @p elapsed.
pid_t StartUntilMapped(Display* display, const char* program, const char* name, const char* argument, double* elapsed) {
    XSync(display, True);  // forget events of earlier runs
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(program, program, argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    for (*elapsed = -1; *elapsed < 0;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && IsWindowOf(display, event.xmap.window, name))
            *elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    return child;
}

void End(pid_t child) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

// Starts the program and returns how long it took until its window was mapped.
double TimeOneStart(Display* display, const char* program, const char* name, const char* argument = nullptr) {
    double elapsed = 0;
    End(StartUntilMapped(display, program, name, argument, &elapsed));
    return elapsed;
}

// Starts the program and returns its memory with its workers' (summed PSS, MB) after @p rest of rest.
double MemoryAtRest(Display* display, std::chrono::seconds rest, const char* program, const char* name,
                    const char* argument = nullptr) {
    double elapsed = 0;
    const pid_t child = StartUntilMapped(display, program, name, argument, &elapsed);
    std::this_thread::sleep_for(rest);
    const double megabytes = SummedPssKilobytes(child) / 1024.0;
    End(child);
    return megabytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s path/to/tessavo [runs] [seconds at rest]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    // Past the time an engine's idle worker is let go (10 s).
    const std::chrono::seconds rest(argc > 3 ? std::atoi(argv[3]) : 16);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_bench: no X display (run it under Xvfb)\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const std::string bare = std::filesystem::canonical("/proc/self/exe").parent_path() / "bare_window";
    std::vector<double> times, floor, labelled;
    for (int i = 0; i < runs; ++i) {
        times.push_back(TimeOneStart(display, argv[1], "tessavo"));
        floor.push_back(TimeOneStart(display, bare.c_str(), "bare_window"));
        labelled.push_back(TimeOneStart(display, bare.c_str(), "bare_window", "--label"));
    }
    std::sort(times.begin(), times.end());
    std::sort(floor.begin(), floor.end());
    std::sort(labelled.begin(), labelled.end());
    std::printf("start to window mapped over %d runs: min %.1f ms, median %.1f ms, max %.1f ms\n", runs, times.front(),
                times[times.size() / 2], times.back());
    std::printf("a bare Qt window: min %.1f ms, median %.1f ms; ratio of medians %.2f (target <= 1.3)\n", floor.front(),
                floor[floor.size() / 2], times[times.size() / 2] / floor[floor.size() / 2]);
    std::printf("the bare window with one Chinese label: min %.1f ms, median %.1f ms; ratio of medians %.2f\n",
                labelled.front(), labelled[labelled.size() / 2],
                times[times.size() / 2] / labelled[labelled.size() / 2]);

    // One at a time: the share of a library's pages a process is counted for depends on who else maps it.
    const double resting = MemoryAtRest(display, rest, argv[1], "tessavo");
    const double bareResting = MemoryAtRest(display, rest, bare.c_str(), "bare_window");
    const double labelledResting = MemoryAtRest(display, rest, bare.c_str(), "bare_window", "--label");
    std::printf("at rest %lld s after the window was mapped, with its workers (summed PSS): %.1f MB (target <= 30)\n",
                static_cast<long long>(rest.count()), resting);
    std::printf("a bare Qt window: %.1f MB, ratio %.2f; with one Chinese label: %.1f MB, ratio %.2f\n", bareResting,
                resting / bareResting, labelledResting, resting / labelledResting);
    XCloseDisplay(display);
    return 0;
}
