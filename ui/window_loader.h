#pragma once

#include <memory>

class MainWindow;

/**
 * Loads the program's window: creates it with all its controls and their
 * command handlers, lets theEngine dispatch the window's events while it
 * reads aloud, runs the created handler while the window is still hidden,
 * centres it on the primary screen and shows it with the focus in the edit box.
 */
std::unique_ptr<MainWindow> LoadMainWindow();
