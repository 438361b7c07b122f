#include <gtest/gtest.h>

#include "engine/voice_engine.h"
#include "platform/platform.h"
#include "platform/speech/voice_catalogue.h"

namespace {

class VoiceEngineSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PlatformInitialize(), automation::Status::Ok);
        engine.Initialize();
        ASSERT_FALSE(engine.voiceObject.IsEmpty());
    }
    void TearDown() override {
        engine.voiceObject.Clear();
        PlatformUninitialize();
    }
    std::string CurrentVoice() { return engine.voiceObject.ReadObject("Voice")->CallText("GetDescription"); }

    VoiceEngine engine;
};

TEST_F(VoiceEngineSpeechTest, ListsTheInstalledVoicesWithTheUsersLanguageFirst) {
    if (speech::UserLocale().rfind("zh", 0) != 0) GTEST_SKIP() << "CTest runs this in a Chinese locale";
    TextList voices;
    engine.ListVoices(voices);
    ASSERT_GT(voices.size(), 100u);
    EXPECT_EQ(voices.front(), "Chinese (Mandarin, latin as English)");
    EXPECT_TRUE(std::is_sorted(voices.begin() + 1, voices.end()));
    EXPECT_NE(std::find(voices.begin(), voices.end(), "English (America)"), voices.end());
    EXPECT_EQ(CurrentVoice(), voices.front()) << "a new voice starts with the first one";
}

TEST_F(VoiceEngineSpeechTest, SelectsVoicesByTheirExactDescription) {
    EXPECT_EQ(engine.SelectVoice("English (America)"), 1);
    EXPECT_EQ(CurrentVoice(), "English (America)");
    EXPECT_EQ(engine.SelectVoice("english (america)"), 0);
    EXPECT_EQ(engine.SelectVoice(""), 0);
    EXPECT_EQ(CurrentVoice(), "English (America)") << "no match leaves the voice";
    EXPECT_EQ(engine.SelectVoice("German"), 1);
    EXPECT_EQ(CurrentVoice(), "German");
}

TEST_F(VoiceEngineSpeechTest, RateAndVolumeReachTheVoice) {
    engine.SetRate(7);
    engine.SetVolume(40);
    EXPECT_EQ(engine.voiceObject.ReadNumber("Rate"), 7.0);
    EXPECT_EQ(engine.voiceObject.ReadNumber("Volume"), 40.0);
    engine.ResetVoice();
    EXPECT_EQ(engine.voiceObject.ReadNumber("Rate"), 0.0) << "a new voice has the defaults";
    EXPECT_EQ(engine.voiceObject.ReadNumber("Volume"), 100.0);
}

}  // namespace
