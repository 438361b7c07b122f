// Time from a click on 朗读 to the first sound, in the real window on a real
// sound server (a private PulseAudio, see sound_server.h), each time after
// the voice has idled long enough to let its sound device go: the device is
// opened again for every click. The window runs on the benchmark's X display
// (Xvfb will do): its text is typed by xdotool, and the clicks are made
// through the XTEST extension, their moment taken once the X server has them.
// Then the same once the engine has rested too: its idle worker let go (after
// 1 s here, TESSAVO_WORKER_IDLE_MS), so the click starts one again.
// Run: window_first_sound_bench path/to/tessavo [runs]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/median.h"
#include "bench/sound_server.h"

namespace {

using bench::Clock;

// Where the window's controls are, in its own coordinates.
constexpr int kTextBox[] = {200, 150};
constexpr int kReadButton[] = {156, 295};

// Runs xdotool with @p arguments to its end.
void XDoTool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    waitpid(bench::Start(arguments), nullptr, 0);
}

// The viewable top-level window whose class is @p name, once there is one.
Window WindowOf(Display* display, const char* name) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XClassHint hint{};
            XWindowAttributes attributes{};
            if (!XGetClassHint(display, children[i], &hint)) continue;
            if (hint.res_name && std::strcmp(hint.res_name, name) == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (children) XFree(children);
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "window_first_sound_bench: the window did not appear\n");
    std::exit(1);
}

// Clicks at @p x, @p y of @p window; returns once the X server has the click.
void Click(Display* display, Window window, const int (&at)[2]) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), at[0], at[1], &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// Whether @p process has a child (a synthesis worker) now.
bool HasChildren(pid_t process) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        if (pid_t child = 0; children >> child) return true;
    }
    return false;
}

// Starts the window, types a line, reads it once (not counted: the engine may still be starting), then times @p runs
// clicks, each after the device has been let go and, when @p rested, after the engine's worker has been let go too.
// The times in ms; empty when a click brought no sound.
std::vector<double> TimeClicks(Display* display, bench::Recording& recording, const char* program, int runs,
                               bool rested) {
    const pid_t window = bench::Start({program});
    const Window shown = WindowOf(display, "tessavo");
    Click(display, shown, kTextBox);
    XDoTool({"type", "--delay", "0", "Hello there."});
    recording.WaitForQuiet(std::chrono::milliseconds(1500));
    Click(display, shown, kReadButton);
    recording.FirstSoundAfter(Clock::now());
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // The device is let go half a second after the voice falls silent; the idle watch looks every quarter.
        recording.WaitForQuiet(std::chrono::milliseconds(1500));
        while (rested && HasChildren(window)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Click(display, shown, kReadButton);
        const double firstSound = recording.FirstSoundAfter(Clock::now());
        if (firstSound < 0) {
            times.clear();
            break;
        }
        times.push_back(firstSound);
    }
    kill(window, SIGTERM);
    waitpid(window, nullptr, 0);
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s path/to/tessavo [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_first_sound_bench: no X display (run it under Xvfb)\n");
        return 2;
    }
    bench::SoundServer server;
    bench::Recording recording;
    const std::vector<double> times = TimeClicks(display, recording, argv[1], runs, false);
    setenv("TESSAVO_WORKER_IDLE_MS", "1000", 1);
    const std::vector<double> rested = TimeClicks(display, recording, argv[1], runs, true);
    XCloseDisplay(display);
    if (times.empty() || rested.empty()) {
        std::fprintf(stderr, "window_first_sound_bench: no sound within 10 s of a click\n");
        return 1;
    }
    std::printf(
        "first sound after a click on 朗读, the device opened anew, over %d runs: median %.1f ms, min %.1f ms, "
        "max %.1f ms (target <= 60)\n",
        runs, bench::Median(times), times.front(), times.back());
    std::printf("the same with the engine's worker let go as well: median %.1f ms, min %.1f ms, max %.1f ms\n",
                bench::Median(rested), rested.front(), rested.back());
    return 0;
}
