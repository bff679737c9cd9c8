#pragma once
// Bringing documents of older formats to the current one. Every step is a pure
// function from JSON to JSON: it takes a document of the previous format and
// returns a new one of its target format, with `version` set to that number;
// the input is never modified. Files come from disk and may be edited by hand,
// so a step never throws on shapes it does not understand: a document that is
// not an object, a list that is not a list, a record that is not a record all
// pass through unchanged.

#include <nlohmann/json.hpp>

#include <ostream>

namespace zv {

inline constexpr int CURRENT_DOCUMENT_FORMAT = 12;

// Brings a document of format `version` (2 to 11) to the current format by
// running, in ascending order, every step whose target version is above
// `version`; a current document comes back unchanged, and so does one of a
// version outside 2 to 12 (the loader refuses those). Each step prints its
// line on `console`.
nlohmann::ordered_json _migrate_document_to_current(const nlohmann::ordered_json& document, int version,
                                                   std::ostream& console);

// Formats 2 to 4: nodes and markers leave `boxes` for their own lists `nodes`
// and `markers`, numbered 1, 2, 3 ... in each list; connector ends docked at
// a moved element refer to it by its new number.
nlohmann::ordered_json _migrate_state_to_v5(const nlohmann::ordered_json& document, std::ostream& console);
// Node and marker records get their `dict_node_*` / `dict_marker_*` keys.
nlohmann::ordered_json _migrate_state_to_v6(const nlohmann::ordered_json& document, std::ostream& console);
// Box records get their `dict_box_*` keys.
nlohmann::ordered_json _migrate_state_to_v7(const nlohmann::ordered_json& document, std::ostream& console);
// `connections` becomes `connectors` with `dict_connector_*` keys; marker
// targets of kind "connection" become "connector".
nlohmann::ordered_json _migrate_state_to_v8(const nlohmann::ordered_json& document, std::ostream& console);
// Frame records get their `dict_frame_*` keys.
nlohmann::ordered_json _migrate_state_to_v9(const nlohmann::ordered_json& document, std::ostream& console);
// Meander sum records get their `dict_meander_sum_*` keys.
nlohmann::ordered_json _migrate_state_to_v10(const nlohmann::ordered_json& document, std::ostream& console);
// German internal type names become English ones, in element records and as
// keys of the field setup maps.
nlohmann::ordered_json _migrate_state_to_v11(const nlohmann::ordered_json& document, std::ostream& console);
// The two new logistics fields take their place after "mitarbeiteranzahl" and
// its visibility rule; the problem field "Folgen" is now "Folgen / Auswirkungen".
nlohmann::ordered_json _migrate_state_to_v12(const nlohmann::ordered_json& document, std::ostream& console);

}  // namespace zv
