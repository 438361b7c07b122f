#include "wave_format.h"

namespace speech {

namespace {
constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr int kFirstType = 4;
constexpr int kLastType = 39;
}  // namespace

std::optional<WaveFormat> WaveFormatOfType(int type) {
    if (type == 0 || type == -1) return WaveFormat{22050, 16, 1};
    if (type < kFirstType || type > kLastType) return std::nullopt;
    const int index = type - kFirstType;
    return WaveFormat{kRates[index / 4], (index & 2) ? 16 : 8, (index & 1) ? 2 : 1};
}

}  // namespace speech
