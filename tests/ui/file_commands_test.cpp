/*
 * Drives the main window with simulated clicks and picks, then checks the text box, the format
 * code and what the window asked of the desktop. The fixture runs the window on a recording voice
 * instead of a real speech service. ScriptedDesktop takes the place of the file dialog, the
 * message box and the page opener: a test queues its answers first, clicks, and then reads what
 * was recorded. Those hooks, the engine and the format code are global, so the fixture sets them
 * up anew for each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "engine/the_engine.h"
#include "platform/automation/registry.h"
#include "tests/support/recording_voice.h"
#include "ui/desktop.h"
#include "ui/file_commands.h"
#include "ui/main_window.h"
#include "ui/position_slider.h"
#include "ui/window_loader.h"

namespace {

// Answers the desktop's dialogs for the user and records what the window asked.
struct ScriptedDesktop {
    std::vector<QString> answers;  // file names to confirm, in order; an empty one cancels
    // Copied before the answer is filled in, so each one shows what the window offered, not what
    // the user chose.
    std::vector<FileDialog> dialogsShown;
    std::vector<std::tuple<QString, QString, QMessageBox::Icon, QString>> messages;  // with the caption meanwhile
    std::vector<QUrl> pagesOpened;
    // Must be set before a message is shown, as the message hook reads the caption through it.
    MainWindow* window = nullptr;

    // The hooks keep a pointer to this object, so it must stay in place until the saved desktop is
    // put back.
    void Install() {
        TheDesktop().showFileDialog = [this](FileDialog& dialog, QWidget*) {
            dialogsShown.push_back(dialog);
            // When the answers run out, further dialogs count as cancelled.
            const QString answer = answers.empty() ? QString() : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            if (answer.isEmpty()) return false;
            dialog.fileName = answer;
            return true;
        };
        TheDesktop().showMessage = [this](const QString& title, const QString& text, QMessageBox::Icon icon) {
            messages.emplace_back(title, text, icon, window->windowTitle());
        };
        TheDesktop().openUrl = [this](const QUrl& address) { pagesOpened.push_back(address); };
    }
};

class FileCommandsTest : public ::testing::Test {
protected:
    // The order matters: the desktop is saved before its hooks are replaced, and the fake voice is
    // registered in a running runtime before the engine is created, so that the engine finds it.
    void SetUp() override {
        saved = TheDesktop();
        automation::Initialize();
        service.Register();
        CreateTheEngine();
        window = LoadMainWindow();
        desktop.window = window.get();
        desktop.Install();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The code is a global that an earlier test may have changed.
        OutputFormatCode = 0;
    }
    // Takes things down in the reverse order: the window before the engine it works on, the engine
    // before the runtime. The recording service is a member and so outlives them all.
    void TearDown() override {
        window.reset();
        ReleaseEngine();
        automation::Uninitialize();
        TheDesktop() = saved;
    }
    // Writing replaces a file of the same name, so a table of cases can reuse one name. The file
    // is closed on return, before the window opens it.
    QString File(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    Desktop saved;
    RecordingVoiceService service;
    std::unique_ptr<MainWindow> window;
    ScriptedDesktop desktop;
    QTemporaryDir folder;
};

// Files as Chinese users' editors save them, opened under a Chinese and an
// English locale: the same text each time. Eight-bit text ends at its first
// zero byte; UTF-16 text is read whole.
TEST_F(FileCommandsTest, OpeningAppendsTheFilesTextAsTheUsersEditorShowsIt) {
    const QString paragraph = QStringLiteral(
        "今天天气很好，我们去公园散步。公园里有很多人，有的在跑步，有的在打太极拳，"
        "还有的在下棋。孩子们在草地上放风筝，老人们坐在长椅上聊天。Hello 123。");
    // The encoder writes no byte order mark by default, so the rows with a mark put it in front
    // themselves.
    const auto encoded = [&paragraph](const char* encoding) {
        QStringEncoder encoder(encoding);
        // Turned into bytes here because encode returns a lazy object that refers to the encoder,
        // which is gone after the return.
        QByteArray bytes = encoder.encode(paragraph);
        return bytes;
    };
    // The row with the zero byte gives its length, 5, since a plain string literal would end at
    // the zero.
    struct Row {
        const char* what;
        QByteArray bytes;
        QString appended;
    } table[] = {
        {"UTF-8", paragraph.toUtf8(), paragraph},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + paragraph.toUtf8(), paragraph},
        {"UTF-16LE with a mark", "\xFF\xFE" + encoded("UTF-16LE"), paragraph},
        {"UTF-16BE with a mark", "\xFE\xFF" + encoded("UTF-16BE"), paragraph},
        {"UTF-16LE without a mark", encoded("UTF-16LE"), paragraph},
        {"GB18030", encoded("GB18030"), paragraph},
        {"GBK", encoded("GBK"), paragraph},
        {"eight-bit text up to its first zero byte", QByteArray("AB\0CD", 5), "AB"},
        {"an empty file", "", ""},
    };
    const QByteArray savedLanguage = qgetenv("LANG"), savedAll = qgetenv("LC_ALL"), savedType = qgetenv("LC_CTYPE");
    // Both variables outrank LANG; empty, they count as unset, so that LANG alone decides the
    // locale in the loop.
    qputenv("LC_ALL", "");
    qputenv("LC_CTYPE", "");
    for (const char* language : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        qputenv("LANG", language);
        for (const Row& row : table) {
            // An encoding Qt lacks yields no bytes, and the row would then test an empty file
            // instead.
            ASSERT_FALSE(row.bytes.isEmpty() && !row.appended.isEmpty()) << row.what << ": Qt cannot encode it";
            // Text already in the box shows that opening adds to it rather than replacing it; the
            // cursor must end up behind the added text.
            window->编辑框1->setPlainText("old ");
            desktop.answers = {File("in.txt", row.bytes)};
            QTest::mouseClick(window->按钮1, Qt::LeftButton);
            EXPECT_EQ(window->编辑框1->toPlainText(), "old " + row.appended) << row.what << " under " << language;
            EXPECT_EQ(window->编辑框1->textCursor().position(), window->编辑框1->toPlainText().size()) << row.what;
        }
    }
    qputenv("LANG", savedLanguage);
    qputenv("LC_ALL", savedAll);
    qputenv("LC_CTYPE", savedType);
    const FileDialog& shown = desktop.dialogsShown.back();
    EXPECT_EQ(shown.kind, FileDialog::Kind::Open);
    EXPECT_EQ(shown.filter, "文档txt|*.txt");
    // The filter names only *.txt, but the list for Qt has the upper-case pattern too, as file
    // names are case-sensitive here.
    EXPECT_EQ(shown.QtFilters(), QStringList{"文档txt (*.txt *.TXT)"});
}

// A file that cannot be read adds nothing and says why, in Chinese where the system has no words of the user's; a
// named pipe is refused at once rather than waited on.
TEST_F(FileCommandsTest, OpeningTwiceAppendsTwiceAndUnreadableOrCancelledChangesNothing) {
    const QString hello = File("hello.txt", "hello");
    const QString pipe = folder.filePath("pipe.txt");
    // Opening a pipe for reading waits until someone writes to it. Nobody does here, so a plain
    // open would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray savedLanguage = qgetenv("LANG"), savedAll = qgetenv("LC_ALL");
    // LC_ALL outranks LANG, so the C library has no translated reasons to give and the window's
    // own Chinese ones are expected.
    qputenv("LC_ALL", "C");
    // One answer for each of the six clicks below; the empty one at the end cancels.
    desktop.answers = {hello, hello, folder.path(), folder.filePath("missing.txt"), pipe, ""};
    for (int i = 0; i < 6; ++i) QTest::mouseClick(window->按钮1, Qt::LeftButton);
    qputenv("LC_ALL", savedAll);
    qputenv("LANG", savedLanguage);
    EXPECT_EQ(window->编辑框1->toPlainText(), "hellohello")
        << "a folder, a missing file, a pipe and a cancel add nothing";
    // Expects the caption at the time of the message to be the one the window has now: opening a
    // file shows no busy caption.
    const auto message = [this](const QString& file, const char* reason) {
        return std::make_tuple(QString("信息："), "无法打开：" + file + "\n" + reason, QMessageBox::Warning,
                               window->windowTitle());
    };
    // Six clicks give three messages: the two files that were read and the cancelled dialog show
    // none.
    EXPECT_EQ(desktop.messages, (std::vector<std::tuple<QString, QString, QMessageBox::Icon, QString>>{
                                    message(folder.path(), "这是一个文件夹，不是文件"),
                                    message(folder.filePath("missing.txt"), "文件不存在"),
                                    message(pipe, "这不是普通文件（而是管道或设备）")}));
}

// The dialogs come in the order open, save, open. The third is cancelled, but it is recorded
// before its answer is looked at, so what it offered can still be checked.
TEST_F(FileCommandsTest, TheNameChosenInOneDialogIsOfferedByTheNextOfEitherKind) {
    const QString text = File("chosen.txt", "x");
    const QString wave = folder.filePath("out.wav");
    desktop.answers = {text, wave, ""};
    QTest::mouseClick(window->按钮1, Qt::LeftButton);
    QTest::mouseClick(window->按钮输出wav, Qt::LeftButton);
    QTest::mouseClick(window->按钮1, Qt::LeftButton);
    ASSERT_EQ(desktop.dialogsShown.size(), 3u);
    EXPECT_EQ(desktop.dialogsShown[1].fileName, text);
    EXPECT_EQ(desktop.dialogsShown[1].kind, FileDialog::Kind::Save);
    EXPECT_EQ(desktop.dialogsShown[1].DefaultSuffix(), "WAV");
    // The name is kept although the export itself cannot succeed with the recording voice.
    EXPECT_EQ(desktop.dialogsShown[2].fileName, wave);
    EXPECT_EQ(desktop.dialogsShown[2].defaultExtension, "声音文件（*.WAV）|*.WAV") << "it stays for the open dialog";
}

// The code is the entry's index plus 4: 0 gives 4, 9 gives 13 and 35 gives 39.
TEST_F(FileCommandsTest, PickingAFormatSetsItsCode) {
    struct Row {
        int index;
        int code;
    } table[] = {{0, 4}, {9, 13}, {35, 39}};
    // Filling the list while the window loads must not count as a pick.
    EXPECT_EQ(OutputFormatCode, 0);
    for (const Row& row : table) {
        window->组合框采样率列表->setCurrentIndex(row.index);
        window->组合框采样率列表->setFocus();
        // Setting the index from code does not emit activated, which Qt keeps for picks by the
        // user, so the test emits it itself. The pick must also move the focus from the list to
        // the text box.
        emit window->组合框采样率列表->activated(row.index);
        EXPECT_EQ(OutputFormatCode, row.code);
        EXPECT_EQ(QApplication::focusWidget(), window->编辑框1);
    }
}

TEST_F(FileCommandsTest, ExportShowsItsCaptionThenSuccessOrTheFailureWithTheFileName) {
    // The recording voice cannot write files: the export fails, and says so.
    const QString wave = folder.filePath("out.wav");
    desktop.answers = {wave, ""};
    QTest::mouseClick(window->按钮输出wav, Qt::LeftButton);
    QTest::mouseClick(window->按钮输出wav, Qt::LeftButton);  // cancelled: nothing at all
    ASSERT_EQ(desktop.messages.size(), 1u);
    // The last part is the caption recorded while the message was up: the busy caption is still
    // there then, and the usual one is back once the click has been handled.
    EXPECT_EQ(desktop.messages[0], std::make_tuple(QString("信息："), "导出失败：" + wave, QMessageBox::Warning,
                                                   QString("正在转换 请稍等！")));
    EXPECT_EQ(window->windowTitle(), "Tessavo文本转语音");
    EXPECT_FALSE(QFile::exists(wave));
}

TEST_F(FileCommandsTest, TheBannerAndTheDownloadLabelOpenTheirPages) {
    // Must open nothing: the two addresses expected below come from the left clicks alone.
    QTest::mouseClick(window->图片框1, Qt::RightButton);
    // A press and a release at the same point make up one click, so the banner's page opens once.
    QTest::mousePress(window->图片框1, Qt::LeftButton, {}, {10, 10});
    QTest::mouseRelease(window->图片框1, Qt::LeftButton, {}, {10, 10});
    QTest::mouseClick(window->标签5, Qt::LeftButton);
    EXPECT_EQ(desktop.pagesOpened, (std::vector<QUrl>{QUrl(kHomePageAddress), QUrl(kVoicesPageAddress)}));
}

// What a screen reader says of each control: its name (a button its caption, a slider or list the label
// beside it, which is its buddy), and for the links where they go. On Linux Qt gives a drop-down list
// the chosen entry as its name, as AT-SPI expects; its label comes through the "labelled by" relation.
TEST_F(FileCommandsTest, EveryControlHasANameForScreenReaders) {
    const struct {
        QWidget* control;
        const char* name;
        QLabel* label;
        const char* description;
    } table[] = {
        {window->按钮1, "打开 O", nullptr, ""},
        {window->按钮朗读, "朗读", nullptr, ""},
        {window->按钮暂停, "暂停", nullptr, ""},
        {window->按钮停止, "停止", nullptr, ""},
        {window->按钮输出wav, "输出声音", nullptr, ""},
        {window->滑块条语速, "语速", window->标签1, ""},
        {window->滑块条音量, "音量", window->标签2, ""},
        {window->组合框语音库列表, "语言库", window->标签3, ""},
        {window->组合框采样率列表, "采样频率", window->标签4, ""},
        {window->编辑框1, "朗读的文字", nullptr, ""},
        {window->标签5, "语音下载", nullptr, kVoicesPageAddress},
        {window->图片框1, "Tessavo 主页", nullptr, kHomePageAddress},
    };
    for (const auto& row : table) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row.control);
        ASSERT_NE(accessible, nullptr) << row.name;
        // A name set on the control itself goes first; without one, the name Qt derives is
        // compared. This lets the lists be checked too, whose derived name would be the chosen
        // entry.
        EXPECT_EQ(row.control->accessibleName().isEmpty() ? accessible->text(QAccessible::Name)
                                                          : row.control->accessibleName(),
                  QString::fromUtf8(row.name));
        // For all but the lists, the name handed to the screen reader must be the expected one as
        // well.
        if (!qobject_cast<QComboBox*>(row.control)) {
            EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(row.name));
        }
        EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(row.description)) << row.name;
        if (!row.label) continue;
        EXPECT_EQ(row.label->buddy(), row.control) << row.name;
        // Each relation pairs an interface with its kind; the row's label must be among the
        // objects on the other end.
        const auto labels = accessible->relations(QAccessible::Label);
        EXPECT_TRUE(
            std::any_of(labels.begin(), labels.end(), [&row](const auto& r) { return r.first->object() == row.label; }))
            << row.name << " is labelled by its label";
    }
}

// Without a folder of its own the dialog opens in the user's documents folder, or home without one.
TEST_F(FileCommandsTest, TheDialogStartsInTheDocumentsFolderOrHome) {
    // Empty folders stand in for the user's home and settings, so the result does not depend on
    // the account running the test.
    QTemporaryDir home, config;
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    FileDialog dialog;
    EXPECT_EQ(dialog.StartingFolder(), home.path()) << "no documents folder";
    // The folder is made before the settings name it, so that the entry points to one that exists.
    QDir(home.path()).mkpath(QStringLiteral("Papers"));
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // Closing writes out the buffered line; the next lookup reads the file from disk.
    dirs.close();
    EXPECT_EQ(dialog.StartingFolder(), home.filePath(QStringLiteral("Papers")));
    dialog.initialFolder = folder.path();
    EXPECT_EQ(dialog.StartingFolder(), folder.path()) << "a folder of its own wins";
    EXPECT_NE(FileDialog().StartingFolder(), QDir::currentPath()) << "never the program's folder";
    qputenv("HOME", savedHome);
    // An XDG_CONFIG_HOME that was not set is removed again rather than left behind as an empty
    // variable.
    if (savedConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

}  // namespace
