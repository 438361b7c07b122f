// What the user sees when the speech service is missing or broken: the
// window still opens with its 36 formats, every control still works, and
// nothing hangs, crashes or leaks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <functional>

#include "engine/the_engine.h"
#include "platform/automation/registry.h"
#include "platform/platform.h"
#include "tests/support/recording_voice.h"
#include "ui/main_window.h"
#include "ui/position_slider.h"
#include "ui/window_loader.h"

namespace {

// Works the window the way a user would with what it offers so far, then closes it.
void UseAndClose(MainWindow& window) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.滑块条语速->setFocus();
    QTest::keyClick(window.滑块条语速, Qt::Key_Right);
    window.滑块条音量->setFocus();
    QTest::keyClick(window.滑块条音量, Qt::Key_PageDown);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(FaultTest, TheWindowOpensWithWhateverTheSpeechServiceCanGive) {
    struct Row {
        const char* fault;
        std::function<void(RecordingVoiceService&)> arrange;
        const char* userSees;
        int voices;
    } table[] = {
        {"no speech service registered", [](RecordingVoiceService&) {}, "an empty voice list", 0},
        {"SAPI.SpVoice cannot be created",
         [](RecordingVoiceService& s) {
             s.failCreationsFrom = 1;
             s.Register();
         },
         "an empty voice list", 0},
        {"a voice whose every call fails",
         [](RecordingVoiceService& s) {
             s.everyCallFails = true;
             s.Register();
         },
         "an empty voice list", 0},
        {"a voice whose descriptions cannot be read",
         [](RecordingVoiceService& s) {
             s.voices = {std::nullopt, std::nullopt};
             s.Register();
         },
         "two empty entries", 2},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.fault);
        automation::Initialize();
        RecordingVoiceService service;
        service.voices = {"Alpha", "Beta", "Gamma"};
        row.arrange(service);
        CreateTheEngine();
        {
            const std::unique_ptr<MainWindow> window = LoadMainWindow();
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->组合框语音库列表->count(), row.voices) << "the user sees " << row.userSees;
            EXPECT_EQ(window->组合框采样率列表->count(), 36) << "the formats are always there";
            UseAndClose(*window);
        }
        ReleaseEngine();
        EXPECT_EQ(service.liveObjects, 0) << "nothing of the speech service outlives the engine";
        automation::Uninitialize();
    }
}

// Run by CTest with TESSAVO_WORKER_DIR pointing at an empty folder: no engine can speak.
TEST(NoVoicesInstalledTest, TheWindowOpensWithAnEmptyVoiceList) {
    if (!std::getenv("TESSAVO_NO_WORKERS")) GTEST_SKIP() << "needs TESSAVO_WORKER_DIR set to an empty folder";
    ASSERT_EQ(PlatformInitialize(), automation::Status::Ok);
    CreateTheEngine();
    EXPECT_FALSE(theEngine->voiceObject.IsEmpty()) << "the voice exists, it just has nothing to speak with";
    {
        const std::unique_ptr<MainWindow> window = LoadMainWindow();
        EXPECT_EQ(window->组合框语音库列表->count(), 0);
        EXPECT_EQ(window->组合框语音库列表->currentText(), "");
        EXPECT_EQ(window->组合框采样率列表->count(), 36);
        EXPECT_EQ(theEngine->SelectVoice(""), 0);
        UseAndClose(*window);
    }
    ReleaseEngine();
    PlatformUninitialize();
}

// Run by CTest with ESPEAK_DATA_PATH pointing at an empty folder: espeak-ng cannot speak, flite can.
TEST(WithoutEspeakDataTest, TheWindowOffersTheOtherEnginesVoices) {
    if (!std::getenv("ESPEAK_DATA_PATH")) GTEST_SKIP() << "needs ESPEAK_DATA_PATH set to an empty folder";
    ASSERT_EQ(PlatformInitialize(), automation::Status::Ok);
    CreateTheEngine();
    {
        const std::unique_ptr<MainWindow> window = LoadMainWindow();
        ASSERT_EQ(window->组合框语音库列表->count(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(window->组合框语音库列表->itemText(i).endsWith("(flite)")) << i;
        UseAndClose(*window);
    }
    ReleaseEngine();
    PlatformUninitialize();
}

}  // namespace
