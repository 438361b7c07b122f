/*
 * Turns the window's clicks, voice choices and slider moves into calls on theEngine.
 * ConnectReadingCommands ties the controls to their handlers with the window as context, so the
 * connections end with it. Reading applies the current settings first and resets the pause
 * caption, on which OnPauseClicked then decides. Closing arrives through an event filter instead
 * of a signal.
 */
#include "ui/reading_commands.h"

#include <QComboBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engine/the_engine.h"
#include "ui/main_window.h"
#include "ui/position_slider.h"
#include "ui/startup.h"

namespace {

// OnPauseClicked compares the button's text with this, so the caption the window starts with must
// match it exactly for a first click to pause.
const QString kPauseCaption = QStringLiteral("暂停");
const QString kContinueCaption = QStringLiteral("继续");

// Raises the window's closed event: watches for its close, which nothing refuses.
class CloseWatcher : public QObject {
public:
    // The window, as parent, deletes the watcher, so ConnectReadingCommands need not keep the
    // pointer.
    explicit CloseWatcher(MainWindow& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only observed: the base class returns false, so the event still reaches the window.
        if (watched == &window_ && event->type() == QEvent::Close) OnWindowClosed(window_);
        return QObject::eventFilter(watched, event);
    }

private:
    MainWindow& window_;
};

}  // namespace

void OnReadClicked(MainWindow& window) {
    ApplyVoiceSettings(window);
    window.按钮暂停->setText(kPauseCaption);
    window.编辑框1->setFocus();
    const std::string text = window.编辑框1->toPlainText().toStdString();
    // The window shows no progress: the words are tracked, and let go.
    theEngine->SpeakTracked(
        text, [](bool, std::int32_t, std::int32_t) {}, true);
}

void OnPauseClicked(MainWindow& window) {
    if (window.按钮暂停->text() == kPauseCaption) {
        theEngine->PauseSpeech();
        window.按钮暂停->setText(kContinueCaption);
    } else {
        theEngine->ResumeSpeech();
        window.按钮暂停->setText(kPauseCaption);
    }
}

void OnStopClicked(MainWindow&) { theEngine->ResetVoice(); }

void OnVoiceSelected(MainWindow& window) {
    theEngine->SelectVoice(window.组合框语音库列表->currentText().toStdString());
    window.编辑框1->setFocus();
}

void OnRateChanged(MainWindow& window) { theEngine->SetRate(window.滑块条语速->position()); }

void OnVolumeChanged(MainWindow& window) { theEngine->SetVolume(window.滑块条音量->position()); }

void OnWindowClosed(MainWindow&) { theEngine->EndPausedSpeech(); }

void ConnectReadingCommands(MainWindow& window) {
    MainWindow* w = &window;
    QObject::connect(window.按钮朗读, &QPushButton::clicked, w, [w] { OnReadClicked(*w); });
    QObject::connect(window.按钮暂停, &QPushButton::clicked, w, [w] { OnPauseClicked(*w); });
    QObject::connect(window.按钮停止, &QPushButton::clicked, w, [w] { OnStopClicked(*w); });
    // activated reports the user's choices only, so FillVoiceList can refill the list without
    // running OnVoiceSelected.
    QObject::connect(window.组合框语音库列表, &QComboBox::activated, w, [w] { OnVoiceSelected(*w); });
    QObject::connect(window.滑块条语速, &PositionSlider::positionChanged, w, [w] { OnRateChanged(*w); });
    QObject::connect(window.滑块条音量, &PositionSlider::positionChanged, w, [w] { OnVolumeChanged(*w); });
    new CloseWatcher(window);
}
