#pragma once

#include <QString>
#include <QStringList>

/**
 * The window's one file dialog: settings kept between uses, shared by the
 * open and the save command. The chosen file name stays and is the next
 * dialog's initial name, whatever its kind. Shown through the desktop
 * (see desktop.h).
 */
class FileDialog {
public:
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString title;         /**< empty: the platform's title for the kind */
    QString fileName;      /**< the full path last chosen */
    QString filter;        /**< "description|pattern|description|pattern..." */
    int filterIndex = 1;   /**< 1-based entry of the filter offered first */
    QString initialFolder; /**< empty: see StartingFolder */
    QString defaultExtension;

    /**
     * The filter as Qt's "description (patterns)" entries. Patterns match
     * without regard to letter case: each is offered in lower and upper case,
     * so "*.txt" also shows "X.TXT".
     */
    QStringList QtFilters() const;

    /**
     * The extension given to a name typed without one: the extension of the
     * default extension setting's first "*.ext" pattern, or the setting itself.
     */
    QString DefaultSuffix() const;

    /**
     * The folder the dialog opens in: the initial folder when one is set,
     * else the user's documents folder (XDG), else the home folder — never
     * the program's own folder, which is the current one.
     */
    QString StartingFolder() const;
};
