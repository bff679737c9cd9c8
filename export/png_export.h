#pragma once
// The PNG export: the canvas writes the area around the elements as
// PostScript into a temporary file, Ghostscript turns it into a PNG at
// 300 dpi. Ghostscript runs as a separate process started asynchronously, so
// the window keeps responding; one that hangs is stopped after a time limit.
// It writes into a private temporary folder; only a whole PNG is then put at
// the chosen path, the way a save writes, so a failed or stopped export
// leaves an existing file there as it was.
//
// The window does the dialogs: it proposes the name, asks for the path,
// starts a PngExportJob, shows a busy cursor until the job reports, then
// shows png_export_message() of the outcome.

#include "canvas/item_canvas.h"

#include <QMessageBox>
#include <QObject>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// The kind tags of the items that set the exported area. Rhombs and
// swimlanes do not: they show only where they lie within it.
inline constexpr std::string_view PNG_EXPORT_KIND_TAGS[] = {"box",   "node",    "marker",     "connector",
                                                            "frame", "meander", "meander_sum"};
inline constexpr double PNG_EXPORT_MARGIN = 20.0;
inline constexpr int PNG_EXPORT_DPI = 300;
inline constexpr int PNG_EXPORT_DEFAULT_TIMEOUT_MS = 120'000;

// The base name of `current_file_name` without its extension, then ".png";
// `default_name` (the translation of language_default_filename_png) when
// there is no current file name.
QString proposed_png_name(const QString& current_file_name, const QString& default_name);

enum class PngExportStatus {
    saved,
    no_elements,         // no item with one of the kind tags
    no_valid_elements,   // none of them has a bounding box
    postscript_failed,   // the canvas could not write the PostScript (detail: the reason)
    postscript_empty,    // the PostScript file is empty or its size unknown
    ghostscript_missing, // not on the program search path (detail: the name looked for)
    conversion_failed,   // Ghostscript's exit code was not 0 (exit_code, std_err)
    png_not_found,       // exit code 0, but no PNG file
    ghostscript_error,   // it did not start or crashed (detail: the reason)
    timed_out,           // stopped after the time limit (timeout_ms)
    png_write_failed,    // the PNG could not be put at the chosen path (detail: the reason)
};

struct PngExportOutcome {
    PngExportStatus status = PngExportStatus::saved;
    QString png_path;
    QString detail;
    int exit_code = 0;
    QString std_out;
    QString std_err;
    int timeout_ms = 0;
};

// Either the area to export (canvas coordinates, margin included) or the
// warning that stops the export.
struct PngExportArea {
    std::optional<QRectF> area;
    PngExportStatus status = PngExportStatus::saved;  // no_elements or no_valid_elements without an area
};

// Union of the bounding boxes of the items with the kind tags, skipping items
// without one, widened by the margin on every side.
PngExportArea png_export_area(const canvas::ItemCanvas& canvas);

// A new empty file ending in ".ps" in the system's temporary folder, closed
// and kept; empty string when it cannot be made (`error` says why).
QString create_temporary_postscript_file(QString& error);

// Writes `area` of the canvas as PostScript into the file at `path`.
bool write_postscript_file(const canvas::ItemCanvas& canvas, const QRectF& area, const QString& path, QString& error);

// Ghostscript's arguments for turning `postscript_path` into `png_path`.
// Ghostscript reads "%d" in an output name as a page number, so each "%" of
// `png_path` is doubled to stand for itself.
QStringList ghostscript_arguments(const QString& png_path, const QString& postscript_path);

// The message box of an outcome: icon, title key, and the text in the
// language of `translate` (key -> translation).
struct PngExportMessage {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::string title_key;
    QString text;
};
PngExportMessage png_export_message(const PngExportOutcome& outcome,
                                    const std::function<QString(std::string_view key)>& translate);

// The Ghostscript-missing text naming `program`, the console program looked
// for (empty: the platform's), and where the platform's own is missing, the
// package of the system's software that brings it.
QString ghostscript_missing_text(const QString& program,
                                 const std::function<QString(std::string_view key)>& translate);

// Puts `bytes` in place as the whole new content of `target`, or leaves the
// target as it was and says why (the window passes the documents' safe file
// replace). Without one the export reports png_write_failed.
using ReplaceFileContents =
    std::function<bool(const QString& target, std::string_view bytes, std::string& error)>;

struct PngExportOptions {
    // Looked up on the program search path (or used as it stands when it is a
    // path); empty means platform::ghostscript_program().
    QString ghostscript_program;
    int timeout_ms = PNG_EXPORT_DEFAULT_TIMEOUT_MS;
    ReplaceFileContents replace_file;
};

// One export from the canvas to `png_path`. start() does the steps up to
// Ghostscript at once, then returns; `done` is called exactly once, from the
// event loop, with the outcome, after the temporary files are gone. The job
// may be deleted in `done` (deleteLater) or at any time: a Ghostscript
// still running is then killed and the temporary file removed, without a
// call of `done`.
class PngExportJob : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const PngExportOutcome&)>;

    PngExportJob(const canvas::ItemCanvas& canvas, QString png_path, Done done, PngExportOptions options = {},
                 QObject* parent = nullptr);
    ~PngExportJob() override;

    void start();
    bool running() const { return started_ && !finished_; }
    // The temporary PostScript file while it exists (empty otherwise).
    QString temporary_file() const { return postscript_path_; }
    // The private folder Ghostscript writes into while it runs (empty otherwise).
    QString output_folder() const { return output_dir_ ? output_dir_->path() : QString(); }

private:
    void finish(PngExportOutcome outcome);
    void on_process_finished(int exit_code, QProcess::ExitStatus status);
    void on_process_error(QProcess::ProcessError error);
    void on_timeout();
    bool create_output_folder(QString& error);
    PngExportOutcome place_png(PngExportOutcome outcome);
    void remove_temporary_file();

    const canvas::ItemCanvas& canvas_;
    QString png_path_;
    Done done_;
    PngExportOptions options_;
    QProcess* process_ = nullptr;
    QTimer timer_;
    QString postscript_path_;
    std::unique_ptr<QTemporaryDir> output_dir_;
    QString output_png_;
    bool started_ = false;
    bool finished_ = false;
    bool timed_out_ = false;
};

}  // namespace zv
