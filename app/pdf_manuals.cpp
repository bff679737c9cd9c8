/*
 * Finds the PDF of a topic by its file name and opens it, or tells the user why that did not work.
 * _open_pdf drives the path: choose_pdf tries the names built by pdf_candidate_path, and the file
 * it finds goes to the caller's opener or to the platform's default application. No step throws or
 * shows a box of its own; failures travel back as a missing path or an error text, which _open_pdf
 * turns into a message box.
 */
#include "app/pdf_manuals.h"

#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace zv {

// The language is upper-cased because the name has to match on case-sensitive file systems:
// "Overview Symbols" with "de" gives "QELT - Overview Symbols - DE.pdf".
QString pdf_candidate_path(const QString& descriptions_folder, const QString& topic, const QString& language) {
    return QDir(descriptions_folder).filePath("QELT - " + topic + " - " + language.toUpper() + ".pdf");
}

PdfChoice choose_pdf(const QString& descriptions_folder, const QString& topic, const QString& language) {
    // The order is the preference: "fr" tries FR, EN, then DE. With "en" or "de" one name is
    // simply tested twice.
    for (const QString& code : {language, QStringLiteral("en"), QStringLiteral("de")}) {
        const QString candidate = pdf_candidate_path(descriptions_folder, topic, code);
        // A folder that happens to carry the name does not count as a hit.
        if (QFileInfo(candidate).isFile()) return {candidate, {}};
    }
    return {{}, pdf_candidate_path(descriptions_folder, topic, language)};
}

// Writes `error` only on failure; on success the caller's string stays as it was.
bool open_pdf_with_default_application(const QString& path, QString& error,
                                       const std::function<QString(std::string_view)>& translate) {
    const platform::OpenResult result = platform::open_file_with_default_application(path);
    const char* key = nullptr;
    switch (result.failure) {
        case platform::OpenFailure::none: return true;
        case platform::OpenFailure::missing: key = "language_popup_text_pdf_open_reason_missing"; break;
        case platform::OpenFailure::unreadable: key = "language_popup_text_pdf_open_reason_unreadable"; break;
        case platform::OpenFailure::no_opener: key = "language_popup_text_pdf_open_reason_no_opener"; break;
        case platform::OpenFailure::not_started: key = "language_popup_text_pdf_open_reason_not_started"; break;
    }
    error = translate(key);
    // The path goes in last, so a folder whose name contains "{program}" is shown unchanged.
    error.replace("{program}", result.opener);
    error.replace("{path}", QDir::toNativeSeparators(path));
    return false;
}

void _open_pdf(QWidget* parent, const QString& descriptions_folder, const QString& language, const QString& topic,
               const std::function<QString(std::string_view)>& translate, const PdfOpener& opener) {
    const PdfChoice choice = choose_pdf(descriptions_folder, topic, language);
    if (choice.path.isEmpty()) {
        QMessageBox::critical(parent, translate("language_popup_title_error"),
                              translate("language_popup_text_pdf_not_found_prefix") +
                                  QDir::toNativeSeparators(choice.missing_path));
        return;
    }
    QString error;
    // A custom opener has to fill `error` itself, since its text is appended directly to the
    // translated prefix below.
    const bool opened = opener ? opener(choice.path, error)
                               : open_pdf_with_default_application(choice.path, error, translate);
    if (!opened)
        QMessageBox::critical(parent, translate("language_popup_title_error"),
                              translate("language_popup_text_pdf_open_failed") + error);
}

}  // namespace zv
