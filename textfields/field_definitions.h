#pragma once
// Box field definitions. Every box type carries an ordered list of text
// fields, merged from three sources: the built-in table, the user's own fields
// (user data file) and the diagram's own fields (document). A per-type field
// order and per-field visibility rules complete the setup. Boxes hold their
// values by field id; the operations here keep them in step when the setup
// changes. Pure logic: no widgets, no files.

#include "textfields/field_setup.h"

#include <QString>
#include <QStringView>
#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// ---- Built-in table, start-up and loading -----------------------------------

// The built-in field table: the 15 box types, each field with its order as
// `order_index`, the first field of a type primary, `source_standard` true.
FieldDefinitionsByBoxType _build_builtin_box_field_definitions();

// The setup at start-up, given the normalised user source: built-in table,
// empty document source, default order, merged, every rule "immer".
FieldSetup _create_initial_field_setup(FieldDefinitionsByBoxType user_box_field_definitions);

// The field setup of a loaded document (already migrated to the current
// format): document source, the reloaded user source, the document's field
// order, merge, then the document's visibility rules (all "immer" when it has none).
void _restore_field_setup_from_document(FieldSetup& setup, const nlohmann::ordered_json& document,
                                        FieldDefinitionsByBoxType user_box_field_definitions);

// "immer" for every field of every effective type.
VisibilityRulesByBoxType _build_default_field_visibility_rules(const FieldSetup& setup);

// ---- Queries -----------------------------------------------------------------

// The effective definitions of a type, first = top field; valid until the setup changes.
const FieldDefinitionList& _get_box_field_definitions(const FieldSetup& setup, std::string_view box_type);
std::optional<FieldDefinition> _get_primary_box_field_definition(const FieldSetup& setup,
                                                                 std::string_view box_type);
// Built-in ids in list order, then document ids by order index, each once.
// Fields only in the user source are not active.
FieldIdList _get_active_field_ids_for_box_type(const FieldSetup& setup, std::string_view box_type);
// By field id for every effective field: the value under its name, else "???".
FieldValueMap _build_field_values_from_legacy_data(const FieldSetup& setup, std::string_view box_type,
                                                   const FieldValueMap& data);
// By field name for every effective field: the value under its id, else "???".
FieldValueMap _build_legacy_data_from_field_values(const FieldSetup& setup, std::string_view box_type,
                                                   const FieldValueMap& field_values);

// ---- Sources -----------------------------------------------------------------

// Raw records (a JSON list from the user data file or a document) as a
// normalised source list; anything that is not a list gives an empty list.
FieldDefinitionList _normalize_field_definition_list(const nlohmann::ordered_json& records,
                                                     std::string_view source);
// A raw map box type -> records as a normalised source holding exactly the 15
// built-in types; lists under other names are dropped.
FieldDefinitionsByBoxType _normalize_box_field_definitions_by_box_type(
    const nlohmann::ordered_json& records_by_box_type, std::string_view source);

// ---- Field order -------------------------------------------------------------

FieldIdsByBoxType _build_default_box_field_order_by_type(const FieldSetup& setup);
FieldIdsByBoxType _normalize_box_field_order_by_type(const FieldSetup& setup,
                                                     const FieldIdsByBoxType& raw_order);
// The same for an order read from a document: a value that is not a map counts
// as empty, a type whose value is not a list as naming no ids.
FieldIdsByBoxType _normalize_box_field_order_by_type(const FieldSetup& setup,
                                                     const nlohmann::ordered_json& raw_order);
void _ensure_box_field_order_by_type(FieldSetup& setup);

// ---- Merge and the document source -------------------------------------------

void _merge_box_field_definitions_from_sources(FieldSetup& setup);

// Before a save: the document source becomes the effective non-built-in fields
// that are in the document source or hold a value in some box of their type.
void _rebuild_state_box_field_definitions_from_boxes(FieldSetup& setup,
                                                     std::span<const BoxFieldValues> boxes);

// Rules of a loaded document keyed by field id, looked up by id, else by name
// (older formats), else "immer"; rules of fields that are not effective drop.
VisibilityRulesByBoxType _migrate_field_visibility_rules_to_field_ids(
    const FieldSetup& setup, const nlohmann::ordered_json& loaded_rules);

// After the effective definitions changed: every box's values follow the new
// definitions of its type, kept by id, else found under the field's old name,
// else "???"; ids outside `allowed_field_ids` (when given) are dropped.
// dict_box_data is rebuilt so that it holds exactly the new names.
void _synchronize_box_field_data_after_definition_change(
    const FieldSetup& setup, const FieldDefinitionsByBoxType& old_definitions,
    const std::optional<FieldIdsByBoxType>& allowed_field_ids, std::span<const BoxFieldValues> boxes);

// ---- Building blocks shared with the text fields dialog model ---------------

// The box types any source names: the 15 built-in types, then further names
// of the user and the document source in order of appearance.
std::vector<std::string> _get_box_types_of_sources(const FieldSetup& setup);

// One box type's fields as all three sources together describe them.
struct CollectedBoxTypeFields {
    // Per field id: the name of the last source giving a non-empty one, the
    // built-in primary flag and order index, and the three source flags.
    OrderedMap<std::string, FieldDefinition> entries;
    std::optional<std::string> primary_id;  // none for a type without built-in fields
    FieldIdList ordered_ids;  // the active non-primary ids, in field order
};
CollectedBoxTypeFields _collect_box_type_fields(const FieldSetup& setup, std::string_view box_type);

// ---- JSON forms stored in documents and the user data file ------------------

// {type: [{field_id, field_name, is_primary, order_index, source_state: true}]}
nlohmann::ordered_json state_box_field_definitions_to_json(const FieldDefinitionsByBoxType& definitions);
// {type: [{field_id, field_name, is_primary: false, source_user: true}]}, each
// list sorted by lower-case name.
nlohmann::ordered_json user_box_field_definitions_to_json(const FieldDefinitionsByBoxType& definitions);
// {type: [field id, ...]}
nlohmann::ordered_json box_field_order_to_json(const FieldIdsByBoxType& order);
// {type: {field id: rule}}
nlohmann::ordered_json field_visibility_rules_to_json(const VisibilityRulesByBoxType& rules);
// A value map of a box record; what is not a map gives an empty map, and
// values that are not texts are taken as their JSON text (numbers) or "".
FieldValueMap field_value_map_from_json(const nlohmann::ordered_json& map);
nlohmann::ordered_json field_value_map_to_json(const FieldValueMap& map);

}  // namespace zv
