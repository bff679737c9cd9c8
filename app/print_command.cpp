// The print command of the main window: our dialog chooses one page or a
// poster, the toolkit's preview and print dialog choose printer, paper and
// orientation, then the area the PNG export shows is printed.

#include "app/print_dialog.h"
#include "app/value_stream_tool.h"

#include "export/swimlane_names.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <iostream>

namespace zv {
namespace {

// The orientation in which the area fills the pages best.
QPageLayout::Orientation orientation_for(const QRectF& area, const PrintChoice& choice) {
    const int columns = choice.poster ? choice.columns : 1;
    const int rows = choice.poster ? choice.rows : 1;
    return area.width() * rows >= area.height() * columns ? QPageLayout::Landscape : QPageLayout::Portrait;
}

}  // namespace

void ValueStreamTool::_print_diagram() {
    _reset_armed_element_insert();
    // The print shows the diagram as the last step left it, not a gesture's
    // half-way state.
    cancel_interrupted_gesture();
    const PngExportArea found = png_export_area(canvas_);
    if (!found.area) {
        PngExportOutcome outcome;
        outcome.status = found.status;
        const PngExportMessage message =
            png_export_message(outcome, [this](std::string_view key) { return _translate(key); });
        document_dialogs_.show_message(message.icon, _translate(message.title_key), message.text);
        return;
    }
    const QRectF area = *found.area;

    const PrintHooks hooks = print_hooks(*this);
    const auto translate = [this](std::string_view key) { return _translate(key); };
    const std::optional<PrintChoice> choice =
        hooks.choose_layout ? hooks.choose_layout() : run_print_dialog(this, PrintChoice{}, translate);
    if (!choice) {
        std::cout << "ℹ️ Drucken abgebrochen" << std::endl;
        return;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientation_for(area, *choice));
    const QString pdf_name = proposed_pdf_name(document_path(), _translate("language_default_filename_pdf"));
    printer.setDocName(QFileInfo(pdf_name).completeBaseName());
    // Without a printer the pages go to a PDF file, proposed beside the document.
    if (QPrinterInfo::availablePrinters().isEmpty() || printer.outputFormat() == QPrinter::PdfFormat) {
        const QString path = document_path();
        const QDir folder = path.isEmpty() ? QDir::current() : QFileInfo(path).dir();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.absoluteFilePath(pdf_name));
    }

    std::optional<QString> failure;
    // Swimlane names print as text, as the vector exports write them.
    const ItemRepaints names = swimlane_name_repaints(diagram_.registries.swimlanes, world_.zoom_level);
    const PagePrinter print = [&](QPrinter& target) {
        QString error;
        if (print_area(target, canvas_, area, *choice, error, names)) return true;
        std::cout << "❌ Drucken fehlgeschlagen: " << error.toStdString() << std::endl;
        failure = error;
        return false;
    };
    const bool printed = hooks.run_printer_dialogs ? hooks.run_printer_dialogs(printer, print)
                                                   : run_print_preview(this, printer, print);
    if (failure) {
        const QString text = _translate("language_popup_text_print_failed").replace("{reason}", *failure);
        document_dialogs_.show_message(QMessageBox::Critical, _translate("language_popup_title_error"), text);
        return;
    }
    std::cout << (printed ? "🖨️ Gedruckt" : "ℹ️ Drucken abgebrochen") << std::endl;
}

}  // namespace zv
