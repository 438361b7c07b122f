#pragma once

#include <QWidget>

#include "ui/file_dialog.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class PositionSlider;

/**
 * The Tessavo window: a fixed 469 × 488 window (frame included) with its
 * seventeen controls at fixed places. It holds no logic of its own: the
 * created handler and the command handlers are attached from outside.
 *
 * Keys: Tab and Shift+Tab cycle through the ten controls with a tab stop,
 * Esc closes the window from any control, Alt+O clicks the open button,
 * Enter clicks nothing.
 */
class MainWindow : public QWidget {
public:
    MainWindow();

    /** The outer size, frame included where a window manager draws one. */
    static constexpr QSize kOuterSize{469, 488};

    QLabel* 标签5;
    QLabel* 标签3;
    QPushButton* 按钮朗读;
    QPushButton* 按钮暂停;
    QPushButton* 按钮停止;
    QPushButton* 按钮输出wav;
    QComboBox* 组合框语音库列表;
    QLabel* 标签4;
    QComboBox* 组合框采样率列表;
    QLabel* 标签1;
    PositionSlider* 滑块条语速;
    QLabel* 标签2;
    PositionSlider* 滑块条音量;
    FileDialog 通用对话框1;
    QPushButton* 按钮1;
    QPlainTextEdit* 编辑框1;
    QLabel* 图片框1;

    /**
     * Puts the window's outer frame in the middle of the primary screen,
     * moved just enough to lie within the screen's available area.
     */
    void CentreOnScreen();

    /**
     * Where a frame of @p size goes on a @p screen: in its middle, moved just
     * enough to lie within @p available (what panels leave); where it cannot
     * fit, its top left corner (the title bar) stays within it.
     */
    static QPoint CentredPlace(const QRect& screen, const QRect& available, QSize size);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void SetTabOrder();
    /** Names for screen readers: what each control is, where each link goes. */
    void NameForAssistiveTechnology();
    void StackInCreationOrder();
    /** Keeps the outer size at kOuterSize once the frame around the window is known. */
    void FitOuterSize();
};
