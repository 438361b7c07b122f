#include "ui/file_commands.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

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

// A text file's contents as the user's editor shows them; nothing when it cannot be read.
QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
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
    const QString text = ReadText(dialog.fileName);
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
    const QString fileName = dialog.fileName;
    const std::string text = window.编辑框1->toPlainText().toStdString();
    std::int32_t skipped = 0;
    if (theEngine->ExportWave(fileName.toStdString(), text, &skipped) != 1)
        TheDesktop().showMessage(kMessageTitle, QStringLiteral("导出失败：") + fileName, QMessageBox::Warning);
    else if (skipped > 0)  // a file with words missing is no plain success
        TheDesktop().showMessage(kMessageTitle, QStringLiteral("成功\n（跳过了 %1 处无法朗读的文字）").arg(skipped),
                                 QMessageBox::NoIcon);
    else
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
