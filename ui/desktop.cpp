/*
 * Supplies the real callables behind Desktop, built on Qt's own dialogs and services. A
 * FileDialog's settings are copied into a QFileDialog made for that one call, and only the chosen
 * name is copied back, so the settings object carries the state from one showing to the next.
 */
#include "ui/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>

#include "ui/file_dialog.h"
#include "ui/launcher_entry.h"

namespace {

bool ShowQtFileDialog(FileDialog& dialog, QWidget* owner) {
    QFileDialog shown(owner, dialog.title);
    const bool open = dialog.kind == FileDialog::Kind::Open;
    shown.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    shown.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = dialog.QtFilters();
    shown.setNameFilters(filters);
    // filterIndex counts from 1, so 2 selects filters[1]; an index outside the list leaves Qt's
    // own choice.
    if (dialog.filterIndex >= 1 && dialog.filterIndex <= filters.size())
        shown.selectNameFilter(filters[dialog.filterIndex - 1]);
    shown.setDirectory(dialog.StartingFolder());
    shown.setDefaultSuffix(dialog.DefaultSuffix());
    if (!dialog.fileName.isEmpty()) shown.selectFile(dialog.fileName);
    shown.setWindowModality(Qt::WindowModal);
    if (shown.exec() != QDialog::Accepted || shown.selectedFiles().isEmpty()) return false;
    // Written only on acceptance, so a cancelled dialog keeps the earlier name.
    dialog.fileName = shown.selectedFiles().first();
    return true;
}

void ShowQtMessage(const QString& title, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace

Desktop& TheDesktop() {
    // One instance handed out by reference, so a member replaced once stays replaced for later
    // callers.
    static Desktop desktop{ShowQtFileDialog, ShowQtMessage,
                           [](const QUrl& address) { QDesktopServices::openUrl(address); }, ShowLauncherProgress};
    return desktop;
}
