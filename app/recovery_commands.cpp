// Autosave and recovery in the main window: when a copy is due, what goes
// into it, and the start-up offer of the copies that crashed or killed
// instances left behind.

#include "app/value_stream_tool.h"

#include "documents/document_capture.h"
#include "documents/document_writer.h"
#include "documents/json_reader.h"
#include "documents/user_data_file.h"
#include "interaction/gesture_cancel.h"
#include "interaction/meander_sum_pick.h"

#include <QApplication>
#include <QFileInfo>

#include <iostream>
#include <memory>

namespace zv {

void ValueStreamTool::build_autosave() {
    // What the user-interface thread does is settle the diagram as a save
    // does and copy its records; the worker turns the copy into the document.
    autosave_ = std::make_unique<Autosave>([this] { return autosave_moment(); },
                                           [this]() -> Autosave::Capture {
                                               settle_for_capture();
                                               auto copy = std::make_shared<const Diagram>(diagram_);
                                               return [copy, meta = save_metadata(document_path())] {
                                                   return _get_state_text(*copy, meta);
                                               };
                                           });
    autosave_->set_interval_seconds(read_autosave_seconds());
}

AutosaveMoment ValueStreamTool::autosave_moment() const {
    AutosaveMoment moment;
    moment.revision = history_.revision();
    const bool busy = input_depth_ > 0 || gesture_in_progress(session_) ||
                      _meander_sum_pick_active(session_.meander_sum_pick) || QApplication::activeModalWidget() ||
                      QApplication::activePopupWidget();
    if (busy)
        moment.state = AutosaveMoment::State::busy;
    else
        moment.state = history_.status().clean ? AutosaveMoment::State::clean : AutosaveMoment::State::changed;
    return moment;
}

// Before a capture for a file: what the handlers left uncommitted becomes a
// step; the field setup the save settles is no step of the user's.
void ValueStreamTool::settle_for_capture() {
    commit_edit("pending");
    _prepare_field_setup_for_capture(diagram_);
    amend_history();
}

CaptureMetadata ValueStreamTool::save_metadata(const QString& path) const {
    CaptureMetadata meta;
    meta.created_at = capture_time_now();
    meta.file_name = path.toStdString();
    meta.program_title = QString(windowTitle()).remove(QStringLiteral("[*]")).toStdString();
    meta.user_email = diagram_.document.user_email.toStdString();
    meta.language = current_language();
    meta.element_color_mode = settings_.ELEMENT_COLOR_MODE;
    meta.connector_circle_size = settings_.CONNECTOR_CIRCLE_SIZE;
    meta.zoom_level = world_.zoom_level;
    return meta;
}

void ValueStreamTool::offer_recovery_copies() {
    for (OrphanedCopy& copy : find_orphaned_copies(recovery_folder())) offer_recovery_copy(std::move(copy));
}

void ValueStreamTool::offer_recovery_copy(OrphanedCopy copy) {
    const RecoveryCopyContent content = read_recovery_copy(copy.path);
    if (!content.error.empty()) {
        const QString aside = put_recovery_copy_aside(copy);
        std::cout << "⚠️ Wiederherstellungskopie nicht lesbar: " << copy.path.toStdString() << " (" << content.error
                  << ")" << std::endl;
        QString text = _translate("language_popup_text_recovery_unreadable");
        text.replace("{path}", aside.isEmpty() ? copy.path : aside)
            .replace("{reason}", _recovery_copy_reason(content, [this](std::string_view key) { return _translate(key); }))
            .replace("\\n", "\n");
        document_dialogs_.show_message(QMessageBox::Warning, _translate("language_popup_title_warning"), text);
        return;
    }
    const QString document = content.document_file_name.isEmpty()
                                 ? _translate("language_default_filename_qelt")
                                 : QFileInfo(content.document_file_name).fileName();
    switch (document_dialogs_.ask_recover_copy(document, copy.written)) {
        case RecoveryAnswer::keep:
            return;  // the lock goes with `copy`; the next start asks again
        case RecoveryAnswer::remove:
            remove_recovery_copy(copy);
            std::cout << "🗑️ Wiederherstellungskopie entfernt: " << copy.path.toStdString() << std::endl;
            return;
        case RecoveryAnswer::open:
            open_recovery_copy(copy);
            return;
    }
}

// The copy opens as a diagram that was never saved, under the name it had,
// so that Control+S writes there; it stays this instance's copy until the
// diagram is saved or replaced.
bool ValueStreamTool::open_recovery_copy(OrphanedCopy& copy) {
    _reset_armed_element_insert();
    if (!history_.status().clean && !may_replace_diagram(document_dialogs_.ask_save_before_open())) return false;
    const RecoveryCopyContent content = read_recovery_copy(copy.path);
    const JsonReadResult json =
        read_json_text(std::string_view(content.bytes.constData(), std::size_t(content.bytes.size())));
    if (!json.value) show_unreadable_document(json);
    if (!json.value || !_load_state(*json.value)) {
        // The refusal was shown; the copy is kept where the user can find it.
        put_recovery_copy_aside(copy);
        return false;
    }
    autosave_->discard();
    diagram_.document.current_filename = content.document_file_name.isEmpty()
                                             ? _translate("language_default_filename_qelt")
                                             : content.document_file_name;
    show_current_filename();
    reset_history();
    history_.mark_unsaved();
    update_history_ui();
    std::cout << "♻️ Wiederhergestellt: " << copy.path.toStdString() << std::endl;
    autosave_->adopt(std::move(copy));
    return true;
}

}  // namespace zv
