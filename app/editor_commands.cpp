// The window's side of the text editors: the box text editor and the label
// dialogs opened from the canvas and the table window, and the text fields
// dialog of the main menu. What their OK does lives with the elements.

#include "app/value_stream_tool.h"
#include "canvas/element_tags.h"
#include "documents/user_data_file.h"
#include "elements/element_text_edits.h"
#include "textfields/textfields_dialog.h"

#include <QCursor>

namespace zv {

namespace {

FieldLabelFunction field_labels(const TranslatorTexts& texts) {
    return [&texts](std::string_view type, std::string_view id, const QString& name) {
        return texts.translate_field_label(type, id, name);
    };
}

}  // namespace

void ValueStreamTool::open_box_editor(const std::string& element_tag, QPoint screen_position) {
    auto state = box_editor_state_of(*element_ctx_, element_tag);
    if (!state) return;
    const BoxEditorTexts texts{[this](std::string_view key) { return _translate(key); }, field_labels(texts_)};
    const auto confirmed = run_box_text_editor(this, std::move(*state), texts, screen_position);
    if (!confirmed) return;
    // The box is looked up again: the modal loop may have let it go.
    if (_apply_box_editor_result(*element_ctx_, element_tag, *confirmed)) after_text_edit();
}

void ValueStreamTool::open_label_editor(const std::string& element_tag, QPoint screen_position) {
    const auto edit = label_edit_of(*element_ctx_, element_tag);
    if (!edit) return;
    const auto values = run_label_dialog(this, edit->kind, edit->rows,
                                         [this](std::string_view key) { return _translate(key); }, screen_position);
    if (!values) return;
    const auto current = label_edit_of(*element_ctx_, element_tag);
    if (!current) return;
    const std::vector<int> sums = _apply_label_edit(*element_ctx_, *current, *values);
    after_meander_sums_changed(sums);
    after_text_edit();
}

void ValueStreamTool::_open_textfields_dialog() {
    _reset_armed_element_insert();
    TextfieldsDialogLook look;
    look.translate = [this](std::string_view key) { return _translate(key); };
    look.field_label = field_labels(texts_);
    for (const auto& [type, colour] : box_type_colors_) look.type_colors[type] = colour;
    look.move_icon = header_icons_.move_row;
    auto model =
        run_textfields_dialog(this, _build_textfield_dialog_model(diagram_.fields), std::move(look), QCursor::pos());
    if (!model) return;
    // The diagram keeps the change when the user data file cannot be written;
    // the message comes once the change is complete.
    std::string save_error;
    _apply_textfield_dialog_result(*element_ctx_, *model, [&](const FieldDefinitionsByBoxType& definitions) {
        _save_user_box_field_definitions(user_box_field_definitions_to_json(definitions), settings_.UI_FONT_SIZE,
                                         [&](const std::string& error) { save_error = error; });
    });
    after_text_edit();
    if (!save_error.empty()) show_error("language_popup_text_userdata_save_failed", save_error);
}

}  // namespace zv

namespace zv {

void ValueStreamTool::after_text_edit() {
    // Edited texts may be new items at new places: the search finds them again.
    _refresh_search_after_geometry_update(*interaction_ctx_);
}

void ValueStreamTool::after_meander_sums_changed(const std::vector<int>& meander_sum_ids) {
    if (!meander_sum_ids.empty()) _refresh_active_meander_sum_popup_auto_entries(*interaction_ctx_);
}

}  // namespace zv
