/*
 * Words the progress of a job and its closing summary, and keeps the progress on one terminal
 * line. Show may be called as often as the caller likes, since it drops calls that come too soon;
 * Close draws the last state regardless and ends the line. Both draw through Write, which measures
 * the time from the object's construction and has ProgressText word the line.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/translation.h"

namespace say {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(200);

// Rounds to whole seconds before splitting them, so 59.6 becomes 0:01:00 and not 0:00:60; negative
// times count as 0.
std::string Clock(double seconds) {
    const long long whole = std::llround(std::max(seconds, 0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

}  // namespace

// The time left assumes the rest goes at the pace so far: 40 seconds for a quarter of the text
// gives 40 * 0.75 / 0.25, or 0:02:00. It is left out below 1%, where that guess would swing
// widely, and when the length is not known.
std::string ProgressText(const Progress& progress, double elapsedSeconds) {
    char line[200];
    // Of a text whose length is not known (standard input from a pipe), only what is done so far.
    const bool known = progress.fraction >= 0;
    const double fraction = std::clamp(progress.fraction, 0.0, 1.0);
    const double audioSeconds = progress.audioSeconds;
    // The cast cuts off, so 99.9% shows as 99%. With an unknown fraction nothing is written to the
    // buffer, and length 0 keeps it from being read.
    int length = known ? std::snprintf(line, sizeof line, "%3d%%  ", static_cast<int>(fraction * 100)) : 0;
    std::string text(line, static_cast<std::size_t>(length));
    if (progress.chapter > 0)
        text +=
            Worded(T("chapter %s of %s"), {std::to_string(progress.chapter), std::to_string(progress.chapters)}) + "  ";
    text += Worded(T("%s of audio"), {Clock(audioSeconds)});
    // Both must be above zero: the time is divided by, and a speed of 0.0 would tell nothing.
    if (elapsedSeconds > 0 && audioSeconds > 0) {
        char speed[32];
        std::snprintf(speed, sizeof speed, "%.1f", audioSeconds / elapsedSeconds);
        text += "  " + Worded(T("%sx real time"), {speed});
    }
    // Time left, once enough is done to tell.
    if (known && fraction >= 0.01 && fraction < 1)
        text += "  " + Worded(T("%s left"), {Clock(elapsedSeconds * (1 - fraction) / fraction)});
    return text;
}

std::string SummaryText(const std::vector<std::string>& files, int chapters, double audioSeconds,
                        std::uintmax_t bytes) {
    // Needs at least one file, as the first and last names are read; several are shown as a count
    // and those two.
    const std::string written = files.size() == 1 ? files.front()
                                                  : Worded(T("%s files, %s to %s"),
                                                           {std::to_string(files.size()), files.front(), files.back()});
    char size[32];
    // A megabyte here is a million bytes: 143200000 gives "143.2".
    std::snprintf(size, sizeof size, "%.1f", static_cast<double>(bytes) / 1e6);
    const std::string audio = Worded(T("%s of audio, %s MB"), {Clock(audioSeconds), size});
    if (chapters == 0) return written + ": " + audio;
    const std::string chaptered =
        Worded(TN("%s chapter", "%s chapters", static_cast<unsigned long>(chapters)), {std::to_string(chapters)});
    return written + ": " + chaptered + ", " + audio;
}

ProgressLine::ProgressLine(bool wanted) : shown_(wanted && isatty(STDERR_FILENO)) {}

void ProgressLine::Show(const Progress& progress) {
    const auto now = std::chrono::steady_clock::now();
    // A call that comes too soon is dropped, not kept for later; the next one due brings newer
    // figures.
    if (!shown_ || now - lastShown_ < kInterval) return;
    lastShown_ = now;
    Write(progress);
}

// Skips the interval test, so the final figures appear even right after a Show. Where the line is
// not shown, the summary is left out too.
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
