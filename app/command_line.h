#pragma once
// The program's arguments: `zuvudever [DOCUMENT]` starts the window (opening
// DOCUMENT), `zuvudever --export OUT [--language de|en|es] IN` writes OUT from
// the document IN without a window. The toolkit's own options (-platform,
// -style, -reverse, ...) are let through for QApplication to take. Reading
// them is pure: the answer is a
// value, the caller prints and exits.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace zv {

// What the extension of the output file asks for.
enum class ExportFormat { png, pdf, svg, xlsx };

struct BatchExport {
    QString output;
    QString input;
    ExportFormat format = ExportFormat::xlsx;
    // The language of the texts written; none keeps the document's own.
    std::optional<std::string> language;
};

struct CommandLine {
    enum class Mode { interactive, batch_export, help, version, error };
    Mode mode = Mode::interactive;
    QString document;    // interactive: the document to open, empty for none
    BatchExport batch;   // batch_export
    QString error;       // error: one line, without the usage
};

// Exit codes of the program besides 0.
inline constexpr int EXIT_FAILED = 1;  // a document refused or unreadable, an export failed
inline constexpr int EXIT_USAGE = 2;   // a wrong option, a missing argument or file

// `arguments` as the process got them, the program's name first.
CommandLine parse_command_line(const QStringList& arguments);

// The format an output file's extension names (any letter case).
std::optional<ExportFormat> export_format_of(const QString& path);

QString usage_text();
QString version_text();

}  // namespace zv
