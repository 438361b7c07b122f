#pragma once

#include "voice_catalogue.h"

/**
 * What a voice speaks with, and how the voice's numbers map onto espeak-ng's.
 */
namespace speech {

constexpr int kMinimumRate = -10;
constexpr int kMaximumRate = 10;
constexpr int kMinimumVolume = 0;
constexpr int kMaximumVolume = 100;

struct VoiceSettings {
    VoiceInfo voice;
    int rate = 0;     /**< -10 (a third as fast) .. 0 (normal) .. 10 (three times as fast) */
    int volume = 100; /**< 0 .. 100 */
};

/**
 * espeak-ng's words a minute for a voice rate: 175 × 3^(rate/10), rounded,
 * after clamping the rate to -10..10.
 */
int WordsPerMinute(int rate);

/** espeak-ng's amplitude (0..100) for a voice volume, clamped to 0..100. */
int Amplitude(int volume);

}  // namespace speech
