#include "ui/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>

#include "ui/drop_down_list.h"
#include "ui/position_slider.h"

namespace {

// A drop-down list with its open list is at least this tall.
constexpr int kDroppedDownHeight = 160;

QLabel* MakeLabel(QWidget* window, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, window);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPushButton* MakeButton(QWidget* window, const QString& caption, const QRect& place) {
    auto* button = new QPushButton(caption, window);
    button->setGeometry(place);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QComboBox* MakeList(QWidget* window, const QRect& place) {
    auto* list = new DropDownList(kDroppedDownHeight, window);
    list->setGeometry(place);
    list->setEditable(false);
    list->setInsertPolicy(QComboBox::InsertAtBottom);
    list->setFocusPolicy(Qt::StrongFocus);
    return list;
}

QPlainTextEdit* MakeEditBox(QWidget* window, const QRect& place) {
    auto* edit = new QPlainTextEdit(window);
    edit->setGeometry(place);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setTabChangesFocus(true);
    edit->setFocusPolicy(Qt::StrongFocus);
    // The selection shows only while the box has the focus.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    edit->setPalette(palette);
    return edit;
}

// One of the program's own PNG pictures. Read by the built-in PNG reader alone: otherwise Qt loads every image
// format plugin (and libjpeg) to ask whether it knows the picture better, memory the window then keeps.
QPixmap OwnPicture(const QString& resource) {
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QLabel* MakePicture(QWidget* window, const QString& resource, const QRect& place) {
    auto* picture = new QLabel(window);
    picture->setGeometry(place);
    picture->setPixmap(OwnPicture(resource));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setScaledContents(false);
    return picture;
}

}  // namespace

MainWindow::MainWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
    Q_INIT_RESOURCE(assets);  // the pictures live in this static library
    setWindowTitle(QStringLiteral("Tessavo文本转语音"));
    setWindowIcon(OwnPicture(QStringLiteral(":/tessavo/icon.png")));
    setFixedSize(kOuterSize);

    标签5 = MakeLabel(this, QStringLiteral("语音下载"), {368, 333, 80, 24});
    // A link, in the colour the user's theme gives links (blue in a light one, readable in a dark one).
    QPalette link = 标签5->palette();
    link.setColor(QPalette::WindowText, link.color(QPalette::Link));
    标签5->setPalette(link);
    标签3 = MakeLabel(this, QStringLiteral("语言库："), {9, 384, 47, 24});
    按钮朗读 = MakeButton(this, QStringLiteral("朗读"), {112, 279, 88, 32});
    按钮暂停 = MakeButton(this, QStringLiteral("暂停"), {224, 279, 72, 32});
    按钮停止 = MakeButton(this, QStringLiteral("停止"), {312, 279, 72, 32});
    按钮输出wav = MakeButton(this, QStringLiteral("输出声音"), {360, 384, 88, 48});
    组合框语音库列表 = MakeList(this, {65, 385, 288, 24});
    标签4 = MakeLabel(this, QStringLiteral("采样频率："), {8, 410, 56, 24});
    组合框采样率列表 = MakeList(this, {65, 413, 288, 24});
    组合框采样率列表->addItems({QStringLiteral("8kHZ 8 Bit Mono"), QStringLiteral("8kHZ 8 Bit Stereo"),
                                QStringLiteral("8kHZ 16 Bit Mono"), QStringLiteral("8kHZ 16 Bit Stereo")});
    组合框采样率列表->setCurrentIndex(-1);
    标签1 = MakeLabel(this, QStringLiteral("语速"), {8, 326, 48, 24});
    滑块条语速 = new PositionSlider(1, 10, 0, 1, this);
    滑块条语速->setGeometry(65, 330, 288, 24);
    标签2 = MakeLabel(this, QStringLiteral("音量"), {8, 349, 48, 24});
    滑块条音量 = new PositionSlider(1, 100, 100, 5, this);
    滑块条音量->setGeometry(65, 353, 288, 24);
    按钮1 = MakeButton(this, QStringLiteral("打开 &O"), {33, 279, 64, 32});
    编辑框1 = MakeEditBox(this, {5, 65, 452, 207});
    图片框1 = MakePicture(this, QStringLiteral(":/tessavo/banner.png"), {0, 0, 468, 60});

    StackInCreationOrder();
    SetTabOrder();
    NameForAssistiveTechnology();
    编辑框1->setFocus();

    // Esc closes the window whichever control has the focus: the key is
    // taken before the control sees it. An open drop-down list is a popup
    // window of its own, so Esc there closes only the list.
    QApplication::instance()->installEventFilter(this);
}

void MainWindow::StackInCreationOrder() {
    // A control lies above those created after it.
    const QWidgetList controls = {
        标签5, 标签3,      按钮朗读, 按钮暂停,   按钮停止, 按钮输出wav, 组合框语音库列表, 标签4, 组合框采样率列表,
        标签1, 滑块条语速, 标签2,    滑块条音量, 按钮1,    编辑框1,     图片框1};
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) (*it)->raise();
}

void MainWindow::NameForAssistiveTechnology() {
    // Each slider and list is named by the label beside it, without its colon, and is that label's buddy.
    const std::pair<QLabel*, QWidget*> labelled[] = {
        {标签1, 滑块条语速}, {标签2, 滑块条音量}, {标签3, 组合框语音库列表}, {标签4, 组合框采样率列表}};
    for (const auto& [label, control] : labelled) {
        label->setBuddy(control);
        control->setAccessibleName(label->text().remove(QStringLiteral("：")));
    }
    编辑框1->setAccessibleName(QStringLiteral("朗读的文字"));
    标签5->setAccessibleName(QStringLiteral("语音下载"));
    图片框1->setAccessibleName(QStringLiteral("Tessavo 主页"));
}

void MainWindow::SetTabOrder() {
    const QWidgetList order = {编辑框1,          按钮1,       滑块条音量, 滑块条语速, 组合框采样率列表,
                               组合框语音库列表, 按钮输出wav, 按钮停止,   按钮暂停,   按钮朗读};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

void MainWindow::CentreOnScreen() {
    const QScreen& screen = *QGuiApplication::primaryScreen();
    move(CentredPlace(screen.geometry(), screen.availableGeometry(), kOuterSize));
}

QPoint MainWindow::CentredPlace(const QRect& screen, const QRect& available, QSize size) {
    const QPoint centred(screen.left() + (screen.width() - size.width()) / 2,
                         screen.top() + (screen.height() - size.height()) / 2);
    return {std::max(std::min(centred.x(), available.right() + 1 - size.width()), available.left()),
            std::max(std::min(centred.y(), available.bottom() + 1 - size.height()), available.top())};
}

bool MainWindow::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        auto* control = qobject_cast<QWidget*>(receiver);
        if (control && control->window() == this) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(receiver, event);
}

bool MainWindow::event(QEvent* event) {
    // A window manager tells the frame's size only once the window is up.
    if (event->type() == QEvent::Show || event->type() == QEvent::Move) FitOuterSize();
    return QWidget::event(event);
}

void MainWindow::FitOuterSize() {
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = kOuterSize - frame;
    if (size() != client) setFixedSize(client);
}
