/*
 * Checks VoiceEngine call by call against a fake speech service, comparing the exact lines it
 * logs. That pins down the order of calls, which voice object each one reaches, and that nothing
 * is sent when nothing matches. The count of live objects shows that voices, collections and
 * tokens are released. Other tests take the service away, make creation or every call fail, copy
 * the engine, and create and release the program's global one.
 */
#include <gtest/gtest.h>

#include "engine/the_engine.h"
#include "engine/voice_engine.h"
#include "platform/automation/registry.h"
#include "tests/support/recording_voice.h"

namespace {

using Lines = std::vector<std::string>;

class VoiceEngineTest : public ::testing::Test {
protected:
    void SetUp() override { automation::Initialize(); }
    void TearDown() override {
        // Held by pointer so that the engine can be destroyed before the count is compared with 0;
        // some tests also destroy it midway.
        engine.reset();
        EXPECT_EQ(service.liveObjects, 0) << "an object outlived the engine";
        automation::Uninitialize();
    }
    // Registers the service with these voices before the engine looks for one, then clears the log
    // so that expected lines start after the creation of SpVoice#1. A nullopt is a voice whose
    // description cannot be read. Tests that skip Start begin without a registered service.
    void Start(std::vector<std::optional<std::string>> voices) {
        service.voices = std::move(voices);
        service.Register();
        engine = std::make_unique<VoiceEngine>();
        engine->Initialize();
        service.log.clear();
    }
    RecordingVoiceService service;
    std::unique_ptr<VoiceEngine> engine;
};

TEST_F(VoiceEngineTest, ListVoicesReplacesTheListWithEveryDescriptionInOrder) {
    Start({"Alpha", std::nullopt, "Beta"});
    TextList list = {"stale", "entries"};
    engine->ListVoices(list);
    EXPECT_EQ(list, (TextList{"Alpha", "", "Beta"})) << "an unreadable description is an empty entry";
    // Count is read once, then each token is fetched by index and asked for its description before
    // the next one is fetched.
    EXPECT_EQ(service.log,
              (Lines{"SpVoice#1.GetVoices", "Voices.Count", "Voices.Item(0)", "Token(Alpha).GetDescription",
                     "Voices.Item(1)", "Token(?).GetDescription", "Voices.Item(2)", "Token(Beta).GetDescription"}));
    EXPECT_EQ(service.liveObjects, 1) << "the collection and every token were released";
}

TEST_F(VoiceEngineTest, SelectVoiceTakesTheFirstEqualDescription) {
    Start({"Alpha", "Twin", "Twin"});
    EXPECT_EQ(engine->SelectVoice("Twin"), 1);
    // Item(1) appears twice because the match is fetched again to be put as the voice. The search
    // stops there, so the second Twin is never touched.
    EXPECT_EQ(service.log, (Lines{"SpVoice#1.GetVoices", "Voices.Count", "Voices.Item(0)",
                                  "Token(Alpha).GetDescription", "Voices.Item(1)", "Token(Twin).GetDescription",
                                  "Voices.Item(1)", "SpVoice#1.Voice=Token(Twin) byref"}));
    EXPECT_EQ(service.liveObjects, 1);
}

TEST_F(VoiceEngineTest, SelectVoiceComparesByteForByte) {
    struct Row {
        const char* what;
        std::vector<std::optional<std::string>> voices;
        std::string description;
        std::int32_t result;
    } table[] = {
        {"exact", {"English (America)"}, "English (America)", 1},
        {"letter case counts", {"English (America)"}, "english (america)", 0},
        {"a trailing blank counts", {"English (America)"}, "English (America) ", 0},
        {"a missing blank counts", {"English (America) "}, "English (America)", 0},
        {"the empty text matches an empty description", {"Alpha", ""}, "", 1},
        {"the empty text matches an unreadable description", {std::nullopt}, "", 1},
        {"Chinese bytes", {"普通话"}, "普通话", 1},
        {"no voices at all", {}, "Alpha", 0},
    };
    for (const Row& row : table) {
        RecordingVoiceService rowService;
        rowService.voices = row.voices;
        rowService.Register();
        {
            VoiceEngine rowEngine;
            rowEngine.Initialize();
            EXPECT_EQ(rowEngine.SelectVoice(row.description), row.result) << row.what;
            // The result doubles as the expected count: 1 means one write of Voice, 0 means none.
            EXPECT_EQ(rowService.Calls("SpVoice#1.Voice").size(), static_cast<std::size_t>(row.result))
                << row.what << ": the voice is put only on a match";
        }
        EXPECT_EQ(rowService.liveObjects, 0) << row.what;
    }
}

TEST_F(VoiceEngineTest, RateVolumePauseAndResumeReachTheVoiceUnchanged) {
    Start({"Alpha"});
    engine->SetRate(0);
    engine->SetVolume(100);
    // Values such as -25 and 1000 are passed on as they are; the engine does not limit them to a
    // range.
    engine->SetRate(-25);
    engine->SetVolume(1000);
    engine->PauseSpeech();
    engine->ResumeSpeech();
    EXPECT_EQ(service.log, (Lines{"SpVoice#1.Rate=0", "SpVoice#1.Volume=100", "SpVoice#1.Rate=-25",
                                  "SpVoice#1.Volume=1000", "SpVoice#1.Pause", "SpVoice#1.Resume"}));
}

TEST_F(VoiceEngineTest, ResetVoiceReplacesTheVoiceAndKeepsTheOldOneWhenCreationFails) {
    Start({"Alpha"});
    engine->ResetVoice();
    engine->PauseSpeech();
    // Creation 1 was in Start and creation 2 in the first reset, so the next reset is the first to
    // fail. Resume then has to land on SpVoice#2.
    service.failCreationsFrom = 3;
    engine->ResetVoice();
    engine->ResumeSpeech();
    EXPECT_EQ(service.log, (Lines{"new SpVoice#2", "SpVoice#2.Pause", "new SpVoice failed", "SpVoice#2.Resume"}));
    EXPECT_EQ(service.liveObjects, 1) << "the first voice was released";
}

TEST_F(VoiceEngineTest, EndPausedSpeechReplacesOnlyAPausedVoice) {
    Start({"Alpha"});
    // The voice is not paused yet, so this only reads Paused. The second call comes after a resume
    // and does the same; the third finds the voice paused and replaces it.
    engine->EndPausedSpeech();
    engine->PauseSpeech();
    engine->ResumeSpeech();
    engine->EndPausedSpeech();
    engine->PauseSpeech();
    engine->EndPausedSpeech();
    EXPECT_EQ(service.log, (Lines{"SpVoice#1.Paused", "SpVoice#1.Pause", "SpVoice#1.Resume", "SpVoice#1.Paused",
                                  "SpVoice#1.Pause", "SpVoice#1.Paused", "new SpVoice#2"}));
    EXPECT_EQ(service.liveObjects, 1) << "the paused voice was released";
}

TEST_F(VoiceEngineTest, WithoutASpeechServiceEveryOperationMeetsOnlyZeroResults) {
    engine = std::make_unique<VoiceEngine>();
    // No service was registered, so creating the voice fails and the holder stays empty; the calls
    // below must all cope with that.
    engine->Initialize();
    EXPECT_TRUE(engine->voiceObject.IsEmpty());
    TextList list = {"stale"};
    engine->ListVoices(list);
    EXPECT_TRUE(list.empty());
    // With no voices there is nothing to compare, so even the empty text finds no match.
    EXPECT_EQ(engine->SelectVoice(""), 0);
    engine->SetRate(3);
    engine->SetVolume(50);
    engine->PauseSpeech();
    engine->ResumeSpeech();
    engine->ResetVoice();
    EXPECT_TRUE(engine->voiceObject.IsEmpty());
}

TEST_F(VoiceEngineTest, WhenEveryCallFailsNothingIsListedOrSelected) {
    Start({"Alpha", "Beta"});
    // Set after Start, so the engine does hold a voice. The count then reads as 0, yet the old
    // list entries must still go.
    service.everyCallFails = true;
    TextList list = {"stale"};
    engine->ListVoices(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(engine->SelectVoice("Alpha"), 0);
    EXPECT_EQ(service.liveObjects, 1);
}

TEST_F(VoiceEngineTest, ACopyHoldsTheSameVoiceUntilBothAreGone) {
    Start({"Alpha"});
    // The copy takes a reference of its own to the same voice, not a new voice: the count stays 1
    // after the original is gone, and Pause still reaches SpVoice#1.
    auto copy = std::make_unique<VoiceEngine>(*engine);
    engine.reset();
    EXPECT_EQ(service.liveObjects, 1);
    copy->PauseSpeech();
    EXPECT_EQ(service.log, (Lines{"SpVoice#1.Pause"}));
    copy.reset();
    EXPECT_EQ(service.liveObjects, 0);
}

TEST_F(VoiceEngineTest, TheProgramsEngineIsCreatedWithItsVoiceAndReleasedOnce) {
    // Start is not used here because it would build a separate engine and clear the creation line
    // checked at the end.
    service.voices = {"Alpha"};
    service.Register();
    CreateTheEngine();
    ASSERT_NE(theEngine, nullptr);
    EXPECT_EQ(service.liveObjects, 1);
    ReleaseEngine();
    EXPECT_EQ(theEngine, nullptr);
    EXPECT_EQ(service.liveObjects, 0);
    // A second release finds a null pointer and must do nothing.
    ReleaseEngine();
    EXPECT_EQ(service.log, (Lines{"new SpVoice#1"}));
}

}  // namespace
