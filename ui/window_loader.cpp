#include "ui/window_loader.h"

#include "ui/main_window.h"
#include "ui/startup.h"

std::unique_ptr<MainWindow> LoadMainWindow() {
    auto window = std::make_unique<MainWindow>();
    OnMainWindowCreated(*window);
    window->CentreOnScreen();
    window->show();
    return window;
}
