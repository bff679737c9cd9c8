/*
 * Switches Qt's own texts by removing the translator in use first and then loading and installing
 * the new one, so a failed load leaves Qt's built-in English.
 */
#include "app/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace zv {
namespace {

std::unique_ptr<QTranslator>& installed_translator() {
    // installTranslator does not take ownership, so the installed object is kept alive here until
    // the next switch.
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

bool apply_toolkit_language(const QString& language) {
    auto& installed = installed_translator();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (language == QStringLiteral("en")) return true;
    auto translator = std::make_unique<QTranslator>();
    // qtbase_xx covers the widgets' dialogs and the standard buttons.
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

}  // namespace zv
