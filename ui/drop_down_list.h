#pragma once

#include <QComboBox>

/**
 * A drop-down list whose opened list, its own box included, is at most a
 * given height, as many rows as fit in it.
 *
 * The rows are counted from the font when the list opens, not when it is
 * made: measuring the font loads the font configuration, which would
 * otherwise hold the window back from the screen.
 */
class DropDownList : public QComboBox {
    Q_OBJECT

public:
    DropDownList(int droppedDownHeight, QWidget* parent);

    void showPopup() override;

private:
    int droppedDownHeight_;
};
