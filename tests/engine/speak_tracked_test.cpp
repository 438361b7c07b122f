/*
 * Checks the polling loop of SpeakTracked with scripted voice states. Each pass reads the running
 * state and, while the voice is not done, the word position and length; a change is stored and, if
 * asked for, reported, then events are dispatched and the voice is polled again. The dispatcher is
 * where a test steps in, to stop the voice, lose it or start a second reading while the first call
 * is still on the stack. The last report is the stored word with finished set.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "engine/voice_engine.h"
#include "platform/automation/registry.h"
#include "tests/support/recording_voice.h"

namespace {

using Step = RecordingVoiceService::StatusStep;
using Report = std::tuple<bool, std::int32_t, std::int32_t>;
using Reports = std::vector<Report>;
using Lines = std::vector<std::string>;

// Scripts are keyed by the voice's creation number, and each step is state, word position, word
// length. One step serves a whole pass, though a pass may fetch Status five times. A voice without
// a script is done at its first poll.
class SpeakTrackedTest : public ::testing::Test {
protected:
    void SetUp() override {
        automation::Initialize();
        service.voices = {"Alpha"};
        service.Register();
        engine.Initialize();
        engine.SetEventDispatcher([this] {
            // Counted before the hook runs, so a hook that tests for 2 acts during the second
            // dispatch.
            ++dispatches;
            if (onDispatch) onDispatch();
        });
        // Drops the creation line logged by Initialize, since one test compares the whole log.
        service.log.clear();
    }
    void TearDown() override {
        engine.voiceObject.Clear();
        EXPECT_EQ(service.liveObjects, 0) << "a status object outlived its read";
        automation::Uninitialize();
    }
    std::int32_t Speak(const std::string& text, bool reportWords, Reports& reports) {
        return engine.SpeakTracked(
            text, [&reports](bool finished, std::int32_t p, std::int32_t l) { reports.emplace_back(finished, p, l); },
            reportWords);
    }

    RecordingVoiceService service;
    VoiceEngine engine;
    int dispatches = 0;
    std::function<void()> onDispatch;
};

TEST_F(SpeakTrackedTest, ReportsEachChangeOfWordThenTheEnd) {
    // The stored word starts as 0, 0, so the first step is no change. The second brings length 5
    // and the fourth position 6, each reported once; the repeats are silent and state 1 ends the
    // loop.
    service.statusScripts[1] = {{2, 0, 0}, {2, 0, 5}, {2, 0, 5}, {2, 6, 5}, {2, 6, 5}, {1, 6, 5}};
    Reports reports;
    EXPECT_EQ(Speak("hello world", true, reports), 1);
    EXPECT_EQ(reports, (Reports{{false, 0, 5}, {false, 6, 5}, {true, 6, 5}}));
    EXPECT_EQ(dispatches, 5) << "one sleep and dispatch per pass, none after the last poll";
    EXPECT_EQ(service.Calls("SpVoice#1.Speak"), (Lines{"SpVoice#1.Speak(hello world,1)"}));
}

TEST_F(SpeakTrackedTest, OnePassReadsTheStateThenThePositionThenTheLengthEachFromAStatusOfItsOwn) {
    // The second step is already done, so its pass ends after the state and reads no word.
    service.statusScripts[1] = {{2, 0, 5}, {1, 0, 5}};
    Reports reports;
    Speak("hi", true, reports);
    EXPECT_EQ(service.log,
              (Lines{"SpVoice#1.Speak(hi,1)", "SpVoice#1.Status", "Status.RunningState", "SpVoice#1.Status",
                     "Status.InputWordPosition",                      // position unchanged (0)...
                     "SpVoice#1.Status", "Status.InputWordLength",    // ...so the length is read: changed
                     "SpVoice#1.Status", "Status.InputWordPosition",  // both read again to be stored
                     "SpVoice#1.Status", "Status.InputWordLength", "SpVoice#1.Status", "Status.RunningState"}));
}

TEST_F(SpeakTrackedTest, AVoiceDoneAtTheFirstPollReportsOnlyTheEnd) {
    Reports reports;
    Speak("", true, reports);
    EXPECT_EQ(reports, (Reports{{true, 0, 0}}));
    EXPECT_EQ(dispatches, 0) << "no sleep and no dispatch";
}

TEST_F(SpeakTrackedTest, WordNumbersAreTruncatedAndTinyDifferencesAreNoChange) {
    // The 9, 9 of the last step never shows up: once the state counts as 1 the word is not read,
    // and the final report repeats the stored -1, 2.
    service.statusScripts[1] = {{2, 3.9, 2.5}, {2, 3.9 + 5e-8, 2.5}, {2, -1.7, 2.5}, {1.00000005, 9, 9}};
    Reports reports;
    Speak("text", true, reports);
    // 3.9 is stored as 3, so the next pass sees 3.9 differ from 3 again; -1.7 becomes -1.
    EXPECT_EQ(reports, (Reports{{false, 3, 2}, {false, 3, 2}, {false, -1, 2}, {true, -1, 2}}));
    EXPECT_EQ(dispatches, 3) << "a state within 1e-7 of 1 is done";
}

TEST_F(SpeakTrackedTest, WithoutReportWordsOnlyTheEndIsReported) {
    service.statusScripts[1] = {{2, 0, 3}, {2, 4, 3}, {1, 4, 3}};
    Reports reports;
    Speak("one two", false, reports);
    EXPECT_EQ(reports, (Reports{{true, 4, 3}})) << "the words are still stored";
}

TEST_F(SpeakTrackedTest, AStopEndsTheCallWithTheLastWordOfTheOldVoice) {
    service.statusScripts[1] = {{2, 0, 4}, {2, 5, 4}, {2, 10, 4}, {2, 15, 4}};
    onDispatch = [this] {
        // The loop polls whatever voice the engine holds now, so the next pass asks SpVoice#2 and
        // the last two steps of this script go unused.
        if (dispatches == 2) engine.ResetVoice();
    };
    Reports reports;
    Speak("stop me soon please", true, reports);
    EXPECT_EQ(reports, (Reports{{false, 0, 4}, {false, 5, 4}, {true, 5, 4}}));
    EXPECT_EQ(service.Calls("SpVoice#2.Status").size(), 1u) << "the new voice, idle, is done at its first poll";
}

TEST_F(SpeakTrackedTest, ASecondReadRunsNestedToItsEndBeforeTheFirstGoesOn) {
    // Both readings draw on one script. The outer call takes the first step, the nested one the
    // next three up to its state 1, and the outer goes on with the fifth and sixth.
    service.statusScripts[1] = {{2, 0, 3}, {2, 0, 6}, {2, 7, 6}, {1, 7, 6}, {2, 4, 3}, {1, 4, 3}};
    Reports outer, inner;
    onDispatch = [&] {
        // Only the first dispatch starts a reading; the nested call's own dispatches are numbers 2
        // and 3 and start nothing.
        if (dispatches == 1) Speak("second", true, inner);
    };
    Speak("first", true, outer);
    EXPECT_EQ(inner, (Reports{{false, 0, 6}, {false, 7, 6}, {true, 7, 6}}));
    EXPECT_EQ(outer, (Reports{{false, 0, 3}, {false, 4, 3}, {true, 4, 3}}));
    EXPECT_EQ(service.Calls("SpVoice#1.Speak"), (Lines{"SpVoice#1.Speak(first,1)", "SpVoice#1.Speak(second,1)"}));
}

TEST_F(SpeakTrackedTest, AFailedSpeakReturnsZeroAndStillWaitsForTheVoice) {
    service.speakResult = 0;
    service.statusScripts[1] = {{2}, {1}};
    Reports reports;
    EXPECT_EQ(Speak("x", true, reports), 0);
    EXPECT_EQ(reports, (Reports{{true, 0, 0}}));
    EXPECT_EQ(dispatches, 1);
}

TEST_F(SpeakTrackedTest, WithoutAVoiceTheCallEndsAtOnceWithItsFinalReport) {
    // An empty holder reads every number as 0, so the state would never become 1; the call has to
    // end on the emptiness itself.
    engine.voiceObject.Clear();
    Reports reports;
    EXPECT_EQ(Speak("nobody speaks", true, reports), 0);
    EXPECT_EQ(reports, (Reports{{true, 0, 0}}));
    EXPECT_EQ(dispatches, 0);
}

TEST_F(SpeakTrackedTest, AVoiceLostMidSpeechEndsTheCallWithTheLastWordSeen) {
    // The first pass reports 2, 2 and the second sees no change. After the voice is cleared, the
    // final report still gives the stored word, not the zeros an empty holder would read.
    service.statusScripts[1] = {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}};
    onDispatch = [this] {
        if (dispatches == 2) engine.voiceObject.Clear();  // as an export leaves it when no new voice can be had
    };
    Reports reports;
    Speak("lost", true, reports);
    EXPECT_EQ(reports, (Reports{{false, 2, 2}, {true, 2, 2}}));
}

}  // namespace
