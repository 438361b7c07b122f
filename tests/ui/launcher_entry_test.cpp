// The launcher entry's progress as the desktop sees it: the signal on a
// session bus of the test's own (dbus-daemon), read by dbus-monitor.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include "ui/launcher_entry.h"

namespace {

class LauncherEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(bus.waitForReadyRead(10000)) << "dbus-daemon did not start";
        const QByteArray address = bus.readLine().trimmed();
        // Before the program's first use of the session bus, which stays the one it found then.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        monitor.start("dbus-monitor", {"--address", QString::fromUtf8(address),
                                       "type='signal',interface='com.canonical.Unity.LauncherEntry'"});
        ASSERT_TRUE(WaitFor("NameAcquired")) << "dbus-monitor did not start";
        QGuiApplication::setDesktopFileName("io.github.tessavo.Tessavo");
    }
    void TearDown() override {
        monitor.kill();
        monitor.waitForFinished();
        bus.kill();
        bus.waitForFinished();
    }

    // Waits until what the monitor saw holds @p text.
    bool WaitFor(const QString& text) {
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
            seen += QString::fromUtf8(monitor.readAllStandardOutput());
            if (seen.contains(text)) return true;
            monitor.waitForReadyRead(100);
        }
        return false;
    }

    QProcess bus, monitor;
    QString seen;
};

TEST_F(LauncherEntryTest, TheProgressIsSentForTheProgramsEntryAndHiddenAtTheEnd) {
    for (double share : {0.0, 0.001, 0.42, 0.425, 1.0}) ShowLauncherProgress(share);
    ShowLauncherProgress(std::nullopt);
    ASSERT_TRUE(WaitFor("boolean false")) << seen.toStdString();
    EXPECT_EQ(seen.count("member=Update"), 4) << "a share within the same percent is not sent again\n"
                                              << seen.toStdString();
    EXPECT_EQ(seen.count("string \"application://io.github.tessavo.Tessavo.desktop\""), 4);
    for (const char* progress : {"double 0\n", "double 0.42", "double 1\n"})
        EXPECT_TRUE(seen.contains(progress)) << progress << "\n" << seen.toStdString();
    EXPECT_EQ(seen.count("boolean true"), 3);
    EXPECT_LT(seen.indexOf("double 0.42"), seen.indexOf("double 1\n")) << "in order";
}

}  // namespace
