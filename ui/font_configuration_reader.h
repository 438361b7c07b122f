#pragma once

#include <thread>

/**
 * Reads the machine's font configuration on a thread of its own.
 *
 * fontconfig reads its configuration files and font caches the first time
 * text is measured, which in the window is while its controls are made,
 * after the window system has come up. The window system's own start-up
 * needs no fonts and takes about as long, so the program starts this before
 * the application object and waits for it before making the window.
 *
 * fontconfig keeps one configuration for the whole process: Qt, asking for
 * it later, is handed the one read here.
 */
class FontConfigurationReader {
public:
    /** Starts reading. */
    FontConfigurationReader();
    /** Waits until the configuration has been read (at once if it has been). */
    void Wait();

private:
    std::jthread reader_;
};
