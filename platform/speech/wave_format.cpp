/*
 * Decodes numeric format types into sample rate, bits and channels, and tells for a kind of sound
 * file its peak level and the sample rates it takes.
 */
#include "wave_format.h"

namespace speech {

namespace {
// The order is part of the numbering: each rate covers four consecutive types.
constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr int kFirstType = 4;
constexpr int kLastType = 39;
}  // namespace

std::optional<WaveFormat> WaveFormatOfType(int type) {
    if (type == 0 || type == -1) return WaveFormat{22050, 16, 1};
    if (type < kFirstType || type > kLastType) return std::nullopt;
    const int index = type - kFirstType;
    // Type 22 has index 18: 18 / 4 picks entry 4 (22050), 18 & 2 is set for 16 bits, 18 & 1 is
    // clear for mono.
    return WaveFormat{kRates[index / 4], (index & 2) ? 16 : 8, (index & 1) ? 2 : 1};
}

float PeakCeiling(SoundFileKind kind) {
    constexpr float kMinus1Db = 0.891f, kMinus2Db = 0.794f;
    return kind == SoundFileKind::Wav || kind == SoundFileKind::Flac ? kMinus1Db : kMinus2Db;
}

bool KindTakesRate(SoundFileKind kind, int rate) {
    // The 22050 that WaveFormatOfType gives for 0 and -1 is refused here.
    if (kind == SoundFileKind::Opus)
        return rate == 8000 || rate == 12000 || rate == 16000 || rate == 24000 || rate == 48000;
    // MPEG audio (MP3, AAC) has nine rates of its own; the others are any rate a WAV file can have.
    if (kind == SoundFileKind::Mp3 || kind == SoundFileKind::M4b)
        return rate == 8000 || rate == 11025 || rate == 12000 || rate == 16000 || rate == 22050 || rate == 24000 ||
               rate == 32000 || rate == 44100 || rate == 48000;
    return rate >= 1000 && rate <= 655350;
}

}  // namespace speech
