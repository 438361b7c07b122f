// The export command with the real speech service: "成功" only for a file that was written.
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

TEST(ExportCommandTest, ASuccessfulExportSaysSoAndTheFileIsThere) {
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
        window->编辑框1->setPlainText("Written to a file.");
        QTest::mouseClick(window->按钮输出wav, Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{"成功"});
        EXPECT_GT(QFile(wave).size(), 44);
        EXPECT_EQ(window->windowTitle(), "Tessavo文本转语音");
    }
    ReleaseEngine();
    PlatformUninitialize();
    TheDesktop() = saved;
}

}  // namespace
