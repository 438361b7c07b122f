// The export command with the real speech service: "成功" only for a file that
// was written, and a second line for one that lacks what broke the engine
// (run with the worker aborting at the word "zebra").
#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "engine/the_engine.h"
#include "platform/platform.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/window_loader.h"

namespace {

TEST(ExportCommandTest, TheMessageSaysWhetherTheFileIsWholeOrLacksWhatBrokeTheEngine) {
    const Desktop saved = TheDesktop();
    ASSERT_EQ(PlatformInitialize(), automation::Status::Ok);
    CreateTheEngine();
    {
        QTemporaryDir folder;
        const std::unique_ptr<MainWindow> window = LoadMainWindow();
        const QString wave = folder.filePath("speech.wav");
        QStringList messages;
        TheDesktop().showFileDialog = [&](FileDialog& dialog, QWidget*) { return dialog.fileName = wave, true; };
        TheDesktop().showMessage = [&](const QString&, const QString& text, QMessageBox::Icon) { messages << text; };
        for (const char* text : {"Written to a file.", "Written to a zebra file."}) {
            window->编辑框1->setPlainText(text);
            QTest::mouseClick(window->按钮输出wav, Qt::LeftButton);
            EXPECT_GT(QFile(wave).size(), 44);
            EXPECT_EQ(window->windowTitle(), "Tessavo文本转语音");
        }
        EXPECT_EQ(messages, (QStringList{"成功", "成功\n（跳过了 1 处无法朗读的文字）"}));
    }
    ReleaseEngine();
    PlatformUninitialize();
    TheDesktop() = saved;
}

}  // namespace
