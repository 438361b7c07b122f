#pragma once

#include <memory>

class MainWindow;

/**
 * Loads the program's window: creates it with all its controls and their
 * command handlers, lets theEngine dispatch the window's events while it
 * reads aloud, centres it on the primary screen and shows it with the focus
 * in the edit box, and runs the created handler once it is on screen (the
 * voices take the engines' workers a moment to list), before any input. The
 * font files' pages are given back whenever the user leaves it alone for a
 * while (font_file_pages.h).
 */
std::unique_ptr<MainWindow> LoadMainWindow();
