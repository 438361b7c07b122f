/*
 * Fills the window's two lists and passes its reading settings to theEngine. OnMainWindowCreated
 * fills the voices before it applies the settings, because ApplyVoiceSettings takes the voice's
 * name from the list's current text.
 */
#include "ui/startup.h"

#include <QComboBox>

#include "engine/the_engine.h"
#include "ui/main_window.h"
#include "ui/position_slider.h"

namespace {
const char* const RateTexts[] = {"8", "11", "12", "16", "22", "24", "32", "44", "48"};
const char* const FormatSuffixes[] = {"kHZ 8 Bit Mono", "kHZ 8 Bit Stereo", "kHZ 16 Bit Mono", "kHZ 16 Bit Stereo"};
}  // namespace

QStringList OutputFormatNames() {
    QStringList names;
    // Four suffixes per rate: entry k pairs rate k / 4 with suffix k % 4, so entry 6 is "11kHZ 16
    // Bit Mono". Reordering either table changes which format an entry stands for.
    for (const char* rate : RateTexts)
        for (const char* suffix : FormatSuffixes) names << QString::fromLatin1(rate) + QString::fromLatin1(suffix);
    return names;
}

void FillVoiceList(MainWindow& window) {
    TextList voices;
    // A refill starts empty, or the voices would be listed twice.
    window.组合框语音库列表->clear();
    theEngine->ListVoices(voices);
    for (const std::string& voice : voices) window.组合框语音库列表->addItem(QString::fromStdString(voice));
    window.组合框语音库列表->setCurrentIndex(0);
}

void ApplyVoiceSettings(MainWindow& window) {
    theEngine->SetRate(window.滑块条语速->position());
    theEngine->SetVolume(window.滑块条音量->position());
    theEngine->SelectVoice(window.组合框语音库列表->currentText().toStdString());
}

void FillFormatList(MainWindow& window) {
    window.组合框采样率列表->clear();
    window.组合框采样率列表->addItems(OutputFormatNames());
    // The entry of the format an export writes until the user picks one; showing it picks nothing.
    window.组合框采样率列表->setCurrentIndex(kVoiceOwnFormatCode - 4);
}

void OnMainWindowCreated(MainWindow& window) {
    FillVoiceList(window);
    ApplyVoiceSettings(window);
    FillFormatList(window);
}
