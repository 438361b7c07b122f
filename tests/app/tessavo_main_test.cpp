#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTimer>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <sys/wait.h>

#include "app/tessavo_main.h"
#include "engine/the_engine.h"
#include "platform/automation/registry.h"
#include "ui/main_window.h"

namespace {

// What the program looked like from inside, seen by hooks that run while
// TessavoMain is under way.
struct Observed {
    bool runtimeUpBeforeWindow = false;
    bool engineBeforeWindow = false;
    bool windowShown = false;
    int voices = 0;
    int formats = 0;
};
Observed observed;

// Runs as the application object comes up: checks what start-up did before
// the window, then closes the window as soon as it is shown with its voices
// listed (they are listed once it is on screen).
void WatchStartUp() {
    observed.runtimeUpBeforeWindow = automation::IsInitialized();
    observed.engineBeforeWindow = theEngine != nullptr;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<MainWindow*>(widget);
            if (!window || !window->isVisible() || window->组合框语音库列表->count() == 0) continue;
            observed.windowShown = true;
            observed.voices = window->组合框语音库列表->count();
            observed.formats = window->组合框采样率列表->count();
            poll->stop();
            window->close();
        }
    });
    poll->start(10);
}
Q_COREAPP_STARTUP_FUNCTION(WatchStartUp)

TEST(TessavoMainTest, RunsTheWindowAndTakesEverythingDownInOrder) {
    QDir::setCurrent(QDir::rootPath());
    char name[] = "tessavo";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(TessavoMain(1, argv), 0);

    EXPECT_TRUE(observed.runtimeUpBeforeWindow);
    EXPECT_TRUE(observed.engineBeforeWindow);
    EXPECT_TRUE(observed.windowShown);
    EXPECT_GT(observed.voices, 100) << "the installed espeak-ng voices";
    EXPECT_EQ(observed.formats, 36);
    EXPECT_EQ(theEngine, nullptr) << "ReleaseEngine ran";
    EXPECT_FALSE(automation::IsInitialized()) << "the runtime went down last";
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path())
        << "the current folder is the program's own";
}

std::string Output(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer;
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    if (pipe) pclose(pipe);
    return output;
}

// Speech is synthesized in worker processes: nothing of a speech engine is in the window's process.
// SDL, with the thirty libraries it brings, is loaded when a sound is first played, libsndfile and libsoxr
// when a file is first written, libzip when a book is first opened, uchardet when an encoding is first
// guessed; none at start-up.
TEST(TessavoMainTest, TheProgramDoesNotLinkTheSpeechEnginesNorWhatItLoadsWhenFirstWanted) {
    const std::string needed = Output(std::string("readelf --dynamic ") + TESSAVO_PROGRAM);
    EXPECT_NE(needed.find("libQt6Widgets"), std::string::npos) << "readelf shows the dynamic section";
    const std::string loaded = Output(std::string("ldd ") + TESSAVO_PROGRAM);
    for (const char* library : {"libSDL2", "libsndfile", "libsoxr", "libzip", "libuchardet"}) {
        EXPECT_EQ(needed.find(library), std::string::npos) << needed;
        EXPECT_EQ(loaded.find(library), std::string::npos) << loaded;
    }
    for (const char* engine : {"espeak", "flite"}) {
        EXPECT_EQ(needed.find(engine), std::string::npos) << needed;
        EXPECT_EQ(loaded.find(engine), std::string::npos) << "not even through another library:\n" << loaded;
    }
}

// Standard error and exit status of the program started without a display, with @p environment added.
std::pair<std::string, int> StartWithoutADisplay(const std::string& environment) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u TESSAVO_DEBUG QT_QPA_PLATFORM=xcb " +
                                environment + " " + TESSAVO_PROGRAM + " 2>&1 >/dev/null";
    FILE* program = popen(command.c_str(), "r");
    if (!program) return {"popen failed", -1};
    std::string output;
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), buffer.size(), program)) output += buffer.data();
    const int status = pclose(program);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(TessavoMainTest, WithoutADisplayItSaysSoInOneLineAndExitsWithMinusOne) {
    const auto [output, status] = StartWithoutADisplay("");
    EXPECT_EQ(status, 255);
    EXPECT_EQ(output, "tessavo: cannot create the window: no display to open it on (is DISPLAY set?)\n");
}

TEST(TessavoMainTest, WithoutADisplayItTellsQtsOwnAccountWhenAskedTo) {
    const auto [output, status] = StartWithoutADisplay("TESSAVO_DEBUG=1");
    EXPECT_EQ(status, 255);
    EXPECT_EQ(output.rfind("tessavo: cannot create the window: no display to open it on (is DISPLAY set?)\n", 0), 0u)
        << output;
    EXPECT_NE(output.find("tessavo: Qt said: could not connect to display"), std::string::npos) << output;
}

}  // namespace
