#pragma once
// The model that the text fields dialog edits: per box type an ordered list of
// rows, one per field. Building it from the field setup, and on OK splitting
// the edited model back into the sources, the field order and the rules, and
// bringing every box's values in step. Pure logic: the dialog itself is a
// widget elsewhere.

#include "textfields/field_definitions.h"

#include <cstddef>
#include <functional>
#include <optional>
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

// The label of a box field on screen (`_translate_field_label`): the
// translation under language_field_<type>_<id>, else the field's own name.
using FieldLabelFunction =
    std::function<QString(std::string_view box_type, std::string_view field_id, const QString& field_name)>;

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

// ---- Editing the model in the open dialog -------------------------------------

// The overall rule when the rows below the first do not all share one rule.
inline constexpr std::string_view OVERALL_RULE_INDIVIDUAL = "individual";

// A row the user keeps in stock without this diagram using it (group B):
// not first, in the user source, not in the document source, not built in.
bool is_inactive_user_row(const TextfieldDialogRow& row);
// Only active rows other than the first move: built-in rows and rows in the
// document source.
bool is_movable_dialog_row(const TextfieldDialogRow& row);

// The display order of one type's rows: the first row (the one marked first,
// else the first active row, else the first of group B), the active rows in
// their order, then group B by lower-case name. Row 0 becomes the only row
// marked first, with the rule "immer".
void _sort_dialog_rows_for_display(TextfieldDialogRows& rows);

// Row 0 first, every other row not.
void _renumber_first_flags(TextfieldDialogRows& rows);

// The rule every row below the first shares, across all types; "individual"
// when they differ or there is no such row.
std::string _compute_overall_rule(const TextfieldDialogModel& model);

// Every row below the first of every type gets the rule.
void _set_overall_rule(TextfieldDialogModel& model, std::string_view rule);

// Adds a new field to a type (created when missing): a free id, the given
// name, the rule "immer", in the user and the document source, marked new
// (the mark of the field added before is cleared). It stands in front of the
// type's first group-B row, or last. Returns its position.
std::size_t _add_dialog_field(TextfieldDialogModel& model, std::string_view box_type, const std::string& name);

// Two rows of one type that stay after OK (built in, or in the user or the
// document source) under one name, compared trimmed: the per-name values of a
// box (dict_box_data) could keep only one of them. With `label_of`, the label
// a row shows (a built-in field's translation) counts as one of its names
// too, so that no two rows look alike either.
struct DuplicateFieldName {
    std::string box_type;
    std::string field_name;  // the shared name, trimmed
    std::size_t first = 0;   // positions of the two rows in the type's rows
    std::size_t second = 0;
};
// The first such pair, by type and then by the second row's position.
std::optional<DuplicateFieldName> _find_duplicate_field_name(const TextfieldDialogModel& model,
                                                             const FieldLabelFunction& label_of = {});

// The positions between which the row at `index` may be dragged: up while the
// row above is movable (never above position 1), down while the row below is.
// Nothing for a row that cannot move.
std::optional<std::pair<std::size_t, std::size_t>> _movable_dialog_block(const TextfieldDialogRows& rows,
                                                                          std::size_t index);

// The rows in a new order: `order[p]` is the old position of the row that
// goes to position p (a permutation of 0 .. n-1; anything else changes nothing).
void _reorder_dialog_rows(TextfieldDialogRows& rows, const std::vector<std::size_t>& order);

}  // namespace zv
