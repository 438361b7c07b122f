/*
 * Drives the main window's reading controls with mouse clicks and key presses, then checks which
 * calls reach the voice and in what order. The fixture registers a recording speech service,
 * creates the engine and loads a window; a test acts on the widgets and compares Commands() with
 * the calls it expects, along with captions and focus. All calls of a test go into one log, so it
 * is cleared wherever earlier calls would blur the result. Tests that act during a reading queue
 * their actions on timers first, because exec() blocks until the program ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "engine/the_engine.h"
#include "platform/automation/registry.h"
#include "tests/support/recording_voice.h"
#include "ui/main_window.h"
#include "ui/position_slider.h"
#include "ui/window_loader.h"

namespace {

using Lines = std::vector<std::string>;

class ReadingCommandsTest : public ::testing::Test {
protected:
    // The service is registered before the engine is created, and the engine before the window is
    // loaded, since loading already applies settings to the voice. Clearing the log last leaves a
    // test only the calls its own actions cause. The focus checks need an active window, hence the
    // wait.
    void SetUp() override {
        automation::Initialize();
        service.voices = {"Alpha", "Beta"};
        service.Register();
        CreateTheEngine();
        window = LoadMainWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        service.log.clear();
    }
    // The window goes first and the engine second, so the count that follows shows any automation
    // object still held after both are gone.
    void TearDown() override {
        window.reset();
        ReleaseEngine();
        EXPECT_EQ(service.liveObjects, 0);
        automation::Uninitialize();
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Calls to the voices other than status polls.
    Lines Commands() const {
        // The prefix must stand at position 0, so "new SpVoice#2" and "Status.RunningState" drop
        // out as well; tests look those up through service.Calls().
        Lines commands;
        for (const std::string& line : service.log)
            if (line.rfind("SpVoice#", 0) == 0 && line.find(".Status") == std::string::npos &&
                line.find(".GetVoices") == std::string::npos)
                commands.push_back(line);
        return commands;
    }

    RecordingVoiceService service;
    std::unique_ptr<MainWindow> window;
};

// The caption alone decides the call: only the exact text "暂停" pauses, while an empty caption or
// one with a trailing space resumes. After the click the caption offers the opposite action.
TEST_F(ReadingCommandsTest, ThePauseButtonFollowsItsCaption) {
    struct Row {
        const char* caption;
        const char* call;
        const char* next;
    } table[] = {{"暂停", "SpVoice#1.Pause", "继续"},
                 {"继续", "SpVoice#1.Resume", "暂停"},
                 {"", "SpVoice#1.Resume", "暂停"},
                 {"暂停 ", "SpVoice#1.Resume", "暂停"}};
    for (const Row& row : table) {
        service.log.clear();
        window->按钮暂停->setText(QString::fromUtf8(row.caption));
        Click(window->按钮暂停);
        EXPECT_EQ(Commands(), (Lines{row.call})) << "caption \"" << row.caption << "\"";
        EXPECT_EQ(window->按钮暂停->text(), QString::fromUtf8(row.next)) << "caption \"" << row.caption << "\"";
    }
}

TEST_F(ReadingCommandsTest, ReadingAppliesTheSettingsShowsPauseAndSpeaksTheEditBox) {
    window->编辑框1->setPlainText(QStringLiteral("你好 world"));
    Click(window->按钮暂停);  // paused while nothing is spoken
    EXPECT_EQ(window->按钮暂停->text(), "继续");
    // Puts the focus elsewhere, so that finding it in the edit box afterwards is the work of the
    // read button.
    window->按钮1->setFocus();
    Click(window->按钮朗读);
    EXPECT_EQ(window->按钮暂停->text(), "暂停");
    EXPECT_EQ(QApplication::focusWidget(), window->编辑框1);
    // The leading Pause comes from the first click. No Resume follows, although the caption went
    // back to "暂停": caption and voice state can differ.
    EXPECT_EQ(Commands(), (Lines{"SpVoice#1.Pause", "SpVoice#1.Rate=0", "SpVoice#1.Volume=100",
                                 "SpVoice#1.Voice=Token(Alpha) byref", "SpVoice#1.Speak(你好 world,1)"}))
        << "reading does not resume the voice";
}

TEST_F(ReadingCommandsTest, AnEmptyEditBoxIsReadAllTheSame) {
    Click(window->按钮朗读);
    EXPECT_EQ(service.Calls("SpVoice#1.Speak"), (Lines{"SpVoice#1.Speak(,1)"}));
}

TEST_F(ReadingCommandsTest, StopAfterPauseKeepsTheCaptionAndTheNextClickResumesTheNewVoice) {
    Click(window->按钮暂停);
    // Stopping replaces voice 1 with voice 2 but leaves the caption alone, so the next click sends
    // Resume to a voice that was never paused.
    Click(window->按钮停止);
    EXPECT_EQ(window->按钮暂停->text(), "继续");
    Click(window->按钮暂停);
    EXPECT_EQ(window->按钮暂停->text(), "暂停");
    EXPECT_EQ(Commands(), (Lines{"SpVoice#1.Pause", "SpVoice#2.Resume"}));
    EXPECT_EQ(service.Calls("new SpVoice"), (Lines{"new SpVoice#2"}));
}

TEST_F(ReadingCommandsTest, EverySliderNotificationReachesTheEngineOnce) {
    window->滑块条语速->setFocus();
    // The rate thumb starts at 1, so two steps right give 2 and 3. The volume starts at 100: a
    // page down gives 95 and End goes back to 100. A doubled notification would add a line to the
    // list.
    QTest::keyClick(window->滑块条语速, Qt::Key_Right);
    QTest::keyClick(window->滑块条语速, Qt::Key_Right);
    window->滑块条音量->setFocus();
    QTest::keyClick(window->滑块条音量, Qt::Key_PageDown);
    QTest::keyClick(window->滑块条音量, Qt::Key_End);
    EXPECT_EQ(Commands(),
              (Lines{"SpVoice#1.Rate=2", "SpVoice#1.Rate=3", "SpVoice#1.Volume=95", "SpVoice#1.Volume=100"}));
    EXPECT_EQ(QApplication::focusWidget(), window->滑块条音量) << "a slider keeps the focus";
}

TEST_F(ReadingCommandsTest, PickingAVoiceSelectsItAndReturnsTheFocusToTheEditBox) {
    window->组合框语音库列表->setCurrentIndex(1);
    EXPECT_TRUE(Commands().empty()) << "a choice made by the program raises nothing";
    // Back to the first entry, so that the Down key makes a real change, from index 0 to 1.
    window->组合框语音库列表->setCurrentIndex(0);
    window->组合框语音库列表->setFocus();
    QTest::keyClick(window->组合框语音库列表, Qt::Key_Down);
    EXPECT_EQ(window->组合框语音库列表->currentText(), "Beta");
    EXPECT_EQ(Commands(), (Lines{"SpVoice#1.Voice=Token(Beta) byref"}));
    EXPECT_EQ(QApplication::focusWidget(), window->编辑框1);
}

TEST_F(ReadingCommandsTest, CommandsWorkWhileReadingAndClosingTheWindowEndsTheProgramAfterTheSpeech) {
    // The voice speaks for eight polls; meanwhile the user pauses, continues, moves a slider and closes the window.
    service.statusScripts[1] = std::vector<RecordingVoiceService::StatusStep>(8, {2, 0, 3});
    window->编辑框1->setPlainText("one two");
    // The click runs inside the event loop, and the later timers must still fire while the reading
    // it starts is going on.
    QTimer::singleShot(0, [this] { Click(window->按钮朗读); });
    QTimer::singleShot(150, [this] { Click(window->按钮暂停); });
    QTimer::singleShot(200, [this] { Click(window->按钮暂停); });
    QTimer::singleShot(250, [this] {
        window->滑块条音量->setFocus();
        QTest::keyClick(window->滑块条音量, Qt::Key_PageDown);
    });
    QTimer::singleShot(350, [this] { window->close(); });
    QApplication::exec();

    EXPECT_FALSE(window->isVisible());
    // Eight polls follow the script and the ninth finds it used up, which makes nine reads.
    EXPECT_EQ(service.statusReads[1], 9u) << "the loop ended only once the voice said it was done";
    EXPECT_EQ(service.Calls("Status.RunningState").size(), 9u);
    const Lines commands = Commands();
    // Skips the rate, volume and voice settings that are applied before Speak.
    EXPECT_EQ(Lines(commands.begin() + 3, commands.end()),
              (Lines{"SpVoice#1.Speak(one two,1)", "SpVoice#1.Pause", "SpVoice#1.Resume", "SpVoice#1.Volume=95",
                     "SpVoice#1.Paused"}))
        << "closed while playing: the speech goes on to its end";
}

TEST_F(ReadingCommandsTest, ClosingTheWindowWhilePausedEndsTheSpeechAndTheProgram) {
    // A voice that would speak for ever: only ending its speech ends the read.
    service.statusScripts[1] = std::vector<RecordingVoiceService::StatusStep>(1000000, {2, 0, 3});
    // In the first round the pause comes last and leaves "继续". In the second, reading after the
    // pause puts the caption back to "暂停" while the voice stays paused. Closing must end both
    // rounds.
    for (const bool pauseFirst : {false, true}) {
        SCOPED_TRACE(pauseFirst ? "暂停, then 朗读, then closed" : "朗读, 暂停, then closed");
        // The new window is loaded before the assignment destroys the previous one, so the log is
        // cleared after both.
        window = LoadMainWindow();
        service.log.clear();
        window->编辑框1->setPlainText("one two");
        QTimer::singleShot(0, [&] { Click(pauseFirst ? window->按钮暂停 : window->按钮朗读); });
        QTimer::singleShot(150, [&] { Click(pauseFirst ? window->按钮朗读 : window->按钮暂停); });
        QTimer::singleShot(350, [this] { window->close(); });
        QApplication::exec();

        EXPECT_EQ(window->按钮暂停->text(), pauseFirst ? "暂停" : "继续") << "the caption is not what counts";
        const Lines voices = service.Calls("new SpVoice");
        ASSERT_EQ(voices.size(), 1u);
        // The last command must go to the voice before the newest one: with voice 2 created during
        // the first round, that is "SpVoice#1.Paused".
        EXPECT_EQ(Commands().back(), "SpVoice#" + std::to_string(service.creations - 1) + ".Paused");
    }
}

}  // namespace
