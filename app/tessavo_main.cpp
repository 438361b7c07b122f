#include "app/tessavo_main.h"

#include <QApplication>
#include <QStringList>

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/the_engine.h"
#include "platform/language/pronunciations.h"
#include "platform/platform.h"
#include "platform/process/log.h"
#include "platform/process/termination.h"
#include "ui/font_configuration_reader.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/window_loader.h"

namespace {

// Qt reports a window system it cannot reach as a fatal error and aborts.
// While the application object comes up, its messages are held back: a fatal
// one ends the program the way a window that cannot be created should (Qt's
// own account of it follows with TESSAVO_DEBUG), and the others are passed on
// once the window system is there.
QStringList heldMessages;
QtMessageHandler passOn = nullptr;

void HoldWindowSystemMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        heldMessages << message;
        return;
    }
    std::fputs("tessavo: cannot create the window: no display to open it on (is DISPLAY set?)\n", stderr);
    for (const QString& held : heldMessages) logging::Note("Qt said: %s", qUtf8Printable(held));
    logging::Note("Qt said: %s", qUtf8Printable(message));
    PlatformUninitialize();
    std::_Exit(-1);
}

// The program's texts are UTF-8. Where the user's locale is not installed,
// the C library falls back to plain ASCII, and the window system would be
// handed a garbled title: characters are then handled as in C.UTF-8.
void HandleCharactersAsUtf8() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void ChangeToProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) std::filesystem::current_path(program.parent_path(), error);
}

}  // namespace

int TessavoMain(int argc, char** argv) {
    // Ctrl+C and kill end the program at any moment, a long export included.
    termination::InstallHandlers();
    PlatformInitialize();
    // The voices skip the broken lines of the user's pronunciation list; the user is told which.
    for (const std::string& problem : language::ReadPronunciations(language::PronunciationsPath()).problems)
        std::fprintf(stderr, "tessavo: %s\n", problem.c_str());
    ChangeToProgramFolder();
    CreateTheEngine();

    {
        FontConfigurationReader fonts;
        passOn = qInstallMessageHandler(HoldWindowSystemMessages);
        QApplication application(argc, argv);
        // Window managers (Wayland's too) match the window to its desktop entry and icon by these.
        QApplication::setApplicationName(QStringLiteral("tessavo"));
        QApplication::setApplicationVersion(QStringLiteral(TESSAVO_VERSION));
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tessavo.Tessavo"));
        qInstallMessageHandler(passOn);
        for (const QString& message : std::exchange(heldMessages, {})) qWarning().noquote() << message;
        HandleCharactersAsUtf8();  // after the application object, which takes the user's locale
        LoadQtTranslations();
        fonts.Wait();

        // The window lives through the whole loop; closing it only hides it.
        const std::unique_ptr<MainWindow> window = LoadMainWindow();
        QApplication::exec();
    }

    ReleaseEngine();
    PlatformUninitialize();
    return 0;
}
