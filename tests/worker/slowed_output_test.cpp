#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "worker/slowed_output.h"

namespace {

// Keeps what reaches the worker's own output.
struct Collected final : worker::SpeechOutput {
    std::vector<std::int16_t> samples;
    std::vector<synthesis::WordMark> words;
    std::vector<std::int64_t> handedOnBefore;  // samples handed on before each word came
    bool Emit(std::span<const std::int16_t> s, std::span<const synthesis::WordMark> w) override {
        handedOnBefore.insert(handedOnBefore.end(), w.size(), static_cast<std::int64_t>(samples.size()));
        samples.insert(samples.end(), s.begin(), s.end());
        words.insert(words.end(), w.begin(), w.end());
        return true;
    }
};

// A voiced sound in blocks of 100 ms, a word every half second.
void SpeakVowels(worker::SpeechOutput& output, int seconds) {
    constexpr int kBlock = synthesis::kSampleRate / 10;
    std::vector<std::int16_t> block(kBlock);
    for (int b = 0; b < seconds * 10; ++b) {
        for (int i = 0; i < kBlock; ++i)
            block[i] = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 140 * (b * kBlock + i) / 22050.0));
        std::vector<synthesis::WordMark> words;
        if (b % 5 == 0) words.push_back({static_cast<std::int64_t>(b) * kBlock + 100, b, 1});
        ASSERT_TRUE(output.Emit(block, words));
    }
}

// Stretched by 1/speed, each word mark moved by the same factor and handed
// on no earlier than the speech it begins in, none lost at the end.
TEST(SlowedOutputTest, SpeechAndWordMarksAreStretchedAlike) {
    for (double speed : {0.5, 0.725}) {
        Collected collected;
        worker::SlowedOutput slowed(collected, speed);
        SpeakVowels(slowed, 4);
        ASSERT_TRUE(slowed.Finish());
        EXPECT_NEAR(collected.samples.size() / 22050.0, 4 / speed, 0.05) << speed;
        ASSERT_EQ(collected.words.size(), 8u) << speed;
        for (std::size_t i = 0; i < collected.words.size(); ++i) {
            const double expected = (static_cast<double>(i) * 5 * 2205 + 100) / speed;
            EXPECT_NEAR(static_cast<double>(collected.words[i].sample), expected, 1) << speed;
            EXPECT_EQ(collected.words[i].position.At(), static_cast<std::int32_t>(i * 5));
            EXPECT_LE(collected.handedOnBefore[i], collected.words[i].sample) << "handed on before its speech";
        }
    }
}

// A stop seen by the output underneath ends the job, as it would without stretching.
TEST(SlowedOutputTest, AStopIsPassedBack) {
    struct Stopping final : worker::SpeechOutput {
        bool Emit(std::span<const std::int16_t>, std::span<const synthesis::WordMark>) override { return false; }
    } stopping;
    worker::SlowedOutput slowed(stopping, 0.5);
    const std::vector<std::int16_t> block(2205, 1000);
    EXPECT_FALSE(slowed.Emit(block, {}));
    EXPECT_FALSE(slowed.Finish());
}

}  // namespace
