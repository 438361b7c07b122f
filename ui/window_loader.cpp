#include "ui/window_loader.h"

#include <QCoreApplication>

#include "engine/the_engine.h"
#include "ui/main_window.h"
#include "ui/reading_commands.h"
#include "ui/startup.h"

std::unique_ptr<MainWindow> LoadMainWindow() {
    auto window = std::make_unique<MainWindow>();
    ConnectReadingCommands(*window);
    // Reading aloud keeps the window working by handling its events between polls.
    theEngine->SetEventDispatcher([] { QCoreApplication::processEvents(); });
    OnMainWindowCreated(*window);
    window->CentreOnScreen();
    window->show();
    return window;
}
