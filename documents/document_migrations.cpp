/*
 * Turns a JSON document of an older format into the current one through a chain of steps, each of
 * which copies its input, edits the copy and stamps its own version number on it.
 * `_migrate_document_to_current` walks the STEPS table and hands one step's result to the next, so
 * a step relies on the keys its predecessors wrote and cannot change places with them. Small
 * helpers carry the work: `member` looks a key up without throwing, while `rebuild_records` and
 * `renamed_record` replace whole records, so that keys they do not know drop out. Nothing is
 * remembered between calls except the document itself.
 */
#include "documents/document_migrations.h"

#include "documents/user_data_file.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace zv {

namespace {

using Json = nlohmann::ordered_json;
using KeyRenames = std::pair<const char*, const char*>;

// The member `key` of `value`, or nullptr when `value` is no object or lacks it.
const Json* member(const Json& value, const char* key) {
    if (!value.is_object()) return nullptr;
    const auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

// Same lookup for changing a value in place. The pointer leads into the storage of `value`: an
// ordered_json object keeps its entries in a vector, so adding or erasing a key there can leave
// the pointer dangling.
Json* member(Json& value, const char* key) {
    if (!value.is_object()) return nullptr;
    const auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

// The fallback stands in for a missing key only. A key that holds null yields null, so a radius
// stored as null stays null and does not become 20.
Json member_or(const Json& record, const char* key, const Json& fallback) {
    const Json* found = member(record, key);
    return found ? *found : fallback;
}

// Takes the result of `member` as it comes: a null pointer or a value of another JSON type gives
// false. The type test has to come first because get_ref throws on a mismatch.
bool is_text(const Json* value, std::string_view text) {
    return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

// A reference counts as set when it holds something: null and "" do not.
bool is_set(const Json* value) {
    // Numbers and booleans count as set whatever their value, so a reference to number 0 is set.
    return value && !value->is_null() && !(value->is_string() && value->get_ref<const std::string&>().empty());
}

// A record rebuilt from only those keys of `renames` that it holds, in the
// order of the table; any other key is dropped.
template <std::size_t N>
Json renamed_record(const Json& record, const std::array<KeyRenames, N>& renames) {
    Json rebuilt = Json::object();
    for (const auto& [old_key, new_key] : renames) {
        // With FRAME_KEYS_V9, {"title": "A", "log_x": 5, "foo": 1} becomes {"dict_frame_log_x": 5,
        // "dict_frame_text": "A"}. A stored null is carried over; a missing key produces no new
        // key.
        if (const Json* value = member(record, old_key)) rebuilt[new_key] = *value;
    }
    return rebuilt;
}

// Rebuilds every record of the list `list_key` (when it is a list) with
// `rebuild`; entries that are not records stay as they are. Returns the number
// of records rebuilt.
template <typename Rebuild>
std::size_t rebuild_records(Json& document, const char* list_key, Rebuild rebuild) {
    Json* list = member(document, list_key);
    // A missing list is not created here; the caller just gets the count 0.
    if (!list || !list->is_array()) return 0;
    std::size_t count = 0;
    for (Json& record : *list) {
        if (!record.is_object()) continue;
        // `rebuild` returns a fresh value before the assignment starts, so it may read the old
        // record to the end.
        record = rebuild(record);
        ++count;
    }
    return count;
}

// The key `from` of `map` moves to `to`; an entry already under `to` is replaced.
void move_key(Json& map, const char* from, const char* to) {
    Json* value = member(map, from);
    if (!value) return;
    // The value is taken out before the erase, because erasing shifts the later entries and
    // `value` points among them. A new key is appended at the end: {"Folgen": "x", "A": 1} becomes
    // {"A": 1, "Folgen / Auswirkungen": "x"}.
    Json moved = std::move(*value);
    map.erase(from);
    map[to] = std::move(moved);
}

void set_version(Json& document, int version) {
    // Indexing a JSON null by key would turn it into an object, and any other non-object would
    // throw; the test lets both pass through unchanged. An existing `version` keeps its place
    // among the keys.
    if (document.is_object()) document["version"] = version;
}

// ---------------------------------------------------------------- to 5

constexpr std::array<std::string_view, 5> OLD_MARKER_TYPES = {"schrittmacher", "zeitspreizung", "wartezeit", "engpass",
                                                             "prioritaet"};

bool is_old_marker_type(const Json* type) {
    if (!type || !type->is_string()) return false;
    const std::string& name = type->get_ref<const std::string&>();
    for (std::string_view marker_type : OLD_MARKER_TYPES) {
        if (name == marker_type) return true;
    }
    return false;
}

// Old numbers to new ones. Only numbers are kept: a record without a usable
// number moves all the same, but no connector end can refer to it. With
// duplicate old numbers the first record keeps the reference.
using Renumbering = std::map<Json, int>;

void remember_number(Renumbering& numbers, const Json& record, int new_number) {
    // The number is kept as JSON rather than as int, since JSON numbers compare by value: an
    // element stored with 3 is still found by a connection that says 3.0.
    const Json* old_number = member(record, "id");
    if (old_number && old_number->is_number()) numbers.emplace(*old_number, new_number);
}

// Rewrites one end of a connection docked at a moved node or marker; returns
// whether it did.
bool redock_end(Json& connection, const std::string& end, const Renumbering& nodes, const Renumbering& markers) {
    // With `end` = "start" and a node renumbered from 7 to 1, {start_box_id: 7, start_port_index:
    // 2} becomes {start_box_id: null, start_port_index: null, start_node_id: 1,
    // start_node_port_index: 2}.
    const std::string box_key = end + "_box_id";
    const std::string port_key = end + "_port_index";
    const Json* old_number = member(connection, box_key.c_str());
    if (!old_number || !old_number->is_number()) return false;

    const char* kind = nullptr;
    int new_number = 0;
    // Nodes are asked before markers, so a number that was used by both leads to the node.
    if (const auto node = nodes.find(*old_number); node != nodes.end()) {
        kind = "node";
        new_number = node->second;
    } else if (const auto marker = markers.find(*old_number); marker != markers.end()) {
        kind = "marker";
        new_number = marker->second;
    } else {
        // The number belongs to something that stayed in `boxes`, or to nothing; the end is left
        // as it was.
        return false;
    }
    // Copied before the writes below: they may add keys to `connection` and move its entries. A
    // missing port index is written out as null.
    const Json port_index = member_or(connection, port_key.c_str(), nullptr);
    connection[end + "_" + kind + "_id"] = new_number;
    connection[end + "_" + kind + "_port_index"] = port_index;
    // The old keys are set to null instead of being erased. The step to 8 carries these nulls on
    // under the new key names, and the document reader takes null for absent, so the end is no
    // longer docked at a box.
    connection[box_key] = nullptr;
    connection[port_key] = nullptr;
    return true;
}

// ---------------------------------------------------------------- to 6

Json node_record_v6(const Json& record) {
    // Missing values become null so that every record gets the same keys in the same order;
    // whether a null can be accepted is decided when the document is read. The type falls back to
    // the German name because type names are translated only in the step to 11.
    Json node = Json::object();
    node["dict_node_id"] = member_or(record, "id", nullptr);
    node["dict_node_type"] = member_or(record, "type", "knotenpunkt");
    node["dict_node_log_x"] = member_or(record, "log_x", nullptr);
    node["dict_node_log_y"] = member_or(record, "log_y", nullptr);
    node["dict_node_log_radius"] = member_or(record, "log_radius_circlebox", 20);
    return node;
}

// The first of `keys` that the record holds; null when it holds none.
template <std::size_t N>
Json first_present(const Json& record, const std::array<const char*, N>& keys) {
    // The order of `keys` is a priority, and a key counts as held even when its value is null:
    // {"fixated_target_id": null, "fixed_target_id": 4} gives null, not 4.
    for (const char* key : keys) {
        if (const Json* value = member(record, key)) return *value;
    }
    return nullptr;
}

// Merges several spellings of the fixation keys into one set. Target type, target number and
// fixpoint key each have alternatives, looked up by `first_present`; the connector number has a
// single old key.
Json marker_record_v6(const Json& record) {
    Json marker = Json::object();
    marker["dict_marker_id"] = member_or(record, "id", nullptr);
    marker["dict_marker_type"] = member_or(record, "type", nullptr);
    marker["dict_marker_log_x"] = member_or(record, "log_x", nullptr);
    marker["dict_marker_log_y"] = member_or(record, "log_y", nullptr);
    marker["dict_marker_log_radius"] = member_or(record, "log_radius_circlebox", 20);
    const Json target_type = first_present(record, std::array{"fixated_target_type", "fixed_target_type"});
    const Json target_id = first_present(record, std::array{"fixated_target_id", "fixed_target_id"});
    const Json target_connector_id = member_or(record, "fixated_target_persistent_id", nullptr);
    const Json fixpoint_key = first_present(record, std::array{"fixpoint_key", "fixated_point_key", "fixed_anchor"});
    // Some old versions never wrote the flag; a complete fixation counts as one.
    const Json* flag = member(record, "is_marker_fixated");
    // Only the JSON value true counts as the flag; 1 or "true" does not.
    const bool flagged = flag && flag->is_boolean() && flag->get<bool>();
    // A fixation is complete with a target type, a fixpoint key and at least one of the two target
    // numbers. Type "connection", connector number 4 and key "mid" are enough without a flag; the
    // same record without the key is not.
    const bool complete = is_set(&target_type) && (is_set(&target_id) || is_set(&target_connector_id)) &&
                          is_set(&fixpoint_key);
    marker["dict_marker_fix_target_type"] = target_type;
    marker["dict_marker_fix_target_id"] = target_id;
    marker["dict_marker_fix_target_connector_id"] = target_connector_id;
    marker["dict_marker_fixpoint_key"] = fixpoint_key;
    marker["dict_marker_is_fixated"] = flagged || complete;
    return marker;
}

// ---------------------------------------------------------------- to 7

Json box_record_v7(const Json& record) {
    // Missing position, size, number and type turn into null. The reader later replaces a null
    // width and height by 200 and 100, but refuses a box whose number, type or position is null.
    Json box = Json::object();
    box["dict_box_id"] = member_or(record, "id", nullptr);
    box["dict_box_type"] = member_or(record, "type", nullptr);
    box["dict_box_log_x"] = member_or(record, "log_x", nullptr);
    box["dict_box_log_y"] = member_or(record, "log_y", nullptr);
    box["dict_box_log_width"] = member_or(record, "log_width", nullptr);
    box["dict_box_log_height"] = member_or(record, "log_height", nullptr);
    box["dict_box_data"] = member_or(record, "data", Json::object());
    // Null makes the loading rebuild the values from the names.
    box["dict_box_field_values"] = member_or(record, "field_values", nullptr);
    return box;
}

// ---------------------------------------------------------------- to 8

constexpr std::array<KeyRenames, 39> CONNECTOR_KEYS_V8 = {{
    {"id", "dict_connector_id"},
    {"type", "dict_connector_type"},
    {"line", "dict_connector_line_id"},
    {"arrow", "dict_connector_arrow_id"},
    {"dash", "dict_connector_dash"},
    {"line_width", "dict_connector_line_width"},
    {"log_x1", "dict_connector_log_x1"},
    {"log_y1", "dict_connector_log_y1"},
    {"log_x2", "dict_connector_log_x2"},
    {"log_y2", "dict_connector_log_y2"},
    {"circle_radius_log", "dict_connector_log_circle_radius"},
    {"mid_circle", "dict_connector_circle_id"},
    {"symbol", "dict_connector_symbol_id"},
    {"symbol_key", "dict_connector_symbol_key"},
    {"top_text", "dict_connector_text_top"},
    {"fifo_text", "dict_connector_text_fifo"},
    {"menge_text", "dict_connector_text_quantity"},
    {"häufigkeit_text", "dict_connector_text_frequency"},
    {"conn_ports", "dict_connector_ports"},
    {"start_box_id", "dict_connector_start_box_id"},
    {"start_port_index", "dict_connector_start_box_port_index"},
    {"start_conn_id", "dict_connector_start_connector_id"},
    {"start_conn_port_index", "dict_connector_start_connector_port_index"},
    {"start_rhomb_id", "dict_connector_start_rhomb_id"},
    {"start_rhomb_port_index", "dict_connector_start_rhomb_port_index"},
    {"start_node_id", "dict_connector_start_node_id"},
    {"start_node_port_index", "dict_connector_start_node_port_index"},
    {"start_marker_id", "dict_connector_start_marker_id"},
    {"start_marker_port_index", "dict_connector_start_marker_port_index"},
    {"end_box_id", "dict_connector_end_box_id"},
    {"end_port_index", "dict_connector_end_box_port_index"},
    {"end_conn_id", "dict_connector_end_connector_id"},
    {"end_conn_port_index", "dict_connector_end_connector_port_index"},
    {"end_rhomb_id", "dict_connector_end_rhomb_id"},
    {"end_rhomb_port_index", "dict_connector_end_rhomb_port_index"},
    {"end_node_id", "dict_connector_end_node_id"},
    {"end_node_port_index", "dict_connector_end_node_port_index"},
    {"end_marker_id", "dict_connector_end_marker_id"},
    {"end_marker_port_index", "dict_connector_end_marker_port_index"},
}};

// ---------------------------------------------------------------- to 9, 10

constexpr std::array<KeyRenames, 6> FRAME_KEYS_V9 = {{
    {"id", "dict_frame_id"},
    {"log_x", "dict_frame_log_x"},
    {"log_y", "dict_frame_log_y"},
    {"log_width", "dict_frame_log_width"},
    {"log_height", "dict_frame_log_height"},
    {"title", "dict_frame_text"},
}};

// The value under `fields` is copied whole, so the cell names inside it (left_top, mid and so on)
// stay as they are; the reader looks for them under those names.
constexpr std::array<KeyRenames, 15> MEANDER_SUM_KEYS_V10 = {{
    {"id", "dict_meander_sum_id"},
    {"log_x", "dict_meander_sum_log_x"},
    {"log_y", "dict_meander_sum_log_y"},
    {"log_width", "dict_meander_sum_log_width"},
    {"log_height", "dict_meander_sum_log_height"},
    {"title", "dict_meander_sum_title"},
    {"fields", "dict_meander_sum_fields"},
    {"manual_top_value", "dict_meander_sum_manual_top_value"},
    {"manual_bottom_value", "dict_meander_sum_manual_bottom_value"},
    {"auto_top_value", "dict_meander_sum_auto_top_value"},
    {"auto_bottom_value", "dict_meander_sum_auto_bottom_value"},
    {"auto_top_meander_ids", "dict_meander_sum_auto_top_meander_ids"},
    {"auto_bottom_meander_ids", "dict_meander_sum_auto_bottom_meander_ids"},
    {"display_top_mode", "dict_meander_sum_display_top_mode"},
    {"display_bottom_mode", "dict_meander_sum_display_bottom_mode"},
}};

// ---------------------------------------------------------------- to 11

constexpr std::array<KeyRenames, 5> TYPED_LISTS_V11 = {{
    {"boxes", "dict_box_type"},
    {"nodes", "dict_node_type"},
    {"markers", "dict_marker_type"},
    {"rhombs", "dict_rhomb_type"},
    {"connectors", "dict_connector_type"},
}};

// In these objects the top-level keys are box types. Only that level is translated; the values
// below are copied as they are.
constexpr std::array<const char*, 3> MAPS_BY_BOX_TYPE_V11 = {"field_visibility_rules", "state_box_field_definitions",
                                                            "box_field_order_by_type"};

// Translates the type field of every record of the list; returns how many changed.
std::size_t translate_record_types(Json& list, const char* type_key) {
    std::size_t count = 0;
    for (Json& record : list) {
        // Entries that are not records give a null pointer here and are skipped. The caller has
        // already made sure that `list` is an array.
        Json* type = member(record, type_key);
        if (!type || !type->is_string()) continue;
        const std::string& name = type->get_ref<const std::string&>();
        // `name` refers to the text inside the record that is about to be overwritten. The
        // assignment below therefore builds a complete new string first and does not use `name`
        // afterwards.
        const std::string_view english = english_type_name(name);
        // A type whose translation is the same text is left alone and not counted, so the printed
        // number covers real changes only.
        if (english == name) continue;
        *type = std::string(english);
        ++count;
    }
    return count;
}

// Assigning over an existing key keeps its first place and takes the later
// value, so that of two keys with the same translation the later one wins.
Json map_with_translated_keys(const Json& map) {
    // If "a" and "b" both translate to "c", and "x" to itself, then {a: 1, x: 2, b: 3} becomes {c:
    // 3, x: 2}.
    Json translated = Json::object();
    for (const auto& [key, value] : map.items()) translated[std::string(english_type_name(key))] = value;
    return translated;
}

// ---------------------------------------------------------------- to 12

constexpr const char* ANCHOR_FIELD_ID = "mitarbeiteranzahl";
// Visibility rules may be keyed by this name instead of the id, so it is the second key tried when
// looking for the anchor's rule.
constexpr const char* ANCHOR_FIELD_NAME = "Mitarbeiteranzahl";
// The order here is the order in which the two fields appear after the anchor.
constexpr std::array<const char*, 2> NEW_LOGISTICS_FIELD_IDS = {"arbeitszeit_fuer_1x", "dauer_fuer_1x"};
// This text is itself a key, both in the data of problem boxes and in their visibility rules; both
// places have to be renamed together.
constexpr const char* OLD_PROBLEM_FIELD_NAME = "Folgen";
constexpr const char* NEW_PROBLEM_FIELD_NAME = "Folgen / Auswirkungen";

// Names the two entries by index, so a third id in NEW_LOGISTICS_FIELD_IDS would also have to be
// added here.
bool is_new_logistics_field(const Json& id) {
    return is_text(&id, NEW_LOGISTICS_FIELD_IDS[0]) || is_text(&id, NEW_LOGISTICS_FIELD_IDS[1]);
}

void place_new_logistics_fields(Json& document) {
    Json* orders = member(document, "box_field_order_by_type");
    Json* order = orders ? member(*orders, "logistics") : nullptr;
    if (!order || !order->is_array()) return;
    // The order is built anew: new ids that are already listed are left out and inserted again
    // behind the anchor. ["dauer_fuer_1x", "a", "mitarbeiteranzahl", "b"] becomes ["a",
    // "mitarbeiteranzahl", "arbeitszeit_fuer_1x", "dauer_fuer_1x", "b"].
    Json placed = Json::array();
    bool anchored = false;
    for (const Json& id : *order) {
        if (is_new_logistics_field(id)) continue;
        placed.push_back(id);
        // `anchored` limits the insertion to the first anchor, so an order that lists the anchor
        // twice does not get the new fields twice.
        if (!anchored && is_text(&id, ANCHOR_FIELD_ID)) {
            anchored = true;
            for (const char* new_id : NEW_LOGISTICS_FIELD_IDS) placed.push_back(new_id);
        }
    }
    // Without an anchor there is no place to insert at. The old order then stays complete,
    // including new ids it may already hold, which `placed` has dropped.
    if (anchored) *order = std::move(placed);
}

void give_new_logistics_fields_the_anchor_rule(Json& rules) {
    Json* logistics = member(rules, "logistics");
    if (!logistics || !logistics->is_object()) return;
    // The id takes precedence over the name when rules exist under both.
    const Json* rule = member(*logistics, ANCHOR_FIELD_ID);
    if (!rule) rule = member(*logistics, ANCHOR_FIELD_NAME);
    if (!rule) return;
    // A copy is needed because `rule` points into `logistics`, and the insertions below can move
    // its entries.
    const Json anchor_rule = *rule;
    for (const char* new_id : NEW_LOGISTICS_FIELD_IDS) {
        // A rule that the document already has for a new field wins over the anchor's.
        if (!logistics->contains(new_id)) (*logistics)[new_id] = anchor_rule;
    }
}

std::size_t rename_problem_field_in_boxes(Json& document) {
    Json* boxes = member(document, "boxes");
    if (!boxes || !boxes->is_array()) return 0;
    std::size_t count = 0;
    for (Json& box : *boxes) {
        // Works on the keys written by the step to 7; on older records neither `dict_box_type` nor
        // `dict_box_data` would be found.
        if (!is_text(member(box, "dict_box_type"), "problem")) continue;
        Json* data = member(box, "dict_box_data");
        // The key is tested here although `move_key` tolerates its absence, so that only boxes
        // with a real change are counted.
        if (!data || !data->is_object() || !data->contains(OLD_PROBLEM_FIELD_NAME)) continue;
        move_key(*data, OLD_PROBLEM_FIELD_NAME, NEW_PROBLEM_FIELD_NAME);
        ++count;
    }
    return count;
}

}  // namespace

// Splits `boxes` into three lists in one pass while noting old and new numbers, then uses those
// notes to redirect the connections. The connections must come second: an end can refer to an
// element anywhere in the list.
Json _migrate_state_to_v5(const Json& document, std::ostream& console) {
    Json migrated = document;
    std::size_t moved_nodes = 0;
    std::size_t moved_markers = 0;
    std::size_t redocked_ends = 0;
    if (migrated.is_object()) {
        Json nodes = Json::array();
        Json markers = Json::array();
        Renumbering node_numbers;
        Renumbering marker_numbers;

        Json* boxes = member(migrated, "boxes");
        // A missing list is created empty, whereas a value of another type stays as it is and is
        // left to the reader to judge.
        if (!boxes) {
            migrated["boxes"] = Json::array();
        } else if (boxes->is_array()) {
            Json kept = Json::array();
            for (const Json& record : *boxes) {
                const Json* type = member(record, "type");
                Json* target = is_text(type, "knotenpunkt") ? &nodes : is_old_marker_type(type) ? &markers : nullptr;
                if (!target) {
                    kept.push_back(record);
                    continue;
                }
                // Nodes and markers count separately from 1. Boxes numbered 5, 7 (knotenpunkt), 8
                // (engpass), 9 (knotenpunkt) leave 5 in `boxes`, give the nodes 7 → 1 and 9 → 2,
                // and the marker 8 → 1.
                const int new_number = static_cast<int>(target->size()) + 1;
                remember_number(target == &nodes ? node_numbers : marker_numbers, record, new_number);
                Json moved = record;
                moved["id"] = new_number;
                target->push_back(std::move(moved));
            }
            *boxes = std::move(kept);
        }
        // The counts are taken now because the lists are moved into the document further down and
        // are no longer usable after that.
        moved_nodes = nodes.size();
        moved_markers = markers.size();

        Json* connections = member(migrated, "connections");
        if (!connections) {
            migrated["connections"] = Json::array();
        } else if (connections->is_array() && (!node_numbers.empty() || !marker_numbers.empty())) {
            for (Json& connection : *connections) {
                if (!connection.is_object()) continue;
                // The two ends are independent: one may be docked at a moved node while the other
                // stays at a box.
                for (const char* end : {"start", "end"}) {
                    if (redock_end(connection, end, node_numbers, marker_numbers)) ++redocked_ends;
                }
            }
        }
        // Replaces lists already stored under these keys. Adding top-level keys can move the other
        // entries in memory, so this waits until the `connections` pointer is no longer used.
        migrated["nodes"] = std::move(nodes);
        migrated["markers"] = std::move(markers);
    }
    set_version(migrated, 5);

    // Read from the input, since the copy already says 5. A version that is not an integer from 2
    // to 4, also one written as 3.0, is reported as the whole range.
    const Json* version = member(document, "version");
    const std::string source = version && version->is_number_integer() && *version >= 2 && *version <= 4
                                   ? std::to_string(version->get<long long>())
                                   : std::string("2–4");
    console << "🔄 Migration Format " << source << " → 5: " << moved_nodes << " Knotenpunkte und " << moved_markers
            << " Marker aus der Kästchenliste gelöst, " << redocked_ends << " Verbinder-Enden umgehängt" << std::endl;
    return migrated;
}

// Expects records with the old short keys. Run on records already converted, it would find no `id`
// and write null numbers, so it must run exactly once per document.
Json _migrate_state_to_v6(const Json& document, std::ostream& console) {
    Json migrated = document;
    const std::size_t nodes = rebuild_records(migrated, "nodes", node_record_v6);
    const std::size_t markers = rebuild_records(migrated, "markers", marker_record_v6);
    set_version(migrated, 6);
    console << "🔄 Migration Format 5 → 6: " << nodes << " Knotenpunkte und " << markers
            << " Marker auf neue Schlüssel umgestellt" << std::endl;
    return migrated;
}

Json _migrate_state_to_v7(const Json& document, std::ostream& console) {
    Json migrated = document;
    const std::size_t boxes = rebuild_records(migrated, "boxes", box_record_v7);
    set_version(migrated, 7);
    console << "🔄 Migration Format 6 → 7: " << boxes << " Kästchen auf neue Schlüssel umgestellt" << std::endl;
    return migrated;
}

Json _migrate_state_to_v8(const Json& document, std::ostream& console) {
    Json migrated = document;
    std::size_t connectors = 0;
    std::size_t marker_targets = 0;
    // Without a `connections` list this part is skipped and the top-level keys stay as they are;
    // the step to 11 then adds an empty `connectors` if there is none.
    const Json* connections = member(document, "connections");
    if (connections && connections->is_array()) {
        Json converted = Json::array();
        for (const Json& record : *connections) {
            if (!record.is_object()) {
                converted.push_back(record);
                continue;
            }
            converted.push_back(renamed_record(record, CONNECTOR_KEYS_V8));
            ++connectors;
        }
        // The new list takes the old one's place among the top-level keys.
        Json renamed = Json::object();
        for (const auto& [key, value] : document.items()) {
            // A `connectors` key that is already present is left out, so that the converted list
            // is the only one under that name.
            if (key == "connections") renamed["connectors"] = std::move(converted);
            else if (key != "connectors") renamed[key] = value;
        }
        migrated = std::move(renamed);
    }
    // Fetched only after `migrated` has been replaced above, since an earlier pointer would lead
    // into the old value. The marker key is the one written by the step to 6.
    if (Json* markers = member(migrated, "markers"); markers && markers->is_array()) {
        for (Json& marker : *markers) {
            Json* target_type = member(marker, "dict_marker_fix_target_type");
            if (!is_text(target_type, "connection")) continue;
            *target_type = "connector";
            ++marker_targets;
        }
    }
    set_version(migrated, 8);
    console << "🔄 Migration Format 7 → 8: " << connectors << " Verbinder auf neue Schlüssel umgestellt, "
            << marker_targets << " Marker-Ziele umbenannt" << std::endl;
    return migrated;
}

// Not repeatable: a second run would find none of the old keys and leave each frame an empty
// object.
Json _migrate_state_to_v9(const Json& document, std::ostream& console) {
    Json migrated = document;
    const std::size_t frames =
        rebuild_records(migrated, "frames", [](const Json& record) { return renamed_record(record, FRAME_KEYS_V9); });
    set_version(migrated, 9);
    console << "🔄 Migration Format 8 → 9: " << frames << " Rahmen auf neue Schlüssel umgestellt" << std::endl;
    return migrated;
}

Json _migrate_state_to_v10(const Json& document, std::ostream& console) {
    Json migrated = document;
    const std::size_t sums = rebuild_records(
        migrated, "meander_sums", [](const Json& record) { return renamed_record(record, MEANDER_SUM_KEYS_V10); });
    set_version(migrated, 10);
    console << "🔄 Migration Format 9 → 10: " << sums << " DLZ-Summenkästchen auf neue Schlüssel umgestellt"
            << std::endl;
    return migrated;
}

Json _migrate_state_to_v11(const Json& document, std::ostream& console) {
    Json migrated = document;
    std::size_t records = 0;
    std::size_t maps = 0;
    if (migrated.is_object()) {
        for (const auto& [list_key, type_key] : TYPED_LISTS_V11) {
            Json* list = member(migrated, list_key);
            // Each of the five lists exists after this step, even in documents of formats that had
            // no such list. The new list is empty, so it needs no translation.
            if (!list) migrated[list_key] = Json::array();
            else if (list->is_array()) records += translate_record_types(*list, type_key);
        }
        for (const char* map_key : MAPS_BY_BOX_TYPE_V11) {
            Json* map = member(migrated, map_key);
            // Missing field maps are not created, in contrast to the lists above. A map that is
            // present counts even if none of its keys changes.
            if (!map || !map->is_object()) continue;
            *map = map_with_translated_keys(*map);
            ++maps;
        }
    }
    set_version(migrated, 11);
    console << "🔄 Migration Format 10 → 11: " << records << " Elementtypen ins Englische übersetzt, " << maps
            << " Feld-Tabellen umgeschlüsselt" << std::endl;
    return migrated;
}

Json _migrate_state_to_v12(const Json& document, std::ostream& console) {
    Json migrated = document;
    std::size_t boxes = 0;
    if (migrated.is_object()) {
        place_new_logistics_fields(migrated);
        Json* rules = member(migrated, "field_visibility_rules");
        // With no rules there is none to copy for the new fields, so an empty object is enough.
        if (!rules) {
            migrated["field_visibility_rules"] = Json::object();
        } else if (rules->is_object()) {
            give_new_logistics_fields_the_anchor_rule(*rules);
            if (Json* problem = member(*rules, "problem"); problem && problem->is_object())
                move_key(*problem, OLD_PROBLEM_FIELD_NAME, NEW_PROBLEM_FIELD_NAME);
        }
        boxes = rename_problem_field_in_boxes(migrated);
    }
    set_version(migrated, 12);
    console << "🔄 Migration Format 11 → 12: Logistik-Felder „Arbeitszeit für 1x“ und „Dauer für 1x“ ergänzt, "
            << boxes << " Problem-Kästchen mit „Folgen / Auswirkungen“" << std::endl;
    return migrated;
}

Json _migrate_document_to_current(const Json& document, int version, std::ostream& console) {
    using Step = Json (*)(const Json&, std::ostream&);
    // Must stay in ascending order of the target. A new format needs an entry here, a higher
    // CURRENT_DOCUMENT_FORMAT and a higher LAST_VERSION in the document reader.
    static constexpr std::array<std::pair<int, Step>, 8> STEPS = {{
        {5, _migrate_state_to_v5},
        {6, _migrate_state_to_v6},
        {7, _migrate_state_to_v7},
        {8, _migrate_state_to_v8},
        {9, _migrate_state_to_v9},
        {10, _migrate_state_to_v10},
        {11, _migrate_state_to_v11},
        {12, _migrate_state_to_v12},
    }};
    Json migrated = document;
    if (version < 2 || version >= CURRENT_DOCUMENT_FORMAT) return migrated;
    for (const auto& [target, step] : STEPS) {
        // Version 9 runs the steps to 10, 11 and 12. Versions 2, 3 and 4 all begin with the step
        // to 5, which handles the three alike.
        if (target > version) migrated = step(migrated, console);
    }
    return migrated;
}

}  // namespace zv
