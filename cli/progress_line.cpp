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

std::string ProgressText(const Progress& progress, double elapsedSeconds) {
    char line[200];
    // Of a text whose length is not known (standard input from a pipe), only what is done so far.
    const bool known = progress.fraction >= 0;
    const double fraction = std::clamp(progress.fraction, 0.0, 1.0);
    const double audioSeconds = progress.audioSeconds;
    int length = known ? std::snprintf(line, sizeof line, "%3d%%  ", static_cast<int>(fraction * 100)) : 0;
    if (progress.chapter > 0)
        length += std::snprintf(line + length, sizeof line - length, "chapter %d of %d  ", progress.chapter,
                                progress.chapters);
    length += std::snprintf(line + length, sizeof line - length, "%s of audio", Clock(audioSeconds).c_str());
    if (elapsedSeconds > 0 && audioSeconds > 0)
        length +=
            std::snprintf(line + length, sizeof line - length, "  %.1fx real time", audioSeconds / elapsedSeconds);
    // Time left, once enough is done to tell.
    if (known && fraction >= 0.01 && fraction < 1)
        std::snprintf(line + length, sizeof line - length, "  %s left",
                      Clock(elapsedSeconds * (1 - fraction) / fraction).c_str());
    return line;
}

std::string SummaryText(const std::vector<std::string>& files, int chapters, double audioSeconds,
                        std::uintmax_t bytes) {
    std::string summary = files.size() == 1
                              ? files.front()
                              : std::to_string(files.size()) + " files, " + files.front() + " to " + files.back();
    if (chapters > 0)
        summary += ": " + std::to_string(chapters) + (chapters == 1 ? " chapter, " : " chapters, ");
    else
        summary += ": ";
    char size[32];
    std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return summary + Clock(audioSeconds) + " of audio, " + size;
}

ProgressLine::ProgressLine(bool wanted) : shown_(wanted && isatty(STDERR_FILENO)) {}

void ProgressLine::Show(const Progress& progress) {
    const auto now = std::chrono::steady_clock::now();
    if (!shown_ || now - lastShown_ < kInterval) return;
    lastShown_ = now;
    Write(progress);
}

void ProgressLine::Close(const Progress& progress, const std::string& summary) {
    if (!shown_) return;
    Write(progress);
    std::fputc('\n', stderr);
    if (!summary.empty()) std::fprintf(stderr, "%s\n", summary.c_str());
}

void ProgressLine::Write(const Progress& progress) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Back to the line's start, the line, and the rest of the old line cleared.
    std::fprintf(stderr, "\r%s\033[K", ProgressText(progress, elapsed).c_str());
    std::fflush(stderr);
}

}  // namespace say
