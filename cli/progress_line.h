#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

/**
 * The progress of a long job on one line of standard error, rewritten in
 * place: how much of the text is done, in which of its chapters, how much
 * audio is written, how many times faster than real time that goes, and the
 * time left; a summary of what was written ends it. Shown only on a
 * terminal, and not with --quiet.
 */
namespace say {

/** How far a job is. */
struct Progress {
    double fraction = 0;     /**< of the text done, 0..1; negative: not known */
    double audioSeconds = 0; /**< of speech made */
    int chapter = 0;         /**< the chapter being spoken, from 1; 0 for a text without chapters */
    int chapters = 0;        /**< how many the text has */
};

/**
 * The line for @p progress after @p elapsedSeconds, e.g.
 * " 42%  chapter 3 of 12  0:12:34 of audio  35.2x real time  0:00:21 left".
 */
std::string ProgressText(const Progress& progress, double elapsedSeconds);

/**
 * The summary of a job that wrote @p files holding @p chapters chapters
 * (0: none), @p audioSeconds of speech in @p bytes, e.g.
 * "book.m4b: 12 chapters, 5:12:33 of audio, 143.2 MB".
 */
std::string SummaryText(const std::vector<std::string>& files, int chapters, double audioSeconds, std::uintmax_t bytes);

class ProgressLine {
public:
    /** Shown when @p wanted and standard error is a terminal. */
    explicit ProgressLine(bool wanted);

    /** Rewrites the line, at most a few times a second. */
    void Show(const Progress& progress);

    /** Writes the line a last time and ends it, then @p summary on a line of its own where one is given. */
    void Close(const Progress& progress, const std::string& summary = "");

private:
    void Write(const Progress& progress);

    const bool shown_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace say
