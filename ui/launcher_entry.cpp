/*
 * Sends launcher progress as a session bus signal, remembering the last percent so that repeats
 * are dropped.
 */
#include "ui/launcher_entry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>
#include <cmath>

void ShowLauncherProgress(std::optional<double> share) {
    // The percent last shown; -1 while nothing is.
    static int shownPercent = -1;
    // 0.379 becomes 37. A share outside 0..1 is clamped first, so -1 can only mean that there is
    // none.
    const int percent = share ? static_cast<int>(std::floor(std::clamp(*share, 0.0, 1.0) * 100)) : -1;
    // Hiding before anything was shown sends nothing, since both values are -1.
    if (percent == shownPercent) return;
    shownPercent = percent;
    QDBusMessage update =
        QDBusMessage::createSignal(QStringLiteral("/io/github/tessavo/Tessavo/LauncherEntry"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties{{QStringLiteral("progress-visible"), share.has_value()}};
    // The rounded-down percent goes out, so 0.379 is sent as 0.37.
    if (share) properties.insert(QStringLiteral("progress"), percent / 100.0);
    update << QStringLiteral("application://%1.desktop").arg(QGuiApplication::desktopFileName()) << properties;
    QDBusConnection::sessionBus().send(update);
}
