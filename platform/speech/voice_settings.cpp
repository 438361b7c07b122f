/*
 * Maps a voice's rate and volume to the engine's numbers, clamping out-of-range input instead of
 * refusing it.
 */
#include "voice_settings.h"

#include <algorithm>
#include <cmath>

namespace speech {

namespace {
constexpr double kNormalWordsPerMinute = 175.0;
}

int WordsPerMinute(int rate) {
    const int clamped = std::clamp(rate, kMinimumRate, kMaximumRate);
    // Rate 5 gives 303, -10 gives 58.
    return static_cast<int>(std::lround(kNormalWordsPerMinute * std::pow(3.0, clamped / 10.0)));
}

int Amplitude(int volume) { return std::clamp(volume, kMinimumVolume, kMaximumVolume); }

}  // namespace speech
