#pragma once

#include <chrono>
#include <string>

/**
 * The progress of a long job on one line of standard error, rewritten in
 * place: how much of the text is done, how much audio is written, how many
 * times faster than real time that goes, and the time left. Shown only
 * on a terminal, and not with --quiet.
 */
namespace say {

/**
 * The line for @p fraction of the text done (0..1; negative: not known), @p audioSeconds of
 * speech made in @p elapsedSeconds, e.g.
 * " 42%  0:12:34 of audio  35.2x real time  0:00:21 left".
 */
std::string ProgressText(double fraction, double audioSeconds, double elapsedSeconds);

class ProgressLine {
public:
    /** Shown when @p wanted and standard error is a terminal. */
    explicit ProgressLine(bool wanted);

    /** Rewrites the line, at most a few times a second. */
    void Show(double fraction, double audioSeconds);

    /** Writes the line a last time and ends it. */
    void Close(double fraction, double audioSeconds);

private:
    void Write(double fraction, double audioSeconds);

    const bool shown_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace say
