#include "app/pdf_manuals.h"

#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace zv {

QString pdf_candidate_path(const QString& descriptions_folder, const QString& topic, const QString& language) {
    return QDir(descriptions_folder).filePath("QELT - " + topic + " - " + language.toUpper() + ".pdf");
}

PdfChoice choose_pdf(const QString& descriptions_folder, const QString& topic, const QString& language) {
    for (const QString& code : {language, QStringLiteral("en"), QStringLiteral("de")}) {
        const QString candidate = pdf_candidate_path(descriptions_folder, topic, code);
        if (QFileInfo(candidate).isFile()) return {candidate, {}};
    }
    return {{}, pdf_candidate_path(descriptions_folder, topic, language)};
}

bool open_pdf_with_default_application(const QString& path, QString& error) {
    if (platform::open_with_default_application(path)) return true;
    // The desktop service tells no reason; the file itself is what the
    // user can act on, and it reads the same in every language.
    error = QDir::toNativeSeparators(path);
    return false;
}

void _open_pdf(QWidget* parent, const QString& descriptions_folder, const QString& language, const QString& topic,
               const std::function<QString(std::string_view)>& translate, const PdfOpener& opener) {
    // The table trims its texts, so the prefixes cannot carry their own gap
    // before what follows; a line break keeps a long path readable.
    const PdfChoice choice = choose_pdf(descriptions_folder, topic, language);
    if (choice.path.isEmpty()) {
        QMessageBox::critical(parent, translate("language_popup_title_error"),
                              translate("language_popup_text_pdf_not_found_prefix") + "\n" +
                                  QDir::toNativeSeparators(choice.missing_path));
        return;
    }
    QString error;
    const bool opened = opener ? opener(choice.path, error) : open_pdf_with_default_application(choice.path, error);
    if (!opened)
        QMessageBox::critical(parent, translate("language_popup_title_error"),
                              translate("language_popup_text_pdf_open_failed") + "\n" + error);
}

}  // namespace zv
