#include "ui/file_commands.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <cerrno>
#include <cstring>
#include <variant>

#include "engine/the_engine.h"
#include "platform/text/text_decoding.h"
#include "ui/desktop.h"
#include "ui/main_window.h"

namespace {

const QString kTextFilter = QStringLiteral("文档txt|*.txt");
const QString kWaveFilter = QStringLiteral("声音文件（*.WAV）|*.WAV");
const QString kWindowCaption = QStringLiteral("Tessavo文本转语音");
const QString kExportingCaption = QStringLiteral("正在转换 请稍等！");
const QString kMessageTitle = QStringLiteral("信息：");

// What the user was doing with a file when the system refused.
enum class Access { Reading, Writing };

// The system's reason for @p error in plain Chinese, for the reasons a user meets when opening or saving; empty
// for others.
QString PlainChineseReason(int error, Access access) {
    const bool reading = access == Access::Reading;
    switch (error) {
    case ENOSPC: return QStringLiteral("磁盘空间不足");
    case EDQUOT: return QStringLiteral("超出了磁盘配额");
    case EROFS: return QStringLiteral("文件夹是只读的");
    case EACCES:
    case EPERM: return reading ? QStringLiteral("没有读取这个文件的权限") : QStringLiteral("没有写入这个文件夹的权限");
    case ENOENT: return reading ? QStringLiteral("文件不存在") : QStringLiteral("文件夹不存在");
    case ENOTDIR: return QStringLiteral("路径中有一部分不是文件夹");
    case EISDIR: return QStringLiteral("这是一个文件夹，不是文件");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case ENODEV: return QStringLiteral("这不是普通文件（而是管道或设备）");
    default: return {};
    }
}

// The system's reason for @p error: in the user's language where the C library has it, else in plain Chinese.
QString SystemReason(int error, Access access) {
    const QString local = QString::fromLocal8Bit(std::strerror(error));
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const bool translated = c && local != QString::fromLocal8Bit(strerror_l(error, c));
    if (c) freelocale(c);
    const QString chinese = PlainChineseReason(error, access);
    return translated || chinese.isEmpty() ? local : chinese;
}

// Why an export wrote no file, for the message's second line: the speech's own reasons, else the system's.
QString ExportFailureReason(std::int32_t error) {
    if (error == -1) return QStringLiteral("没有已安装的语音");
    if (error == -2) return QStringLiteral("语音引擎无法读完这段文字");
    if (error <= 0) return {};
    return SystemReason(error, Access::Writing);
}

// A text file's contents as the user's editor shows them, or the errno value of why it cannot be read. Only a
// regular file is read: a named pipe or a device would hold the window until someone wrote to it (ENODEV).
std::variant<QString, int> ReadText(const QString& path) {
    const int descriptor = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return errno;
    struct stat status {};
    QFile file;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int why = S_ISDIR(status.st_mode) ? EISDIR : S_ISREG(status.st_mode) ? errno : ENODEV;
        close(descriptor);
        return why;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return EIO;
    return QString::fromStdU16String(
        text::ReadableText(std::string_view(bytes.constData(), bytes.size()), text::TextLocale()));
}

// Opens a web page when the left mouse button is pressed on a control.
class LinkOpener : public QObject {
public:
    LinkOpener(QWidget* control, const char* address) : QObject(control), address_(QString::fromLatin1(address)) {
        control->installEventFilter(this);
        control->setAccessibleDescription(address_);  // a screen reader says where the link goes
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            TheDesktop().openUrl(QUrl(address_));
        return QObject::eventFilter(watched, event);
    }

private:
    QString address_;
};

}  // namespace

void OnOpenClicked(MainWindow& window) {
    FileDialog& dialog = window.通用对话框1;
    dialog.kind = FileDialog::Kind::Open;
    dialog.filter = kTextFilter;
    if (!TheDesktop().showFileDialog(dialog, &window)) return;
    const std::variant<QString, int> read = ReadText(dialog.fileName);
    if (const int* error = std::get_if<int>(&read)) {
        TheDesktop().showMessage(
            kMessageTitle,
            QStringLiteral("无法打开：") + dialog.fileName + "\n" + SystemReason(*error, Access::Reading),
            QMessageBox::Warning);
        return;
    }
    const QString& text = std::get<QString>(read);
    QPlainTextEdit* edit = window.编辑框1;
    edit->moveCursor(QTextCursor::End);
    edit->insertPlainText(text);
    edit->ensureCursorVisible();
}

void OnExportClicked(MainWindow& window) {
    FileDialog& dialog = window.通用对话框1;
    dialog.kind = FileDialog::Kind::Save;
    dialog.filter = kWaveFilter;
    dialog.defaultExtension = kWaveFilter;
    if (!TheDesktop().showFileDialog(dialog, &window)) return;
    window.setWindowTitle(kExportingCaption);
    TheDesktop().showTaskProgress(0.0);
    const QString fileName = dialog.fileName;
    const std::string text = window.编辑框1->toPlainText().toStdString();
    ExportReport report;
    const std::int32_t written = theEngine->ExportWave(fileName.toStdString(), text, &report);
    TheDesktop().showTaskProgress(std::nullopt);
    if (written != 1) {
        const QString reason = ExportFailureReason(report.error);
        TheDesktop().showMessage(kMessageTitle,
                                 QStringLiteral("导出失败：") + fileName + (reason.isEmpty() ? "" : "\n" + reason),
                                 QMessageBox::Warning);
    } else if (report.skipped > 0) {  // a file with words missing is no plain success
        TheDesktop().showMessage(kMessageTitle,
                                 QStringLiteral("成功\n（跳过了 %1 处无法朗读的文字）").arg(report.skipped),
                                 QMessageBox::NoIcon);
    } else
        TheDesktop().showMessage(kMessageTitle, QStringLiteral("成功"), QMessageBox::NoIcon);
    window.setWindowTitle(kWindowCaption);
}

void OnFormatSelected(MainWindow& window) {
    OutputFormatCode = window.组合框采样率列表->currentIndex() + 4;
    window.编辑框1->setFocus();
}

void ConnectFileCommands(MainWindow& window) {
    MainWindow* w = &window;
    QObject::connect(window.按钮1, &QPushButton::clicked, w, [w] { OnOpenClicked(*w); });
    QObject::connect(window.按钮输出wav, &QPushButton::clicked, w, [w] { OnExportClicked(*w); });
    QObject::connect(window.组合框采样率列表, &QComboBox::activated, w, [w] { OnFormatSelected(*w); });
    new LinkOpener(window.图片框1, kHomePageAddress);
    new LinkOpener(window.标签5, kVoicesPageAddress);
}
