// The toolkit's own texts (standard buttons, file and message dialogs) follow
// the interface language.

#include "app/toolkit_translations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

QString cancel_text() {
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::No);
    return box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
}

QString no_text() {
    QDialogButtonBox box(QDialogButtonBox::No);
    return box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&'));
}

TEST(ToolkitTranslations, StandardButtonsFollowTheLanguageAndEnglishComesBack) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* language : {"de", "es"})
        if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_%1.qm").arg(QLatin1String(language))))
            GTEST_SKIP() << "no qtbase_" << language << ".qm in " << folder.toStdString();

    struct Step {
        const char* language;
        const char* cancel;
        const char* no;
    };
    // Back and forth, so that each switch replaces the one before.
    for (const Step& step : {Step{"de", "Abbrechen", "Nein"}, Step{"es", "Cancelar", "No"},
                             Step{"en", "Cancel", "No"}, Step{"es", "Cancelar", "No"},
                             Step{"de", "Abbrechen", "Nein"}, Step{"en", "Cancel", "No"}}) {
        EXPECT_TRUE(apply_toolkit_language(QString::fromLatin1(step.language))) << step.language;
        EXPECT_EQ(cancel_text(), QString::fromUtf8(step.cancel)) << step.language;
        EXPECT_EQ(no_text(), QString::fromUtf8(step.no)) << step.language;
        // The context the toolkit's message boxes and file dialogs draw their buttons from.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(step.cancel))
            << step.language;
    }
}

TEST(ToolkitTranslations, ALanguageWithoutTranslationsLeavesTheToolkitEnglish) {
    ASSERT_TRUE(apply_toolkit_language(QStringLiteral("en")));
    EXPECT_FALSE(apply_toolkit_language(QStringLiteral("xx")));
    EXPECT_EQ(cancel_text(), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace zv
