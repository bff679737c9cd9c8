// The PDF and SVG export commands of the main window: the file dialog, the
// page and grid choice, the export, and its message. The drawing lives in
// export/vector_export; the file is put in place as a save writes.

#include "app/value_stream_tool.h"

#include "app/export_dialog.h"
#include "documents/safe_file_replace.h"
#include "export/png_export.h"
#include "export/swimlane_names.h"
#include "export/vector_export.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <iostream>

namespace zv {
namespace {

struct VectorFormat {
    bool pdf;
    const char* suffix;
    const char* menu_key;
    const char* default_name_key;
    const char* filter_key;
    const char* saved_prefix_key;
};

constexpr VectorFormat kPdf{true, "pdf", "language_menu_export_pdf", "language_default_filename_pdf",
                            "language_filedialog_filter_pdf", "language_popup_text_pdf_saved_prefix"};
constexpr VectorFormat kSvg{false, "svg", "language_menu_export_svg", "language_default_filename_svg",
                            "language_filedialog_filter_svg", "language_popup_text_svg_saved_prefix"};

// The base name of the document with the format's suffix, or the default
// name of the format when the document has none yet.
QString proposed_vector_name(const QString& document, const QString& default_name, const QString& suffix) {
    if (document.isEmpty()) return default_name;
    return QFileInfo(document).completeBaseName() + "." + suffix;
}

using Translate = std::function<QString(std::string_view key)>;

// One export: the path, the options, the file, the message. Every question
// goes through the dialog hooks, so a caller without a screen can answer
// them all.
void export_vector(const VectorFormat& format, DocumentDialogs& dialogs, const Translate& translate,
                   const canvas::ItemCanvas& canvas, const Diagram& diagram, double zoom_level, const QString& document,
                   const QString& filters) {
    const QString proposed_name =
        proposed_vector_name(document, translate(format.default_name_key), QString::fromLatin1(format.suffix));
    const QString proposed = document.isEmpty() ? proposed_name : QFileInfo(document).dir().filePath(proposed_name);
    const auto path = dialogs.choose_export_path(translate(format.menu_key), proposed, filters,
                                                 QString::fromLatin1(format.suffix));
    if (!path) {
        std::cout << "ℹ️ " << format.suffix << "-Export abgebrochen" << std::endl;
        return;
    }
    const PngExportArea area = png_export_area(canvas);
    if (!area.area) {
        const char* text = area.status == PngExportStatus::no_elements ? "language_popup_text_no_elements_export"
                                                                        : "language_popup_text_no_valid_elements";
        dialogs.show_message(QMessageBox::Warning, translate("language_popup_title_warning"), translate(text));
        return;
    }
    std::optional<VectorExportOptions> options = dialogs.choose_vector_export_options(format.pdf);
    if (!options) {
        std::cout << "ℹ️ " << format.suffix << "-Export abgebrochen" << std::endl;
        return;
    }
    // Swimlane names are written as text, not as the canvas's images of it.
    options->repaints = swimlane_name_repaints(diagram.registries.swimlanes, zoom_level);
    QString error;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const bool written = format.pdf ? write_pdf(canvas, *area.area, *path, *options, replace_file_contents, error)
                                    : write_svg(canvas, *area.area, *path, *options, replace_file_contents, error);
    QApplication::restoreOverrideCursor();
    if (written) {
        dialogs.show_message(QMessageBox::Information, translate("language_popup_title_success"),
                             translate(format.saved_prefix_key) + "\n" + *path);
        return;
    }
    QString text = translate("language_popup_text_vector_export_failed");
    text.replace("{reason}", error);
    dialogs.show_message(QMessageBox::Critical, translate("language_popup_title_error"), text);
}

// The real dialog, unless the hook was set already (tests, the command line).
void install_options_dialog(DocumentDialogs& dialogs, ValueStreamTool* window) {
    if (dialogs.choose_vector_export_options) return;
    dialogs.choose_vector_export_options = [window](bool) {
        return choose_vector_export_options(window, [window](std::string_view key) { return window->_translate(key); });
    };
}

}  // namespace

void ValueStreamTool::_export_to_pdf() {
    _reset_armed_element_insert();
    install_options_dialog(document_dialogs_, this);
    export_vector(kPdf, document_dialogs_, [this](std::string_view key) { return _translate(key); }, canvas_,
                  diagram(), world_.zoom_level, document_path(), file_filters(kPdf.filter_key, "*.pdf"));
}

void ValueStreamTool::_export_to_svg() {
    _reset_armed_element_insert();
    install_options_dialog(document_dialogs_, this);
    export_vector(kSvg, document_dialogs_, [this](std::string_view key) { return _translate(key); }, canvas_,
                  diagram(), world_.zoom_level, document_path(), file_filters(kSvg.filter_key, "*.svg"));
}

}  // namespace zv
