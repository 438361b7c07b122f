#pragma once

class MainWindow;

/**
 * The reading commands: read aloud, pause and continue, stop, and the voice,
 * rate and volume controls, each acting on theEngine. The pause button's
 * caption is the only record of whether the speech is paused.
 */

/** Connects the reading commands to the window's controls. */
void ConnectReadingCommands(MainWindow& window);

/** 朗读: applies rate, volume and voice, shows "暂停" and reads the edit box aloud until it is spoken. */
void OnReadClicked(MainWindow& window);

/** 暂停/继续: pauses when the caption is "暂停" and shows "继续"; otherwise continues and shows "暂停". */
void OnPauseClicked(MainWindow& window);

/** 停止: replaces the voice by a new one, which ends the speech. */
void OnStopClicked(MainWindow& window);

/** A voice picked in the list: selects it, and the focus goes back to the edit box. */
void OnVoiceSelected(MainWindow& window);

/** The rate slider moved: its position goes to theEngine unchanged. */
void OnRateChanged(MainWindow& window);

/** The volume slider moved: its position goes to theEngine unchanged. */
void OnVolumeChanged(MainWindow& window);

/**
 * The window was closed: paused speech is ended, since nothing could
 * continue it and a read still waiting for it would keep the program alive.
 * Speech that is playing goes on to its end.
 */
void OnWindowClosed(MainWindow& window);
