#include "ui/position_slider.h"

PositionSlider::PositionSlider(int minimum, int maximum, int initialPosition, int pageStep, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), position_(initialPosition) {
    setRange(minimum, maximum);
    setValue(initialPosition);  // the thumb shows the nearest value within the range
    setSingleStep(1);
    setPageStep(pageStep);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setFocusPolicy(Qt::StrongFocus);
    // When an action fires, sliderPosition() already holds where it leads.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction) StorePosition();
    });
    connect(this, &QAbstractSlider::sliderReleased, this, &PositionSlider::StorePosition);
}

void PositionSlider::StorePosition() {
    position_ = sliderPosition();
    emit positionChanged();
}
