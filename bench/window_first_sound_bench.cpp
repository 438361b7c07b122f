// Time from a click on 朗读 to the first sound, in the real window on a real
// sound server (a private PulseAudio, see sound_server.h), each time after
// the voice has idled long enough to let its sound device go: the device is
// opened again for every click. The window runs on the benchmark's X display
// (Xvfb will do): its text is typed by xdotool, and the clicks are made
// through the XTEST extension, their moment taken once the X server has them.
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
#include <string>
#include <thread>
#include <vector>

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
    const pid_t program = bench::Start({argv[1]});
    const Window window = WindowOf(display, "tessavo");
    Click(display, window, kTextBox);
    XDoTool({"type", "--delay", "0", "Hello there."});
    // A first reading, not counted: the window may still be starting its engine when the first click comes.
    recording.WaitForQuiet(std::chrono::milliseconds(1500));
    Click(display, window, kReadButton);
    recording.FirstSoundAfter(Clock::now());
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // The device is let go half a second after the voice falls silent; the idle watch looks every quarter.
        recording.WaitForQuiet(std::chrono::milliseconds(1500));
        Click(display, window, kReadButton);
        const double firstSound = recording.FirstSoundAfter(Clock::now());
        if (firstSound < 0) {
            std::fprintf(stderr, "window_first_sound_bench: no sound within 10 s of a click\n");
            return 1;
        }
        times.push_back(firstSound);
    }
    kill(program, SIGTERM);
    waitpid(program, nullptr, 0);
    XCloseDisplay(display);
    std::sort(times.begin(), times.end());
    std::printf(
        "first sound after a click on 朗读, the device opened anew, over %d runs: median %.1f ms, min %.1f ms, "
        "max %.1f ms (target <= 60)\n",
        runs, bench::Median(times), times.front(), times.back());
    return 0;
}
