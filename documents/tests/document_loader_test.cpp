/*
 * Checks how a stored diagram becomes live elements: a test writes a small JSON document, has it
 * parsed, read and applied, and then looks at the registries, the port links and the canvas items
 * that came out. The fixture's load() chains these three steps, and a step that fails ends the
 * chain there. Element records hold logical coordinates and the ids of their canvas items, while
 * port links tie a port to the connector ends docked at it. A second fixture also captures the
 * loaded diagram back into JSON, to compare it with what was stored.
 */
#include "documents/document_loader.h"

#include "documents/document_capture.h"
#include "documents/json_reader.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/frames.h"
#include "elements/tests/element_fixture.h"

#include <sstream>

namespace zv::testing {
namespace {

using nlohmann::ordered_json;

// The colour expected on the dot of a docked end and on the port it sits at. It is compared as
// text with the result of fill(), so the spelling has to be the one name() writes.
constexpr const char* GREEN = "#00aa00";

// Tests call load() first and then reach records by the numbers written in their documents. Canvas
// items are reached one step further, through the item ids the records hold.
class DocumentLoaderTest : public ElementFixture {
protected:
    // The field table has to be in place before load(), because stored box values are matched
    // against its definitions by name and by id.
    DocumentLoaderTest() {
        // The built-in field table, as at start-up.
        diagram.fields = _create_initial_field_setup({});
    }

    // Reads a current document holding the given entries and applies it.
    void load(const std::string& entries) {
        // A comma already stands after the version, so the entries must not be left out: with
        // nothing behind the comma the text would not be valid JSON.
        const JsonReadResult json = read_json_text(R"({"version": 12, )" + entries + "}");
        // A failing ASSERT leaves this helper but not the test that called it. The failure is
        // recorded and the test's next lines still run, on a diagram without the new document.
        ASSERT_TRUE(json.value) << json.error;
        std::ostringstream console;
        // The translation callback gives no words, since these tests compare elements and not the
        // wording of refusals.
        const DocumentReadResult read = _read_document(*json.value, [](std::string_view) { return QString(); }, console);
        ASSERT_TRUE(read.document) << read.refusal->text.toStdString();
        // ctx leads to the same registries and canvas that the helpers below read, so a test can
        // look at the result without getting anything back from here.
        _apply_loaded_document(ctx, *read.document, {});
    }

    // The result of find() is dereferenced unchecked, so the number must belong to an element that
    // has been loaded. The same holds for box() and for start_of() and end_of(), which go through
    // here.
    ConnectorRecord& connector(int id) { return *registries.connectors.find(id); }
    BoxRecord& box(int id) { return *registries.boxes.find(id); }
    QString fill(ItemId id) const { return options(id).fill.name(); }
    // Logical coordinates as the record holds them. Multiplied by the zoom they can be compared
    // with the centre of a port on the canvas.
    QPointF start_of(int id) { return {connector(id).dict_connector_log_x1, connector(id).dict_connector_log_y1}; }
    QPointF end_of(int id) { return {connector(id).dict_connector_log_x2, connector(id).dict_connector_log_y2}; }
    QString text_of(ItemId id) const { return options(id).text; }
};

// The extra text goes straight behind the y value, so it has to begin with a comma. Coordinates
// are written by std::to_string with six decimals: 400 becomes 400.000000, a JSON number with a
// fraction.
std::string box_json(int id, const std::string& type, double x, double y, const std::string& more = "") {
    return R"({"dict_box_id": )" + std::to_string(id) + R"(, "dict_box_type": ")" + type +
           R"(", "dict_box_log_x": )" + std::to_string(x) + R"(, "dict_box_log_y": )" + std::to_string(y) + more + "}";
}

// Follows the pattern of box_json(), with two end points; here too the extra text must bring its
// own leading comma.
std::string connector_json(int id, const std::string& type, double x1, double y1, double x2, double y2,
                           const std::string& more = "") {
    return R"({"dict_connector_id": )" + std::to_string(id) + R"(, "dict_connector_type": ")" + type +
           R"(", "dict_connector_log_x1": )" + std::to_string(x1) + R"(, "dict_connector_log_y1": )" +
           std::to_string(y1) + R"(, "dict_connector_log_x2": )" + std::to_string(x2) +
           R"(, "dict_connector_log_y2": )" + std::to_string(y2) + more + "}";
}

TEST_F(DocumentLoaderTest, CountersEndOneAboveTheHighestNumberLoaded) {
    // The numbers leave a gap on purpose: a counter that merely counted the boxes would stand at 3
    // afterwards, not at 8.
    load(R"("boxes": [)" + box_json(3, "production", 0, 0) + ", " + box_json(7, "note", 400, 0) + "]");
    EXPECT_EQ(registries.boxes.keys(), (std::vector<int>{3, 7}));
    EXPECT_EQ(registries.take_next_id(ElementKind::box), 8);
    // Connector numbers are counted apart from box numbers. With no connector in the document the
    // next one is 1.
    EXPECT_EQ(registries.take_next_id(ElementKind::connector), 1);
    // A loaded note box gets no box connector of its own.
    EXPECT_TRUE(registries.connectors.empty());
    EXPECT_EQ(tags(box(7).dict_box_shape_id)[1], "box_7");
}

TEST_F(DocumentLoaderTest, LoadingReplacesTheWholeDiagram) {
    // The first document leaves a box and a connector with higher numbers than the second one
    // uses, so anything that survives the second load shows up below.
    load(R"("boxes": [)" + box_json(5, "production", 0, 0) + R"(], "connectors": [)" +
         connector_json(9, "push_material_connector", 0, 0, 100, 0) + "]");
    load(R"("boxes": [)" + box_json(2, "production", 0, 0) + "]");
    EXPECT_EQ(registries.boxes.keys(), (std::vector<int>{2}));
    EXPECT_TRUE(registries.connectors.empty());
    // Connector 9 of the first document no longer counts; a counter that was kept would give 10.
    EXPECT_EQ(registries.take_next_id(ElementKind::connector), 1);
    EXPECT_EQ(registries.port_links.size(), 4u);  // the box's own ports only
    // The old box has to go from the canvas as well as from the registry, while the grid must
    // still be there after the load.
    EXPECT_TRUE(canvas.find_withtag("box_5").empty());
    EXPECT_FALSE(canvas.find_withtag("grid").empty());
}

TEST_F(DocumentLoaderTest, ABoxOfAnOlderFormatTakesItsValuesByNameAndUnfilledForTheRest) {
    // The box has values by field name only. Two of the names are fields of a production box, the
    // third, Alt, is not.
    load(R"("boxes": [)" +
         box_json(1, "production", 0, 0,
                  R"(, "dict_box_data": {"Prozessname Produktion": "Fräsen", "Mitarbeiteranzahl": "3", "Alt": "x"})") +
         "]");
    const BoxRecord& b = box(1);
    const FieldDefinitionList& fields = _get_box_field_definitions(diagram.fields, "production");
    ASSERT_EQ(b.dict_box_field_values.size(), fields.size());
    // The value was stored under the name "Prozessname Produktion" and is found under the id of
    // the field with that name.
    EXPECT_EQ(*b.dict_box_field_values.find("prozessname_produktion"), "Fräsen");
    EXPECT_EQ(*b.dict_box_field_values.find("mitarbeiteranzahl"), "3");
    EXPECT_EQ(*b.dict_box_field_values.find("ziel_was_wozu"), "???");
    // The name map holds exactly the effective names.
    EXPECT_EQ(b.dict_box_data.size(), fields.size());
    // A name that is no field is dropped, which is why the size above equals the number of fields
    // although an extra name was stored.
    EXPECT_FALSE(b.dict_box_data.contains("Alt"));
    EXPECT_EQ(*b.dict_box_data.find("Mitarbeiteranzahl"), "3");
}

TEST_F(DocumentLoaderTest, StoredValuesByIdWinAndMissingOnesComeFromTheNameMap) {
    // The field sonstiges is stored twice with different values, "alt" by name and "neu" by id, to
    // show which one counts. Mitarbeiteranzahl is stored by name alone.
    load(R"("boxes": [)" +
         box_json(1, "production", 0, 0,
                  R"(, "dict_box_data": {"Mitarbeiteranzahl": "3", "Sonstiges": "alt"},
                     "dict_box_field_values": {"sonstiges": "neu", "fremd": "bleibt"})") +
         "]");
    const BoxRecord& b = box(1);
    EXPECT_EQ(*b.dict_box_field_values.find("sonstiges"), "neu");
    EXPECT_EQ(*b.dict_box_field_values.find("mitarbeiteranzahl"), "3");
    // This field is in neither map, so it gets the mark for an unfilled value.
    EXPECT_EQ(*b.dict_box_field_values.find("arbeitszeit"), "???");
    EXPECT_EQ(*b.dict_box_field_values.find("fremd"), "bleibt");  // ids that are not fields stay
    // The name map follows the values by id: the stored "alt" has been replaced by the winning
    // "neu".
    EXPECT_EQ(*b.dict_box_data.find("Sonstiges"), "neu");
}

TEST_F(DocumentLoaderTest, ABoxOfATypeWithoutFieldsKeepsItsStoredTexts) {
    // There are no definitions to match these texts against, so the rules of the two tests above
    // would leave nothing of them. Both maps have to come through as stored, and so does the size.
    load(R"("boxes": [)" +
         box_json(1, "special", 0, 0,
                  R"(, "dict_box_log_width": 300, "dict_box_log_height": 150, "dict_box_data": {"Titel": "Alt"},
                     "dict_box_field_values": {"titel": "Alt"})") +
         "]");
    const BoxRecord& b = box(1);
    EXPECT_EQ(b.dict_box_data, (FieldValueMap{{"Titel", "Alt"}}));
    EXPECT_EQ(b.dict_box_field_values, (FieldValueMap{{"titel", "Alt"}}));
    EXPECT_EQ(b.dict_box_log_width, 300);
    EXPECT_EQ(b.dict_box_log_height, 150);
}

TEST_F(DocumentLoaderTest, TheDocumentsVisibilityRulesAndFieldsAreTakenOver) {
    // The document brings one field and one rule of its own. The built-in table from the fixture's
    // constructor is there already, so the checks can tell what is added from what stays.
    load(R"("state_box_field_definitions": {"production": [{"field_id": "neues_textfeld", "field_name": "Takt",
            "is_primary": false, "order_index": 18, "source_state": true}]},
         "field_visibility_rules": {"production": {"neues_textfeld": "editieren"}},
         "boxes": [)" +
         box_json(1, "production", 0, 0, R"(, "dict_box_field_values": {"neues_textfeld": "42 s"})") + "]");
    EXPECT_EQ(*diagram.fields.field_visibility_rules.find("production")->find("neues_textfeld"), "editieren");
    // The document has no rule for this field; the rule comes from the built-in table and must
    // survive the merge.
    EXPECT_EQ(*diagram.fields.field_visibility_rules.find("production")->find("mitarbeiteranzahl"), "immer");
    EXPECT_EQ(*box(1).dict_box_data.find("Takt"), "42 s");
    // The value is held in the record but not drawn, as its rule is "editieren". The pairs hold a
    // label item and a value item, and none of the value items may show it.
    for (const auto& [label, value] : box(1).dict_box_field_item_ids) EXPECT_NE(text_of(value), "42 s");
}

TEST_F(DocumentLoaderTest, ElementsOfEveryKindAreDrawnWithTheirStoredNumbersAndTexts) {
    // The numbers differ from kind to kind, so a counter fed from the wrong kind would give a
    // wrong next number below. The document holds no box 1, although the marker names it as its
    // target.
    load(R"("nodes": [{"dict_node_id": 4, "dict_node_log_x": 100, "dict_node_log_y": 100}],
         "markers": [{"dict_marker_id": 2, "dict_marker_type": "bottleneck", "dict_marker_log_x": 200,
                      "dict_marker_log_y": 100, "dict_marker_log_radius": 30, "dict_marker_is_fixated": true,
                      "dict_marker_fix_target_type": "box", "dict_marker_fix_target_id": 1,
                      "dict_marker_fixpoint_key": "NE"}],
         "rhombs": [{"dict_rhomb_id": 3, "dict_rhomb_log_x": 300, "dict_rhomb_log_y": 300,
                     "dict_rhomb_label_text": "Lager"}],
         "frames": [{"dict_frame_id": 6, "dict_frame_log_x": 0, "dict_frame_log_y": 0, "dict_frame_log_width": 500,
                     "dict_frame_log_height": 400, "dict_frame_text": "Halle 2"}],
         "connectors": [)" +
         connector_json(8, "push_material_connector", 0, 500, 200, 500, R"(, "dict_connector_text_fifo": "FIFO 3")") +
         "]");
    EXPECT_EQ(registries.take_next_id(ElementKind::node), 5);
    EXPECT_EQ(registries.take_next_id(ElementKind::marker), 3);
    EXPECT_EQ(registries.take_next_id(ElementKind::rhomb), 4);
    EXPECT_EQ(registries.take_next_id(ElementKind::frame), 7);
    EXPECT_EQ(registries.take_next_id(ElementKind::connector), 9);

    const MarkerRecord& marker = *registries.markers.find(2);
    EXPECT_EQ(marker.dict_marker_log_radius, 30);
    EXPECT_TRUE(marker.dict_marker_is_fixated);
    // The target is kept as stored even though no such box was loaded.
    EXPECT_EQ(marker.dict_marker_fix_target_id, 1);
    EXPECT_EQ(marker.dict_marker_fixpoint_key, "NE");
    EXPECT_EQ(registries.port_links.find(marker.dict_marker_ports[0])->all_4_port_elements_tag, "marker_2");

    const RhombRecord& rhomb = *registries.rhombs.find(3);
    EXPECT_EQ(text_of(rhomb.dict_rhomb_label_text_id), "Lager");
    EXPECT_EQ(rhomb.dict_rhomb_label_text, "Lager");
    EXPECT_EQ(text_of(rhomb.dict_rhomb_id_label_text_id), "ID = 3");
    EXPECT_EQ(registries.port_links.find(rhomb.dict_rhomb_ports[2])->rhomb_id, 3);

    EXPECT_EQ(text_of(registries.frames.find(6)->dict_frame_text_id), "Halle 2");
    EXPECT_EQ(registries.frames.find(6)->dict_frame_text, "Halle 2");

    const ConnectorRecord& c = connector(8);
    EXPECT_EQ(text_of(*c.dict_connector_text_fifo_id), "FIFO 3");
    // No text was stored for the top label, so it gets the default of its type. The record and the
    // canvas item have to agree on both labels.
    EXPECT_EQ(text_of(*c.dict_connector_text_top_id), "Bedingung");
    EXPECT_EQ(c.dict_connector_text_fifo, "FIFO 3");
    EXPECT_EQ(c.dict_connector_text_top, "Bedingung");
    EXPECT_EQ(text_of(*c.dict_connector_id_label_text_id), "ID = 8");
    // Has to stop the test when it fails, because the next line reads the second port.
    ASSERT_EQ(c.dict_connector_ports.size(), 2u);
    EXPECT_EQ(registries.port_links.find(c.dict_connector_ports[1])->connector_id, 8);
    EXPECT_EQ(options(c.dict_connector_line_id).dash, (std::vector<double>{5, 5}));
    EXPECT_EQ(options(c.dict_connector_line_id).width, 5);
}

TEST_F(DocumentLoaderTest, ACircleSizeInForceSetsTheRadiusNotTheStoredOne) {
    // Has to be set before the load, since the radius is worked out when the connector is built. A
    // size of 140 gives 35, and the stored 99 is passed over.
    settings.CONNECTOR_CIRCLE_SIZE = 140;
    load(R"("connectors": [)" +
         connector_json(1, "pull_info_connector", 0, 0, 200, 0, R"(, "dict_connector_log_circle_radius": 99)") + ", " +
         connector_json(2, "box_connector", 0, 100, 200, 100) + "]");
    EXPECT_EQ(connector(1).dict_connector_log_circle_radius, 35);
    // A box connector does not follow the setting: it has 15 whatever the size in force.
    EXPECT_EQ(connector(2).dict_connector_log_circle_radius, 15);
    EXPECT_FALSE(connector(2).dict_connector_arrow_id);
}

// Read, capture, compare: a connector of a type this program does not know
// (a hand-edited document) is written back with what it was stored with,
// also after a zoom has laid it out anew.
class UnknownConnectorTypeTest : public DocumentLoaderTest {
protected:
    void SetUp() override {
        // By the proportion seen above, where 140 gives 35, this size would give 40. The radii 33
        // and 15 expected below can therefore not come from the setting.
        settings.CONNECTOR_CIRCLE_SIZE = 160;
        load(R"("connectors": [)" +
             connector_json(4, "kanban_connector", 0, 0, 200, 0,
                            R"(, "dict_connector_log_circle_radius": 33, "dict_connector_text_top": "oben",
                               "dict_connector_text_fifo": "FIFO 3", "dict_connector_text_quantity": "5 Stück",
                               "dict_connector_text_frequency": "täglich")") +
             ", " + connector_json(5, "kanban_connector", 0, 100, 200, 100) + ", " +
             connector_json(6, "box_connector", 0, 200, 200, 200, R"(, "dict_connector_text_top": "weg")") + "]");
        // The zoom changes after the load and the connectors are laid out again before the
        // capture. In this order a value that the new layout overwrites would be missing from the
        // captured document.
        world.zoom_level = 0.5;
        for (const int id : {4, 5, 6}) _update_connector_canvas_geometry(ctx, id);
        document = _get_state(diagram, {});
    }
    // The index is the place in the list and not the connector's number: 0, 1 and 2 stand for the
    // connectors 4, 5 and 6.
    const ordered_json& stored(std::size_t index) const { return document["connectors"][index]; }
    ordered_json document;
};

TEST_F(UnknownConnectorTypeTest, KeepsItsFourStoredLabels) {
    EXPECT_EQ(stored(0)["dict_connector_type"], "kanban_connector");
    EXPECT_EQ(stored(0)["dict_connector_text_top"], "oben");
    EXPECT_EQ(stored(0)["dict_connector_text_fifo"], "FIFO 3");
    EXPECT_EQ(stored(0)["dict_connector_text_quantity"], "5 Stück");
    EXPECT_EQ(stored(0)["dict_connector_text_frequency"], "täglich");
    // Nothing stored: no texts are made up.
    for (const char* key : {"dict_connector_text_top", "dict_connector_text_fifo", "dict_connector_text_quantity",
                            "dict_connector_text_frequency"})
        EXPECT_EQ(stored(1)[key], "") << key;
    // A known type still writes only the labels it shows.
    EXPECT_EQ(stored(2)["dict_connector_text_top"], "");
}

TEST_F(UnknownConnectorTypeTest, KeepsItsStoredCircleRadius) {
    EXPECT_EQ(stored(0)["dict_connector_log_circle_radius"], 33);
    // Nothing stored: the radius it is drawn with.
    EXPECT_EQ(stored(1)["dict_connector_log_circle_radius"], 15);
    // A known type follows its rule.
    EXPECT_EQ(stored(2)["dict_connector_log_circle_radius"], 15);
}

TEST_F(DocumentLoaderTest, AnEndDockedAtALaterMaterialConnectorIsDockedThereAndFollowsIt) {
    // Connector 1 stands before connector 2 in the list, so its target does not exist yet when it
    // is its turn. Docking has to wait until the connectors have been built. The stored end,
    // 300/180, lies away from the port so that the move to it can be seen.
    load(R"("connectors": [)" +
         connector_json(1, "push_info_connector", 0, 0, 300, 180,
                        R"(, "dict_connector_end_connector_id": 2, "dict_connector_end_connector_port_index": 0)") +
         ", " + connector_json(2, "pull_material_connector", 200, 300, 400, 300) + "]");
    const ItemId port = connector(2).dict_connector_ports[0];
    EXPECT_EQ(_port_item(registries, connector(1).dict_connector_end_port_id), port);
    // The link is held on both sides: the connector knows its port, and the port lists the
    // connector's number together with the end that is docked.
    EXPECT_EQ(registries.port_links.find(port)->connectors, (std::vector<DockedEnd>{{1, ConnectorEnd::end}}));
    EXPECT_EQ(fill(connector(1).dict_connector_end_dot_id), GREEN);
    EXPECT_EQ(fill(port), GREEN);
    EXPECT_NE(fill(connector(1).dict_connector_start_dot_id), GREEN);
    EXPECT_EQ(end_of(1) * zoom, centre_of(port));

    // Moving the material connector carries the docked end along.
    ConnectorRecord& material = connector(2);
    // Both ends move by the same amount, so the line is shifted from y 300 to y 400 and keeps its
    // shape.
    material.dict_connector_log_y1 += 100;
    material.dict_connector_log_y2 += 100;
    // The material connector is laid out first, which moves its ports. The docked ends are then
    // pulled to where the ports are now; the other way round they would be put at the old place.
    _update_connector_canvas_geometry(ctx, 2);
    _update_all_connected_connectors(ctx, connector(2).dict_connector_ports);
    EXPECT_EQ(end_of(1) * zoom, centre_of(port));
    EXPECT_EQ(start_of(1), QPointF(0, 0));
}

TEST_F(DocumentLoaderTest, EndsDockAtBoxesRhombsNodesAndMarkersByPortIndex) {
    // At a zoom of 1 logical and canvas numbers are the same, and the multiplications below would
    // prove nothing.
    zoom = 0.5;
    // The connectors are stored with both ends at 0/0, so an end found at the centre of a port can
    // only have got there by docking.
    load(R"("boxes": [)" + box_json(1, "production", 0, 0) + R"(],
         "nodes": [{"dict_node_id": 1, "dict_node_log_x": 600, "dict_node_log_y": 100}],
         "rhombs": [{"dict_rhomb_id": 1, "dict_rhomb_log_x": 600, "dict_rhomb_log_y": 400}],
         "connectors": [)" +
         connector_json(1, "box_connector", 0, 0, 0, 0,
                        R"(, "dict_connector_start_box_id": 1, "dict_connector_start_box_port_index": 1,
                           "dict_connector_end_node_id": 1, "dict_connector_end_node_port_index": 3)") +
         ", " +
         connector_json(2, "push_info_connector", 0, 0, 0, 0,
                        // The box pair names no box: the rhomb pair after it counts.
                        R"(, "dict_connector_start_box_id": 5, "dict_connector_start_box_port_index": 0,
                           "dict_connector_start_rhomb_id": 1, "dict_connector_start_rhomb_port_index": 1)") +
         "]");
    const ConnectorRecord& to_node = connector(1);
    EXPECT_EQ(_port_item(registries, to_node.dict_connector_start_port_id), box(1).dict_box_ports[1]);
    EXPECT_EQ(to_node.dict_connector_start_box_id, 1);
    EXPECT_EQ(to_node.dict_connector_start_box_port_index, 1);
    EXPECT_EQ(start_of(1) * zoom, centre_of(box(1).dict_box_ports[1]));
    const ItemId node_port = registries.nodes.find(1)->dict_node_ports[3];
    EXPECT_EQ(_port_item(registries, to_node.dict_connector_end_port_id), node_port);
    // The node pair fills the node fields alone; the box fields of the same end stay empty.
    EXPECT_FALSE(to_node.dict_connector_end_box_id);
    EXPECT_EQ(end_of(1) * zoom, centre_of(node_port));
    EXPECT_EQ(fill(node_port), GREEN);

    const ItemId rhomb_top = registries.rhombs.find(1)->dict_rhomb_ports[1];
    EXPECT_EQ(_port_item(registries, connector(2).dict_connector_start_port_id), rhomb_top);
    // The pair for box 5 was passed over and leaves no trace in the record.
    EXPECT_FALSE(connector(2).dict_connector_start_box_id);
    EXPECT_EQ(start_of(2) * zoom, centre_of(rhomb_top));
}

TEST_F(DocumentLoaderTest, APairNamingNothingIsDroppedAndTheEndStaysWhereItWasStored) {
    // Three pairs that lead nowhere: port 4 of a box whose ports run from 0 to 3, connector 7,
    // which is not in the document, and a port of a connector that has none.
    load(R"("boxes": [)" + box_json(1, "production", 0, 0) + R"(], "connectors": [)" +
         connector_json(1, "push_info_connector", 400, 40, 600, 80,
                        R"(, "dict_connector_start_box_id": 1, "dict_connector_start_box_port_index": 4,
                           "dict_connector_end_connector_id": 7, "dict_connector_end_connector_port_index": 0)") +
         ", " +
         // An information connector has no ports of its own.
         connector_json(2, "pull_info_connector", 400, 200, 600, 200,
                        R"(, "dict_connector_end_connector_id": 1, "dict_connector_end_connector_port_index": 0)") +
         "]");
    for (const int id : {1, 2}) {
        const ConnectorRecord& c = connector(id);
        EXPECT_FALSE(c.dict_connector_start_port_id) << id;
        EXPECT_FALSE(c.dict_connector_end_port_id) << id;
        EXPECT_FALSE(c.dict_connector_start_box_id) << id;
        EXPECT_NE(fill(c.dict_connector_end_dot_id), GREEN) << id;
    }
    // A dropped pair must not move the end, so the stored coordinates are what is left.
    EXPECT_EQ(start_of(1), QPointF(400, 40));
    EXPECT_EQ(end_of(1), QPointF(600, 80));
    EXPECT_EQ(end_of(2), QPointF(600, 200));
    // Seen from the box, too, nothing may be docked: an entry left here would name a connector
    // that does not know this port.
    for (const ItemId port : box(1).dict_box_ports) EXPECT_TRUE(registries.port_links.find(port)->connectors.empty());
}

TEST_F(DocumentLoaderTest, AMeanderSumInAutomaticModeShowsTheSumOfItsMeanders) {
    // The stored top values, "alt" in the cell and "99" as the automatic one, are both out of date
    // on purpose. The automatic mode has to add up the named meanders: 1,5 and 2 give 3,5.
    load(R"("meanders": [
           {"dict_meander_id": 1, "dict_meander_type": "meander_up", "dict_meander_log_x1": 0, "dict_meander_log_y1": 0,
            "dict_meander_log_x2": 200, "dict_meander_log_y2": 0, "dict_meander_text": "1,5"},
           {"dict_meander_id": 2, "dict_meander_type": "meander_down", "dict_meander_log_x1": 200,
            "dict_meander_log_y1": 0, "dict_meander_log_x2": 400, "dict_meander_log_y2": 0, "dict_meander_text": "2"}],
         "meander_sums": [{"dict_meander_sum_id": 1, "dict_meander_sum_log_x": 0, "dict_meander_sum_log_y": 200,
            "dict_meander_sum_log_width": 240, "dict_meander_sum_log_height": 80,
            "dict_meander_sum_fields": {"left_top": "alt", "left_bottom": "1,5"},
            "dict_meander_sum_auto_top_value": "99", "dict_meander_sum_auto_top_meander_ids": [1, 2],
            "dict_meander_sum_display_top_mode": "auto"}])");
    const MeanderSumRecord& sum = *registries.meander_sums.find(1);
    EXPECT_EQ(sum.dict_meander_sum_auto_top_value, "3,5");
    // Looks a cell up by name and gives "(none)" when there is no such cell, so a missing cell
    // fails the comparison and nothing is read out of range.
    const auto cell = [&](std::string_view name) {
        for (const MeanderSumField& field : sum.dict_meander_sum_field_items)
            if (field.name == name) {
                EXPECT_EQ(field.text, text_of(field.text_id)) << name;  // the record holds what is shown
                return field.text;
            }
        return QString("(none)");
    };
    EXPECT_EQ(cell("left_top"), "3,5");
    EXPECT_EQ(cell("left_bottom"), "1,5");  // manual, from the stored cell
    // The middle cell is 3,5 from the top and 1,5 from the bottom added up.
    EXPECT_EQ(cell("mid"), "5");
    EXPECT_EQ(text_of(sum.dict_meander_sum_title_id), "DLZ-Mäander Summen");
    EXPECT_EQ(sum.dict_meander_sum_title, "DLZ-Mäander Summen");
}

// Opening a large diagram makes hundreds of thousands of items; the view
// hears of them once, with an area that holds every one of them.
TEST_F(DocumentLoaderTest, ALoadReportsItsChangesOnceForTheWholeDiagram) {
    std::vector<QRectF> reports;
    // Set before the load so that the load's own reports are caught. The listener writes into a
    // local list, which the checks below read.
    canvas.set_change_listener([&](const QRectF& area) { reports.push_back(area); });
    load(R"("boxes": [)" + box_json(1, "production", 0, 0) + ", " + box_json(2, "note", 400, 600) +
         R"(], "connectors": [)" +
         connector_json(3, "push_material_connector", 200, 0, 600, 600,
                        R"(, "dict_connector_start_box_id": 1, "dict_connector_start_box_port_index": 2)") +
         "]");
    // Stops the test when there is no report, as the loop reads the first one.
    ASSERT_EQ(reports.size(), 1u);
    for (const char* tag : {"box_1", "box_2", "connector_3"}) {
        const std::optional<QRectF> extent = canvas.bbox(tag);
        ASSERT_TRUE(extent) << tag;
        EXPECT_TRUE(reports[0].contains(*extent)) << tag;
    }
}

// Field labels that count their translations.
class CountingTexts : public MapTexts {
public:
    QString translate_field_label(std::string_view type, std::string_view id, const QString& name) const override {
        // The key joins type and field id, so the same field id in two box types is counted apart.
        // The map is mutable because the overridden method is const.
        ++asked[std::string(type) + "/" + std::string(id)];
        // The marks around the name show that a label on the canvas went through this translation.
        return "«" + name + "»";
    }
    mutable std::map<std::string, int> asked;
};

// Each box type's labels are worded once per load, however many boxes show
// them; every box still shows them, the top one with its own number.
TEST_F(DocumentLoaderTest, BoxLabelsAreWordedOncePerTypeAndFieldWhileLoading) {
    CountingTexts counting;
    // A second context over the fixture's own canvas and diagram, with the counting texts in place
    // of the usual ones. Therefore box() and text_of() see what is loaded through it.
    ElementContext counted{canvas, diagram, world, settings, box_type_colors, counting, selection, ctx.font_family};
    const JsonReadResult json = read_json_text(R"({"version": 12, "boxes": [)" + box_json(1, "production", 0, 0) +
                                               ", " + box_json(2, "production", 400, 0) + ", " +
                                               box_json(3, "production", 800, 0) + "]}");
    ASSERT_TRUE(json.value) << json.error;
    std::ostringstream console;
    const DocumentReadResult read = _read_document(*json.value, [](std::string_view) { return QString(); }, console);
    ASSERT_TRUE(read.document);
    _apply_loaded_document(counted, *read.document, {});

    const FieldDefinitionList& fields = _get_box_field_definitions(diagram.fields, "production");
    ASSERT_FALSE(fields.empty());
    // Without this check the loop below would also pass if no label had been translated at all.
    EXPECT_FALSE(counting.asked.empty());
    // With three boxes of one type, a label worded box by box would be counted three times.
    for (const auto& [field, times] : counting.asked) EXPECT_EQ(times, 1) << field;
    for (const int id : {1, 2, 3}) {
        const auto& items = box(id).dict_box_field_item_ids;
        ASSERT_FALSE(items.empty()) << id;
        // The box's number stands outside the marks: it is added after the translation, so the
        // shared wording can serve boxes with different numbers.
        EXPECT_EQ(text_of(items[0].first),
                  "«" + QString::fromStdString(fields[0].field_name) + "»  (ID=" + QString::number(id) + ")");
        for (std::size_t i = 1; i < items.size(); ++i) EXPECT_TRUE(text_of(items[i].first).startsWith("«")) << id;
    }
}

}  // namespace
}  // namespace zv::testing
