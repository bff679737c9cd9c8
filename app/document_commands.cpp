// The document commands of the main window: save, save as, open, new, the
// loading of a document and the display setters a document applies. The
// capture, the reading and checking and the rebuilding of the diagram live in
// documents/; what is left here is the order of the steps, the questions
// asked and the messages shown.

#include "app/value_stream_tool.h"

#include "app/element_palette.h"
#include "app/header_bar.h"
#include "app/settings_dialog.h"

#include "canvas/layering.h"
#include "canvas/world.h"
#include "documents/document_capture.h"
#include "documents/document_loader.h"
#include "documents/document_reader.h"
#include "documents/document_writer.h"
#include "documents/json_reader.h"
#include "documents/safe_file_replace.h"
#include "documents/user_data_file.h"
#include "elements/box_types.h"
#include "elements/relayout.h"
#include "interaction/connector_interaction.h"
#include "interaction/fixation.h"
#include "interaction/palette_insert.h"
#include "textfields/field_definitions.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace zv {

namespace {

// The tags whose items make a canvas worth asking about before it is replaced.
bool holds_elements(const canvas::ItemCanvas& canvas) {
    for (const ElementKind kind : ELEMENT_KINDS)
        if (!canvas.find_withtag(kind_name(kind)).empty()) return true;
    return false;
}

// Cuts at the last dot, so "plan.v2.qelt" gives "plan.v2". A name without a dot (index -1) or with
// its last dot in front (index 0) stays whole.
QString without_extension(const QString& file_name) {
    const int dot = file_name.lastIndexOf('.');
    return dot > 0 ? file_name.left(dot) : file_name;
}

}  // namespace

// ---- The dialogs -------------------------------------------------------------

void ValueStreamTool::install_document_dialogs() {
    DocumentDialogs& d = document_dialogs_;
    d.ask_save_before_open = [this] {
        return run_close_prompt(this, _translate("language_savedialog_title"),
                                _translate("language_savedialog_text_before_open"),
                                {_translate("language_button_yes"), _translate("language_button_no"),
                                 _translate("language_button_cancel")});
    };
    d.ask_save_before_new = [this] {
        const auto answer = QMessageBox::question(this, _translate("language_newstream_dialog_title"),
                                                  _translate("language_newstream_dialog_text"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return answer == QMessageBox::Yes ? CloseAnswer::Yes : answer == QMessageBox::No ? CloseAnswer::No
                                                                                          : CloseAnswer::Cancel;
    };
    const auto filters = [this] { return file_filters("language_filedialog_filter_qelt", "*.qelt"); };
    d.choose_save_path = [this, filters](const QString& folder, const QString& name) -> std::optional<QString> {
        QFileDialog dialog(this, _translate("language_filedialog_title_save"), folder, filters());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("qelt");
        dialog.selectFile(name);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    };
    d.choose_open_path = [this, filters]() -> std::optional<QString> {
        QFileDialog dialog(this, _translate("language_filedialog_title_open"), QString(), filters());
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix("qelt");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    };
    d.choose_export_path = [this](const QString& title, const QString& proposed, const QString& filters,
                                  const QString& suffix) -> std::optional<QString> {
        QFileDialog dialog(this, title, QFileInfo(proposed).path(), filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(QFileInfo(proposed).fileName());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    };
    d.show_message = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, this);
        box.exec();
    };
    d.ask_recover_copy = [this](const QString& document, const QDateTime& written) {
        QString text = _translate("language_popup_text_recovery");
        text.replace("{document}", document)
            .replace("{time}", recovery_time_text(written, QString::fromStdString(current_language())));
        return ask_recovery_question(this, _translate("language_popup_title_recovery"), text,
                                     {_translate("language_button_yes"), _translate("language_button_no"),
                                      _translate("language_button_cancel")});
    };
}

// A text with "{reason}" gets the reason at that place; other texts get it on a line of its own,
// or nothing when it is empty. "Not saved: {reason}" with "disk full" becomes "Not saved: disk
// full".
void ValueStreamTool::show_error(std::string_view text_key, const std::string& reason) {
    QString text = _translate(text_key);
    const QString why = QString::fromStdString(reason);
    if (text.contains("{reason}"))
        text.replace("{reason}", why);
    else if (!why.isEmpty())
        text += "\n" + why;
    // A backslash followed by n, two characters in the text, becomes a real line break.
    text.replace("\\n", "\n");
    document_dialogs_.show_message(QMessageBox::Critical, _translate("language_popup_title_error"), text);
}

// A text over the limit is a refusal of its own; any other failure shows the
// language table's reason with the parser's own words after it.
void ValueStreamTool::show_unreadable_document(const JsonReadResult& json) {
    if (json.fault == JsonReadFault::text_too_long) {
        const DocumentRefusal refusal = _text_too_long_refusal([this](std::string_view key) { return _translate(key); });
        document_dialogs_.show_message(QMessageBox::Critical, refusal.title, refusal.text);
        return;
    }
    show_error("language_popup_text_document_unreadable",
               _json_read_reason(json, [this](std::string_view key) { return _translate(key); }).toStdString());
}

// ---- Save ----------------------------------------------------------------------

void ValueStreamTool::show_current_filename() {
    // The placeholder goes to the header alone; the document's name stays empty. Call this after
    // each change of current_filename, since nothing here watches that field.
    const QString& name = diagram_.document.current_filename;
    header_->set_file_name(name.isEmpty() ? _translate("language_header_no_filename") : name);
}

// Compares with the default name in the language now in use, not with a fixed string.
bool ValueStreamTool::is_default_filename(const QString& name) const {
    return name == _translate("language_default_filename_qelt");
}

// An empty result means there is no file to write to yet: either no name is set or it is still the
// default one. _save_state() takes that as the sign to ask for a path.
QString ValueStreamTool::document_path() const {
    const QString& name = diagram_.document.current_filename;
    return is_default_filename(name) ? QString() : name;
}

// Qt separates the entries of a filter list by two semicolons, so the result has the form
// "Documents (*.qelt);;All files (*.*)".
QString ValueStreamTool::file_filters(std::string_view filter_key, const QString& pattern) const {
    return _translate(filter_key) + " (" + pattern + ");;" + _translate("language_filedialog_filter_all") + " (*.*)";
}

// Loads the user's definitions anew at each call instead of keeping a copy, so a document opened
// after a change in the text fields dialog gets the changed ones.
FieldDefinitionsByBoxType ValueStreamTool::user_box_field_definitions() const {
    const std::vector<std::string> types(BOX_FIELD_TYPES.begin(), BOX_FIELD_TYPES.end());
    return _normalize_box_field_definitions_by_box_type(_load_user_box_field_definitions(types), SOURCE_USER);
}

bool ValueStreamTool::write_document(const QString& path) {
    // The file holds the last step: a live gesture ends first, and what no
    // handler committed yet becomes a step. The field setup the save
    // normalises is no step of the user's.
    cancel_interrupted_gesture();
    settle_for_capture();
    const std::string text = _get_state_text(diagram_, save_metadata(path));
    std::string error;
    if (!replace_file_contents(path, text, error)) {
        std::cout << "Fehler beim Speichern der Datei: " << error << std::endl;
        // Unlike a console line, the box cannot be missed: the diagram is not saved.
        show_error("language_popup_text_document_save_failed", error);
        return false;
    }
    std::cout << "💾 Gespeichert: " << path.toStdString() << std::endl;
    history_.mark_clean();
    autosave_->discard();
    update_history_ui();
    note_recent_document(path);
    return true;
}

// False stands for a failed write as well as for a cancelled path dialog. In both cases the
// diagram is unsaved and the caller must not discard it.
bool ValueStreamTool::_save_state() {
    _reset_armed_element_insert();
    const QString path = document_path();
    if (path.isEmpty()) return _save_state_as();
    return write_document(path);
}

bool ValueStreamTool::_save_state_as() {
    const QString current = diagram_.document.current_filename;
    QString folder;
    QString name;
    // With no name at all, the working directory and the default name are proposed.
    if (current.isEmpty()) {
        folder = QDir::currentPath();
        name = without_extension(_translate("language_default_filename_qelt"));
    } else {
        const QFileInfo info(current);
        // The default name says nothing about a folder, so the folder is left to the dialog. A
        // real path such as "/work/plan.qelt" proposes "/work" and "plan".
        folder = is_default_filename(current) ? QString() : info.absolutePath();
        name = without_extension(info.fileName());
    }
    const auto chosen = document_dialogs_.choose_save_path(folder, name);
    if (!chosen) return false;
    // From here on document_path() returns the chosen path, so a later _save_state() writes there
    // without asking again.
    diagram_.document.current_filename = *chosen;
    show_current_filename();
    return write_document(*chosen);
}

// ---- Open ----------------------------------------------------------------------

// Yes saves first (a failed save stops), No goes on, Cancel stops.
bool ValueStreamTool::may_replace_diagram(CloseAnswer answer) {
    switch (answer) {
        case CloseAnswer::Cancel: return false;
        case CloseAnswer::Yes: return _save_state();
        case CloseAnswer::No: return true;
    }
    // The cases above cover all three answers; this return refuses for a value outside the
    // enumeration.
    return false;
}

void ValueStreamTool::_open_file() {
    _reset_armed_element_insert();
    // The order of the conditions matters: an empty canvas skips the question, and the path dialog
    // appears only once the old diagram may go.
    if (holds_elements(canvas_) && !may_replace_diagram(document_dialogs_.ask_save_before_open())) return;
    if (const auto path = document_dialogs_.choose_open_path()) open_document(*path);
}

std::optional<nlohmann::ordered_json> ValueStreamTool::read_document_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cout << "Fehler beim Öffnen der Datei: " << file.errorString().toStdString() << std::endl;
        show_error("language_popup_text_document_unreadable",
                   _file_open_reason(file.errorString(), [this](std::string_view key) { return _translate(key); })
                       .toStdString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    JsonReadResult json = read_json_text(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!json.value) {
        std::cout << "Fehler beim Öffnen der Datei: " << json.error << std::endl;
        show_unreadable_document(json);
        return std::nullopt;
    }
    return std::move(*json.value);
}

bool ValueStreamTool::open_document(const QString& path) {
    const auto document = read_document_file(path);
    if (!document || !_load_state(*document)) return false;
    // The document names its file in full, whatever folder the program
    // started in (a path given on the command line may be relative).
    const QString full_path = QFileInfo(path).absoluteFilePath();
    diagram_.document.current_filename = full_path;
    show_current_filename();
    reset_history();
    autosave_->discard();
    note_recent_document(full_path);
    return true;
}

bool ValueStreamTool::open_document_asking(const QString& path) {
    _reset_armed_element_insert();
    if (holds_elements(canvas_) && !may_replace_diagram(document_dialogs_.ask_save_before_open())) return false;
    return open_document(path);
}

// ---- Recent files --------------------------------------------------------------

void ValueStreamTool::note_recent_document(const QString& path) {
    if (!writes_user_data()) return;
    // A user data file that cannot be written costs only the list: the
    // console says so, no box interrupts the open or the save.
    remember_recent_document(path);
    // Not at once: the menu entry that led here may be the one refilled.
    QTimer::singleShot(0, this, [this] { update_recent_documents_menu(); });
}

void ValueStreamTool::update_recent_documents_menu() {
    if (!main_menu_) return;
    _fill_recent_documents_menu(*main_menu_, read_recent_documents(), [this](const QString& path) {
        // Opened once the menu has closed and its entry finished.
        QTimer::singleShot(0, this, [this, path] {
            open_recent_document(path);
            commit_edit("menu");
        });
    });
}

void ValueStreamTool::open_recent_document(const QString& path) {
    const auto forget_if_gone = [this, &path] {
        if (QFileInfo::exists(path)) return false;
        if (writes_user_data()) forget_recent_document(path);
        std::cout << "Zuletzt geöffnete Datei fehlt: " << path.toStdString() << std::endl;
        QString text = _translate("language_popup_text_recent_missing");
        text.replace("{path}", QDir::toNativeSeparators(path)).replace("\\n", "\n");
        document_dialogs_.show_message(QMessageBox::Warning, _translate("language_popup_title_warning"), text);
        update_recent_documents_menu();
        return true;
    };
    if (forget_if_gone()) return;
    _reset_armed_element_insert();
    if (holds_elements(canvas_) && !may_replace_diagram(document_dialogs_.ask_save_before_open())) return;
    // The question may have been open a while.
    if (forget_if_gone()) return;
    open_document(path);
}

// ---- Dropped files -------------------------------------------------------------

std::optional<QString> ValueStreamTool::dropped_document(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    const QString path = urls.front().toLocalFile();
    if (!path.endsWith(".qelt", Qt::CaseInsensitive) || QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

bool ValueStreamTool::handle_file_drag(QEvent* event) {
    auto* drag = static_cast<QDropEvent*>(event);
    // Plain text dragged into the search field stays the field's.
    if (!drag->mimeData() || !drag->mimeData()->hasUrls()) return false;
    const auto path = dropped_document(drag->mimeData());
    // While a dialog is up, or for any other file: no drop cursor.
    if (!path || QApplication::activeModalWidget()) {
        drag->ignore();
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (event->type() == QEvent::Drop)
        // The drag source waits for the drop to end: the question comes after.
        QTimer::singleShot(0, this, [this, file = *path] {
            open_dropped_document(file);
            commit_edit("drop");
        });
    return true;
}

void ValueStreamTool::open_dropped_document(const QString& path) { open_document_asking(path); }

// ---- The example ---------------------------------------------------------------

QString ValueStreamTool::example_document_path(const std::string& language) {
    return _resource_path(QString("Beispiele/Wertstrom-Beispiel_%1.qelt").arg(QString::fromStdString(language)));
}

void ValueStreamTool::_open_example_value_stream() {
    open_example_document(example_document_path(current_language()));
}

bool ValueStreamTool::open_example_document(const QString& path) {
    _reset_armed_element_insert();
    if (!QFileInfo(path).isFile()) {
        std::cout << "Beispiel-Wertstrom nicht gefunden: " << path.toStdString() << std::endl;
        QString text = _translate("language_popup_text_example_missing");
        text.replace("{path}", QDir::toNativeSeparators(path)).replace("\\n", "\n");
        document_dialogs_.show_message(QMessageBox::Critical, _translate("language_popup_title_error"), text);
        return false;
    }
    if (holds_elements(canvas_) && !may_replace_diagram(document_dialogs_.ask_save_before_open())) return false;
    const auto document = read_document_file(path);
    if (!document || !_load_state(*document)) return false;
    // A new diagram that happens to hold the example: a save asks for a
    // file, so the installed example is never written over.
    diagram_.document.current_filename = _translate("language_default_filename_qelt");
    show_current_filename();
    update_window_title();
    reset_history();
    autosave_->discard();
    return true;
}

// The one way a diagram leaves the window (New, Open, a whole restore): the
// session ends (popup closed, search off with the field's term kept, nothing
// selected, dragged or armed), every item and record goes, and the grid is
// drawn for the world in force.
void ValueStreamTool::_clear_canvas_and_state() {
    _reset_armed_element_insert();
    _hide_fixation_point_debug_overlay(*interaction_ctx_);
    reset_session();
    canvas_.delete_tag("all");
    diagram_.registries.clear();
    _connector_reset_state(*interaction_ctx_);
    _draw_grid(canvas_, world_);
    diagram_.document.current_filename.clear();
    show_current_filename();
}

bool ValueStreamTool::_load_state(const nlohmann::ordered_json& document) {
    // Everything is read and checked before anything changes, so a refused
    // document leaves the diagram, its settings and its name as they were.
    const DocumentReadResult read =
        _read_document(document, [this](std::string_view key) { return _translate(key); }, std::cout);
    if (!read.document) {
        if (read.refusal) {
            std::cout << read.refusal->console_line << std::endl;
            document_dialogs_.show_message(read.refusal->information ? QMessageBox::Information : QMessageBox::Critical,
                                           read.refusal->title, read.refusal->text);
        }
        return false;
    }
    const LoadedDocument& loaded = *read.document;
    // Cleared first, so that the display setters below re-lay an empty canvas,
    // not the diagram about to be replaced.
    _clear_canvas_and_state();
    if (loaded.language) _set_language(*loaded.language);
    if (loaded.element_color_mode) _set_element_color_mode(*loaded.element_color_mode);
    if (loaded.connector_circle_size) _set_connector_circle_size(*loaded.connector_circle_size);
    world_.zoom_level = loaded.zoom_level;
    _apply_loaded_document(*element_ctx_, loaded, user_box_field_definitions());
    view_->set_scroll_region(world_scroll_region(world_));
    header_->set_zoom_text(QString::number(std::lround(world_.zoom_level * 100)) + " %");
    update_all_swimlanes();
    _ensure_layering_order(canvas_);
    return true;
}

// ---- New -----------------------------------------------------------------------

void ValueStreamTool::_new_valuestream() {
    _reset_armed_element_insert();
    if (!may_replace_diagram(document_dialogs_.ask_save_before_new())) return;
    _clear_canvas_and_state();
    // The start-up values of the user data file come back; the zoom, the world
    // and the field setup of the diagram stay.
    // A value the setters do not take ("fr", "purple", 130) leaves the one
    // in force.
    const NewDiagramSettings startup = read_new_diagram_settings();
    if (startup.language) _set_language(*startup.language);
    if (startup.element_color_mode) _set_element_color_mode(*startup.element_color_mode);
    if (startup.connector_circle_size) _set_connector_circle_size(*startup.connector_circle_size);
    diagram_.document.user_email = QString::fromStdString(startup.user_email);
    diagram_.document.current_filename = _translate("language_default_filename_qelt");
    show_current_filename();
    update_window_title();
    reset_history();
    autosave_->discard();
}

// ---- Display setters ------------------------------------------------------------------

void ValueStreamTool::_set_element_color_mode(const std::string& mode) {
    // An unknown mode is ignored, and the present one returns before the costly relayout and
    // palette rebuild.
    if (std::find(ELEMENT_COLOR_MODES.begin(), ELEMENT_COLOR_MODES.end(), mode) == ELEMENT_COLOR_MODES.end() ||
        mode == settings_.ELEMENT_COLOR_MODE)
        return;
    // An armed insert starts from a palette button, and the column is rebuilt below, so it is
    // dropped first.
    _reset_armed_element_insert();
    // The steps below are not handed the mode, so it has to be stored before they run. The colour
    // table comes first among them, ahead of the elements and palette that show the colours.
    settings_.ELEMENT_COLOR_MODE = mode;
    _build_box_type_colors();
    _load_connector_symbols();
    recolor_all_four_port_elements(*element_ctx_);
    relayout_all_elements(*element_ctx_);
    _build_element_column();
    _ensure_layering_order(canvas_);
    std::cout << "🎨 Farbmodus umgeschaltet auf: " << mode << std::endl;
}

void ValueStreamTool::_set_connector_circle_size(int percent) {
    // Accepts just the listed steps; another number, or the present one, changes nothing.
    if (std::find(CONNECTOR_CIRCLE_SIZE_STEPS.begin(), CONNECTOR_CIRCLE_SIZE_STEPS.end(), percent) ==
            CONNECTOR_CIRCLE_SIZE_STEPS.end() ||
        percent == settings_.CONNECTOR_CIRCLE_SIZE)
        return;
    settings_.CONNECTOR_CIRCLE_SIZE = percent;
    // The connectors' circles and ports move; ends docked at those ports follow.
    relayout_all_elements(*element_ctx_);
    // Search results refer to places on the canvas, so they are refreshed once the relayout has
    // moved things.
    _refresh_search_after_geometry_update(*interaction_ctx_);
    _ensure_layering_order(canvas_);
    std::cout << "⭕ Größe der Verbinder-Mittelkreise umgeschaltet auf: " << percent << " %" << std::endl;
}

void ValueStreamTool::_set_font_size(int size) {
    if (!apply_font_size(size)) return;
    // The window's font size is the one setting written at every change
    // (a batch run writes nothing to the user data file).
    if (writes_user_data()) {
        UserData values = {{KEY_UI_FONT_SIZE, size}};
        _write_user_data_file(values, [this](const std::string& error) {
            show_error("language_popup_text_userdata_save_failed", error);
        });
    }
}

bool ValueStreamTool::apply_font_size(int size) {
    if (std::find(UI_FONT_SIZES.begin(), UI_FONT_SIZES.end(), size) == UI_FONT_SIZES.end() ||
        size == settings_.UI_FONT_SIZE)
        return false;
    settings_.UI_FONT_SIZE = size;
    apply_ui_font_style();
    _reset_armed_element_insert();
    palette_->setFixedWidth(_get_element_column_width(size, current_language()));
    _build_header();
    _build_element_column();
    context_menus_->_build_context_menus();
    std::cout << "🔤 UI-Schriftgröße umgeschaltet auf: " << size << "px" << std::endl;
    return true;
}

void ValueStreamTool::_open_settings_dialog() {
    _reset_armed_element_insert();
    const UserData user_data = _read_user_data_file(settings_.UI_FONT_SIZE);
    const SettingsValues opened_with = settings_dialog_initial_values(user_data, current_language(), settings_);
    const SettingsDialogLook look{[this](std::string_view key) { return _translate(key); }, header_icons_.flags};
    const auto chosen = run_settings_dialog(this, mapToGlobal(QPoint(200, 150)), opened_with, look);
    if (!chosen) return;
    const SettingsToApply apply = _settings_to_apply(opened_with, *chosen);
    // One write for the start-up values; a failed write still applies the
    // diagram's values.
    UserData values = apply.user_data;
    const bool written = _write_user_data_file(values, [this](const std::string& error) {
        show_error("language_popup_text_userdata_save_failed", error);
    });
    if (apply.language) _set_language(*apply.language);
    if (apply.element_color_mode) _set_element_color_mode(*apply.element_color_mode);
    if (apply.connector_circle_size) _set_connector_circle_size(*apply.connector_circle_size);
    // After a failed write the font size's own write would fail the same
    // way: one OK, one message.
    if (apply.ui_font_size) {
        if (written)
            _set_font_size(*apply.ui_font_size);
        else
            apply_font_size(*apply.ui_font_size);
    }
    if (apply.user_email) diagram_.document.user_email = *apply.user_email;
    if (apply.autosave_seconds) autosave_->set_interval_seconds(*apply.autosave_seconds);
}

}  // namespace zv
