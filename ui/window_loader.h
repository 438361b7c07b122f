#pragma once

#include <memory>

class MainWindow;

/**
 * Loads the program's window: creates it with all its controls, runs its
 * created handler while it is still hidden, centres it on the primary screen
 * and shows it with the focus in the edit box.
 */
std::unique_ptr<MainWindow> LoadMainWindow();
