#include "ui/window_loader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <thread>

#include "engine/the_engine.h"
#include "ui/desktop.h"
#include "ui/file_commands.h"
#include "ui/font_file_pages.h"
#include "ui/main_window.h"
#include "ui/reading_commands.h"
#include "ui/startup.h"

namespace {
// How long the window may take to appear before the voice list is filled all the same.
constexpr std::chrono::milliseconds kLongestWaitForScreen{200};
}  // namespace

std::unique_ptr<MainWindow> LoadMainWindow() {
    auto window = std::make_unique<MainWindow>();
    ConnectReadingCommands(*window);
    ConnectFileCommands(*window);
    // Reading aloud keeps the window working by handling its events between polls,
    // and an export speaks with the window's rate, volume and voice.
    theEngine->SetEventDispatcher([] { QCoreApplication::processEvents(); });
    // An export takes no input, but the window goes on painting itself while the file is written.
    theEngine->SetWaitDispatcher([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    theEngine->SetExportProgress([](double share) { TheDesktop().showTaskProgress(share); });
    MainWindow* shown = window.get();
    theEngine->SetVoiceSettingsApplier([shown] { ApplyVoiceSettings(*shown); });
    new FontFilePages(window.get());
    window->CentreOnScreen();
    window->show();
    // The window is put on screen before its created handler asks for the voices, which waits for the
    // engines' workers to answer; they start meanwhile. The user's input waits for the handler.
    const QDeadlineTimer limit(kLongestWaitForScreen);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (window->windowHandle()->isExposed() || limit.hasExpired()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    OnMainWindowCreated(*window);
    // Closed while it came up: the program ends as it would had the event loop been running.
    if (!window->isVisible()) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return window;
}
