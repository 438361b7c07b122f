// Qt's own dialogs in the user's language. Run by CTest under zh_CN and de_DE.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>

#include "ui/qt_translations.h"

namespace {

TEST(QtTranslationsTest, TheFileDialogSpeaksTheUsersLanguage) {
    // Translations are loaded before the dialog is built, because its texts are looked up as it is
    // set up.
    LoadQtTranslations();
    const struct {
        const char* language;
        const char* title;
        const char* cancel;
    } table[] = {{"zh", "打开", "取消"}, {"de", "Öffnen", "Abbrechen"}};
    // Only the start of the locale name is compared, so "zh_CN" finds the "zh" row. Under any
    // other language the test is skipped rather than failed.
    const auto row = std::find_if(std::begin(table), std::end(table),
                                  [](const auto& r) { return QLocale().name().startsWith(QLatin1String(r.language)); });
    if (row == std::end(table)) GTEST_SKIP() << "run under zh_CN or de_DE, not " << QLocale().name().toStdString();
    QFileDialog dialog;
    // A native dialog would bring the platform's own texts and no QDialogButtonBox to look into.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(row->title));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(row->cancel));
}

}  // namespace
