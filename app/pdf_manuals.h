#pragma once
// The PDF documents shipped in the "Beschreibungen" folder, one per topic and
// language, opened with the system's PDF viewer.

#include <QString>

#include <functional>
#include <string_view>

class QWidget;

namespace zv {

inline constexpr const char* PDF_TOPIC_INSTRUCTIONS = "Operating Instructions";
inline constexpr const char* PDF_TOPIC_SYMBOLS = "Overview Symbols";
inline constexpr const char* PDF_TOPIC_TERMS_OF_USE = "Terms of Use and Privacy";

// "QELT - <topic> - <LANGUAGE>.pdf" in `descriptions_folder`.
QString pdf_candidate_path(const QString& descriptions_folder, const QString& topic, const QString& language);

// The file to open: the first that exists of the language in force, "en",
// "de". When none exists, `path` is empty and `missing_path` names the file
// of the language in force.
struct PdfChoice {
    QString path;
    QString missing_path;
};
PdfChoice choose_pdf(const QString& descriptions_folder, const QString& topic, const QString& language);

// Opens a file with its viewer; false with a description of what went wrong.
using PdfOpener = std::function<bool(const QString& path, QString& error)>;

// The default opener: the system's default application for the file; the
// description of a failure in the language of `translate`.
bool open_pdf_with_default_application(const QString& path, QString& error,
                                       const std::function<QString(std::string_view)>& translate);

// Opens the topic's PDF, or shows an error box (child of `parent`) when no
// language has it (`language_popup_text_pdf_not_found_prefix` directly
// followed by the path of the language in force) or the viewer does not start
// (`language_popup_text_pdf_open_failed` directly followed by the error's
// description). `opener` empty: the default.
void _open_pdf(QWidget* parent, const QString& descriptions_folder, const QString& language, const QString& topic,
               const std::function<QString(std::string_view)>& translate, const PdfOpener& opener = {});

}  // namespace zv
