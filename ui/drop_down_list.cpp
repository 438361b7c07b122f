/*
 * Sets the row limit anew each time the list opens.
 */
#include "ui/drop_down_list.h"

#include <QFontMetrics>

DropDownList::DropDownList(int droppedDownHeight, QWidget* parent)
    : QComboBox(parent), droppedDownHeight_(droppedDownHeight) {}

void DropDownList::showPopup() {
    const int rowHeight = fontMetrics().height() + 1;
    // Height 160, box 24 and rows of 17 give 136 / 17 = 8 rows; at least one stays.
    setMaxVisibleItems(qMax(1, (droppedDownHeight_ - height()) / rowHeight));
    QComboBox::showPopup();
}
