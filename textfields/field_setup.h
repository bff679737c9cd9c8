#pragma once
// The records of the box field setup: field definitions, their registries,
// the per-type order and visibility rules, and a box's value maps. Types only;
// the operations on them are in field_definitions.h.

#include "core/ordered_map.h"

#include <QString>
#include <QStringView>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Visibility rules as documents store them.
inline constexpr std::string_view VISIBILITY_ALWAYS = "immer";
inline constexpr std::string_view VISIBILITY_IF_FILLED = "wenn_gefüllt";
inline constexpr std::string_view VISIBILITY_EDIT = "editieren";
inline constexpr std::string_view VISIBILITY_SETUP = "einrichten";

// The value of a field that was never entered.
inline constexpr QStringView UNFILLED_FIELD_VALUE = u"???";

// Names of the three sources, as normalised source lists carry them.
inline constexpr std::string_view SOURCE_STANDARD = "standard";
inline constexpr std::string_view SOURCE_USER = "user";
inline constexpr std::string_view SOURCE_STATE = "state";

// Where a record has no order index it sorts as if it had this one.
inline constexpr int MISSING_ORDER_INDEX = 9999;

inline constexpr std::string_view NEW_FIELD_ID = "neues_textfeld";

// The box types of the built-in table, in table order. The last six are the
// round element types; they have no fields.
inline constexpr std::array<std::string_view, 15> BOX_FIELD_TYPES = {
    "heading", "customer_supplier", "production", "logistics",    "control",
    "administration", "problem", "note", "info", "node",
    "pacemaker", "time_spread", "waiting_time", "bottleneck", "priority"};

struct FieldDefinition {
    std::string field_id;    // stable key within the box type
    std::string field_name;  // stored name; the label on screen is translated from the id
    bool is_primary = false;  // the title field of the type (first built-in field)
    int order_index = MISSING_ORDER_INDEX;
    std::string source;  // normalised source lists: "standard", "user" or "state"; else empty
    // Effective definitions: the sources in which the field occurs.
    bool source_standard = false;
    bool source_user = false;
    bool source_state = false;

    bool operator==(const FieldDefinition&) const = default;
};

using FieldDefinitionList = std::vector<FieldDefinition>;
using FieldDefinitionsByBoxType = OrderedMap<std::string, FieldDefinitionList>;
using FieldIdList = std::vector<std::string>;
using FieldIdsByBoxType = OrderedMap<std::string, FieldIdList>;
using VisibilityRules = OrderedMap<std::string, std::string>;  // field id -> rule
using VisibilityRulesByBoxType = OrderedMap<std::string, VisibilityRules>;
// A box's values by field id (dict_box_field_values) or by field name (dict_box_data).
using FieldValueMap = OrderedMap<std::string, QString>;

// The field registries of the application object.
struct FieldSetup {
    FieldDefinitionsByBoxType box_field_definitions;  // effective, with the three source flags
    FieldDefinitionsByBoxType standard_box_field_definitions;
    FieldDefinitionsByBoxType user_box_field_definitions;
    FieldDefinitionsByBoxType state_box_field_definitions;
    FieldIdsByBoxType box_field_order_by_type;
    VisibilityRulesByBoxType field_visibility_rules;
};

// What the operations on box values need of one box record: its number, its
// type and its two value maps, which they read and replace in place. The
// pointers must not be null; the elements module fills one per box.
struct BoxFieldValues {
    int box_id = 0;
    std::string_view box_type;
    FieldValueMap* field_values = nullptr;  // dict_box_field_values
    FieldValueMap* data = nullptr;          // dict_box_data
};

}  // namespace zv
