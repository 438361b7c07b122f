#pragma once

#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class FileDialog;
class QWidget;

/**
 * What the window asks of the desktop: the file dialogs, message boxes, the
 * browser and the progress on the launcher entry. Each is a plain callable with the real desktop behind it;
 * tests put their own in its place to answer for the user.
 */
struct Desktop {
    /** Shows @p dialog over @p owner; true only when the user confirmed a name (then in dialog.fileName). */
    std::function<bool(FileDialog& dialog, QWidget* owner)> showFileDialog;
    /** Shows an application-modal message box without owner and waits until it is closed. */
    std::function<void(const QString& title, const QString& text, QMessageBox::Icon icon)> showMessage;
    /** Opens a web address in the user's browser. */
    std::function<void(const QUrl& address)> openUrl;
    /** Shows the share (0..1) of a long task done on the program's launcher entry; none hides it. */
    std::function<void(std::optional<double> share)> showTaskProgress;
};

/** The program's desktop, real unless a test has replaced parts of it. */
Desktop& TheDesktop();
