#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

/**
 * A look-ahead peak limiter for speech on its way into a file. Speech that
 * reaches full scale (a synthesizer's loud syllables, and the overshoot of
 * resampling them) would clip, in the file or in a decoder of its lossy
 * kind; the limiter lowers the gain smoothly around such peaks, before they
 * come, and lets it recover slowly, so that no sample passes its ceiling.
 * Speech that stays below the ceiling passes bit for bit.
 */
namespace speech {

class PeakLimiter {
public:
    /** A limiter for speech of @p rate samples per second that keeps it within ±@p ceiling (full scale 1). */
    PeakLimiter(int rate, float ceiling);

    /**
     * Limits @p samples (full scale ±1) and appends them as 16-bit samples
     * to @p out. They come out a few milliseconds later: the look-ahead.
     */
    void Limit(std::span<const float> samples, std::vector<std::int16_t>& out);
    /** Limit, for 16-bit samples. */
    void Limit(std::span<const std::int16_t> samples, std::vector<std::int16_t>& out);
    /** Appends the samples still held back to @p out, as if silence followed them. */
    void Flush(std::vector<std::int16_t>& out);

private:
    PeakLimiter(std::size_t lookahead, double recovery, float ceiling);
    float GainFor(float sample) const;
    void Push(float sample, std::vector<std::int16_t>& out);

    std::size_t lookahead_;  // in samples
    double recovery_;        // the share of the way back to full gain taken per sample
    float ceiling_;
    std::deque<float> held_;  // samples waiting for their look-ahead to pass
    // The gains the samples in the look-ahead need, with their numbers: only those that can still be the least.
    std::deque<std::pair<std::int64_t, float>> least_;
    std::deque<float> window_;  // the least gains of the last look-ahead's samples, averaged into a smooth attack
    double windowSum_ = 0;
    double gain_ = 1;
    std::int64_t pushed_ = 0;
};

}  // namespace speech
