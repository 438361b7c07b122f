/*
 * Checks how a speech rate becomes words per minute and a volume an amplitude, with out-of-range
 * input held at the limits.
 */
#include <gtest/gtest.h>

#include "platform/speech/voice_settings.h"

using namespace speech;

namespace {

TEST(VoiceSettingsTest, RateMapsToWordsPerMinuteOnAThreefoldScale) {
    // Ten steps multiply or divide 175 by 3: rate 5 gives 175 * sqrt(3), about 303.
    struct Row {
        int rate;
        int wordsPerMinute;
    } table[] = {{0, 175}, {10, 525}, {-10, 58}, {5, 303}, {-5, 101}, {1, 195}, {11, 525}, {-100, 58}, {100, 525}};
    for (const Row& row : table) EXPECT_EQ(WordsPerMinute(row.rate), row.wordsPerMinute) << "rate " << row.rate;
}

TEST(VoiceSettingsTest, VolumeIsTheAmplitudeWithinZeroToHundred) {
    EXPECT_EQ(Amplitude(0), 0);
    EXPECT_EQ(Amplitude(37), 37);
    EXPECT_EQ(Amplitude(100), 100);
    EXPECT_EQ(Amplitude(150), 100);
    EXPECT_EQ(Amplitude(-3), 0);
}

}  // namespace
