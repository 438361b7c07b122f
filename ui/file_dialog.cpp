/*
 * Turns the stored dialog settings into the forms Qt's file dialog takes: name filters, a suffix
 * and a folder.
 */
#include "ui/file_dialog.h"

#include <QDir>
#include <QStandardPaths>

#include <QRegularExpression>

QStringList FileDialog::QtFilters() const {
    QStringList entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken in pairs, so a description without a pattern is dropped: "a|*.txt|b" yields
    // the single entry "a (*.txt *.TXT)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << pattern.toLower();
            // A pattern without letters, such as "*.*", is the same in both cases and is listed
            // once.
            if (pattern.toUpper() != pattern.toLower()) patterns << pattern.toUpper();
        }
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return entries;
}

QString FileDialog::DefaultSuffix() const {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(defaultExtension);
    // "*.WAV" gives "WAV"; a plain "wav" has no match and is returned as it is.
    return match.hasMatch() ? match.captured(1) : defaultExtension;
}

QString FileDialog::StartingFolder() const {
    if (!initialFolder.isEmpty()) return initialFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}
