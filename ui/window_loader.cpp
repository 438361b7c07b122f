#include "ui/window_loader.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "engine/the_engine.h"
#include "ui/desktop.h"
#include "ui/file_commands.h"
#include "ui/main_window.h"
#include "ui/reading_commands.h"
#include "ui/startup.h"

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
    OnMainWindowCreated(*window);
    window->CentreOnScreen();
    window->show();
    return window;
}
