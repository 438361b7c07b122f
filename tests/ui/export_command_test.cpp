// The export command with the real speech service: "成功" only for a file that
// was written, a second line for one that lacks what broke the engine (run
// with the worker aborting at the word "zebra"), and the failure message for
// one that could not be finished.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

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

    // Clicks 输出声音 and answers its dialog with @p fileName, as the user would; the messages shown.
    QStringList Export(const QString& fileName) {
        QStringList messages;
        TheDesktop().showFileDialog = [&](FileDialog& dialog, QWidget*) { return dialog.fileName = fileName, true; };
        TheDesktop().showMessage = [&](const QString&, const QString& text, QMessageBox::Icon) { messages << text; };
        QTest::mouseClick(window->按钮输出wav, Qt::LeftButton);
        return messages;
    }

    const Desktop saved = TheDesktop();
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ExportCommandTest, TheMessageSaysWhetherTheFileIsWholeOrLacksWhatBrokeTheEngine) {
    const QString wave = folder.filePath("speech.wav");
    QStringList messages;
    for (const char* text : {"Written to a file.", "Written to a zebra file."}) {
        window->编辑框1->setPlainText(text);
        messages << Export(wave);
        EXPECT_GT(QFile(wave).size(), 44);
        EXPECT_EQ(window->windowTitle(), "Tessavo文本转语音");
    }
    EXPECT_EQ(messages, (QStringList{"成功", "成功\n（跳过了 1 处无法朗读的文字）"}));
}

// A long export shows its progress on the launcher entry, growing from 0 to the whole text, and hides
// it at the end.
TEST_F(ExportCommandTest, TheLauncherEntryShowsTheExportsProgress) {
    QString text;
    for (int i = 0; i < 300; ++i) text += "Sentence number " + QString::number(i) + " of a long text is written. ";
    std::vector<std::optional<double>> shown;
    TheDesktop().showTaskProgress = [&](std::optional<double> share) { shown.push_back(share); };
    window->编辑框1->setPlainText(text);
    Export(folder.filePath("long.wav"));
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), 0.0);
    EXPECT_EQ(shown.back(), std::nullopt);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end() - 1)) << "the share only grows";
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end() - 1, [](auto share) { return *share > 0.1 && *share < 0.9; }))
        << "a share on the way";
    EXPECT_GT(*shown[shown.size() - 2], 0.95) << "the whole text, at the end";
}

// What an entry of the format list says a file is: "22kHZ 16 Bit Mono" is 22050 Hz, 16 bit, 1 channel.
struct ShownFormat {
    int rate, bits, channels;
};
ShownFormat FormatOfEntry(const QString& entry) {
    static const std::map<QString, int> rates = {{"8", 8000},   {"11", 11025}, {"12", 12000},
                                                 {"16", 16000}, {"22", 22050}, {"24", 24000},
                                                 {"32", 32000}, {"44", 44100}, {"48", 48000}};
    const QStringList words = entry.split(' ');
    return {rates.at(words[0].chopped(3)), words[1].toInt(), words[3] == "Stereo" ? 2 : 1};
}

// The file as libsndfile reads it back.
ShownFormat FormatOfFile(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file) return {0, 0, 0};
    sf_close(file);
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    return {info.samplerate, subtype == SF_FORMAT_PCM_U8 ? 8 : subtype == SF_FORMAT_PCM_16 ? 16 : 0, info.channels};
}

// The format the list shows is the format written: at start, before any pick, and after one.
TEST_F(ExportCommandTest, TheFileHasTheFormatTheListShows) {
    const QString wave = folder.filePath("shown.wav");
    window->编辑框1->setPlainText("The format shown.");
    QComboBox& formats = *window->组合框采样率列表;
    for (const int pick : {-1, 5, 35}) {
        if (pick >= 0) {
            formats.setCurrentIndex(pick);
            emit formats.activated(pick);  // as a pick by the user
        }
        Export(wave);
        const ShownFormat shown = FormatOfEntry(formats.currentText());
        const ShownFormat written = FormatOfFile(wave);
        EXPECT_EQ(written.rate, shown.rate) << formats.currentText().toStdString();
        EXPECT_EQ(written.bits, shown.bits) << formats.currentText().toStdString();
        EXPECT_EQ(written.channels, shown.channels) << formats.currentText().toStdString();
    }
}

// A file that cannot be written says why on the message's second line: the
// system's reason in the user's language where the C library has it, else in
// plain Chinese. (Read-only folders and permissions cannot be met as root.)
TEST_F(ExportCommandTest, AFailedExportSaysWhyOnASecondLine) {
    const struct {
        QString fileName;
        int error;
        QString plain;
    } table[] = {
        {folder.filePath("missing/speech.wav"), ENOENT, "文件夹不存在"},
        {folder.path(), EISDIR, "这是一个文件夹，不是文件"},
        {folder.filePath("%1.wav").arg(QString(300, 'x')), ENAMETOOLONG, "文件名太长"},
    };
    window->编辑框1->setPlainText("Not to be written.");
    for (const auto& row : table) {
        const QStringList messages = Export(row.fileName);
        ASSERT_EQ(messages.size(), 1) << row.error;
        const QStringList lines = messages.front().split('\n');
        ASSERT_EQ(lines.size(), 2) << messages.front().toStdString();
        EXPECT_EQ(lines[0], "导出失败：" + row.fileName);
        const QString local = QString::fromLocal8Bit(std::strerror(row.error));
        EXPECT_TRUE(lines[1] == row.plain || lines[1] == local) << lines[1].toStdString();
    }
}

// While a file is written the window goes on handling what is not user
// input (painting, timers): the save dialog leaves no remains over it.
TEST_F(ExportCommandTest, TheWindowKeepsHandlingItsEventsWhileTheFileIsWritten) {
    QString text;
    while (text.size() < 20000) text += "A long text, so that writing it takes a while. ";
    window->编辑框1->setPlainText(text);
    QStringList seen;
    // Started before the export, due while it runs.
    QTimer::singleShot(30, [&] { seen << window->windowTitle(); });
    Export(folder.filePath("long.wav"));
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
    window->编辑框1->setPlainText("Written to a zebra file.");
    EXPECT_EQ(Export(wave), QStringList{"导出失败：" + wave + "\n语音引擎无法读完这段文字"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the user's earlier file");
}

// The speech service of this process with no synthesis workers at all: run by CTest on its own.
class NoVoiceExportTest : public ExportCommandTest {
protected:
    void SetUp() override {
        if (!std::getenv("TESSAVO_TEST_NO_WORKERS")) GTEST_SKIP() << "needs a process of its own";
        std::filesystem::create_directories(workers);
        setenv("TESSAVO_WORKER_DIR", workers.c_str(), 1);
        ExportCommandTest::SetUp();
    }

    const std::filesystem::path workers = folder.filePath("no-workers").toStdString();
};

// With no voice an export cannot speak: it fails with that reason and writes no file, rather than an
// empty file called a success.
TEST_F(NoVoiceExportTest, AnExportWithNoVoiceFailsAndWritesNothing) {
    ASSERT_EQ(window->组合框语音库列表->count(), 0);
    const QString wave = folder.filePath("speech.wav");
    window->编辑框1->setPlainText("Nobody to read this.");
    EXPECT_EQ(Export(wave), QStringList{"导出失败：" + wave + "\n没有已安装的语音"});
    EXPECT_FALSE(QFile::exists(wave));
    EXPECT_EQ(window->windowTitle(), "Tessavo文本转语音");
}

}  // namespace
