#pragma once

#include <QSlider>

/**
 * A horizontal slider that remembers the position it last reported.
 *
 * position() is what the program reads: the position stored with the
 * slider's last scroll notification (a key, a click on the channel, each
 * movement of a drag, the thumb's release), or the initial position value
 * until the first one, even where that value lies outside the range. The end
 * of a scroll gesture stores and reports nothing.
 */
class PositionSlider : public QSlider {
    Q_OBJECT

public:
    PositionSlider(int minimum, int maximum, int initialPosition, int pageStep, QWidget* parent);

    int position() const { return position_; }

signals:
    /** The position changed: emitted for every scroll notification, after storing it. */
    void positionChanged();

private:
    void StorePosition();

    int position_;
};
