#pragma once

/**
 * Qt's own texts (the file dialog's "Open" and "Cancel", the message box's
 * buttons) in the user's language, from the translations Qt ships
 * (Debian's qt6-translations-l10n). The window's own captions are its own.
 * Call once the application object exists; a language Qt has no
 * translation for stays English.
 */
void LoadQtTranslations();
