/*
 * Checks what the main window holds and what the voice has been told once the window is created.
 * Most tests start the engine on a chosen list of voices, run OnMainWindowCreated on a plain
 * window and read the lists and the call log; the last one goes through LoadMainWindow to check
 * placement and focus as well. The engine must exist before the handler runs, even when no speech
 * service is registered.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include "engine/the_engine.h"
#include "platform/automation/registry.h"
#include "tests/support/recording_voice.h"
#include "ui/main_window.h"
#include "ui/position_slider.h"
#include "ui/startup.h"
#include "ui/window_loader.h"

namespace {

using Lines = std::vector<std::string>;

class StartupTest : public ::testing::Test {
protected:
    // Creating the engine is left to the tests, so that one of them can do it without a registered
    // service.
    void SetUp() override { automation::Initialize(); }
    void TearDown() override {
        ReleaseEngine();
        automation::Uninitialize();
    }
    // Registers the service before creating the engine, so that the engine can find it. An entry
    // of std::nullopt is a voice whose description cannot be read. The log is cleared so that the
    // calls left in it come from the handler.
    void StartEngine(std::vector<std::optional<std::string>> voices) {
        service.voices = std::move(voices);
        service.Register();
        CreateTheEngine();
        service.log.clear();
    }
    RecordingVoiceService service;
};

TEST_F(StartupTest, TheCreatedHandlerFillsTheListsAndAppliesTheSettings) {
    StartEngine({"Alpha", "Beta"});
    MainWindow window;
    OnMainWindowCreated(window);

    ASSERT_EQ(window.组合框语音库列表->count(), 2);
    EXPECT_EQ(window.组合框语音库列表->itemText(1), "Beta");
    EXPECT_EQ(window.组合框语音库列表->currentText(), "Alpha");
    EXPECT_EQ(service.Calls("SpVoice#1.Rate"), (Lines{"SpVoice#1.Rate=0"})) << "the rate slider reads 0 until moved";
    EXPECT_EQ(service.Calls("SpVoice#1.Volume"), (Lines{"SpVoice#1.Volume=100"}));
    EXPECT_EQ(service.Calls("SpVoice#1.Voice"), (Lines{"SpVoice#1.Voice=Token(Alpha) byref"}));
    const Lines settings = {"SpVoice#1.Rate=0", "SpVoice#1.Volume=100", "SpVoice#1.GetVoices"};
    // Searching from the first Rate call skips the calls that filled the list. The GetVoices in
    // third place is then the lookup that selects the voice.
    const auto rate = std::find(service.log.begin(), service.log.end(), settings[0]);
    ASSERT_NE(rate, service.log.end());
    EXPECT_EQ(Lines(rate, rate + 3), settings) << "rate, volume, then the voice, after the list is filled";
    // Position and applied value differ at the start: the thumb stands at 1, yet the rate sent was
    // 0.
    EXPECT_EQ(window.滑块条语速->sliderPosition(), 1) << "while the thumb shows 1";
}

TEST_F(StartupTest, TheFormatListHoldsThe36FormatsAndShowsTheOneAnExportWrites) {
    StartEngine({});
    MainWindow window;
    OnMainWindowCreated(window);
    const char* const rates[] = {"8", "11", "12", "16", "22", "24", "32", "44", "48"};
    const char* const kinds[] = {"kHZ 8 Bit Mono", "kHZ 8 Bit Stereo", "kHZ 16 Bit Mono", "kHZ 16 Bit Stereo"};
    ASSERT_EQ(window.组合框采样率列表->count(), 36);
    // Each rate takes four consecutive entries, so the index is rate * 4 + kind: entry 9 is 2 * 4
    // + 1, "12" with "kHZ 8 Bit Stereo", and entry 35 is 8 * 4 + 3, the last.
    for (int rate = 0; rate < 9; ++rate)
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(window.组合框采样率列表->itemText(rate * 4 + kind), QString(rates[rate]) + kinds[kind]);
    EXPECT_EQ(window.组合框采样率列表->itemText(9), "12kHZ 8 Bit Stereo");
    EXPECT_EQ(window.组合框采样率列表->itemText(35), "48kHZ 16 Bit Stereo");
    EXPECT_EQ(window.组合框采样率列表->currentText(), "22kHZ 16 Bit Mono");
    // Filling the list and showing a default entry must not count as a choice by the user, so the
    // code stays at 0.
    EXPECT_EQ(OutputFormatCode, 0) << "choosing from the program picks no format";
}

TEST_F(StartupTest, WithNoVoicesTheVoiceListIsEmptyAndTheEmptyTextMatchesNothing) {
    StartEngine({});
    MainWindow window;
    OnMainWindowCreated(window);
    EXPECT_EQ(window.组合框语音库列表->count(), 0);
    EXPECT_EQ(window.组合框语音库列表->currentIndex(), -1);
    // With no current entry there is no text that matches a voice, so the voice is never assigned.
    EXPECT_TRUE(service.Calls("SpVoice#1.Voice").empty());
    EXPECT_EQ(window.组合框采样率列表->count(), 36);
}

TEST_F(StartupTest, WithoutASpeechServiceTheWindowStillOpensWithItsFormats) {
    // StartEngine is skipped on purpose: nothing is registered, and the handler must still fill
    // the format list, which does not depend on voices.
    CreateTheEngine();
    MainWindow window;
    OnMainWindowCreated(window);
    EXPECT_EQ(window.组合框语音库列表->count(), 0);
    EXPECT_EQ(window.组合框采样率列表->count(), 36);
}

TEST_F(StartupTest, TwoVoicesWithOneDescriptionAreBothListedAndTheFirstIsSelected) {
    StartEngine({"Twin", "Twin", std::nullopt});
    MainWindow window;
    OnMainWindowCreated(window);
    ASSERT_EQ(window.组合框语音库列表->count(), 3);
    EXPECT_EQ(window.组合框语音库列表->itemText(2), "") << "an unreadable description is an empty entry";
    EXPECT_EQ(service.Calls("SpVoice#1.Voice"), (Lines{"SpVoice#1.Voice=Token(Twin) byref"}));
    // Voices are matched by description, so twins cannot be told apart. The search stops at the
    // first match, which makes index 0 the last item asked for.
    EXPECT_EQ(service.Calls("Voices.Item").back(), "Voices.Item(0)") << "the first of the two";
}

TEST_F(StartupTest, TheLoadedWindowIsShownCentredWithTheCaretInTheEditBox) {
    StartEngine({"Alpha"});
    const std::unique_ptr<MainWindow> window = LoadMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->组合框语音库列表->count(), 1) << "filled before it was shown";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window is centred on the full screen geometry, frame included, with integer division: on
    // a 1920 by 1080 screen the corner is at (725, 296). Adding the screen's own corner keeps this
    // right when the screen does not begin at (0, 0).
    EXPECT_EQ(window->frameGeometry().topLeft(),
              QPoint((screen.width() - 469) / 2, (screen.height() - 488) / 2) + screen.topLeft());
    EXPECT_EQ(window->frameGeometry().size(), QSize(469, 488));
    // focusWidget() is null while no window of the program has the focus, so the window must be
    // active before the caret is checked.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), window->编辑框1);
}

}  // namespace
