#include "platform/speech/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace speech {

namespace {

constexpr double kLookaheadSeconds = 0.005;
constexpr double kRecoverySeconds = 0.08;  // a slow recovery does not follow the voice's own periods

}  // namespace

PeakLimiter::PeakLimiter(int rate, float ceiling)
    : PeakLimiter(std::max<std::size_t>(1, static_cast<std::size_t>(rate * kLookaheadSeconds)),
                  1 - std::exp(-1.0 / (rate * kRecoverySeconds)), ceiling) {}

PeakLimiter::PeakLimiter(std::size_t lookahead, double recovery, float ceiling)
    : lookahead_(lookahead), recovery_(recovery), ceiling_(ceiling) {}

// The gain that brings @p sample down to the ceiling, 1 when it is below.
float PeakLimiter::GainFor(float sample) const {
    const float level = std::fabs(sample);
    return level > ceiling_ ? ceiling_ / level : 1.0f;
}

void PeakLimiter::Limit(std::span<const float> samples, std::vector<std::int16_t>& out) {
    for (const float sample : samples) Push(sample, out);
}

void PeakLimiter::Limit(std::span<const std::int16_t> samples, std::vector<std::int16_t>& out) {
    for (const std::int16_t sample : samples) Push(static_cast<float>(sample) / 32768.0f, out);
}

void PeakLimiter::Flush(std::vector<std::int16_t>& out) {
    if (pushed_ == 0) return;
    // A look-ahead of silence, less one sample, brings out exactly the samples held back.
    for (std::size_t i = 1; i < lookahead_; ++i) Push(0, out);
    *this = PeakLimiter(lookahead_, recovery_, ceiling_);
}

void PeakLimiter::Push(float sample, std::vector<std::int16_t>& out) {
    const std::int64_t number = pushed_++;
    const float needed = GainFor(sample);
    while (!least_.empty() && least_.back().second >= needed) least_.pop_back();
    least_.emplace_back(number, needed);
    held_.push_back(sample);
    const std::int64_t first = number - static_cast<std::int64_t>(lookahead_) + 1;  // the sample that comes out
    if (first < 0) return;
    while (least_.front().first < first) least_.pop_front();
    // The least gain of the look-ahead, averaged over a look-ahead's samples: every one of those windows holds
    // the sample that comes out, so the average never exceeds the gain it needs, and it falls in a smooth ramp.
    window_.push_back(least_.front().second);
    windowSum_ += window_.back();
    if (window_.size() > lookahead_) {
        windowSum_ -= window_.front();
        window_.pop_front();
    }
    const double attack = (windowSum_ + static_cast<double>(lookahead_ - window_.size())) / lookahead_;
    const float leaving = held_.front();
    held_.pop_front();
    gain_ = std::min({attack, gain_ + (1 - gain_) * recovery_, static_cast<double>(GainFor(leaving))});
    const double limited = std::nearbyint(leaving * gain_ * 32768.0);
    out.push_back(static_cast<std::int16_t>(std::clamp(limited, -32768.0, 32767.0)));
}

}  // namespace speech
