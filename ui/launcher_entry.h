#pragma once

#include <optional>

/**
 * The progress of a long task on the program's entry in the desktop's
 * launcher, dock or task bar: the com.canonical.Unity.LauncherEntry signal
 * on the session bus, which KDE Plasma's task manager, GNOME's docks and
 * others read for the program of the entry's desktop file. Without a
 * session bus nothing is shown, and nothing fails.
 */

/**
 * Shows @p share (0..1) of the task done on the launcher entry, or hides the
 * progress when none. A share is sent only when its whole percent changes.
 */
void ShowLauncherProgress(std::optional<double> share);
