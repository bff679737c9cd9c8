/*
 * Exports the items of a canvas as a PNG: their united box is written as PostScript to a temporary
 * file, a Ghostscript process renders that into a temporary folder, and the finished bytes then
 * take the place of the chosen file. A PngExportJob does this once, beginning with start() and
 * going on in the signals of its process and timer. Success and failure alike end in finish(),
 * which clears the temporary files and reports one outcome through the event loop.
 * png_export_message turns such an outcome into the icon, title key and text of a message box.
 */
#include "export/png_export.h"

#include "canvas/postscript_writer.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <exception>
#include <iostream>

namespace zv {

// Gives a bare name without a folder and drops only the last suffix: "/plans/house.v2.json"
// becomes "house.v2.png".
QString proposed_png_name(const QString& current_file_name, const QString& default_name) {
    if (current_file_name.isEmpty()) return default_name;
    return QFileInfo(current_file_name).completeBaseName() + ".png";
}

// The area is the union of the boxes of all items with an export tag, widened by the margin on
// each side. An item found under two tags is united twice, which changes nothing. The status tells
// why there is no area; start() reads it only in that case, so "saved" beside an area does not
// mean that a file exists.
PngExportArea png_export_area(const canvas::ItemCanvas& canvas) {
    bool collected = false;
    std::optional<QRectF> united;
    for (std::string_view tag : PNG_EXPORT_KIND_TAGS) {
        for (canvas::ItemId id : canvas.find_withtag(tag)) {
            collected = true;
            const std::optional<QRectF> box = canvas.bbox(id);
            // An item without a box still counts as collected, which keeps "nothing to export"
            // apart from "items, but none with a box" below.
            if (!box) continue;
            united = united ? united->united(*box) : *box;
        }
    }
    if (!collected) return {std::nullopt, PngExportStatus::no_elements};
    if (!united) return {std::nullopt, PngExportStatus::no_valid_elements};
    const double m = PNG_EXPORT_MARGIN;
    return {united->adjusted(-m, -m, m, m), PngExportStatus::saved};
}

// Leaves an empty, closed file on disk and returns its path; from then on the caller has to delete
// it. On failure the path is empty and error says why.
QString create_temporary_postscript_file(QString& error) {
    // A TMPDIR that does not exist gives an empty temporary path, which would
    // mean the working folder.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty() || !QFileInfo(temp).isDir()) {
        error = "no temporary folder";
        return {};
    }
    QTemporaryFile file(QDir(temp).filePath("zuvudever-XXXXXX.ps"));
    // Otherwise the destructor would delete the file on return, and the path would lead nowhere.
    file.setAutoRemove(false);
    if (!file.open()) {
        error = file.errorString();
        return {};
    }
    // The XXXXXX of the template is filled in by open(), so the name can be read only after it.
    const QString path = file.fileName();
    file.close();
    return path;
}

bool write_postscript_file(const canvas::ItemCanvas& canvas, const QRectF& area, const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file.errorString();
        return false;
    }
    if (!canvas::write_postscript(canvas, area, file, error)) return false;
    // Writes are buffered, so a full disk may show only here, after the writer has reported
    // success.
    if (!file.flush()) {
        error = file.errorString();
        return false;
    }
    file.close();
    // close() returns nothing; a failure in it can be seen only in the error state.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

QStringList ghostscript_arguments(const QString& png_path, const QString& postscript_path) {
    QString output = png_path;
    // Ghostscript reads a % in the output name as the start of a page number format, so a folder
    // "50%d" has to be passed as "50%%d".
    output.replace("%", "%%");
    // The list goes to QProcess without a shell, so paths with spaces need no quotes. -dNOPAUSE
    // and -dBATCH make Ghostscript exit by itself; without them it would wait for input until the
    // timeout. -dEPSCrop cuts the page to the bounding box of the PostScript.
    return {"-dSAFER", "-dNOPAUSE", "-dBATCH", "-dEPSCrop", "-sDEVICE=png16m",
            QString("-r%1").arg(PNG_EXPORT_DPI), "-sOutputFile=" + output, postscript_path};
}

QString ghostscript_missing_text(const QString& program,
                                 const std::function<QString(std::string_view key)>& translate) {
    const QString name = program.isEmpty() ? platform::ghostscript_program() : program;
    QString text = translate("language_popup_text_ghostscript_missing");
    text.replace("{program}", name);
    // Where the system's software brings it, the package tells how to get it.
    const QString package = platform::ghostscript_package();
    // The package brings only the platform's default program, so a program set to another name
    // gets no hint.
    if (name == platform::ghostscript_program() && !package.isEmpty()) {
        QString hint = translate("language_popup_text_ghostscript_missing_package");
        hint.replace("{package}", package);
        text += " " + hint;
    }
    return text;
}

// The title is returned as a key and the text already translated, so the caller still has to
// translate the title.
PngExportMessage png_export_message(const PngExportOutcome& outcome,
                                    const std::function<QString(std::string_view key)>& translate) {
    const auto error = [&](QString text) {
        return PngExportMessage{QMessageBox::Critical, "language_popup_title_error", std::move(text)};
    };
    switch (outcome.status) {
    case PngExportStatus::saved:
        return {QMessageBox::Information, "language_popup_title_success",
                translate("language_popup_text_png_saved_prefix") + "\n" + outcome.png_path};
    case PngExportStatus::no_elements:
        return {QMessageBox::Warning, "language_popup_title_warning", translate("language_popup_text_no_elements_export")};
    case PngExportStatus::no_valid_elements:
        return {QMessageBox::Warning, "language_popup_title_warning", translate("language_popup_text_no_valid_elements")};
    case PngExportStatus::postscript_failed:
        return error(translate("language_popup_text_ps_export_failed_prefix") + "\n" + outcome.detail);
    case PngExportStatus::postscript_empty: return error(translate("language_popup_text_ps_export_empty"));
    case PngExportStatus::ghostscript_missing:
        return {QMessageBox::Critical, "language_popup_title_ghostscript_missing",
                ghostscript_missing_text(outcome.detail, translate)};
    case PngExportStatus::conversion_failed: {
        QString text = translate("language_popup_text_png_conversion_failed");
        // Both at once, so that an exit code text cannot be taken for the
        // other placeholder.
        text.replace("{code}", "\x01");
        text.replace("{stderr}", "\x02");
        // The output of Ghostscript goes in last, so nothing in it is replaced any more: a
        // "{code}" printed by Ghostscript stays as it is.
        text.replace("\x01", QString::number(outcome.exit_code));
        text.replace("\x02", outcome.std_err);
        return error(text);
    }
    case PngExportStatus::png_not_found: return error(translate("language_popup_text_png_not_found"));
    case PngExportStatus::ghostscript_error:
        return error(translate("language_popup_text_ghostscript_error_prefix") + "\n" + outcome.detail);
    case PngExportStatus::timed_out: {
        QString text = translate("language_popup_text_png_timeout");
        // The 'g' format drops trailing zeros: 60000 ms gives "60" and 1500 ms gives "1.5".
        text.replace("{seconds}", QString::number(outcome.timeout_ms / 1000.0, 'g', 6));
        return error(text);
    }
    case PngExportStatus::png_write_failed: {
        QString text = translate("language_popup_text_png_write_failed");
        text.replace("{reason}", outcome.detail);
        return error(text);
    }
    }
    // Reached only with a status that matches none of the cases above.
    return error(outcome.detail);
}

PngExportJob::PngExportJob(const canvas::ItemCanvas& canvas, QString png_path, Done done, PngExportOptions options,
                           QObject* parent)
    : QObject(parent), canvas_(canvas), png_path_(std::move(png_path)), done_(std::move(done)),
      options_(std::move(options)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PngExportJob::on_timeout);
}

// Deleting the job cancels the export. A report still waiting in the event loop is dropped with
// its context object, so done is then not called.
PngExportJob::~PngExportJob() {
    if (process_) {
        // Cut off first, since kill() makes the process emit finished(), which would call into a
        // job that is being destroyed.
        process_->disconnect(this);
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            // Gives the process up to two seconds to end, so that it no longer holds the temporary
            // files when they are removed below.
            process_->waitForFinished(2000);
        }
        delete process_;
        process_ = nullptr;
    }
    remove_temporary_file();
}

void PngExportJob::remove_temporary_file() {
    // Ghostscript's output goes with its folder, a partial one too.
    output_dir_.reset();
    output_png_.clear();
    // finish() and the destructor both come here; the cleared path makes the second call do
    // nothing.
    if (postscript_path_.isEmpty()) return;
    QFile::remove(postscript_path_);  // a file that stays behind is no reason to fail the export
    postscript_path_.clear();
}

// Ghostscript writes into a folder of the job's own, never beside the chosen
// file: whatever stops it, no partial PNG can appear there.
bool PngExportJob::create_output_folder(QString& error) {
    // A TMPDIR that does not exist gives an empty temporary path, which would
    // mean the working folder.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty() || !QFileInfo(temp).isDir()) {
        error = "no temporary folder";
        return false;
    }
    output_dir_ = std::make_unique<QTemporaryDir>(QDir(temp).filePath("zuvudever-png-XXXXXX"));
    if (!output_dir_->isValid()) {
        error = output_dir_->errorString();
        // A set output_dir_ thus stands for a folder that exists.
        output_dir_.reset();
        return false;
    }
    // Only the name is formed here; the file appears when Ghostscript writes it, which
    // on_process_finished checks.
    output_png_ = output_dir_->filePath("export.png");
    return true;
}

// The finished PNG, read whole, takes the chosen file's place in one step.
PngExportOutcome PngExportJob::place_png(PngExportOutcome outcome) {
    QFile file(output_png_);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.status = PngExportStatus::png_not_found;
        return outcome;
    }
    const QByteArray bytes = file.readAll();
    std::string error;
    // readAll() does not report a failure itself. Without this check a PNG read only in part would
    // replace the chosen file.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString().toStdString();
    } else if (!options_.replace_file) {
        error = "no file writer";
    } else if (options_.replace_file(png_path_, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                     error)) {
        outcome.status = PngExportStatus::saved;
        std::cout << "✅ PNG gespeichert: " << png_path_.toStdString() << std::endl;
        return outcome;
    }
    // A read error, an unset writer and a writer that returns false all end here, each with its
    // reason in error.
    outcome.status = PngExportStatus::png_write_failed;
    outcome.detail = QString::fromStdString(error);
    std::cout << "❌ PNG nicht geschrieben: " << error << std::endl;
    return outcome;
}

// Everything up to the launch of Ghostscript runs inside this call, and the canvas is read only
// here, so later changes to it do not reach the PNG. A second call does nothing.
void PngExportJob::start() {
    if (started_) return;
    started_ = true;
    PngExportOutcome outcome;
    outcome.png_path = png_path_;

    const PngExportArea area = png_export_area(canvas_);
    if (!area.area) {
        outcome.status = area.status;
        std::cout << "⚠️ PNG-Export: keine exportierbaren Elemente" << std::endl;
        return finish(std::move(outcome));
    }

    const QString name = options_.ghostscript_program.isEmpty() ? platform::ghostscript_program()
                                                                : options_.ghostscript_program;
    // Looked up before any temporary file is made, and so that a missing program gets its own
    // message instead of a plain start error.
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        outcome.status = PngExportStatus::ghostscript_missing;
        outcome.detail = name;
        std::cout << "❌ Ghostscript nicht gefunden: " << name.toStdString() << std::endl;
        return finish(std::move(outcome));
    }

    QString error;
    postscript_path_ = create_temporary_postscript_file(error);
    if (postscript_path_.isEmpty()) {
        outcome.status = PngExportStatus::postscript_failed;
        outcome.detail = error;
        return finish(std::move(outcome));
    }
    bool written = false;
    // An exception from the writer becomes a postscript_failed outcome; if it left start(), done
    // would never be called.
    try {
        written = write_postscript_file(canvas_, *area.area, postscript_path_, error);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!written) {
        outcome.status = PngExportStatus::postscript_failed;
        outcome.detail = error;
        std::cout << "❌ PostScript-Export fehlgeschlagen: " << error.toStdString() << std::endl;
        return finish(std::move(outcome));
    }
    const QFileInfo written_file(postscript_path_);
    // The file was created empty beforehand, so its existence alone does not show that anything
    // was written.
    if (!written_file.exists() || written_file.size() <= 0) {
        outcome.status = PngExportStatus::postscript_empty;
        return finish(std::move(outcome));
    }

    if (!create_output_folder(error)) {
        outcome.status = PngExportStatus::png_write_failed;
        outcome.detail = error;
        std::cout << "❌ Kein temporärer Ordner für das PNG: " << error.toStdString() << std::endl;
        return finish(std::move(outcome));
    }

    std::cout << "🖨️ Ghostscript wandelt " << postscript_path_.toStdString() << " in " << png_path_.toStdString()
              << " um" << std::endl;
    process_ = new QProcess(this);
    // Connected before the launch, because a failure to start may be signalled from within start()
    // of the process.
    connect(process_, &QProcess::finished, this, &PngExportJob::on_process_finished);
    connect(process_, &QProcess::errorOccurred, this, &PngExportJob::on_process_error);
    process_->start(program, ghostscript_arguments(output_png_, postscript_path_));
    // If the launch failed at once, finish() has already run and this starts the timer again;
    // on_timeout then finds no running process and returns.
    timer_.start(options_.timeout_ms);
}

void PngExportJob::on_timeout() {
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    // Set before the kill, since on_process_finished sees only a crash exit and needs this flag to
    // report a timeout instead.
    timed_out_ = true;
    std::cout << "⏱️ Ghostscript nach " << options_.timeout_ms / 1000.0 << " s abgebrochen" << std::endl;
    process_->kill();  // finished() follows with a crash exit
}

// Handles only a failed launch; the other errors are left to on_process_finished, so that one
// export is not reported twice.
void PngExportJob::on_process_error(QProcess::ProcessError error) {
    // A crash or a kill is also reported by finished(); a program that never
    // started is not.
    if (error != QProcess::FailedToStart || finished_) return;
    PngExportOutcome outcome;
    outcome.png_path = png_path_;
    outcome.status = PngExportStatus::ghostscript_error;
    outcome.detail = process_->errorString();
    std::cout << "❌ Ghostscript ließ sich nicht starten: " << outcome.detail.toStdString() << std::endl;
    finish(std::move(outcome));
}

void PngExportJob::on_process_finished(int exit_code, QProcess::ExitStatus status) {
    if (finished_) return;
    PngExportOutcome outcome;
    outcome.png_path = png_path_;
    outcome.exit_code = exit_code;
    outcome.std_out = QString::fromLocal8Bit(process_->readAllStandardOutput());
    outcome.std_err = QString::fromLocal8Bit(process_->readAllStandardError());
    if (!outcome.std_out.trimmed().isEmpty())
        std::cout << "Ghostscript-Ausgabe:\n" << outcome.std_out.toStdString() << std::endl;
    if (!outcome.std_err.trimmed().isEmpty())
        std::cout << "Ghostscript-Fehlerausgabe:\n" << outcome.std_err.toStdString() << std::endl;

    // The order matters: a killed process also counts as crashed, and the exit code means
    // something only after a normal exit. Exit code 0 is not enough either, the PNG has to be
    // there as well.
    if (timed_out_) {
        outcome.status = PngExportStatus::timed_out;
        outcome.timeout_ms = options_.timeout_ms;
    } else if (status == QProcess::CrashExit) {
        outcome.status = PngExportStatus::ghostscript_error;
        outcome.detail = process_->errorString();
    } else if (exit_code != 0) {
        outcome.status = PngExportStatus::conversion_failed;
    } else if (!QFileInfo::exists(output_png_)) {
        outcome.status = PngExportStatus::png_not_found;
    } else {
        outcome = place_png(std::move(outcome));
    }
    finish(std::move(outcome));
}

// Comes after place_png, because the cleanup here deletes the PNG that place_png reads. Setting
// finished_ makes later process signals return early.
void PngExportJob::finish(PngExportOutcome outcome) {
    finished_ = true;
    timer_.stop();
    remove_temporary_file();
    if (!done_) return;
    // Always from the event loop, never from inside start() or a process
    // signal, so that the receiver may delete the job.
    QMetaObject::invokeMethod(
        this,
        [this, outcome = std::move(outcome)] {
            // Moved into a local first, so that the callback outlives the job if the receiver
            // deletes it. No member may be used after the call.
            const Done done = std::move(done_);
            done_ = nullptr;
            // Qt does not support exceptions passing through its event loop, so whatever the
            // receiver throws ends here.
            try {
                done(outcome);
            } catch (...) {
                std::cout << "❌ Fehler bei der Meldung des PNG-Exports" << std::endl;
            }
        },
        Qt::QueuedConnection);
}

}  // namespace zv
