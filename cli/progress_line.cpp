#include "cli/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace say {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(200);

std::string Clock(double seconds) {
    const long long whole = std::llround(std::max(seconds, 0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

}  // namespace

std::string ProgressText(double fraction, double audioSeconds, double elapsedSeconds) {
    char line[160];
    // Of a text whose length is not known (standard input from a pipe), only what is done so far.
    const bool known = fraction >= 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    int length = known ? std::snprintf(line, sizeof line, "%3d%%  %s of audio", static_cast<int>(fraction * 100),
                                       Clock(audioSeconds).c_str())
                       : std::snprintf(line, sizeof line, "%s of audio", Clock(audioSeconds).c_str());
    if (elapsedSeconds > 0 && audioSeconds > 0)
        length +=
            std::snprintf(line + length, sizeof line - length, "  %.1fx real time", audioSeconds / elapsedSeconds);
    // Time left, once enough is done to tell.
    if (known && fraction >= 0.01 && fraction < 1)
        std::snprintf(line + length, sizeof line - length, "  %s left",
                      Clock(elapsedSeconds * (1 - fraction) / fraction).c_str());
    return line;
}

ProgressLine::ProgressLine(bool wanted) : shown_(wanted && isatty(STDERR_FILENO)) {}

void ProgressLine::Show(double fraction, double audioSeconds) {
    const auto now = std::chrono::steady_clock::now();
    if (!shown_ || now - lastShown_ < kInterval) return;
    lastShown_ = now;
    Write(fraction, audioSeconds);
}

void ProgressLine::Close(double fraction, double audioSeconds) {
    if (!shown_) return;
    Write(fraction, audioSeconds);
    std::fputc('\n', stderr);
}

void ProgressLine::Write(double fraction, double audioSeconds) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Back to the line's start, the line, and the rest of the old line cleared.
    std::fprintf(stderr, "\r%s\033[K", ProgressText(fraction, audioSeconds, elapsed).c_str());
    std::fflush(stderr);
}

}  // namespace say
