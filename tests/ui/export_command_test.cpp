// The export command with the real speech service: "成功" only for a file that
// was written, a second line for one that lacks what broke the engine (run
// with the worker aborting at the word "zebra"), and the failure message for
// one that could not be finished.
#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "engine/the_engine.h"
#include "platform/platform.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/window_loader.h"
#include "tests/support/worker_folder.h"

namespace {

// The window on the real engine and speech service; the file dialog and the
// message box are the test's.
class ExportCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PlatformInitialize(), automation::Status::Ok);
        CreateTheEngine();
        window = LoadMainWindow();
    }
    void TearDown() override {
        window.reset();
        ReleaseEngine();
        PlatformUninitialize();
        TheDesktop() = saved;
    }

    const Desktop saved = TheDesktop();
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ExportCommandTest, TheMessageSaysWhetherTheFileIsWholeOrLacksWhatBrokeTheEngine) {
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

// While a file is written the window goes on handling what is not user
// input (painting, timers): the save dialog leaves no remains over it.
TEST_F(ExportCommandTest, TheWindowKeepsHandlingItsEventsWhileTheFileIsWritten) {
    TheDesktop().showFileDialog = [&](FileDialog& dialog, QWidget*) {
        return dialog.fileName = folder.filePath("long.wav"), true;
    };
    TheDesktop().showMessage = [](const QString&, const QString&, QMessageBox::Icon) {};
    QString text;
    while (text.size() < 20000) text += "A long text, so that writing it takes a while. ";
    window->编辑框1->setPlainText(text);
    QStringList seen;
    // Started before the export, due while it runs.
    QTimer::singleShot(30, [&] { seen << window->windowTitle(); });
    QTest::mouseClick(window->按钮输出wav, Qt::LeftButton);
    EXPECT_EQ(seen, QStringList{"正在转换 请稍等！"}) << "the timer was handled during the export";
}

// The speech service of this process (there is one per process) with
// espeak-ng's worker dying at "zebra" and starting no more after its first
// start: run by CTest on its own.
class FailingExportTest : public ExportCommandTest {
protected:
    void SetUp() override {
        if (!std::getenv("TESSAVO_WORKERS_START_ONCE")) GTEST_SKIP() << "needs a process of its own";
        MakeWorkerFolderThatStartsOnce(workers, std::getenv("TESSAVO_WORKER_DIR"), "tessavo-espeak-worker");
        setenv("TESSAVO_WORKER_DIR", workers.c_str(), 1);
        setenv("TESSAVO_WORKERS", "1", 1);
        ExportCommandTest::SetUp();
    }

    const std::filesystem::path workers = folder.filePath("workers").toStdString();
};

// The export ends with the failure message, and the file that was there stays as it was.
TEST_F(FailingExportTest, AnExportThatCannotBeFinishedFailsAndReplacesNothing) {
    const QString wave = folder.filePath("speech.wav");
    QFile old(wave);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the user's earlier file");
    old.close();
    QStringList messages;
    TheDesktop().showFileDialog = [&](FileDialog& dialog, QWidget*) { return dialog.fileName = wave, true; };
    TheDesktop().showMessage = [&](const QString&, const QString& text, QMessageBox::Icon) { messages << text; };
    window->编辑框1->setPlainText("Written to a zebra file.");
    QTest::mouseClick(window->按钮输出wav, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith("导出失败：" + wave)) << messages.front().toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the user's earlier file");
}

}  // namespace
