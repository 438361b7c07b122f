#pragma once

#include <QStringList>

class MainWindow;

/**
 * Start-up of the window: what its created handler does before the window is
 * first shown, and the settings that every read and export hand to theEngine.
 */

/** The 36 output formats, in list order; entry k stands for the audio format k + 4. */
QStringList OutputFormatNames();

/** Fills the voice list with theEngine's voices and chooses the first one. */
void FillVoiceList(MainWindow& window);

/** Hands the rate slider's position, the volume slider's position and the chosen voice to theEngine. */
void ApplyVoiceSettings(MainWindow& window);

/** Fills the format list with the 36 output formats and chooses the first. */
void FillFormatList(MainWindow& window);

/** The window's created handler: FillVoiceList, ApplyVoiceSettings, FillFormatList. */
void OnMainWindowCreated(MainWindow& window);
