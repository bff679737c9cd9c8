#pragma once
// The model that the text fields dialog edits: per box type an ordered list of
// rows, one per field. Building it from the field setup, and on OK splitting
// the edited model back into the sources, the field order and the rules, and
// bringing every box's values in step. Pure logic: the dialog itself is a
// widget elsewhere.

#include "textfields/field_definitions.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct TextfieldDialogRow {
    std::string field_id;
    std::string field_name;
    std::string visibility;  // "immer" for the first row
    bool source_standard = false;
    bool source_user = false;   // check box: the field belongs to the user
    bool source_state = false;  // check box: the field belongs to the diagram
    bool is_builtin = false;
    bool is_first = false;  // the primary field of the type
    bool is_new_field = false;  // added while the dialog is open

    bool operator==(const TextfieldDialogRow&) const = default;
};

using TextfieldDialogRows = std::vector<TextfieldDialogRow>;
using TextfieldDialogModel = OrderedMap<std::string, TextfieldDialogRows>;

// Writes the user source to the user data file (`_save_user_box_field_definitions`).
using SaveUserBoxFieldDefinitions = std::function<void(const FieldDefinitionsByBoxType& definitions)>;

// Per box type any source names: the primary field, the active fields in
// field order, then the fields only the user has, by lower-case name.
// Normalises the field order first.
TextfieldDialogModel _build_textfield_dialog_model(FieldSetup& setup);

// Splits the model into rules, user and document sources and field order
// (types not in the model disappear), saves the user source, merges.
void _apply_textfield_dialog_model(FieldSetup& setup, const TextfieldDialogModel& model,
                                   const SaveUserBoxFieldDefinitions& save_user_definitions);

// Deletes from every box's values the ids that are neither built in for its
// type nor rows of its type in the document source. dict_box_data stays.
void _remove_unchecked_state_fields_from_boxes(const FieldSetup& setup, const TextfieldDialogModel& model,
                                               std::span<const BoxFieldValues> boxes);

// "neues_textfeld", else "neues_textfeld_N" with the smallest free N from 2.
std::string _generate_new_field_id(std::string_view box_type, const TextfieldDialogModel& model);

// Per box type of the model: its built-in ids and the ids of its rows in the
// document source.
FieldIdsByBoxType _build_allowed_field_ids_by_box_type(const FieldSetup& setup,
                                                       const TextfieldDialogModel& model);

// The whole change after the dialog's OK, up to the box values: apply the
// model, remove values of dropped document fields, synchronise every box.
// Laying out the boxes again is the caller's part.
void _apply_textfield_dialog_changes(FieldSetup& setup, const TextfieldDialogModel& model,
                                     std::span<const BoxFieldValues> boxes,
                                     const SaveUserBoxFieldDefinitions& save_user_definitions);

}  // namespace zv
