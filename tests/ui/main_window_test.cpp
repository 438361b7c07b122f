/*
 * Checks the main window by building a real one and either reading its widgets' properties or
 * sending it key and mouse events. The first tests compare geometry, captions, palette, flags and
 * starting values with fixed tables, and need no shown window. Those that depend on focus, popups
 * or the pointer first show the window and wait until it is active, then act through QTest and
 * read the result from widget state or signal spies. Window placement is tested apart, as plain
 * arithmetic on rectangles.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>

#include "ui/main_window.h"
#include "ui/position_slider.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an untouched window,
// and text, slider positions or added list rows do not carry over to the next one.
class MainWindowTest : public ::testing::Test {
protected:
    // Focus belongs to the active window, so QApplication::focusWidget() is dependable only after
    // this wait. It can be called again in one test to bring back a window that was closed.
    void ShowWindow() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Gives an empty string both for a control of another type, such as a slider, and for a list
    // with nothing selected, which is why those rows of the table expect "".
    static QString Caption(QWidget* control) {
        if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
        if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
        if (auto* list = qobject_cast<QComboBox*>(control)) return list->currentText();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) return edit->toPlainText();
        return {};
    }
    MainWindow window;
};

TEST_F(MainWindowTest, EveryControlStandsAtItsPlaceWithItsCaption) {
    struct Row {
        const char* name;
        QWidget* control;
        QRect place;
        QString caption;
        bool tabStop;
    } table[] = {
        {"标签5", window.标签5, {368, 333, 80, 24}, "语音下载", false},
        {"标签3", window.标签3, {9, 384, 47, 24}, "语言库：", false},
        {"按钮朗读", window.按钮朗读, {112, 279, 88, 32}, "朗读", true},
        {"按钮暂停", window.按钮暂停, {224, 279, 72, 32}, "暂停", true},
        {"按钮停止", window.按钮停止, {312, 279, 72, 32}, "停止", true},
        {"按钮输出wav", window.按钮输出wav, {360, 384, 88, 48}, "输出声音", true},
        {"组合框语音库列表", window.组合框语音库列表, {65, 385, 288, 24}, "", true},
        {"标签4", window.标签4, {8, 410, 56, 24}, "采样频率：", false},
        {"组合框采样率列表", window.组合框采样率列表, {65, 413, 288, 24}, "", true},
        {"标签1", window.标签1, {8, 326, 48, 24}, "语速", false},
        {"滑块条语速", window.滑块条语速, {65, 330, 288, 24}, "", true},
        {"标签2", window.标签2, {8, 349, 48, 24}, "音量", false},
        {"滑块条音量", window.滑块条音量, {65, 353, 288, 24}, "", true},
        {"按钮1", window.按钮1, {33, 279, 64, 32}, "打开 &O", true},
        {"编辑框1", window.编辑框1, {5, 65, 452, 207}, "", true},
        {"图片框1", window.图片框1, {0, 0, 468, 60}, "", false},
    };
    for (const Row& row : table) {
        EXPECT_EQ(row.control->geometry(), row.place) << row.name;
        EXPECT_EQ(Caption(row.control), row.caption) << row.name;
        EXPECT_EQ(row.control->focusPolicy() != Qt::NoFocus, row.tabStop) << row.name;
        EXPECT_TRUE(row.control->isEnabled()) << row.name;
        // The geometry compared above is relative to the parent, so the places in the table are
        // window coordinates only while the window itself is the direct parent.
        EXPECT_EQ(row.control->parentWidget(), &window) << row.name;
    }
    // In a dialog, an auto-default button is clicked by Enter. Both properties must stay off for
    // Enter to leave the buttons alone.
    for (QPushButton* button : {window.按钮朗读, window.按钮暂停, window.按钮停止, window.按钮输出wav, window.按钮1}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
}

TEST_F(MainWindowTest, TheWindowIsAFixedSizeWindowWithCloseButtonOnly) {
    EXPECT_EQ(window.windowTitle(), "Tessavo文本转语音");
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), QSize(469, 488));
    EXPECT_EQ(window.maximumSize(), QSize(469, 488));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(MainWindowTest, ControlsStartAsTheWindowDescribesThem) {
    // Colours are compared with the window's own palette rather than with constants, so the test
    // holds under whatever theme it runs in.
    EXPECT_EQ(window.标签5->palette().color(QPalette::WindowText), window.palette().color(QPalette::Link));
    EXPECT_EQ(window.标签3->palette().color(QPalette::WindowText), window.palette().color(QPalette::WindowText));
    EXPECT_EQ(window.图片框1->pixmap().size(), QSize(468, 60));

    EXPECT_EQ(window.组合框语音库列表->count(), 0);
    ASSERT_EQ(window.组合框采样率列表->count(), 4);
    // Four formats are listed but none is chosen at the start; -1 is Qt's index for no selection.
    EXPECT_EQ(window.组合框采样率列表->currentIndex(), -1);
    const QStringList formats = {"8kHZ 8 Bit Mono", "8kHZ 8 Bit Stereo", "8kHZ 16 Bit Mono", "8kHZ 16 Bit Stereo"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(window.组合框采样率列表->itemText(i), formats[i]);
    EXPECT_FALSE(window.组合框采样率列表->isEditable());

    // position and thumb are separate values. The first slider starts at position 0, below its
    // minimum of 1, while the thumb, which cannot leave the range, stands at 1.
    struct Slider {
        const char* name;
        PositionSlider* slider;
        int minimum, maximum, position, thumb, pageStep;
    } sliders[] = {{"滑块条语速", window.滑块条语速, 1, 10, 0, 1, 1},
                   {"滑块条音量", window.滑块条音量, 1, 100, 100, 100, 5}};
    for (const Slider& row : sliders) {
        EXPECT_EQ(row.slider->minimum(), row.minimum) << row.name;
        EXPECT_EQ(row.slider->maximum(), row.maximum) << row.name;
        EXPECT_EQ(row.slider->position(), row.position) << row.name;
        EXPECT_EQ(row.slider->sliderPosition(), row.thumb) << row.name;
        EXPECT_EQ(row.slider->pageStep(), row.pageStep) << row.name;
        EXPECT_EQ(row.slider->singleStep(), 1) << row.name;
        EXPECT_EQ(row.slider->tickPosition(), QSlider::TicksBelow) << row.name;
        EXPECT_EQ(row.slider->tickInterval(), 1) << row.name;
        EXPECT_EQ(row.slider->orientation(), Qt::Horizontal) << row.name;
    }

    EXPECT_TRUE(window.编辑框1->toPlainText().isEmpty());
    EXPECT_FALSE(window.编辑框1->isReadOnly());
    EXPECT_EQ(window.编辑框1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(window.编辑框1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(window.编辑框1->tabChangesFocus());

    EXPECT_EQ(window.通用对话框1.kind, FileDialog::Kind::Open);
    EXPECT_TRUE(window.通用对话框1.fileName.isEmpty());
    EXPECT_TRUE(window.通用对话框1.filter.isEmpty());
    EXPECT_TRUE(window.通用对话框1.defaultExtension.isEmpty());
}

// In a dark theme the link takes the theme's link colour, which is readable there.
TEST(MainWindowThemeTest, TheLinkTakesTheColourOfTheThemesLinks) {
    // The palette is shared by the whole application, so it is put back at the end for later
    // tests. The window has to be built after the dark palette is set, and the check is an EXPECT
    // so that a failure still reaches the restoring line.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Link, QColor(120, 170, 255));
    QApplication::setPalette(dark);
    const MainWindow window;
    EXPECT_EQ(window.标签5->palette().color(QPalette::WindowText), QColor(120, 170, 255));
    QApplication::setPalette(saved);
}

// The window goes in the middle of the screen, moved just enough to lie within
// what the panels leave; where it cannot fit, its title bar stays on the screen.
TEST(MainWindowPlaceTest, TheWindowIsCentredWithinTheAvailableArea) {
    // With room enough, x = (1920 - 469) / 2 = 725 and y = (1080 - 488) / 2 = 296. With the panel
    // at the bottom, y would be 36 and the window would end at 524, past 500, so it moves up to
    // 500 - 488 = 12. On the low screen y would be -19; the window is taller than the 420
    // available, so its top goes to 30.
    const QSize size = MainWindow::kOuterSize;  // 469 × 488
    const struct {
        const char* what;
        QRect screen, available;
        QPoint place;
    } table[] = {
        {"room enough", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {725, 296}},
        {"a tall panel at the top", {0, 0, 800, 600}, {0, 150, 800, 450}, {165, 150}},
        {"a panel at the bottom", {0, 0, 800, 560}, {0, 0, 800, 500}, {165, 12}},
        {"a screen too low (900 pixels at scale 2)", {0, 0, 720, 450}, {0, 30, 720, 420}, {125, 30}},
        {"a second screen to the right", {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, {2325, 268}},
    };
    for (const auto& row : table)
        EXPECT_EQ(MainWindow::CentredPlace(row.screen, row.available, size), row.place) << row.what;
}

TEST_F(MainWindowTest, ControlsAreStackedInCreationOrder) {
    // The two labels overlap by a pixel: the first created lies on top.
    EXPECT_EQ(window.childAt(10, 349), window.标签1);
    // The same overlap between the sliders: the first covers rows 330 to 353 and the second begins
    // at 353. Qt puts later children on top by default, so this order does not come about by
    // itself.
    EXPECT_EQ(window.childAt(100, 353), window.滑块条语速);
}

TEST_F(MainWindowTest, TabAndShiftTabCycleThroughTheTenControlsBothWays) {
    ShowWindow();
    const std::vector<QWidget*> order = {
        window.编辑框1,          window.按钮1,       window.滑块条音量, window.滑块条语速, window.组合框采样率列表,
        window.组合框语音库列表, window.按钮输出wav, window.按钮停止,   window.按钮暂停,   window.按钮朗读};
    EXPECT_EQ(QApplication::focusWidget(), window.编辑框1) << "the caret starts in the edit box";
    // Each key goes to whichever control has the focus by then, so the loop follows the real
    // chain. The tenth step wraps round: order[10 % 10] is the edit box again.
    for (std::size_t i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i % order.size()]) << "Tab number " << i;
    }
    for (std::size_t i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        // Walks the list backwards: step 1 expects order[9] and step 10 expects order[0].
        EXPECT_EQ(QApplication::focusWidget(), order[(order.size() - i) % order.size()]) << "Shift+Tab number " << i;
    }
    EXPECT_TRUE(window.编辑框1->toPlainText().isEmpty()) << "no tab character reached the edit box";
}

TEST_F(MainWindowTest, EscClosesTheWindowFromAnyControl) {
    // The element type is spelled out because the three pointers have different types and none
    // could be deduced. Each round shows the window again, as Esc closed it in the round before.
    for (QWidget* control : std::initializer_list<QWidget*>{window.编辑框1, window.滑块条语速, window.按钮朗读}) {
        ShowWindow();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << "focus in " << control->metaObject()->className();
    }
}

// An open list is at most 160 pixels tall with its box, rows counted from the list's font, in the
// styles that let a list scroll (Fusion opens the whole list over the box instead).
TEST_F(MainWindowTest, AnOpenListShowsAsManyRowsAsFitInItsDroppedDownHeight) {
    // setStyle() does not take ownership, so the style has to outlive its use by the lists. Each
    // list is given back the application's style before this pointer destroys it.
    const std::unique_ptr<QStyle> scrolling(QStyleFactory::create(QStringLiteral("Windows")));
    ShowWindow();
    for (QComboBox* list : {window.组合框语音库列表, window.组合框采样率列表}) {
        list->setStyle(scrolling.get());
        // Tops each list up to 40 rows, counting from those it already has, so that both are too
        // long to show whole.
        for (int i = list->count(); i < 40; ++i) list->addItem(QStringLiteral("语音 %1").arg(i));
        list->showPopup();
        QWidget* popup = list->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
        // 24 is the height of the closed box. With a font 16 pixels high, for example, this gives
        // 136 / 17 = 8 rows.
        EXPECT_EQ(list->maxVisibleItems(), (160 - 24) / (list->fontMetrics().height() + 1));
        EXPECT_LT(popup->height(), 40 * list->fontMetrics().height()) << "the rest is scrolled to";
        list->hidePopup();
        list->setStyle(nullptr);
    }
}

TEST_F(MainWindowTest, EscOnAnOpenListOnlyClosesTheList) {
    ShowWindow();
    window.组合框采样率列表->setFocus();
    window.组合框采样率列表->showPopup();
    QWidget* popup = window.组合框采样率列表->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, AltOClicksTheOpenButtonWhereverTheFocusIs) {
    ShowWindow();
    QSignalSpy clicks(window.按钮1, &QPushButton::clicked);
    window.编辑框1->setFocus();
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    // wait() notices only a click that arrives while it is waiting; the count covers one already
    // delivered by the key event.
    EXPECT_TRUE(clicks.wait(1000) || clicks.count() == 1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(window.编辑框1->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, EnterClicksNoButtonAndBreaksALineInTheEditBox) {
    ShowWindow();
    for (QPushButton* button : {window.按钮朗读, window.按钮1, window.按钮输出wav}) {
        QSignalSpy clicks(button, &QPushButton::clicked);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter);
        // A button's animated click is delivered about 100 ms after the key, so counting at once
        // could miss it.
        QTest::qWait(150);
        EXPECT_EQ(clicks.count(), 0) << button->text().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), button) << "Enter does not move the focus";
    }
    window.编辑框1->setFocus();
    QTest::keyClicks(window.编辑框1, "ab");
    QTest::keyClick(window.编辑框1, Qt::Key_Return);
    QTest::keyClicks(window.编辑框1, "c");
    EXPECT_EQ(window.编辑框1->toPlainText(), "ab\nc");
}

TEST_F(MainWindowTest, ASliderReportsEveryKeyStrokeAndKeepsItsPosition) {
    ShowWindow();
    PositionSlider* rate = window.滑块条语速;
    QSignalSpy reports(rate, &PositionSlider::positionChanged);
    rate->setFocus();
    QTest::keyClick(rate, Qt::Key_Right);
    EXPECT_EQ(rate->position(), 2) << "the first move starts from the thumb at 1";
    QTest::keyClick(rate, Qt::Key_End);
    EXPECT_EQ(rate->position(), 10);
    QTest::keyClick(rate, Qt::Key_PageDown);
    EXPECT_EQ(rate->position(), 9);
    QTest::keyClick(rate, Qt::Key_Home);
    EXPECT_EQ(rate->position(), 1);
    QTest::keyClick(rate, Qt::Key_Left);
    // The value does not change here, so an ordinary valueChanged would stay silent, yet this
    // stroke is the fifth of the five reports counted below.
    EXPECT_EQ(rate->position(), 1) << "at the minimum a stroke still reports, and never 0 again";
    EXPECT_EQ(reports.count(), 5);

    PositionSlider* volume = window.滑块条音量;
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_PageDown);
    // One page step down from the starting 100 is 100 - 5.
    EXPECT_EQ(volume->position(), 95);
}

TEST_F(MainWindowTest, DraggingTheThumbReportsEachMovementAndTheRelease) {
    ShowWindow();
    PositionSlider* volume = window.滑块条音量;
    // Puts the thumb at the left end, leaving room for three moves of 40 pixels. It is done before
    // the spy exists, so it is not counted.
    volume->setValue(1);
    QSignalSpy reports(volume, &PositionSlider::positionChanged);
    QStyleOptionSlider option;
    option.initFrom(volume);
    option.minimum = volume->minimum();
    option.maximum = volume->maximum();
    option.sliderPosition = volume->sliderPosition();
    option.orientation = Qt::Horizontal;
    // The style is asked where it draws the thumb, because the press must land on it to begin a
    // drag; elsewhere on the groove it would not grab the thumb.
    const QRect handle = volume->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, volume);
    QPoint at = handle.center();
    QTest::mousePress(volume, Qt::LeftButton, {}, at);
    for (int step = 0; step < 3; ++step) {
        at += QPoint(40, 0);
        // A move event has no button of its own, but must state that the left one is held for the
        // slider to treat it as dragging.
        QMouseEvent move(QEvent::MouseMove, at, volume->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(volume, &move);
    }
    QTest::mouseRelease(volume, Qt::LeftButton, {}, at);
    // The press itself reports nothing, and the release reports once more although the thumb has
    // not moved since the third step.
    EXPECT_EQ(reports.count(), 4) << "three movements and the release";
    EXPECT_GT(volume->position(), 1);
    EXPECT_EQ(volume->position(), volume->sliderPosition());
}

}  // namespace
