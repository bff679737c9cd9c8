/*
 * Runs one export job through a batch-mode window whose dialogs are replaced by fixed answers,
 * then judges the outcome from two signs: the messages collected in `shown` and a stamp of the
 * output file taken before and after the command. The order of steps matters: the dialogs are
 * answered before the document is opened, the first stamp is taken before the command runs, and
 * both signs are read once a PNG run has ended.
 */
#include "app/batch_export.h"

#include "app/value_stream_tool.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>

#include <iostream>
#include <vector>

namespace zv {

namespace {

struct ShownMessage {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
};

// Information, question and plain boxes do not count, so they alone do not fail an export.
bool tells_failure(const ShownMessage& message) {
    return message.icon == QMessageBox::Critical || message.icon == QMessageBox::Warning;
}

void print_error(const QString& text) { std::cerr << text.toStdString() << std::endl; }

// The output as it was before the export: an information box alone does not
// prove a file was written (the Excel export's "no data" is one too).
struct FileStamp {
    bool exists = false;
    QDateTime modified;
    qint64 size = -1;
};

FileStamp stamp_of(const QString& path) {
    const QFileInfo info(path);
    // A missing file gives the default stamp, whose `exists` is false; written_since looks at that
    // flag before it compares times and sizes.
    if (!info.exists()) return {};
    return {true, info.lastModified(), info.size()};
}

bool written_since(const FileStamp& before, const QString& path) {
    const FileStamp now = stamp_of(path);
    if (!now.exists) return false;
    // Any one difference is enough. A file of 500 bytes replaced by another of 500 bytes still
    // counts through its newer time; the same time and size as before mean nothing was written.
    return !before.exists || now.modified != before.modified || now.size != before.size;
}

// The commands ask nothing of a user here: the export's file is the output,
// the vector options the defaults, every other question says no.
void answer_dialogs(ValueStreamTool& window, const QString& output, std::vector<ShownMessage>& shown) {
    DocumentDialogs& dialogs = window.document_dialogs();
    dialogs.ask_save_before_open = [] { return CloseAnswer::No; };
    dialogs.ask_save_before_new = [] { return CloseAnswer::Cancel; };
    dialogs.choose_save_path = [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; };
    dialogs.choose_open_path = []() -> std::optional<QString> { return std::nullopt; };
    // The lambda keeps its own copy of the path and ignores the proposed name and suffix, so the
    // file goes exactly where the job says.
    dialogs.choose_export_path = [output](const QString&, const QString&, const QString&,
                                          const QString&) -> std::optional<QString> { return output; };
    dialogs.choose_vector_export_options = [](bool) -> std::optional<VectorExportOptions> {
        return VectorExportOptions{};
    };
    dialogs.ask_recover_copy = [](const QString&, const QDateTime&) { return RecoveryAnswer::keep; };
    // Returns at once instead of waiting for a click; `shown` is held by reference, so the caller
    // sees the messages as they come in.
    dialogs.show_message = [&shown](QMessageBox::Icon icon, const QString&, const QString& text) {
        shown.push_back({icon, text});
    };
}

void run_export_command(ValueStreamTool& window, ExportFormat format) {
    // There is no default branch: a format without a case here would run nothing, and the job
    // would end as "was not written".
    switch (format) {
        case ExportFormat::png: window._export_to_png(); return;
        case ExportFormat::pdf: window._export_to_pdf(); return;
        case ExportFormat::svg: window._export_to_svg(); return;
        case ExportFormat::xlsx: window._export_textfields_to_excel(); return;
    }
}

// Ghostscript runs on after the PNG command returns; its outcome arrives
// through the event loop.
void wait_for_png_export(ValueStreamTool& window) {
    while (window.png_export_running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int report_failures(const std::vector<ShownMessage>& shown) {
    bool failed = false;
    // Goes through the whole list instead of stopping at the first failure, so each failing
    // message reaches standard error.
    for (const ShownMessage& message : shown)
        if (tells_failure(message)) {
            print_error(message.text);
            failed = true;
        }
    return failed ? EXIT_FAILED : 0;
}

}  // namespace

int run_batch_export(const BatchExport& job) {
    // Checked before the window is made, so a mistyped name costs no start-up and ends with the
    // usage code, not the failure code.
    if (!QFileInfo::exists(job.input)) {
        print_error(QString("zuvudever: no such document: %1").arg(job.input));
        print_error(usage_text().trimmed());
        return EXIT_USAGE;
    }
    const QString output = QFileInfo(job.output).absoluteFilePath();
    ValueStreamTool window(ValueStreamTool::StartMode::batch);
    std::vector<ShownMessage> shown;
    answer_dialogs(window, output, shown);

    if (!window.open_document(job.input)) {
        // A refusal may come as an information box (an old format): every box counts.
        for (const ShownMessage& message : shown) print_error(message.text);
        if (shown.empty()) print_error(QString("zuvudever: %1: the document could not be opened").arg(job.input));
        return EXIT_FAILED;
    }
    if (job.language) window._set_language(*job.language);

    const FileStamp before = stamp_of(output);
    run_export_command(window, job.format);
    wait_for_png_export(window);

    // `shown` still holds what came up while opening, so a warning from that step fails the job
    // too.
    if (report_failures(shown) != 0) return EXIT_FAILED;
    if (!written_since(before, output)) {
        // No failure box is left at this point, so these are messages not yet printed, such as one
        // saying there was no data.
        for (const ShownMessage& message : shown) print_error(message.text);
        if (shown.empty()) print_error(QString("zuvudever: %1 was not written").arg(job.output));
        return EXIT_FAILED;
    }
    return 0;
}

}  // namespace zv
