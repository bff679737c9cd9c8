/*
 * Builds small diagrams with the element functions, has _get_state turn each into an ordered JSON
 * document, and checks keys, order, types and values of the result. The usual path is: create
 * elements, change their records in the registries, call capture() and read the JSON. The diagram,
 * its registries, ctx and the metadata are shared by the steps of one test, so every change has to
 * come before the capture that should show it. A complete field order also needs
 * _prepare_field_setup_for_capture first, because the capture writes the field setup as it stands.
 * The last tests check the file text that document_text makes of such a document.
 */
#include "documents/document_capture.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/element_text_edits.h"
#include "elements/frames.h"
#include "elements/meander_sum_edits.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "elements/tests/element_fixture.h"
#include "textfields/field_definitions.h"

#include <QRegularExpression>

#include <string>
#include <vector>

namespace zv::testing {
namespace {

using nlohmann::ordered_json;
using Keys = std::vector<std::string>;

// ordered_json keeps its keys in the order they were inserted, so the list shows the writing
// order. With plain nlohmann::json the keys would come back sorted, and the order checks built on
// this would prove nothing.
Keys keys_of(const ordered_json& object) {
    Keys keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Adds to the element fixture the caller's metadata and short ways to capture, to dock a connector
// end and to read back docking fields. GoogleTest makes a new object for each test, so numbers,
// records and metadata changed in one test do not reach the next.
class DocumentCaptureTest : public ElementFixture {
protected:
    // Fixed values stand in for what the running program would supply, so that the tests can
    // compare them literally. The creation time is a constant too; no clock is read here.
    DocumentCaptureTest() {
        meta.created_at = "2026-12-21T14:03:59";
        meta.file_name = "/home/anna/Wertstrom.qelt";
        meta.program_title = "Zuvudever - Wertstrom.qelt";
        meta.user_email = "anna@example.org";
        meta.language = "es";
        meta.element_color_mode = "white";
        meta.connector_circle_size = 140;
    }

    // Reads the diagram and meta at the moment of the call and returns an independent JSON value.
    // A record changed afterwards needs a new capture to be seen.
    ordered_json capture() { return _get_state(diagram, meta); }

    // The port is a canvas item id taken from the port list of the element to dock at. The capture
    // turns it back into the owner's number and the position in that list: dict_box_ports[3] of
    // box 1 comes out as box_id 1 and box_port_index 3.
    void dock(int connector_id, ConnectorEnd end, ItemId port) {
        register_docked_end(ctx, port, {connector_id, end});
        _move_connector_end_to_port(ctx, connector_id, end, port);
    }
    // The number must belong to an existing connector, since the lookup result is dereferenced
    // unchecked. The reference leads to the record itself, so what a test writes through it
    // appears in the next capture.
    ConnectorRecord& connector(int id) { return *registries.connectors.find(id); }
    // Gets the new number from the counter, which creation has already moved on: after the first
    // box next_id is 2, and 2 - 1 = 1 is returned. This holds only while creation hands out
    // next_id and then adds one.
    int box(std::string_view type) {
        _create_box(ctx, type, 0, 0);
        return registries.boxes.next_id - 1;
    }

    // The ten docking fields of one end that are not null, as "kind_id=n" and "kind_port_index=n".
    static Keys filled_end_fields(const ordered_json& record, const std::string& end) {
        // Entries are collected in the order the record writes them, so a test that compares the
        // list also checks that the number comes before the port index.
        Keys filled;
        const std::string prefix = "dict_connector_" + end + "_";
        // Cutting the prefix leaves the kind and the field: "dict_connector_end_connector_id" with
        // the value 4 becomes "connector_id=4". The text comes from dump(), so an integer appears
        // bare, while a string would keep its quotes.
        for (const auto& [key, value] : record.items())
            if (key.starts_with(prefix) && !value.is_null() && key != prefix + "port_id")
                filled.push_back(key.substr(prefix.size()) + "=" + value.dump());
        return filled;
    }

    // Handed to the capture on every call, so a test changes it first and then captures.
    CaptureMetadata meta;
};

// ---- Top level -------------------------------------------------------------

TEST_F(DocumentCaptureTest, EmptyDiagramWritesEveryTopLevelKeyInOrderAndEmptyLists) {
    const ordered_json doc = capture();

    // Comparing the whole list catches a missing key, an extra key and a changed order alike. A
    // new top-level key therefore has to be added here at the place where it is written.
    EXPECT_EQ(keys_of(doc), (Keys{"version",
                                  "meta_features",
                                  "meta_created_at",
                                  "meta_file_name",
                                  "meta_program_title",
                                  "meta_heading_title",
                                  "meta_heading_subtitle",
                                  "meta_user_email",
                                  "meta_language",
                                  "meta_element_color_mode",
                                  "meta_connector_circle_size",
                                  "field_visibility_rules",
                                  "state_box_field_definitions",
                                  "box_field_order_by_type",
                                  "zoom_level",
                                  "boxes",
                                  "nodes",
                                  "markers",
                                  "rhombs",
                                  "connectors",
                                  "frames",
                                  "swimlanes",
                                  "meanders",
                                  "meander_sums"}));
    // The type needs its own check because nlohmann compares numbers by value: 12.0 would equal 12
    // in the next line and still be written differently in the file.
    EXPECT_TRUE(doc["version"].is_number_integer());
    EXPECT_EQ(doc["version"], 12);
    // An empty kind is written as [] and is neither null nor left out. The streamed name tells
    // which list failed, as the loop runs over nine of them.
    for (const char* list : {"boxes", "nodes", "markers", "rhombs", "connectors", "frames", "swimlanes", "meanders",
                             "meander_sums"})
        EXPECT_EQ(doc[list], ordered_json::array()) << list;
    EXPECT_EQ(doc["meta_heading_title"], "");
    EXPECT_EQ(doc["meta_heading_subtitle"], "");
}

// The zoom is the view's: the caller gives it with the rest.
TEST_F(DocumentCaptureTest, MetadataComeFromTheCaller) {
    // The two zooms differ so that the result shows which one was taken. Both 0.75 and 1.25 are
    // exact in binary, so comparing them with == is sound.
    meta.zoom_level = 0.75;
    zoom = 1.25;  // what the elements are drawn at does not enter
    const ordered_json doc = capture();

    EXPECT_EQ(doc["meta_created_at"], "2026-12-21T14:03:59");
    EXPECT_EQ(doc["meta_file_name"], "/home/anna/Wertstrom.qelt");
    EXPECT_EQ(doc["meta_program_title"], "Zuvudever - Wertstrom.qelt");
    EXPECT_EQ(doc["meta_user_email"], "anna@example.org");
    EXPECT_EQ(doc["meta_language"], "es");
    EXPECT_EQ(doc["meta_element_color_mode"], "white");
    // Checked apart from the value, since 140.0 would also compare equal to 140.
    EXPECT_TRUE(doc["meta_connector_circle_size"].is_number_integer());
    EXPECT_EQ(doc["meta_connector_circle_size"], 140);
    EXPECT_EQ(doc["zoom_level"], 0.75);
}

// The texts are compared letter for letter, unusual spellings included. They are part of the
// stored format, so correcting one in the writer fails here.
TEST_F(DocumentCaptureTest, FeatureListIsTheFormatsFixedGermanText) {
    const ordered_json features = capture()["meta_features"];

    // Must stop the test on a wrong size: the checks below index up to 18, the last of 19 entries,
    // and reading past the end of a const JSON array is undefined.
    ASSERT_EQ(features.size(), 19u);
    EXPECT_EQ(features[0],
              "vorhandene Elemente:- Kästchen (Zuvudever-Überschrift, Kunde/liefernat, Produktion, Logistik, "
              "Steuerung, Verwaltung, Problem, Hinweis/Frage, Zuvudever-Informationen)");
    EXPECT_EQ(features[3], "- Marker (Schrittmaxcher, Zeitspreizung, Wartezeit, Engpass, Priorität)");
    EXPECT_EQ(features[6], "vorhanden Funktionen:");
    EXPECT_EQ(features[8],
              "- Verbinder-Dots könnnen an Kästchen-Ports und Verbinder-Ports andocken und wandern beim "
              "Verschieben mit");
    EXPECT_EQ(features[13],
              "- Swimmlane-Rechtecke schweben über allen anderen Elementen und bleiben beim horizontalen Scrollen "
              "immer am linken Rand");
    EXPECT_EQ(features[18], "- Anzeige der Textfelddaten und Export der Textfelddaten in EXCEL-Format ergänzt");
}

TEST_F(DocumentCaptureTest, CaptureTimeIsLocalTimeToTheSecondWithoutZone) {
    // The value depends on the clock, so only its shape can be checked. "2026-12-21T14:03:59"
    // passes, while a fraction of a second, a trailing Z or an offset such as +01:00 does not.
    const std::string now = capture_time_now();
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$")
                    .match(QString::fromStdString(now))
                    .hasMatch())
        << now;
}

// ---- Heading metadata ------------------------------------------------------

TEST_F(DocumentCaptureTest, HeadingMetadataComeFromTheFirstHeadingBox) {
    // Placed before the headings so that the heading has to be found by its type and not by being
    // the first box.
    box("production");
    const int first = box("heading");
    const int second = box("heading");
    // Only dict_box_data is filled, under the names shown to the user. The heading metadata are
    // therefore read from that map and not from the values kept by field id.
    registries.boxes.find(first)->dict_box_data.insert_or_assign("Überschrift", "Wertstrom Montage");
    registries.boxes.find(first)->dict_box_data.insert_or_assign("Unternehmen & Bereich", "Müller GmbH, Werk 2");
    // A different title in the second heading makes a wrong pick visible: a search that kept the
    // last match would give "Andere".
    registries.boxes.find(second)->dict_box_data.insert_or_assign("Überschrift", "Andere");

    const ordered_json doc = capture();

    EXPECT_EQ(doc["meta_heading_title"], "Wertstrom Montage");
    EXPECT_EQ(doc["meta_heading_subtitle"], "Müller GmbH, Werk 2");
}

TEST_F(DocumentCaptureTest, HeadingNeverFilledGivesThePlaceholderAndAMissingNameNothing) {
    const int heading = box("heading");
    registries.boxes.find(heading)->dict_box_data.erase(std::string_view("Unternehmen & Bereich"));

    const ordered_json doc = capture();

    EXPECT_EQ(doc["meta_heading_title"], "???");
    EXPECT_EQ(doc["meta_heading_subtitle"], "");
}

// ---- Key order of every record kind ----------------------------------------

TEST_F(DocumentCaptureTest, EveryRecordKindWritesItsFieldsInTableOrder) {
    // One element of each kind is made, with nothing docked or fixed. Each record must still write
    // all its fields, with null or empty values where nothing is set.
    box("production");
    _create_node(ctx, 100, 100);
    _create_marker(ctx, "bottleneck", 200, 100);
    _create_rhomb(ctx, "rhomb_material", 300, 100);
    _create_connector(ctx, "push_material_connector", 0, 300, 200, 300);
    _create_frame(ctx, 400, 400);
    _create_swimlane(ctx, 0, 600);
    _create_meander(ctx, "meander_up", 100, 800);
    _create_meander_sum(ctx, 300, 800);

    const ordered_json doc = capture();

    // Pairs each list with the full key sequence of its record. The connector has 12 keys of its
    // own, then 20 for docking: five kinds (box, connector, rhomb, node, marker), each with number
    // and port index for the start and then for the end. A field added to a record has to be
    // entered here at its written position.
    const std::vector<std::pair<const char*, Keys>> cases = {
        {"boxes",
         {"dict_box_id", "dict_box_type", "dict_box_log_x", "dict_box_log_y", "dict_box_log_width",
          "dict_box_log_height", "dict_box_data", "dict_box_field_values"}},
        {"nodes", {"dict_node_id", "dict_node_type", "dict_node_log_x", "dict_node_log_y", "dict_node_log_radius"}},
        {"markers",
         {"dict_marker_id", "dict_marker_type", "dict_marker_log_x", "dict_marker_log_y", "dict_marker_log_radius",
          "dict_marker_is_fixated", "dict_marker_fix_target_type", "dict_marker_fix_target_id",
          "dict_marker_fix_target_connector_id", "dict_marker_fixpoint_key"}},
        {"rhombs",
         {"dict_rhomb_id", "dict_rhomb_type", "dict_rhomb_log_x", "dict_rhomb_log_y", "dict_rhomb_log_size",
          "dict_rhomb_symbol_key", "dict_rhomb_label_text"}},
        {"connectors",
         {"dict_connector_id",
          "dict_connector_type",
          "dict_connector_symbol_key",
          "dict_connector_log_x1",
          "dict_connector_log_y1",
          "dict_connector_log_x2",
          "dict_connector_log_y2",
          "dict_connector_log_circle_radius",
          "dict_connector_text_top",
          "dict_connector_text_fifo",
          "dict_connector_text_quantity",
          "dict_connector_text_frequency",
          "dict_connector_start_box_id",
          "dict_connector_start_box_port_index",
          "dict_connector_end_box_id",
          "dict_connector_end_box_port_index",
          "dict_connector_start_connector_id",
          "dict_connector_start_connector_port_index",
          "dict_connector_end_connector_id",
          "dict_connector_end_connector_port_index",
          "dict_connector_start_rhomb_id",
          "dict_connector_start_rhomb_port_index",
          "dict_connector_end_rhomb_id",
          "dict_connector_end_rhomb_port_index",
          "dict_connector_start_node_id",
          "dict_connector_start_node_port_index",
          "dict_connector_end_node_id",
          "dict_connector_end_node_port_index",
          "dict_connector_start_marker_id",
          "dict_connector_start_marker_port_index",
          "dict_connector_end_marker_id",
          "dict_connector_end_marker_port_index"}},
        {"frames",
         {"dict_frame_id", "dict_frame_log_x", "dict_frame_log_y", "dict_frame_log_width", "dict_frame_log_height",
          "dict_frame_text"}},
        {"swimlanes",
         {"dict_swimlane_id", "dict_swimlane_log_x", "dict_swimlane_log_y", "dict_swimlane_log_width",
          "dict_swimlane_log_height", "dict_swimlane_text"}},
        {"meanders",
         {"dict_meander_id", "dict_meander_type", "dict_meander_log_x1", "dict_meander_log_y1", "dict_meander_log_x2",
          "dict_meander_log_y2", "dict_meander_text"}},
        {"meander_sums",
         {"dict_meander_sum_id", "dict_meander_sum_log_x", "dict_meander_sum_log_y", "dict_meander_sum_log_width",
          "dict_meander_sum_log_height", "dict_meander_sum_title", "dict_meander_sum_fields",
          "dict_meander_sum_manual_top_value", "dict_meander_sum_manual_bottom_value",
          "dict_meander_sum_auto_top_value", "dict_meander_sum_auto_bottom_value",
          "dict_meander_sum_auto_top_meander_ids", "dict_meander_sum_auto_bottom_meander_ids",
          "dict_meander_sum_display_top_mode", "dict_meander_sum_display_bottom_mode"}},
    };
    for (const auto& [list, keys] : cases) {
        // Ends the test if the record is missing, because element 0 of an empty const array must
        // not be read.
        ASSERT_EQ(doc[list].size(), 1u) << list;
        const ordered_json& record = doc[list][0];
        // Order counts as well as content, so swapping two fields in the writer fails although the
        // JSON would mean the same.
        EXPECT_EQ(keys_of(record), keys) << list;
        // The number comes first and is a JSON integer.
        EXPECT_TRUE(record[keys[0]].is_number_integer()) << list;
        // Each kind counts its numbers separately, so the first element of every list has the
        // number 1. In each row above the number's key comes first, which is why keys[0] serves
        // for all of them.
        EXPECT_EQ(record[keys[0]], 1) << list;
    }
}

TEST_F(DocumentCaptureTest, ElementListsFollowRegistryOrder) {
    // Setting the counter by hand gives the numbers 7 and then 3, so creation order and numerical
    // order differ. A capture that sorted by number would write 3 first.
    registries.rhombs.next_id = 7;
    _create_rhomb(ctx, "rhomb_material", 0, 0);
    registries.rhombs.next_id = 3;
    _create_rhomb(ctx, "rhomb_information", 100, 0);

    const ordered_json rhombs = capture()["rhombs"];

    ASSERT_EQ(rhombs.size(), 2u);
    EXPECT_EQ(rhombs[0]["dict_rhomb_id"], 7);
    EXPECT_EQ(rhombs[0]["dict_rhomb_type"], "rhomb_material");
    EXPECT_EQ(rhombs[1]["dict_rhomb_id"], 3);
}

// ---- Boxes ------------------------------------------------------------------

TEST_F(DocumentCaptureTest, BoxWritesPositionSizeAndBothValueMapsAsTheyAre) {
    const int id = box("production");
    BoxRecord& b = *registries.boxes.find(id);
    // A fractional position next to a whole one shows that coordinates are written without
    // rounding.
    b.dict_box_log_x = 120.5;
    b.dict_box_log_y = 40;
    // The same value is entered in both maps, here under the field id and in the next line under
    // the shown name. The capture writes each map from its own source, so a test that fills one
    // says nothing about the other.
    b.dict_box_field_values.insert_or_assign("mitarbeiteranzahl", "3");
    b.dict_box_data.insert_or_assign("Mitarbeiteranzahl", "3");

    const ordered_json record = capture()["boxes"][0];

    EXPECT_EQ(record["dict_box_type"], "production");
    EXPECT_EQ(record["dict_box_log_x"], 120.5);
    EXPECT_EQ(record["dict_box_log_y"], 40);
    // Compared with the record and not with a number, so that a change of the default box size
    // does not break this test.
    EXPECT_EQ(record["dict_box_log_width"], b.dict_box_log_width);
    EXPECT_EQ(record["dict_box_log_height"], b.dict_box_log_height);
    EXPECT_EQ(record["dict_box_field_values"],
              (ordered_json{{"prozessname_produktion", "???"},
                            {"ziel_was_wozu", "???"},
                            {"mitarbeiteranzahl", "3"},
                            {"sonstiges", "???"}}));
    EXPECT_EQ(keys_of(record["dict_box_data"]),
              (Keys{"Prozessname Produktion", "Ziel (Was/Wozu)", "Mitarbeiteranzahl", "Sonstiges"}));
    EXPECT_EQ(record["dict_box_data"]["Mitarbeiteranzahl"], "3");
}

TEST_F(DocumentCaptureTest, BoxWithoutValueMapsWritesEmptyMaps) {
    const int id = box("note");
    // Both maps are emptied, placeholders included. The capture must then write {} for each, since
    // a null or a missing key would be a different document.
    registries.boxes.find(id)->dict_box_field_values.clear();
    registries.boxes.find(id)->dict_box_data.clear();

    const ordered_json record = capture()["boxes"][0];

    EXPECT_EQ(record["dict_box_field_values"], ordered_json::object());
    EXPECT_EQ(record["dict_box_data"], ordered_json::object());
}

// ---- Connectors: labels ------------------------------------------------------

TEST_F(DocumentCaptureTest, ConnectorLabelsAreTheDialogsTextsAndEmptyWhereTheTypeLacksThem) {
    // The three types differ in the labels they have: all four, only top and frequency, and none.
    // Their order of creation is also their index in the captured list.
    const int material = _create_connector(ctx, "pull_material_connector", 0, 0, 200, 0);
    const int info = _create_connector(ctx, "push_info_connector", 0, 200, 200, 200);
    const int plain = _create_connector(ctx, "box_connector", 0, 400, 200, 400);
    // The third expected row reads list[2], which exists only if this connector was made.
    ASSERT_NE(plain, 0);
    _set_connector_labels(ctx, material, {"oben", "FIFO max. 5", "100 Stück", "2x täglich"}, false);
    // This type takes its texts as top and frequency, so the second one must land in the frequency
    // field. A writer that filled the fields by position would put "2x täglich" under fifo.
    _set_connector_labels(ctx, info, {"oben", "2x täglich"}, false);
    _set_connector_labels(ctx, plain, {"a", "b", "c", "d"}, false);  // it has no labels to take them

    const ordered_json list = capture()["connectors"];

    // One row per connector: its index in the captured list and the four texts expected there. An
    // empty string stands for a label that the type does not have.
    struct Case {
        int index;
        const char* top;
        const char* fifo;
        const char* quantity;
        const char* frequency;
    };
    for (const Case& c : {Case{0, "oben", "FIFO max. 5", "100 Stück", "2x täglich"},
                          Case{1, "oben", "", "", "2x täglich"}, Case{2, "", "", "", ""}}) {
        // All four text fields are read for every type. Labels a connector lacks are written as
        // empty strings, so the record has the same keys whatever its type.
        const ordered_json& r = list[c.index];
        EXPECT_EQ(r["dict_connector_text_top"], c.top) << c.index;
        EXPECT_EQ(r["dict_connector_text_fifo"], c.fifo) << c.index;
        EXPECT_EQ(r["dict_connector_text_quantity"], c.quantity) << c.index;
        EXPECT_EQ(r["dict_connector_text_frequency"], c.frequency) << c.index;
    }
    EXPECT_EQ(list[2]["dict_connector_type"], "box_connector");
}

TEST_F(DocumentCaptureTest, ConnectorWritesItsEndPointsRadiusAndSymbolFromTheRecord) {
    const int id = _create_connector(ctx, "push_material_connector", 0, 0, 100, 0);
    ConnectorRecord& c = connector(id);
    // The record is changed directly, while the drawn line stays where creation put it. The
    // numbers can reach the JSON only from the record, which is what the test relies on.
    c.dict_connector_log_x1 = 10;
    c.dict_connector_log_y1 = 20.25;
    c.dict_connector_log_x2 = 300;
    c.dict_connector_log_y2 = 40;
    c.dict_connector_log_circle_radius = 35;
    c.dict_connector_symbol_key = "lkw";

    const ordered_json r = capture()["connectors"][0];

    EXPECT_EQ(r["dict_connector_symbol_key"], "lkw");
    EXPECT_EQ(r["dict_connector_log_x1"], 10);
    EXPECT_EQ(r["dict_connector_log_y1"], 20.25);
    EXPECT_EQ(r["dict_connector_log_x2"], 300);
    EXPECT_EQ(r["dict_connector_log_y2"], 40);
    EXPECT_EQ(r["dict_connector_log_circle_radius"], 35);
    // Both ends free: all twenty docking fields null.
    EXPECT_TRUE(filled_end_fields(r, "start").empty());
    EXPECT_TRUE(filled_end_fields(r, "end").empty());
}

// ---- Connectors: docking -----------------------------------------------------

TEST_F(DocumentCaptureTest, EndAtTheUpperPortOfMaterialConnectorFourFillsOnlyTheConnectorPair) {
    // Starting at 4 keeps the connector's number apart from the port index 0, so that exchanging
    // the two would show.
    registries.connectors.next_id = 4;
    const int material = _create_connector(ctx, "push_material_connector", 0, 300, 400, 300);
    // The expected text below contains the 4 literally, so a different number would make that
    // comparison meaningless.
    ASSERT_EQ(material, 4);
    const int info = _create_connector(ctx, "push_info_connector", 0, 0, 100, 0);
    // Index 0 of the port list is the upper port and index 1 the lower one.
    dock(info, ConnectorEnd::end, connector(material).dict_connector_ports[0]);

    const ordered_json list = capture()["connectors"];

    // Connectors are listed in order of creation, so the docked one, made second, is at index 1.
    const ordered_json& r = list[1];
    EXPECT_EQ(r["dict_connector_id"], info);
    // Exactly two of the end's ten fields may be filled. The other four kinds stay null, which is
    // how a reader tells what the end is docked at.
    EXPECT_EQ(filled_end_fields(r, "end"), (Keys{"connector_id=4", "connector_port_index=0"}));
    EXPECT_TRUE(filled_end_fields(r, "start").empty());
    EXPECT_TRUE(r["dict_connector_end_connector_port_index"].is_number_integer());
}

TEST_F(DocumentCaptureTest, EndsAtTheLowerConnectorPortAndAtABoxPort) {
    const int material = _create_connector(ctx, "pull_material_connector", 0, 300, 400, 300);
    const int b = box("production");
    // The two ends dock at different kinds, so the test also shows that start and end are looked
    // up independently of each other.
    const int tie = _create_connector(ctx, "pull_info_connector", 0, 0, 100, 0);
    dock(tie, ConnectorEnd::start, connector(material).dict_connector_ports[1]);
    dock(tie, ConnectorEnd::end, registries.boxes.find(b)->dict_box_ports[3]);

    // The box made in between does not count here: it goes to its own list, and the second
    // connector stays at index 1.
    const ordered_json r = capture()["connectors"][1];

    EXPECT_EQ(filled_end_fields(r, "start"),
              (Keys{"connector_id=" + std::to_string(material), "connector_port_index=1"}));
    EXPECT_EQ(filled_end_fields(r, "end"), (Keys{"box_id=" + std::to_string(b), "box_port_index=3"}));
}

TEST_F(DocumentCaptureTest, EndAtTheRightCornerOfRhombTwo) {
    // Exists only to use up the number 1, so that the rhomb under test becomes number 2.
    _create_rhomb(ctx, "rhomb_material", 0, 0);
    const int rhomb = _create_rhomb(ctx, "rhomb_information", 300, 300);
    ASSERT_EQ(rhomb, 2);
    const int id = _create_connector(ctx, "push_material_connector", 0, 100, 100, 100);
    // Index 2 of the rhomb's port list is its right corner. The captured port index is this
    // position in the list and not a direction.
    dock(id, ConnectorEnd::end, registries.rhombs.find(rhomb)->dict_rhomb_ports[2]);

    const ordered_json r = capture()["connectors"][0];

    EXPECT_EQ(filled_end_fields(r, "end"), (Keys{"rhomb_id=2", "rhomb_port_index=2"}));
    EXPECT_TRUE(filled_end_fields(r, "start").empty());
}

TEST_F(DocumentCaptureTest, EndsAtNodeAndMarkerPorts) {
    _create_node(ctx, 100, 100);
    _create_marker(ctx, "pacemaker", 300, 100);
    const int id = _create_connector(ctx, "push_info_connector", 0, 300, 100, 300);
    // Nodes and markers are numbered from 1 separately, so both lookups use 1 for the only element
    // of their kind.
    dock(id, ConnectorEnd::start, registries.nodes.find(1)->dict_node_ports[3]);
    dock(id, ConnectorEnd::end, registries.markers.find(1)->dict_marker_ports[1]);

    const ordered_json r = capture()["connectors"][0];

    EXPECT_EQ(filled_end_fields(r, "start"), (Keys{"node_id=1", "node_port_index=3"}));
    EXPECT_EQ(filled_end_fields(r, "end"), (Keys{"marker_id=1", "marker_port_index=1"}));
}

TEST_F(DocumentCaptureTest, APortListedByTwoOwnersGoesToTheFirstInLookupOrder) {
    // Created before the node, but that does not decide the result: the lookup goes kind by kind.
    const int material = _create_connector(ctx, "push_material_connector", 0, 300, 400, 300);
    _create_node(ctx, 100, 100);
    const ItemId port = connector(material).dict_connector_ports[0];
    // A record edited by hand may name another element's port.
    registries.nodes.find(1)->dict_node_ports[0] = port;
    const int id = _create_connector(ctx, "push_info_connector", 0, 0, 100, 0);
    dock(id, ConnectorEnd::end, port);

    const ordered_json r = capture()["connectors"][1];

    // Connectors are asked before nodes, so the connector wins. With the order reversed the same
    // port would be written as node_id=1 and node_port_index=0. Changing the order of the lookups
    // changes what such a document stores.
    EXPECT_EQ(filled_end_fields(r, "end"),
              (Keys{"connector_id=" + std::to_string(material), "connector_port_index=0"}));
}

TEST_F(DocumentCaptureTest, PortOwnerLookupsFindTheOwnerAndTheIndexOrNothing) {
    const int material = _create_connector(ctx, "push_material_connector", 0, 300, 400, 300);
    const int rhomb = _create_rhomb(ctx, "rhomb_material", 300, 0);
    _create_node(ctx, 100, 100);
    _create_marker(ctx, "priority", 200, 100);
    // The four ports have the different indices 1, 3, 2 and 0, so a lookup that returned a fixed
    // index or mixed up two kinds could not pass.
    const ItemId connector_port = connector(material).dict_connector_ports[1];
    const ItemId rhomb_port = registries.rhombs.find(rhomb)->dict_rhomb_ports[3];
    const ItemId node_port = registries.nodes.find(1)->dict_node_ports[2];
    const ItemId marker_port = registries.markers.find(1)->dict_marker_ports[0];

    // The result holds the owner's number first and the position in its port list second.
    EXPECT_EQ(_find_connector_and_port_index_for_port(registries, connector_port), (PortOwner{material, 1}));
    EXPECT_EQ(_find_rhomb_and_port_index_for_port(registries, rhomb_port), (PortOwner{rhomb, 3}));
    EXPECT_EQ(_find_node_and_port_index_for_port(registries, node_port), (PortOwner{1, 2}));
    EXPECT_EQ(_find_marker_and_port_index_for_port(registries, marker_port), (PortOwner{1, 0}));
    // Each lookup knows only its own kind.
    EXPECT_FALSE(_find_connector_and_port_index_for_port(registries, rhomb_port));
    // Ports are canvas item ids whatever their kind, so nothing in the id itself tells whose it
    // is. A lookup must come back empty for a foreign port, or the capture could name the wrong
    // kind of owner.
    EXPECT_FALSE(_find_rhomb_and_port_index_for_port(registries, node_port));
    EXPECT_FALSE(_find_node_and_port_index_for_port(registries, marker_port));
    // An id that no record lists gives an empty result, which tests as false.
    EXPECT_FALSE(_find_marker_and_port_index_for_port(registries, 99999));
}

// ---- Markers -------------------------------------------------------------------

TEST_F(DocumentCaptureTest, MarkerFixedAtTheEastPointOfConnectorFive) {
    registries.connectors.next_id = 5;
    ASSERT_EQ(_create_connector(ctx, "push_material_connector", 0, 300, 400, 300), 5);
    _create_marker(ctx, "waiting_time", 100, 100);
    // The fixing is entered straight into the record. dict_marker_fix_target_connector_id is left
    // alone on purpose, because the capture has to work it out.
    MarkerRecord& m = *registries.markers.find(1);
    m.dict_marker_is_fixated = true;
    m.dict_marker_fix_target_type = "connector";
    m.dict_marker_fix_target_id = 5;
    m.dict_marker_fixpoint_key = "E";

    const ordered_json r = capture()["markers"][0];

    EXPECT_EQ(r["dict_marker_type"], "waiting_time");
    EXPECT_EQ(r["dict_marker_is_fixated"], true);
    EXPECT_EQ(r["dict_marker_fix_target_type"], "connector");
    EXPECT_EQ(r["dict_marker_fix_target_id"], 5);
    // Derived during the capture: the target type is "connector" and connector 5 exists, so its
    // number is written here as well as in the general target id.
    EXPECT_EQ(r["dict_marker_fix_target_connector_id"], 5);
    EXPECT_EQ(r["dict_marker_fixpoint_key"], "E");
}

TEST_F(DocumentCaptureTest, MarkerTargetConnectorNumberIsNullForAGoneConnectorAndOtherTargets) {
    _create_marker(ctx, "waiting_time", 100, 100);
    _create_marker(ctx, "priority", 200, 100);
    // Stays untouched and serves as the free marker checked at the end.
    _create_marker(ctx, "bottleneck", 300, 100);
    MarkerRecord& gone = *registries.markers.find(1);
    gone.dict_marker_is_fixated = true;
    gone.dict_marker_fix_target_type = "connector";
    // No connector is created in this test, so 12 leads nowhere. The stored target id is still
    // written as 12, and only the derived connector number becomes null.
    gone.dict_marker_fix_target_id = 12;
    gone.dict_marker_fixpoint_key = "W";
    MarkerRecord& at_box = *registries.markers.find(2);
    at_box.dict_marker_is_fixated = true;
    at_box.dict_marker_fix_target_type = "box";
    at_box.dict_marker_fix_target_id = 1;
    at_box.dict_marker_fix_target_connector_id = 1;  // stale: only connector targets carry one
    at_box.dict_marker_fixpoint_key = "NE";

    const ordered_json list = capture()["markers"];

    EXPECT_EQ(list[0]["dict_marker_fix_target_id"], 12);
    EXPECT_TRUE(list[0]["dict_marker_fix_target_connector_id"].is_null());
    EXPECT_EQ(list[1]["dict_marker_fix_target_type"], "box");
    EXPECT_EQ(list[1]["dict_marker_fixpoint_key"], "NE");
    // The record holds a 1 in this field, yet null is written: the target is a box, and the stored
    // number is not copied.
    EXPECT_TRUE(list[1]["dict_marker_fix_target_connector_id"].is_null());
    // A free marker: not fixed and four nulls.
    EXPECT_EQ(list[2]["dict_marker_is_fixated"], false);
    for (const char* key : {"dict_marker_fix_target_type", "dict_marker_fix_target_id",
                            "dict_marker_fix_target_connector_id", "dict_marker_fixpoint_key"})
        EXPECT_TRUE(list[2][key].is_null()) << key;
}

// ---- Texts of the other kinds ----------------------------------------------------

TEST_F(DocumentCaptureTest, RhombFrameSwimlaneAndMeanderTexts) {
    const int rhomb = _create_rhomb(ctx, "rhomb_material", 0, 0);
    _set_rhomb_label(ctx, rhomb, "Lager Rohteile");
    const int unlabelled = _create_rhomb(ctx, "rhomb_material", 200, 0);
    // Takes the label's text item away from the record. The text must then be written as an empty
    // string, not as null and not left out.
    registries.rhombs.find(unlabelled)->dict_rhomb_label_text_id = 0;
    const int frame = _create_frame(ctx, 0, 300);
    _set_frame_text(ctx, frame, "Halle 3");
    const int named = _create_swimlane(ctx, 0, 600);
    registries.swimlanes.find(named)->dict_swimlane_text = "Einkauf";
    const int nameless = _create_swimlane(ctx, 0, 900);
    // A null QString, the state of a swimlane that was never given a name. The capture replaces it
    // with the default name checked below.
    registries.swimlanes.find(nameless)->dict_swimlane_text = QString();
    const int meander = _create_meander(ctx, "meander_down", 100, 1200);
    // A formula is written as typed. The capture does not calculate it, so no 5 appears in the
    // document.
    registries.meanders.find(meander)->dict_meander_text = "=2+3";
    _create_meander(ctx, "meander_up", 300, 1200);
    // Meander numbers run on by one, so the second meander is found one above the first.
    registries.meanders.find(meander + 1)->dict_meander_text = QString();

    const ordered_json doc = capture();

    EXPECT_EQ(doc["rhombs"][0]["dict_rhomb_label_text"], "Lager Rohteile");
    EXPECT_EQ(doc["rhombs"][1]["dict_rhomb_label_text"], "");
    EXPECT_EQ(doc["frames"][0]["dict_frame_text"], "Halle 3");
    EXPECT_EQ(doc["swimlanes"][0]["dict_swimlane_text"], "Einkauf");
    // Only the swimlane falls back to a default name. A meander with the same null text is written
    // as an empty string, so the two kinds cannot share one rule for missing texts.
    EXPECT_EQ(doc["swimlanes"][1]["dict_swimlane_text"], "Swimlane Fachbereich ABC (neu)");
    EXPECT_EQ(doc["meanders"][0]["dict_meander_type"], "meander_down");
    EXPECT_EQ(doc["meanders"][0]["dict_meander_text"], "=2+3");
    EXPECT_EQ(doc["meanders"][1]["dict_meander_text"], "");
}

TEST_F(DocumentCaptureTest, TextsEditedThroughTheirDialogsAreCapturedFromTheRecordsWithTheCanvasCleared) {
    const int rhomb = _create_rhomb(ctx, "rhomb_material", 0, 0);
    const int frame = _create_frame(ctx, 0, 300);
    const int flow = _create_connector(ctx, "push_material_connector", 0, 600, 200, 600);
    const int sum = _create_meander_sum(ctx, 400, 0);
    // Takes the path of a label dialog: find the edit by the element's tag, then apply the new
    // texts. The lookup is dereferenced unchecked, so kind and number must name an existing
    // element with editable labels. The texts follow the order of the dialog, for this connector
    // top, fifo, quantity and frequency.
    const auto apply = [&](ElementKind kind, int id, std::vector<QString> texts) {
        _apply_label_edit(ctx, *label_edit_of(ctx, make_element_tag(kind, id)), {std::move(texts), false});
    };
    apply(ElementKind::rhomb, rhomb, {"Puffer vor Montage"});
    apply(ElementKind::frame, frame, {"Halle Süd"});
    apply(ElementKind::connector, flow, {"Kanban", "FIFO 3", "20 Stück", "täglich"});
    // Meander sums have a popup of their own. The test takes its present values, changes only what
    // it needs and hands the whole set back.
    MeanderSumPopupValues values = *_meander_sum_popup_values(ctx, sum);
    values.title = "DLZ Linie 2";
    values.manual_top = "4";
    values.manual_bottom = "1";
    // With both rows in manual mode the cells show the entered 4 and 1, and the middle and percent
    // cells follow from them.
    values.top_mode = values.bottom_mode = MeanderSumDisplayMode::manual;
    _apply_meander_sum_popup_ok(ctx, sum, values);
    // No text item is left to read: the capture has only the records.
    canvas.delete_tag("all");
    // The test proves its point only on an empty canvas, so it stops here if an item is left.
    ASSERT_TRUE(canvas.find_all().empty());

    const ordered_json doc = capture();

    EXPECT_EQ(doc["rhombs"][0]["dict_rhomb_label_text"], "Puffer vor Montage");
    EXPECT_EQ(doc["frames"][0]["dict_frame_text"], "Halle Süd");
    const ordered_json& c = doc["connectors"][0];
    EXPECT_EQ(c["dict_connector_text_top"], "Kanban");
    EXPECT_EQ(c["dict_connector_text_fifo"], "FIFO 3");
    EXPECT_EQ(c["dict_connector_text_quantity"], "20 Stück");
    EXPECT_EQ(c["dict_connector_text_frequency"], "täglich");
    const ordered_json& s = doc["meander_sums"][0];
    EXPECT_EQ(s["dict_meander_sum_title"], "DLZ Linie 2");
    // Worked out when the popup was applied: 4 + 1 = 5 goes to the middle, 4 / 5 gives 80,0% and 1
    // / 5 gives 20,0%, written with a decimal comma and one decimal place.
    EXPECT_EQ(s["dict_meander_sum_fields"], (ordered_json{{"left_top", "4"},
                                                          {"left_bottom", "1"},
                                                          {"mid", "5"},
                                                          {"right_top", "80,0%"},
                                                          {"right_bottom", "20,0%"}}));
}

// ---- Meander sums -------------------------------------------------------------

TEST_F(DocumentCaptureTest, MeanderSumWritesTheShownCellsAndTheRecordsValuesListsAndModes) {
    const int id = _create_meander_sum(ctx, 0, 0);
    MeanderSumRecord& s = *registries.meander_sums.find(id);
    // The manual top value 7 differs from the automatic 2,5. Since the top row is in auto mode,
    // the 7 may appear only in its own field and not among the shown cells.
    s.dict_meander_sum_manual_top_value = QString("7");
    s.dict_meander_sum_manual_bottom_value = QString("3");
    s.dict_meander_sum_auto_top_value = "2,5";
    // Deliberately not ascending: the list has to come out as 4, 2, which a sorting writer would
    // turn round.
    s.dict_meander_sum_auto_top_meander_ids = {4, 2};
    s.dict_meander_sum_auto_bottom_meander_ids = {9};
    s.dict_meander_sum_display_top_mode = "auto";
    s.dict_meander_sum_display_bottom_mode = "manual";
    s.dict_meander_sum_title = "DLZ Montage";
    // The texts a user would see, with 2,5 + 3 = 5,5 in the middle. The percentages are written
    // unlike those the popup produces ("45 %" against "80,0%"), so a capture that recalculated the
    // cells would not match.
    const std::vector<std::pair<std::string, QString>> shown = {
        {"left_top", "2,5"}, {"left_bottom", "3"}, {"mid", "5,5"}, {"right_top", "45 %"}, {"right_bottom", "55 %"}};
    // Cells are matched by name, so the test does not depend on the order in which the record
    // holds them.
    for (MeanderSumField& f : s.dict_meander_sum_field_items)
        for (const auto& [name, text] : shown)
            if (f.name == name) f.text = text;

    const ordered_json r = capture()["meander_sums"][0];

    EXPECT_EQ(r["dict_meander_sum_title"], "DLZ Montage");
    EXPECT_EQ(r["dict_meander_sum_fields"], (ordered_json{{"left_top", "2,5"},
                                                          {"left_bottom", "3"},
                                                          {"mid", "5,5"},
                                                          {"right_top", "45 %"},
                                                          {"right_bottom", "55 %"}}));
    // Names the order of the cells on its own, so that a failure shows the sequence apart from the
    // texts.
    EXPECT_EQ(keys_of(r["dict_meander_sum_fields"]),
              (Keys{"left_top", "left_bottom", "mid", "right_top", "right_bottom"}));
    EXPECT_EQ(r["dict_meander_sum_manual_top_value"], "7");
    EXPECT_EQ(r["dict_meander_sum_manual_bottom_value"], "3");
    EXPECT_EQ(r["dict_meander_sum_auto_top_value"], "2,5");
    // Never set in this test, and written as an empty string.
    EXPECT_EQ(r["dict_meander_sum_auto_bottom_value"], "");
    EXPECT_EQ(r["dict_meander_sum_auto_top_meander_ids"], (ordered_json{4, 2}));
    // Braces around a single number build the array [9], not the number 9, so a list with one
    // entry must still be written as a list.
    EXPECT_EQ(r["dict_meander_sum_auto_bottom_meander_ids"], (ordered_json{9}));
    EXPECT_EQ(r["dict_meander_sum_display_top_mode"], "auto");
    EXPECT_EQ(r["dict_meander_sum_display_bottom_mode"], "manual");
}

TEST_F(DocumentCaptureTest, MeanderSumAbsentValuesListsAndModesAreWrittenAsEmptyAndManual) {
    const int id = _create_meander_sum(ctx, 0, 0);
    MeanderSumRecord& s = *registries.meander_sums.find(id);
    // reset() leaves no value at all, which differs from an empty text. Both are written as "", so
    // a reader of the document cannot tell them apart.
    s.dict_meander_sum_manual_top_value.reset();
    s.dict_meander_sum_manual_bottom_value.reset();
    s.dict_meander_sum_auto_top_meander_ids.clear();
    // A record without a mode is written as "manual". The reader therefore finds a usable mode in
    // every sum, even where the record has none.
    s.dict_meander_sum_display_top_mode.clear();
    s.dict_meander_sum_display_bottom_mode.clear();

    const ordered_json r = capture()["meander_sums"][0];

    EXPECT_EQ(r["dict_meander_sum_manual_top_value"], "");
    EXPECT_EQ(r["dict_meander_sum_manual_bottom_value"], "");
    EXPECT_EQ(r["dict_meander_sum_auto_top_meander_ids"], ordered_json::array());
    EXPECT_EQ(r["dict_meander_sum_display_top_mode"], "manual");
    EXPECT_EQ(r["dict_meander_sum_display_bottom_mode"], "manual");
}

// ---- Field setup ------------------------------------------------------------------

class DocumentCaptureFieldSetupTest : public DocumentCaptureTest {
protected:
    // Runs after the base constructor, so the metadata are already set. The order inside matters:
    // first the built-in setup, then the document's own field, then the merge that brings the two
    // together.
    DocumentCaptureFieldSetupTest() {
        diagram.fields = _create_initial_field_setup({});
        // A document field of production boxes, with a stale order index.
        FieldDefinition own;
        own.field_id = "losgroesse";
        own.field_name = "Losgröße";
        // Wrong on purpose. The field belongs after the 18 built-in ones, and preparing the setup
        // must replace this 3.
        own.order_index = 3;
        // Marks the field as belonging to the document. It is written as "source_state": true.
        own.source = std::string(SOURCE_STATE);
        diagram.fields.state_box_field_definitions["production"].push_back(own);
        // Has to follow the push, so that the merged definitions take in the new field.
        _merge_box_field_definitions_from_sources(diagram.fields);
    }
};

TEST_F(DocumentCaptureFieldSetupTest, PreparedCaptureWritesTheDocumentFieldsOrderAndRules) {
    const int id = box("production");
    registries.boxes.find(id)->dict_box_field_values.insert_or_assign("losgroesse", "50");
    // Only this one field gets a rule of its own. The others show what is written where none was
    // chosen.
    set_rule("production", "losgroesse", "wenn_gefüllt");

    // Changes the diagram's setup before it is captured: the document field's index goes from 3 to
    // 18 and the order is completed. Captured without this step, the field would be written with
    // its stale index.
    _prepare_field_setup_for_capture(diagram);
    const ordered_json doc = capture();

    // 18 built-in production fields come first, so the document field is at 18.
    EXPECT_EQ(doc["state_box_field_definitions"]["production"],
              (ordered_json::parse(R"([{"field_id": "losgroesse", "field_name": "Losgröße", "is_primary": false,
                                        "order_index": 18, "source_state": true}])")));
    // A box type without fields of its own is written with an empty list and is not left out.
    EXPECT_EQ(doc["state_box_field_definitions"]["heading"], ordered_json::array());
    const ordered_json& order = doc["box_field_order_by_type"]["production"];
    // 18 built-in fields and the document's one make 19, so index 18 below is the last entry.
    ASSERT_EQ(order.size(), 19u);
    EXPECT_EQ(order[0], "prozessname_produktion");
    EXPECT_EQ(order[18], "losgroesse");
    EXPECT_EQ(doc["field_visibility_rules"]["production"]["losgroesse"], "wenn_gefüllt");
    // The rule for a field nobody changed is written out as "immer", so the document does not
    // depend on a default in the reader.
    EXPECT_EQ(doc["field_visibility_rules"]["production"]["prozessname_produktion"], "immer");
}

TEST_F(DocumentCaptureFieldSetupTest, PreparingNormalisesTheFieldOrderAndTheCaptureWritesItAsItStands) {
    const int id = box("production");
    diagram.fields.box_field_order_by_type.clear();
    // Holds two awkward entries: a built-in field moved out of its usual place and an id that no
    // active field has.
    diagram.fields.box_field_order_by_type["production"] = {"sonstiges", "nicht_aktiv"};
    const TextMap values_before = registries.boxes.find(id)->dict_box_field_values;

    // The capture alone takes the setup as it stands, however partial.
    const FieldIdsByBoxType partial = diagram.fields.box_field_order_by_type;
    // The expected value comes from the copy taken before the capture, so an order completed on
    // the way would not match.
    EXPECT_EQ(capture()["box_field_order_by_type"], box_field_order_to_json(partial));
    EXPECT_EQ(diagram.fields.box_field_order_by_type, partial);

    // Completes the order in the diagram itself. The capture after it is the first to see the full
    // lists.
    _prepare_field_setup_for_capture(diagram);
    const ordered_json doc = capture();

    const FieldIdList& order = *diagram.fields.box_field_order_by_type.find(std::string_view("production"));
    // The stored id first, then the defaults; the inactive id is kept as the order holds it.
    EXPECT_EQ(order[0], "sonstiges");
    // The unknown id keeps its second place, so the stored order is not lost while the field is
    // inactive.
    EXPECT_EQ(order[1], "nicht_aktiv");
    EXPECT_EQ(order[2], "prozessname_produktion");
    EXPECT_EQ(order.back(), "losgroesse");
    EXPECT_EQ(doc["box_field_order_by_type"], box_field_order_to_json(diagram.fields.box_field_order_by_type));
    // The stored order had production only. Preparing adds an entry for each missing box type,
    // which makes 15 in all.
    EXPECT_EQ(doc["box_field_order_by_type"].size(), 15u);
    // Only the field setup is normalised: the values of existing boxes stay as they were, even
    // when the order around them changes.
    EXPECT_EQ(registries.boxes.find(id)->dict_box_field_values, values_before);
}

TEST_F(DocumentCaptureFieldSetupTest, CaptureLeavesTheFieldSetupAndTheRecordsUntouched) {
    const int id = box("production");
    registries.boxes.find(id)->dict_box_field_values.insert_or_assign("losgroesse", "50");
    _create_connector(ctx, "push_material_connector", 0, 300, 400, 300);
    // An order missing every type but one: a normalisation would fill it.
    diagram.fields.box_field_order_by_type.clear();
    diagram.fields.box_field_order_by_type["production"] = {"sonstiges"};
    // Copied before the first capture, so the comparisons below cover both captures.
    const FieldSetup before = diagram.fields;
    const TextMap values_before = registries.boxes.find(id)->dict_box_field_values;
    const ordered_json first = capture();

    // A second capture of the same state must give the same document. This works because the
    // creation time comes from meta and not from the clock.
    const ordered_json second = capture();

    // The five parts of the setup are compared one by one, so a failure names the part that was
    // changed.
    EXPECT_EQ(diagram.fields.box_field_order_by_type, before.box_field_order_by_type);
    EXPECT_EQ(diagram.fields.state_box_field_definitions, before.state_box_field_definitions);
    EXPECT_EQ(diagram.fields.box_field_definitions, before.box_field_definitions);
    EXPECT_EQ(diagram.fields.user_box_field_definitions, before.user_box_field_definitions);
    EXPECT_EQ(diagram.fields.field_visibility_rules, before.field_visibility_rules);
    EXPECT_EQ(registries.boxes.find(id)->dict_box_field_values, values_before);
    EXPECT_EQ(first, second);
}

// ---- File text ---------------------------------------------------------------------

TEST_F(DocumentCaptureTest, FileTextKeepsUmlautsEnyeAndEszettUnescapedWithTwoSpaceIndent) {
    const int id = box("note");
    registries.boxes.find(id)->dict_box_field_values.insert_or_assign("hinweis_frage", "Größe prüfen, año, Straße");
    // The en dash lies outside Latin-1, so this also covers characters beyond the umlauts.
    meta.program_title = "Zuvudever – Übersicht";

    const std::string text = document_text(capture());

    EXPECT_NE(text.find("\"hinweis_frage\": \"Größe prüfen, año, Straße\""), std::string::npos);
    EXPECT_NE(text.find("Zuvudever – Übersicht"), std::string::npos);
    EXPECT_EQ(text.find("\\u"), std::string::npos);
    // Fixes the start of the file byte for byte: two spaces per level, the version first, and one
    // list entry per line.
    EXPECT_TRUE(text.starts_with("{\n  \"version\": 12,\n  \"meta_features\": [\n    \"vorhandene Elemente"));
    // dump() ends with the closing brace, so the final newline is something document_text has to
    // add.
    EXPECT_TRUE(text.ends_with("\n}\n"));
    // The text reads back to the same document.
    EXPECT_EQ(ordered_json::parse(text), capture());
}

TEST_F(DocumentCaptureTest, FileTextOfBrokenUtf8IsWrittenNotThrown) {
    // The byte 0xff never occurs in valid UTF-8, and nlohmann's dump() throws on it by default.
    // document_text must deal with it in another way, or a single damaged text would keep the
    // whole document from being written.
    ordered_json document = {{"text", std::string("abc\xff")}};
    std::string text;
    // The assignment sits inside the macro so that the text can be examined afterwards.
    EXPECT_NO_THROW(text = document_text(document));
    // Checks only that the text is complete up to its end. What stands in place of the broken byte
    // is left open.
    EXPECT_TRUE(text.ends_with("}\n"));
}

}  // namespace
}  // namespace zv::testing
