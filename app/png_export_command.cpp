// The PNG export command of the main window: the file dialog, a busy cursor
// while Ghostscript runs (the window keeps responding), and the message of
// the outcome. The area, the PostScript and the Ghostscript run live in
// export/png_export; the finished PNG is put in place as a save writes.

#include "app/value_stream_tool.h"

#include "documents/safe_file_replace.h"
#include "export/png_export.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <iostream>

namespace zv {

void ValueStreamTool::_export_to_png() {
    _reset_armed_element_insert();
    // One export at a time: a second one says why nothing happens.
    if (png_export_job_) {
        std::cout << "ℹ️ PNG-Export läuft noch; kein zweiter" << std::endl;
        document_dialogs_.show_message(QMessageBox::Warning, _translate("language_popup_title_warning"),
                                       _translate("language_popup_text_png_export_running"));
        return;
    }
    const QString path = document_path();
    const QString proposed_name = proposed_png_name(path, _translate("language_default_filename_png"));
    const QString proposed = path.isEmpty() ? proposed_name : QFileInfo(path).dir().filePath(proposed_name);
    const QString filters = file_filters("language_filedialog_filter_png", "*.png");
    const auto chosen =
        document_dialogs_.choose_export_path(_translate("language_menu_export_png"), proposed, filters, "png");
    if (!chosen) {
        std::cout << "ℹ️ PNG-Export abgebrochen" << std::endl;
        return;
    }
    PngExportOptions options = png_export_options_;
    options.replace_file = replace_file_contents;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    png_export_job_ = new PngExportJob(
        canvas_, *chosen,
        [this](const PngExportOutcome& outcome) {
            QApplication::restoreOverrideCursor();
            png_export_job_->deleteLater();
            png_export_job_ = nullptr;
            const PngExportMessage message =
                png_export_message(outcome, [this](std::string_view key) { return _translate(key); });
            document_dialogs_.show_message(message.icon, _translate(message.title_key), message.text);
        },
        std::move(options), this);
    png_export_job_->start();
}

}  // namespace zv
