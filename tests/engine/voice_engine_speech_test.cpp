/*
 * Runs VoiceEngine on the platform's real speech service, so the results depend on the installed
 * voices and the user's locale. Settings made through the engine are read back from its voice
 * object, which shows that they reached the voice. The longest test reads a Chinese text aloud and
 * checks each reported word against the characters the user wrote. The platform must be up before
 * the engine is initialized, and the voice released before it goes down.
 */
#include <gtest/gtest.h>

#include "engine/voice_engine.h"
#include "platform/automation/utf.h"
#include "platform/platform.h"
#include "platform/speech/voice_catalogue.h"

namespace {

class VoiceEngineSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PlatformInitialize(), automation::Status::Ok);
        engine.Initialize();
        // Without a voice every later call would just give zero values, so the test stops here.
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
    // The check starts at the second entry because the front one stands there for its language,
    // not for its place in the order.
    EXPECT_TRUE(std::is_sorted(voices.begin() + 1, voices.end()));
    EXPECT_NE(std::find(voices.begin(), voices.end(), "English (America)"), voices.end());
    EXPECT_EQ(CurrentVoice(), voices.front()) << "a new voice starts with the first one";
}

// Read aloud in the Mandarin voice, a text of every kind the front end rewrites (polyphones, 一 and 不, neutral tones,
// erhua, numbers, an English word) is told word by word at the user's characters: each word heard spans whole words
// of the text, never a part of one, in the order of the text.
TEST_F(VoiceEngineSpeechTest, WordsHeardLandOnTheUsersCharacters) {
    // Kept as UTF-16 because reported positions and lengths count UTF-16 units, not the UTF-8
    // bytes handed to SpeakTracked.
    const std::u16string text =
        u"银行行长说一个不对。今天是2024年3月5日，我用iPhone打电话，一点儿也不累，你去哪儿？朋友们都喜欢展览馆。";
    ASSERT_EQ(engine.SelectVoice("Chinese (Mandarin, latin as English)"), 1);
    engine.SetRate(10);
    std::vector<std::pair<std::int32_t, std::int32_t>> heard;
    engine.SpeakTracked(
        automation::Utf16ToUtf8(text),
        [&heard](bool finished, std::int32_t position, std::int32_t length) {
            // The final report repeats the last word, which would break the strictly rising order
            // checked below.
            if (!finished && length > 0) heard.emplace_back(position, length);
        },
        true);
    // Guards against a loop that passes because hardly any word was heard.
    ASSERT_GT(heard.size(), 5u);
    const std::u16string_view whole[] = {u"银行行长", u"一个", u"2024年", u"3月",   u"打电话",
                                         u"一点儿",   u"哪儿", u"朋友",   u"展览馆"};
    std::int32_t previous = -1;
    for (const auto& [position, length] : heard) {
        ASSERT_GT(position, previous);
        ASSERT_LE(position + length, static_cast<std::int32_t>(text.size()));
        previous = position;
        for (const std::u16string_view word : whole) {
            // Each listed word must occur in the text, or find gives npos and the cast turns it
            // into -1. For the first one, from is 0 and to is 4: a heard word may start at 0 or
            // end at 4, but starting or ending at 1, 2 or 3 splits it.
            const auto from = static_cast<std::int32_t>(text.find(word));
            const auto to = from + static_cast<std::int32_t>(word.size());
            EXPECT_FALSE(position > from && position < to) << automation::Utf16ToUtf8(text.substr(position, length));
            EXPECT_FALSE(position + length > from && position + length < to)
                << automation::Utf16ToUtf8(text.substr(position, length));
        }
    }
}

TEST_F(VoiceEngineSpeechTest, SelectsVoicesByTheirExactDescription) {
    EXPECT_EQ(engine.SelectVoice("English (America)"), 1);
    EXPECT_EQ(CurrentVoice(), "English (America)");
    EXPECT_EQ(engine.SelectVoice("english (america)"), 0);
    // No match here because no installed voice has an empty description; with one, the empty text
    // would select it.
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
    // Rate and volume belong to the voice, not the engine, so a caller that wants to keep them
    // must set them again after a reset.
    engine.ResetVoice();
    EXPECT_EQ(engine.voiceObject.ReadNumber("Rate"), 0.0) << "a new voice has the defaults";
    EXPECT_EQ(engine.voiceObject.ReadNumber("Volume"), 100.0);
}

}  // namespace
