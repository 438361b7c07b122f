#pragma once

#include <QString>

/**
 * The window's one file dialog: settings kept between uses, shared by the
 * open and the save command. The chosen file name stays and is the next
 * dialog's initial name, whatever its kind.
 */
class FileDialog {
public:
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString title;             /**< empty: the platform's title for the kind */
    QString fileName;          /**< the full path last chosen */
    QString filter;            /**< "description|pattern|description|pattern..." */
    int filterIndex = 1;       /**< 1-based entry of the filter offered first */
    QString initialFolder;
    QString defaultExtension;
};
