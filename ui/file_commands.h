#pragma once

class MainWindow;

/**
 * The file and link commands: append a text file to the edit box, speak the
 * edit box into a WAV file, choose the output format, and the two web links.
 */

/** The program's home page, opened by the banner. */
inline constexpr char kHomePageAddress[] = "https://github.com/tessavo/tessavo";
/** A page listing the voices and languages espeak-ng can speak, opened by 语音下载. */
inline constexpr char kVoicesPageAddress[] = "https://github.com/espeak-ng/espeak-ng/blob/master/docs/languages.md";

/** Connects the file and link commands to the window's controls. */
void ConnectFileCommands(MainWindow& window);

/**
 * 打开: lets the user choose a text file and appends its text (up to a zero
 * byte) to the edit box. A file that cannot be read, or is no regular file
 * (a named pipe, a device), is told in a message with the reason instead.
 */
void OnOpenClicked(MainWindow& window);

/** 输出声音: lets the user choose a WAV file name and speaks the edit box into it. */
void OnExportClicked(MainWindow& window);

/** A format picked in the list: OutputFormatCode becomes its index + 4; focus back to the edit box. */
void OnFormatSelected(MainWindow& window);
