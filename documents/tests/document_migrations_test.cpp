/*
 * Runs the steps that convert a JSON document from one file format to the next, alone and as a
 * chain, and compares the results with literal JSON. A step takes a document and returns a new
 * one, leaving its input alone; the chain runs the steps above a given version, up to format 12.
 * ordered_json compares members in insertion order, so the expected texts fix the key order as
 * well. Other tests feed missing lists, wrong types and documents that are no objects, which have
 * to pass without an exception.
 */
#include "documents/document_migrations.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using Step = Json (*)(const Json&, std::ostream&);

// Malformed text throws, so a typing error in a test document ends that test instead of yielding
// an empty value.
Json parse(const char* text) { return Json::parse(text); }

struct NamedStep {
    const char* name;
    Step step;
};

// Keep these in ascending order: one test feeds each step with the result of the step before it.
// There are no entries for formats 3 and 4, because the first step takes documents of format 2, 3
// or 4 straight to 5.
const std::vector<NamedStep> ALL_STEPS = {
    {"v5", zv::_migrate_state_to_v5},   {"v6", zv::_migrate_state_to_v6},   {"v7", zv::_migrate_state_to_v7},
    {"v8", zv::_migrate_state_to_v8},   {"v9", zv::_migrate_state_to_v9},   {"v10", zv::_migrate_state_to_v10},
    {"v11", zv::_migrate_state_to_v11}, {"v12", zv::_migrate_state_to_v12},
};

// Drops the console output; tests that check the printed lines call the chain with a stream of
// their own.
Json run(Step step, const Json& document) {
    std::ostringstream console;
    return step(document, console);
}

// std::getline adds no empty line after a final newline, so the count equals the number of lines
// printed.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// ---------------------------------------------------------------- to 5

TEST(DocumentMigrationTo5, SplitsNodesAndMarkersOutOfTheBoxesAndRenumbersThem) {
    // Nodes and markers get new numbers from 1 in list order, counted per kind: boxes 3 and 7
    // become nodes 1 and 2, box 6 becomes marker 1. Boxes 1 and 5 keep their numbers despite the
    // gap. References in the connections must follow through the mapping from old to new numbers.
    const Json document = parse(R"({
        "version": 4,
        "boxes": [
            {"id": 1, "type": "produktion", "log_x": 10},
            {"id": 3, "type": "knotenpunkt", "log_x": 30},
            {"id": 5, "type": "logistik"},
            {"id": 6, "type": "engpass"},
            {"id": 7, "type": "knotenpunkt"}
        ],
        "connections": [
            {"id": 1, "start_box_id": 3, "start_port_index": 2, "end_box_id": 5, "end_port_index": 3},
            {"id": 2, "start_box_id": 6, "start_port_index": 1, "end_box_id": 7, "end_port_index": 0}
        ]
    })");

    const Json migrated = run(zv::_migrate_state_to_v5, document);

    EXPECT_EQ(migrated["version"], 5);
    EXPECT_EQ(migrated["boxes"],
              parse(R"([{"id": 1, "type": "produktion", "log_x": 10}, {"id": 5, "type": "logistik"}])"));
    EXPECT_EQ(migrated["nodes"], parse(R"([{"id": 1, "type": "knotenpunkt", "log_x": 30},
                                           {"id": 2, "type": "knotenpunkt"}])"));
    EXPECT_EQ(migrated["markers"], parse(R"([{"id": 1, "type": "engpass"}])"));
    // Node 3 is now node 1; the end at box 5 stays as it was.
    EXPECT_EQ(migrated["connections"][0],
              parse(R"({"id": 1, "start_box_id": null, "start_port_index": null, "end_box_id": 5,
                        "end_port_index": 3, "start_node_id": 1, "start_node_port_index": 2})"));
    // Both ends move here: old box 6 is marker 1 and old box 7 is node 2. The port indexes 1 and 0
    // go along to the new keys, and the old box keys stay behind as null.
    EXPECT_EQ(migrated["connections"][1],
              parse(R"({"id": 2, "start_box_id": null, "start_port_index": null, "end_box_id": null,
                        "end_port_index": null, "start_marker_id": 1, "start_marker_port_index": 1,
                        "end_node_id": 2, "end_node_port_index": 0})"));
}

TEST(DocumentMigrationTo5, AnEndIsLookedUpAmongTheNodesBeforeTheMarkers) {
    // A hand-edited file where a node and a marker share the old number 4.
    const Json document = parse(R"({
        "version": 3,
        "boxes": [{"id": 4, "type": "wartezeit"}, {"id": 4, "type": "knotenpunkt"}],
        "connections": [{"start_box_id": 4, "start_port_index": 1}]
    })");

    // The marker stands first in the list, so it is the order of the lookup, not of the boxes,
    // that makes this end a node.
    const Json connection = run(zv::_migrate_state_to_v5, document)["connections"][0];

    EXPECT_EQ(connection["start_node_id"], 1);
    EXPECT_FALSE(connection.contains("start_marker_id"));
}

// The step writes both the new port index key and the old one, even though the input has neither.
// The old one comes last in the expected text because it is appended after the node keys.
TEST(DocumentMigrationTo5, AnEndWithoutAPortIndexGetsANullPortIndex) {
    const Json document = parse(R"({"version": 2, "boxes": [{"id": 9, "type": "knotenpunkt"}],
                                    "connections": [{"end_box_id": 9}]})");

    const Json connection = run(zv::_migrate_state_to_v5, document)["connections"][0];

    EXPECT_EQ(connection, parse(R"({"end_box_id": null, "end_node_id": 1, "end_node_port_index": null,
                                     "end_port_index": null})"));
}

// Numbers compare by value, so 3.0 finds the node with the old number 3 and becomes 2, its place
// in the new list. The text "3" finds nothing, and that end keeps its id and port index.
TEST(DocumentMigrationTo5, AnEndRefersOnlyToANumberThatMatches) {
    // A node without a usable number still moves, but nothing can refer to it;
    // a text "3" is not the number 3.
    const Json document = parse(R"({"version": 4,
        "boxes": [{"id": {"x": 1}, "type": "knotenpunkt"}, {"id": 3, "type": "knotenpunkt"}],
        "connections": [{"start_box_id": "3", "start_port_index": 0, "end_box_id": 3.0, "end_port_index": 2}]})");

    const Json migrated = run(zv::_migrate_state_to_v5, document);

    EXPECT_EQ(migrated["nodes"], parse(R"([{"id": 1, "type": "knotenpunkt"}, {"id": 2, "type": "knotenpunkt"}])"));
    EXPECT_EQ(migrated["connections"][0],
              parse(R"({"start_box_id": "3", "start_port_index": 0, "end_box_id": null, "end_port_index": null,
                        "end_node_id": 2, "end_node_port_index": 2})"));
}

// ---------------------------------------------------------------- to 6

TEST(DocumentMigrationTo6, RebuildsNodesWithTheirNewKeysAndDefaults) {
    // A node is rebuilt from a fixed set of keys, so "extra" disappears and the circle radius
    // moves to its new name. Missing values are filled in: the type with "knotenpunkt", the radius
    // with 20 and the coordinates with null.
    const Json document = parse(R"({"version": 5, "nodes": [
        {"id": 1, "type": "knotenpunkt", "log_x": 100, "log_y": 80.5, "log_radius_circlebox": 25, "extra": 1},
        {"id": 2}
    ]})");

    const Json nodes = run(zv::_migrate_state_to_v6, document)["nodes"];

    EXPECT_EQ(nodes[0], parse(R"({"dict_node_id": 1, "dict_node_type": "knotenpunkt", "dict_node_log_x": 100,
                                  "dict_node_log_y": 80.5, "dict_node_log_radius": 25})"));
    EXPECT_EQ(nodes[1], parse(R"({"dict_node_id": 2, "dict_node_type": "knotenpunkt", "dict_node_log_x": null,
                                  "dict_node_log_y": null, "dict_node_log_radius": 20})"));
}

// No flag is stored here; is_fixated is derived as true because a target type, a target number and
// a fixation point are all present. The missing radius becomes 20, and the connector id is written
// as null since the target is a box.
TEST(DocumentMigrationTo6, RebuildsAMarkerRecordInTheOrderOfItsNewKeys) {
    const Json document = parse(R"({"version": 5, "markers": [
        {"id": 3, "type": "engpass", "log_x": 1, "log_y": 2, "fixed_target_type": "box", "fixed_target_id": 7,
         "fixed_anchor": "NW"}
    ]})");

    EXPECT_EQ(run(zv::_migrate_state_to_v6, document)["markers"][0],
              parse(R"({"dict_marker_id": 3, "dict_marker_type": "engpass", "dict_marker_log_x": 1,
                        "dict_marker_log_y": 2, "dict_marker_log_radius": 20,
                        "dict_marker_fix_target_type": "box", "dict_marker_fix_target_id": 7,
                        "dict_marker_fix_target_connector_id": null, "dict_marker_fixpoint_key": "NW",
                        "dict_marker_is_fixated": true})"));
}

TEST(DocumentMigrationTo6, TakesTheFixationFromTheKeysOfEachOldVersion) {
    // The two ids are Json values so that a case can expect either a number or null. A null char
    // pointer stands for an expected JSON null, which the checks below turn into an empty Json.
    struct Case {
        const char* marker;
        const char* target_type;
        Json target_id;
        Json connector_id;
        const char* fixpoint_key;
        bool fixated;
    };
    // In the first case each value is held under two or three names, and the newest must win:
    // rhomb over box, 2 over 9, SE over NW and NE. The second takes a target number from the
    // persistent id, which goes into the connector id and leaves the plain target id null. In the
    // fourth the empty anchor is kept as an empty text, not turned into null, yet it does not
    // count as a fixation point.
    const Case cases[] = {
        // The newer key wins over the older one.
        {R"({"fixated_target_type": "rhomb", "fixed_target_type": "box", "fixated_target_id": 2,
             "fixed_target_id": 9, "fixpoint_key": "SE", "fixated_point_key": "NW", "fixed_anchor": "NE"})",
         "rhomb", 2, nullptr, "SE", true},
        {R"({"fixated_target_type": "connection", "fixated_target_persistent_id": 4, "fixated_point_key": "E",
             "fixed_anchor": "W"})",
         "connection", nullptr, 4, "E", true},
        // The flag alone is enough.
        {R"({"is_marker_fixated": true})", nullptr, nullptr, nullptr, nullptr, true},
        // Without a fixation point it is not fixed.
        {R"({"fixed_target_type": "box", "fixed_target_id": 2, "fixed_anchor": ""})", "box", 2, nullptr, "", false},
        // Without any target number it is not fixed.
        {R"({"fixed_target_type": "box", "fixed_anchor": "NW", "is_marker_fixated": false})", "box", nullptr,
         nullptr, "NW", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        Json document = parse(R"({"version": 5})");
        // Json::array makes a list of one explicitly, so the marker object is not taken for the
        // list itself.
        document["markers"] = Json::array({parse(c.marker)});

        const Json marker = run(zv::_migrate_state_to_v6, document)["markers"][0];

        EXPECT_EQ(marker["dict_marker_fix_target_type"], c.target_type ? Json(c.target_type) : Json());
        EXPECT_EQ(marker["dict_marker_fix_target_id"], c.target_id);
        EXPECT_EQ(marker["dict_marker_fix_target_connector_id"], c.connector_id);
        EXPECT_EQ(marker["dict_marker_fixpoint_key"], c.fixpoint_key ? Json(c.fixpoint_key) : Json());
        EXPECT_EQ(marker["dict_marker_is_fixated"], c.fixated);
    }
}

// ---------------------------------------------------------------- to 7

TEST(DocumentMigrationTo7, RebuildsBoxesWithTheirNewKeys) {
    // The two maps have different fillers: a box without "data" gets an empty map, one without
    // "field_values" gets null. The null keeps "no values by id stored" apart from an empty set of
    // values. Missing sizes become null as well, and the unknown key "old" is left out.
    const Json document = parse(R"({"version": 6, "boxes": [
        {"id": 1, "type": "produktion", "log_x": 40, "log_y": 60, "log_width": 200, "log_height": 120,
         "data": {"Mitarbeiteranzahl": "3"}, "field_values": {"mitarbeiteranzahl": "3"}, "old": true},
        {"id": 2, "type": "hinweis", "log_x": 0, "log_y": 0}
    ]})");

    const Json boxes = run(zv::_migrate_state_to_v7, document)["boxes"];

    EXPECT_EQ(boxes[0], parse(R"({"dict_box_id": 1, "dict_box_type": "produktion", "dict_box_log_x": 40,
                                  "dict_box_log_y": 60, "dict_box_log_width": 200, "dict_box_log_height": 120,
                                  "dict_box_data": {"Mitarbeiteranzahl": "3"},
                                  "dict_box_field_values": {"mitarbeiteranzahl": "3"}})"));
    EXPECT_EQ(boxes[1], parse(R"({"dict_box_id": 2, "dict_box_type": "hinweis", "dict_box_log_x": 0,
                                  "dict_box_log_y": 0, "dict_box_log_width": null, "dict_box_log_height": null,
                                  "dict_box_data": {}, "dict_box_field_values": null})"));
}

// ---------------------------------------------------------------- to 8

TEST(DocumentMigrationTo8, ConnectionsBecomeConnectorsWithTheirNewKeys) {
    // Besides the prefix, several names change: top_text becomes text_top, menge_text
    // text_quantity, häufigkeit_text text_frequency, and the bare port indexes become box port
    // indexes. The input puts the port index before the box id and the result has them the other
    // way round, so the order comes from the new record, not from the old one.
    const Json document = parse(R"({"version": 7, "boxes": [], "connections": [
        {"id": 4, "type": "pushmaterialconnector", "line": 101, "dash": [4, 2], "log_x1": 1, "log_y1": 2,
         "log_x2": 3, "log_y2": 4, "top_text": "Bedingung", "fifo_text": "FIFO", "menge_text": "200 Stück",
         "häufigkeit_text": "täglich", "start_port_index": 1, "start_box_id": 2, "end_conn_id": 7,
         "end_conn_port_index": 0, "canvas_item": 55}
    ], "frames": []})");

    const Json migrated = run(zv::_migrate_state_to_v8, document);

    EXPECT_EQ(migrated["version"], 8);
    EXPECT_FALSE(migrated.contains("connections"));
    // Held keys only, in the order of the new record; unknown keys are dropped.
    EXPECT_EQ(migrated["connectors"][0],
              parse(R"({"dict_connector_id": 4, "dict_connector_type": "pushmaterialconnector",
                        "dict_connector_line_id": 101, "dict_connector_dash": [4, 2], "dict_connector_log_x1": 1,
                        "dict_connector_log_y1": 2, "dict_connector_log_x2": 3, "dict_connector_log_y2": 4,
                        "dict_connector_text_top": "Bedingung", "dict_connector_text_fifo": "FIFO",
                        "dict_connector_text_quantity": "200 Stück", "dict_connector_text_frequency": "täglich",
                        "dict_connector_start_box_id": 2, "dict_connector_start_box_port_index": 1,
                        "dict_connector_end_connector_id": 7, "dict_connector_end_connector_port_index": 0})"));
    // The new list takes the old one's place.
    std::vector<std::string> keys;
    for (const auto& item : migrated.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "boxes", "connectors", "frames"}));
}

// The type names the list that the target is in, and that list is renamed in the same step.
// Targets of other types must not be touched.
TEST(DocumentMigrationTo8, MarkersFixedToAConnectionAreFixedToAConnector) {
    const Json document = parse(R"({"version": 7, "markers": [
        {"dict_marker_id": 1, "dict_marker_fix_target_type": "connection"},
        {"dict_marker_id": 2, "dict_marker_fix_target_type": "box"}
    ]})");

    const Json markers = run(zv::_migrate_state_to_v8, document)["markers"];

    EXPECT_EQ(markers[0]["dict_marker_fix_target_type"], "connector");
    EXPECT_EQ(markers[1]["dict_marker_fix_target_type"], "box");
}

// ---------------------------------------------------------------- to 9, 10

TEST(DocumentMigrationTo9, RebuildsFramesFromTheKeysTheyHold) {
    // Unlike nodes and boxes, a frame gets no fillers: the second one comes out with just the two
    // keys it held. "title" becomes the frame's text, and "rect" is dropped.
    const Json document = parse(R"({"version": 8, "frames": [
        {"id": 2, "log_x": 5, "log_y": 6, "log_width": 300, "log_height": 200, "title": "Werk 1", "rect": 9},
        {"id": 3, "log_x": 0}
    ]})");

    const Json frames = run(zv::_migrate_state_to_v9, document)["frames"];

    EXPECT_EQ(frames[0], parse(R"({"dict_frame_id": 2, "dict_frame_log_x": 5, "dict_frame_log_y": 6,
                                   "dict_frame_log_width": 300, "dict_frame_log_height": 200,
                                   "dict_frame_text": "Werk 1"})"));
    EXPECT_EQ(frames[1], parse(R"({"dict_frame_id": 3, "dict_frame_log_x": 0})"));
}

TEST(DocumentMigrationTo10, RebuildsMeanderSumsFromTheKeysTheyHold) {
    // Being held is what counts, not being filled: the empty text and the empty id list both
    // travel, while the second record gains no keys at all. "items" has no new name and is
    // dropped.
    const Json document = parse(R"({"version": 9, "meander_sums": [
        {"id": 1, "log_x": 10, "log_y": 20, "log_width": 180, "log_height": 90, "title": "DLZ",
         "fields": {"left_top": "3"}, "manual_top_value": "3", "manual_bottom_value": "4",
         "auto_top_value": "", "auto_bottom_value": "5", "auto_top_meander_ids": [1, 2],
         "auto_bottom_meander_ids": [], "display_top_mode": "manual", "display_bottom_mode": "auto", "items": [1]},
        {"title": "nur Titel"}
    ]})");

    const Json sums = run(zv::_migrate_state_to_v10, document)["meander_sums"];

    EXPECT_EQ(sums[0], parse(R"({"dict_meander_sum_id": 1, "dict_meander_sum_log_x": 10, "dict_meander_sum_log_y": 20,
        "dict_meander_sum_log_width": 180, "dict_meander_sum_log_height": 90, "dict_meander_sum_title": "DLZ",
        "dict_meander_sum_fields": {"left_top": "3"}, "dict_meander_sum_manual_top_value": "3",
        "dict_meander_sum_manual_bottom_value": "4", "dict_meander_sum_auto_top_value": "",
        "dict_meander_sum_auto_bottom_value": "5", "dict_meander_sum_auto_top_meander_ids": [1, 2],
        "dict_meander_sum_auto_bottom_meander_ids": [], "dict_meander_sum_display_top_mode": "manual",
        "dict_meander_sum_display_bottom_mode": "auto"})"));
    EXPECT_EQ(sums[1], parse(R"({"dict_meander_sum_title": "nur Titel"})"));
}

// ---------------------------------------------------------------- to 11

TEST(DocumentMigrationTo11, TranslatesTheTypesOfEveryElementKind) {
    // A type without a translation, such as "problem", stays as it is, and a record without a type
    // must not gain one.
    const Json document = parse(R"({"version": 10,
        "boxes": [{"dict_box_type": "produktion"}, {"dict_box_type": "problem"}, {"dict_box_id": 3}],
        "nodes": [{"dict_node_type": "knotenpunkt"}],
        "markers": [{"dict_marker_type": "prioritaet"}],
        "rhombs": [{"dict_rhomb_type": "raute_information"}],
        "connectors": [{"dict_connector_type": "pullinfoconnector"}, {"dict_connector_type": "boxconnector"}]
    })");

    const Json migrated = run(zv::_migrate_state_to_v11, document);

    EXPECT_EQ(migrated["version"], 11);
    EXPECT_EQ(migrated["boxes"], parse(R"([{"dict_box_type": "production"}, {"dict_box_type": "problem"},
                                           {"dict_box_id": 3}])"));
    EXPECT_EQ(migrated["nodes"][0]["dict_node_type"], "node");
    EXPECT_EQ(migrated["markers"][0]["dict_marker_type"], "priority");
    EXPECT_EQ(migrated["rhombs"][0]["dict_rhomb_type"], "rhomb_information");
    EXPECT_EQ(migrated["connectors"][0]["dict_connector_type"], "pull_info_connector");
    EXPECT_EQ(migrated["connectors"][1]["dict_connector_type"], "box_connector");
}

// These maps are keyed by box type, so their keys must change together with the types of the boxes
// or the rules and orders would no longer be found. The values are carried over as they are; field
// names inside them are not translated.
TEST(DocumentMigrationTo11, TranslatesTheBoxTypesOfTheFieldSetupMaps) {
    const Json document = parse(R"({"version": 10,
        "field_visibility_rules": {"produktion": {"Mitarbeiteranzahl": "nie"}, "problem": {"Folgen": "immer"}},
        "state_box_field_definitions": {"logistik": [{"field_id": "x"}]},
        "box_field_order_by_type": {"produktion": ["a"], "production": ["b"], "kundelieferant": ["c"]}
    })");

    const Json migrated = run(zv::_migrate_state_to_v11, document);

    EXPECT_EQ(migrated["field_visibility_rules"],
              parse(R"({"production": {"Mitarbeiteranzahl": "nie"}, "problem": {"Folgen": "immer"}})"));
    EXPECT_EQ(migrated["state_box_field_definitions"], parse(R"({"logistics": [{"field_id": "x"}]})"));
    // Two keys with one translation: the later value wins.
    EXPECT_EQ(migrated["box_field_order_by_type"], parse(R"({"production": ["b"], "customer_supplier": ["c"]})"));
}

// ---------------------------------------------------------------- to 12

TEST(DocumentMigrationTo12, PlacesTheNewLogisticsFieldsAfterMitarbeiteranzahl) {
    // dauer_fuer_1x already stands before mitarbeiteranzahl, so it has to be taken out and put
    // back, not added a second time. From prozessname, mitarbeiteranzahl, schichten, the pair goes
    // in at index 2, arbeitszeit_fuer_1x first. The production order holds the same anchor but
    // must stay alone, because the change is for logistics.
    const Json document = parse(R"({"version": 11, "box_field_order_by_type": {
        "logistics": ["prozessname", "dauer_fuer_1x", "mitarbeiteranzahl", "schichten"],
        "production": ["mitarbeiteranzahl"]
    }})");

    const Json order = run(zv::_migrate_state_to_v12, document)["box_field_order_by_type"];

    EXPECT_EQ(order["logistics"], parse(R"(["prozessname", "mitarbeiteranzahl", "arbeitszeit_fuer_1x",
                                            "dauer_fuer_1x", "schichten"])"));
    EXPECT_EQ(order["production"], parse(R"(["mitarbeiteranzahl"])"));
}

// Without the anchor there is no place to insert at, so dauer_fuer_1x is not moved and
// arbeitszeit_fuer_1x is not added either.
TEST(DocumentMigrationTo12, AnOrderWithoutMitarbeiteranzahlStaysAsStored) {
    const Json document =
        parse(R"({"version": 11, "box_field_order_by_type": {"logistics": ["prozessname", "dauer_fuer_1x"]}})");

    EXPECT_EQ(run(zv::_migrate_state_to_v12, document)["box_field_order_by_type"],
              document["box_field_order_by_type"]);
}

// The source rule is looked up under the id first and under the field name second. In the second
// case the id gives "immer", so the "nie" under the name is passed over. dauer_fuer_1x keeps its
// own "nie", and only arbeitszeit_fuer_1x is appended. With no source rule, as in the third case,
// neither field gets an entry.
TEST(DocumentMigrationTo12, TheNewLogisticsFieldsTakeTheRuleOfMitarbeiteranzahl) {
    struct Case {
        const char* logistics_rules;
        const char* expected;
    };
    const Case cases[] = {
        // Rule under the field name, as older files keep it.
        {R"({"Mitarbeiteranzahl": "wenn_gefüllt"})",
         R"({"Mitarbeiteranzahl": "wenn_gefüllt", "arbeitszeit_fuer_1x": "wenn_gefüllt",
             "dauer_fuer_1x": "wenn_gefüllt"})"},
        // The id's rule comes before the name's; a rule already there stays.
        {R"({"Mitarbeiteranzahl": "nie", "mitarbeiteranzahl": "immer", "dauer_fuer_1x": "nie"})",
         R"({"Mitarbeiteranzahl": "nie", "mitarbeiteranzahl": "immer", "dauer_fuer_1x": "nie",
             "arbeitszeit_fuer_1x": "immer"})"},
        // No rule to copy.
        {R"({"Prozessname": "immer"})", R"({"Prozessname": "immer"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logistics_rules);
        Json document = parse(R"({"version": 11, "field_visibility_rules": {}})");
        document["field_visibility_rules"]["logistics"] = parse(c.logistics_rules);

        EXPECT_EQ(run(zv::_migrate_state_to_v12, document)["field_visibility_rules"]["logistics"],
                  parse(c.expected));
    }
}

// The rename is tied to the type: the same key under "note" is someone else's field and stays. The
// old key is removed and the new one appended, which is why "Problem" comes first in the box data
// although "Folgen" stood before it in the input.
TEST(DocumentMigrationTo12, FolgenBecomesFolgenAuswirkungenInProblemRulesAndBoxes) {
    const Json document = parse(R"({"version": 11,
        "field_visibility_rules": {"problem": {"Problem": "immer", "Folgen": "nie"}, "note": {"Folgen": "nie"}},
        "boxes": [
            {"dict_box_id": 1, "dict_box_type": "problem", "dict_box_data": {"Folgen": "Stillstand", "Problem": "P"}},
            {"dict_box_id": 2, "dict_box_type": "note", "dict_box_data": {"Folgen": "bleibt"}}
        ]})");

    const Json migrated = run(zv::_migrate_state_to_v12, document);

    EXPECT_EQ(migrated["version"], 12);
    EXPECT_EQ(migrated["field_visibility_rules"],
              parse(R"({"problem": {"Problem": "immer", "Folgen / Auswirkungen": "nie"}, "note": {"Folgen": "nie"}})"));
    EXPECT_EQ(migrated["boxes"][0]["dict_box_data"],
              parse(R"({"Problem": "P", "Folgen / Auswirkungen": "Stillstand"})"));
    EXPECT_EQ(migrated["boxes"][1]["dict_box_data"], parse(R"({"Folgen": "bleibt"})"));
}

// ---------------------------------------------------------------- every step

TEST(DocumentMigrationSteps, ADocumentWithoutListsGetsOnlyWhatEachStepStores) {
    // Most steps change nothing but the version when their list is absent. The exceptions are
    // fixed here: the step to 5 stores four lists, the step to 11 five, and the step to 12 the map
    // of visibility rules, all of them empty. A change in which keys a step creates, or in their
    // order, shows up here.
    struct Case {
        Step step;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {zv::_migrate_state_to_v5, R"({"version": 4})",
         R"({"version": 5, "boxes": [], "connections": [], "nodes": [], "markers": []})"},
        {zv::_migrate_state_to_v6, R"({"version": 5})", R"({"version": 6})"},
        {zv::_migrate_state_to_v7, R"({"version": 6})", R"({"version": 7})"},
        {zv::_migrate_state_to_v8, R"({"version": 7})", R"({"version": 8})"},
        {zv::_migrate_state_to_v9, R"({"version": 8})", R"({"version": 9})"},
        {zv::_migrate_state_to_v10, R"({"version": 9})", R"({"version": 10})"},
        {zv::_migrate_state_to_v11, R"({"version": 10})",
         R"({"version": 11, "boxes": [], "nodes": [], "markers": [], "rhombs": [], "connectors": []})"},
        {zv::_migrate_state_to_v12, R"({"version": 11})", R"({"version": 12, "field_visibility_rules": {}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(run(c.step, parse(c.input)), parse(c.expected));
    }
}

TEST(DocumentMigrationSteps, ShapesAStepDoesNotUnderstandPassThroughUnchanged) {
    // Each document is of the step's source format but holds only lists that
    // are no lists, records that are no records and maps that are no maps, so
    // only `version` (and the lists a step always stores) may differ.
    struct Case {
        Step step;
        const char* document;
    };
    // Some cases look nearly right. "connections" holding a text in the step to 8 must keep its
    // old key, since only a real list is renamed. In the last case the box type is a list
    // containing "problem", which is not the text "problem", so its "Folgen" stays.
    const Case cases[] = {
        {zv::_migrate_state_to_v5, R"({"version": 4, "boxes": "Kästchen", "connections": {"a": 1}})"},
        {zv::_migrate_state_to_v5, R"({"version": 4, "boxes": [5, null, [], "x"], "connections": [7, [1], "c"]})"},
        {zv::_migrate_state_to_v6, R"({"version": 5, "nodes": 1, "markers": [1.5, [], null]})"},
        {zv::_migrate_state_to_v7, R"({"version": 6, "boxes": {"id": 1}})"},
        {zv::_migrate_state_to_v7, R"({"version": 6, "boxes": [5, "x"]})"},
        {zv::_migrate_state_to_v8,
         R"({"version": 7, "connections": "c", "markers": [{"dict_marker_fix_target_type": 5}, 3]})"},
        {zv::_migrate_state_to_v9, R"({"version": 8, "frames": "f"})"},
        {zv::_migrate_state_to_v9, R"({"version": 8, "frames": [[1], null]})"},
        {zv::_migrate_state_to_v10, R"({"version": 9, "meander_sums": 7})"},
        {zv::_migrate_state_to_v10, R"({"version": 9, "meander_sums": [true]})"},
        {zv::_migrate_state_to_v11,
         R"({"version": 10, "boxes": [{"dict_box_type": 7}, 3], "nodes": "n", "markers": {"a": 1}, "rhombs": null,
             "connectors": [["x"]], "field_visibility_rules": [1, 2], "state_box_field_definitions": null,
             "box_field_order_by_type": "o"})"},
        {zv::_migrate_state_to_v12,
         R"({"version": 11, "field_visibility_rules": [1, 2], "box_field_order_by_type": {"logistics": "x"},
             "boxes": "b"})"},
        {zv::_migrate_state_to_v12,
         R"({"version": 11, "field_visibility_rules": {"logistics": [], "problem": "x"},
             "box_field_order_by_type": "o",
             "boxes": [{"dict_box_type": "problem", "dict_box_data": ["Folgen"]}, {"dict_box_type": "problem"},
                       {"dict_box_type": ["problem"], "dict_box_data": {"Folgen": "x"}}, 4]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const Json document = parse(c.document);
        // Declared outside the macro, because the assignment happens in the block that
        // ASSERT_NO_THROW opens and the result is needed after it.
        Json migrated;
        ASSERT_NO_THROW(migrated = run(c.step, document));
        // Goes through the keys of the input, so a key that a step adds is tolerated, while one
        // that it loses or alters is reported by name.
        for (const auto& [key, value] : document.items()) {
            if (key == "version") continue;
            ASSERT_TRUE(migrated.contains(key)) << key;
            EXPECT_EQ(migrated[key], value) << key;
        }
    }
}

// Not even a version may be added. The library throws when a list, text or number is indexed by a
// key, but silently turns null into an object, so a step has to test for an object before it
// writes anything.
TEST(DocumentMigrationSteps, ADocumentThatIsNoObjectComesBackAsItIs) {
    for (const char* text : {R"([1, 2, 3])", R"("kein Dokument")", "null", "12"}) {
        const Json document = parse(text);
        for (const NamedStep& named : ALL_STEPS) {
            SCOPED_TRACE(std::string(named.name) + " on " + text);
            Json migrated;
            ASSERT_NO_THROW(migrated = run(named.step, document));
            EXPECT_EQ(migrated, document);
        }
    }
}

// Odd values go through the whole chain from format 4. The second box holds its type in a list, so
// the first step must not take it for a node, and it remains a box. The key "logistik" is
// translated although its value is a text where a map of rules would belong.
TEST(DocumentMigrationChain, ValuesOfTheWrongTypeTravelToTheirNewKeys) {
    const Json document = parse(R"({"version": 4,
        "boxes": [{"id": "eins", "type": 3, "data": "kein Map"}, {"id": 2, "type": ["knotenpunkt"]}],
        "connections": [{"start_box_id": "3", "end_box_id": [1], "menge_text": 50}],
        "field_visibility_rules": {"logistik": "immer"}, "box_field_order_by_type": {"logistik": [1, 2]}})");
    std::ostringstream console;

    Json migrated;
    ASSERT_NO_THROW(migrated = zv::_migrate_document_to_current(document, 4, console));

    EXPECT_EQ(migrated["boxes"][0], parse(R"({"dict_box_id": "eins", "dict_box_type": 3, "dict_box_log_x": null,
        "dict_box_log_y": null, "dict_box_log_width": null, "dict_box_log_height": null, "dict_box_data": "kein Map",
        "dict_box_field_values": null})"));
    EXPECT_EQ(migrated["boxes"][1]["dict_box_type"], parse(R"(["knotenpunkt"])"));
    // No port index keys appear: neither end was moved to a node or marker, so the first step
    // added none, and the step to 8 takes over just what is held.
    EXPECT_EQ(migrated["connectors"][0], parse(R"({"dict_connector_text_quantity": 50,
        "dict_connector_start_box_id": "3", "dict_connector_end_box_id": [1]})"));
    EXPECT_EQ(migrated["field_visibility_rules"], parse(R"({"logistics": "immer"})"));
    EXPECT_EQ(migrated["box_field_order_by_type"], parse(R"({"logistics": [1, 2]})"));
}

// A stored null counts as a rule and is copied like any other. In the order list the object
// mentioning dauer_fuer_1x is not that text, so it is not removed as a duplicate and ends up
// behind the two inserted ids.
TEST(DocumentMigrationTo12, OddEntriesNextToMitarbeiteranzahlAreKeptAsTheyAre) {
    const Json document = parse(R"({"version": 11,
        "field_visibility_rules": {"logistics": {"mitarbeiteranzahl": null}},
        "box_field_order_by_type": {"logistics": [1, null, "mitarbeiteranzahl", {"id": "dauer_fuer_1x"}]}})");

    const Json migrated = run(zv::_migrate_state_to_v12, document);

    EXPECT_EQ(migrated["field_visibility_rules"]["logistics"],
              parse(R"({"mitarbeiteranzahl": null, "arbeitszeit_fuer_1x": null, "dauer_fuer_1x": null})"));
    EXPECT_EQ(migrated["box_field_order_by_type"]["logistics"],
              parse(R"([1, null, "mitarbeiteranzahl", "arbeitszeit_fuer_1x", "dauer_fuer_1x",
                        {"id": "dauer_fuer_1x"}])"));
}

// A format-2 document with something for every step to change.
const char* const RICH_FORMAT_2 = R"({
    "version": 2,
    "field_visibility_rules": {"logistik": {"Mitarbeiteranzahl": "wenn_gefüllt"}, "problem": {"Folgen": "nie"}},
    "box_field_order_by_type": {"logistik": ["prozessname", "mitarbeiteranzahl"]},
    "boxes": [
        {"id": 1, "type": "logistik", "log_x": 0, "log_y": 0, "data": {"Mitarbeiteranzahl": "2"}},
        {"id": 2, "type": "knotenpunkt", "log_x": 300, "log_y": 40},
        {"id": 3, "type": "problem", "log_x": 0, "log_y": 200, "data": {"Folgen": "Verzug"}},
        {"id": 4, "type": "schrittmacher", "log_x": 50, "log_y": 50, "fixed_target_type": "connection",
         "fixed_target_id": 1, "fixed_anchor": "E"}
    ],
    "connections": [
        {"id": 1, "type": "pushmaterialconnector", "start_box_id": 1, "start_port_index": 1, "end_box_id": 2,
         "end_port_index": 3, "menge_text": "50"}
    ],
    "frames": [{"id": 1, "title": "Halle"}],
    "meander_sums": [{"id": 1, "title": "DLZ"}]
})";

// Of the four old boxes, 1 and 3 remain boxes, 2 becomes node 1 and 4 becomes marker 1. The
// connection's end at box 2 therefore has to arrive at node 1 with port index 3. The marker's
// target type goes through two steps: it gets its new key on the way to 6 and its new value on the
// way to 8.
TEST(DocumentMigrationChain, BringsAFormat2DocumentToTheCurrentFormat) {
    const Json document = parse(RICH_FORMAT_2);
    std::ostringstream console;

    const Json migrated = zv::_migrate_document_to_current(document, 2, console);

    EXPECT_EQ(migrated["version"], 12);
    EXPECT_FALSE(migrated.contains("connections"));
    EXPECT_EQ(migrated["boxes"].size(), 2u);
    EXPECT_EQ(migrated["boxes"][0]["dict_box_type"], "logistics");
    EXPECT_EQ(migrated["boxes"][1]["dict_box_data"], parse(R"({"Folgen / Auswirkungen": "Verzug"})"));
    EXPECT_EQ(migrated["nodes"], parse(R"([{"dict_node_id": 1, "dict_node_type": "node", "dict_node_log_x": 300,
                                            "dict_node_log_y": 40, "dict_node_log_radius": 20}])"));
    EXPECT_EQ(migrated["markers"][0]["dict_marker_type"], "pacemaker");
    EXPECT_EQ(migrated["markers"][0]["dict_marker_fix_target_type"], "connector");
    EXPECT_EQ(migrated["markers"][0]["dict_marker_is_fixated"], true);
    const Json& connector = migrated["connectors"][0];
    EXPECT_EQ(connector["dict_connector_type"], "push_material_connector");
    EXPECT_EQ(connector["dict_connector_text_quantity"], "50");
    EXPECT_EQ(connector["dict_connector_start_box_id"], 1);
    // The step to 5 wrote this null, and the step to 8 keeps it because the key is held.
    EXPECT_EQ(connector["dict_connector_end_box_id"], nullptr);
    EXPECT_EQ(connector["dict_connector_end_node_id"], 1);
    EXPECT_EQ(connector["dict_connector_end_node_port_index"], 3);
    EXPECT_EQ(migrated["frames"], parse(R"([{"dict_frame_id": 1, "dict_frame_text": "Halle"}])"));
    EXPECT_EQ(migrated["meander_sums"], parse(R"([{"dict_meander_sum_id": 1, "dict_meander_sum_title": "DLZ"}])"));
    EXPECT_EQ(migrated["box_field_order_by_type"]["logistics"],
              parse(R"(["prozessname", "mitarbeiteranzahl", "arbeitszeit_fuer_1x", "dauer_fuer_1x"])"));
    // This depends on the order of the steps: the rules are stored under "logistik", and the step
    // to 12 finds them only after the step to 11 has renamed that key to "logistics".
    EXPECT_EQ(migrated["field_visibility_rules"],
              parse(R"({"logistics": {"Mitarbeiteranzahl": "wenn_gefüllt", "arbeitszeit_fuer_1x": "wenn_gefüllt",
                                      "dauer_fuer_1x": "wenn_gefüllt"},
                        "problem": {"Folgen / Auswirkungen": "nie"}})"));
}

TEST(DocumentMigrationChain, PrintsOneLineForEachStepInOrder) {
    std::ostringstream console;

    zv::_migrate_document_to_current(parse(RICH_FORMAT_2), 2, console);

    const std::vector<std::string> lines = lines_of(console.str());
    // Must stop the test on a mismatch, because the loop below indexes the eight transitions by
    // the number of lines.
    ASSERT_EQ(lines.size(), 8u) << console.str();
    const char* transitions[] = {"Format 2 → 5",  "Format 5 → 6",  "Format 6 → 7",   "Format 7 → 8",
                                 "Format 8 → 9", "Format 9 → 10", "Format 10 → 11", "Format 11 → 12"};
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(transitions[i]), std::string::npos) << lines[i];
    // The first line also reports how many records left the boxes: box 2 as a node and box 4 as a
    // marker.
    EXPECT_NE(lines[0].find("1 Knotenpunkte und 1 Marker"), std::string::npos) << lines[0];
}

// The start version is passed separately from the document. With 10 the steps to 11 and 12 run, so
// the type is translated and exactly two lines are printed.
TEST(DocumentMigrationChain, RunsOnlyTheStepsAboveTheVersion) {
    std::ostringstream console;

    const Json migrated =
        zv::_migrate_document_to_current(parse(R"({"version": 10, "boxes": [{"dict_box_type": "logistik"}]})"), 10,
                                         console);

    EXPECT_EQ(migrated["boxes"][0]["dict_box_type"], "logistics");
    const std::vector<std::string> lines = lines_of(console.str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Format 10 → 11"), std::string::npos);
    EXPECT_NE(lines[1].find("Format 11 → 12"), std::string::npos);
}

TEST(DocumentMigrationChain, ACurrentDocumentComesBackUnchangedAndSilent) {
    // Both values are bait: the step to 11 would translate "produktion", and the step to 12 would
    // copy the rule of Mitarbeiteranzahl to two more fields. Equality thus shows that no step ran,
    // not just that none found work.
    const Json document = parse(R"({"version": 12, "boxes": [{"dict_box_type": "produktion"}],
                                    "field_visibility_rules": {"logistics": {"Mitarbeiteranzahl": "nie"}}})");
    std::ostringstream console;

    EXPECT_EQ(zv::_migrate_document_to_current(document, 12, console), document);
    EXPECT_TRUE(console.str().empty());
}

// Json copies are deep, so `original` cannot change along with `document`. The chain is checked
// first, then the steps one by one, since the chain alone would not reveal a step that alters an
// intermediate document.
TEST(DocumentMigrationChain, TheInputIsNeverModified) {
    const Json original = parse(RICH_FORMAT_2);
    Json document = original;
    std::ostringstream console;

    zv::_migrate_document_to_current(document, 2, console);
    EXPECT_EQ(document, original);

    // Each step on its own, fed with the previous step's result.
    Json input = original;
    for (const NamedStep& named : ALL_STEPS) {
        SCOPED_TRACE(named.name);
        const Json before = input;
        const Json output = named.step(input, console);
        EXPECT_EQ(input, before);
        // Hands the result on, so that the next step gets a document of its own source format with
        // something in it to change.
        input = output;
    }
}

}  // namespace
