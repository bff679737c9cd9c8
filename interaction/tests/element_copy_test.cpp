// The copy actions of the context menus, clearing a box's texts, the
// push/pull switch and the detach of a connector. The clipboard's paste is
// in clipboard_test.cpp.

#include "interaction/element_copy.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/element_text_edits.h"
#include "elements/fixation_points.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "interaction/element_deletion.h"
#include "interaction/selection.h"
#include "interaction/tests/interaction_fixture.h"

namespace zv::testing {
namespace {

// Calls the copy, clear, switch and detach functions directly with the interaction context,
// without going through a menu. The helpers turn tags into records and read the texts drawn on the
// canvas, so a test can check the record and the drawing separately.
class ElementCopyTest : public InteractionFixture {
protected:
    std::string box(double x, double y, const char* type = "production") {
        return _create_box(elements, type, x, y).element_tag;
    }
    // Only the number in the tag is used, so the caller must pass a box's tag: "node_1" would
    // return box 1. Neither the split nor the lookup is checked.
    BoxRecord& box_rec(const std::string& tag) { return *registries.boxes.find(_split_element_tag(tag)->id); }
    // Refers to the registry's own record, so writing through it changes the element, though not
    // what is already drawn.
    ConnectorRecord& con(int id) { return *registries.connectors.find(id); }
    static int id_of(const std::string& tag) { return _split_element_tag(tag)->id; }
    QString text(ItemId item) const { return options(item).text; }
    // The texts the box shows: label and value of each field, top to bottom.
    std::vector<QString> shown_texts(const std::string& tag) {
        std::vector<QString> out;
        for (const auto& [label, value] : box_rec(tag).dict_box_field_item_ids) {
            out.push_back(text(label));
            out.push_back(text(value));
        }
        return out;
    }
    // Fills the fields by position, in the order of their definitions. Fewer values leave the
    // remaining fields as they are; there must not be more values than definitions.
    void edit(const std::string& tag, const std::vector<QString>& values) {
        BoxRecord& b = box_rec(tag);
        const auto& defs = _get_box_field_definitions(diagram.fields, b.dict_box_type);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A box keeps each text twice, by field id and by field name, and the two maps have to
            // be changed together.
            b.dict_box_field_values.insert_or_assign(defs[i].field_id, values[i]);
            b.dict_box_data.insert_or_assign(defs[i].field_name, values[i]);
        }
        // Writing to the record draws nothing; this call brings the canvas texts and the geometry
        // up to date.
        _update_all_4_port_elements_canvas_geometry(elements, tag);
    }
};

TEST_F(ElementCopyTest, ABoxCopyHasTheSameTextsTwentyDownAndRightWithItsOwnNumber) {
    const std::string source = box(100, 100);
    edit(source, {"Montage", "Takt halten", "4", "Zwei Schichten mit langer Beschreibung"});
    // Compared after the copy to show that copying a box adds no connector.
    const int connectors_before = int(registries.connectors.size());
    // The source is selected beforehand, and the copy must still come out unselected.
    _set_selection(ictx, {box_rec(source).dict_box_shape_id});

    const std::string copy = _box_copy(ictx, source);

    ASSERT_EQ(copy, "box_2");
    const BoxRecord& c = box_rec(copy);
    EXPECT_EQ(c.dict_box_type, "production");
    // 100 plus the offset of 20, in both directions.
    EXPECT_EQ(c.dict_box_log_x, 120);
    EXPECT_EQ(c.dict_box_log_y, 120);
    EXPECT_EQ(c.dict_box_log_width, box_rec(source).dict_box_log_width);
    EXPECT_EQ(c.dict_box_log_height, box_rec(source).dict_box_log_height);
    // The copy has to match the source's texts except for the first label, which contains the
    // box's number. That label is checked on the source and then rewritten for number 2.
    std::vector<QString> expected = shown_texts(source);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected[0], "Prozessname Produktion  (ID=1)");
    expected[0] = "Prozessname Produktion  (ID=2)";
    EXPECT_EQ(shown_texts(copy), expected);
    // Not docked, not connected, not selected, with its own fixation points.
    for (const ItemId port : c.dict_box_ports) {
        ASSERT_TRUE(registries.port_links.contains(port));
        EXPECT_TRUE(registries.port_links.find(port)->connectors.empty());
        EXPECT_EQ(registries.port_links.find(port)->all_4_port_elements_tag, copy);
    }
    EXPECT_EQ(int(registries.connectors.size()), connectors_before);
    EXPECT_FALSE(selected_items.count(c.dict_box_shape_id));
    // The key consists of kind, number and place, so finding it under number 2 shows that the copy
    // registered points of its own.
    ASSERT_NE(registries.fixation_points.find({ElementKind::box, 2, "SE"}), nullptr);
}

TEST_F(ElementCopyTest, ACopyFromARecordValueTakesTheWholeRecordButItsNumberItemsAndPlace) {
    // A record that is in no registry, every field set, its items those of
    // another canvas.
    BoxRecord source;
    source.dict_box_id = 41;
    source.dict_box_type = "production";
    // These ids lie far above the ones this canvas gives out in the test, which lets the
    // comparison with 9001 below tell new items from ids taken over from the source.
    source.dict_box_shape_id = 9001;
    source.dict_box_title_id = 9002;
    source.dict_box_ports = {9003, 9004, 9005, 9006};
    source.dict_box_field_item_ids = {{9007, 9008}};
    source.dict_box_log_x = 300;
    source.dict_box_log_y = 200;
    source.dict_box_log_width = 260;
    source.dict_box_log_height = 180;
    const auto& definitions = _get_box_field_definitions(diagram.fields, "production");
    // The lines below index the first two definitions unchecked.
    ASSERT_GE(definitions.size(), 2u);
    source.dict_box_field_values.insert_or_assign(definitions[0].field_id, "Stapler");
    source.dict_box_field_values.insert_or_assign(definitions[1].field_id, "Route 7");
    source.dict_box_data.insert_or_assign(definitions[0].field_name, "Stapler");
    source.dict_box_data.insert_or_assign(definitions[1].field_name, "Route 7");

    // The last argument counts offsets: 2 moves the box by 2 * 20, from (300, 200) to (340, 240).
    const std::string tag = copy_from_record(ictx, source, 2);

    // The number comes from this diagram, which has no box yet, and not from the source's 41.
    ASSERT_EQ(tag, "box_1");
    const BoxRecord& c = box_rec(tag);
    EXPECT_EQ(c.dict_box_type, "production");
    // Two offsets away, its own width; the height is the field layout's.
    EXPECT_EQ(QPointF(c.dict_box_log_x, c.dict_box_log_y), QPointF(340, 240));
    EXPECT_EQ(c.dict_box_log_width, 260);
    // Comparing whole maps also demands that the copy gains no entries for the fields the source
    // left out.
    EXPECT_EQ(c.dict_box_field_values, source.dict_box_field_values);
    EXPECT_EQ(c.dict_box_data, source.dict_box_data);
    // Its items are its own, drawn on this canvas.
    for (const ItemId item : {c.dict_box_shape_id, c.dict_box_title_id, c.dict_box_ports[0]}) {
        EXPECT_LT(item, 9001u);
        EXPECT_TRUE(canvas.exists(item));
    }
    // The second item of each pair shows the value, so the text has reached the canvas and not
    // just the record.
    EXPECT_EQ(text(c.dict_box_field_item_ids[0].second), "Stapler");
}

TEST_F(ElementCopyTest, ACopiedProblemBoxGetsNoBoxConnector) {
    const CreatedElement problem = _create_box(elements, "problem", 200, 200);
    // Creating a problem box also creates a connector for it, and 0 would mean that none was made.
    // Without this check the test could pass without showing anything.
    ASSERT_NE(problem.box_connector_id, 0);
    // Includes the source's own box connector, so an unchanged count means the copy did not get
    // one.
    const std::size_t connectors = registries.connectors.size();
    const std::string copy = _box_copy(ictx, problem.element_tag);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(registries.connectors.size(), connectors);
    for (const ItemId port : box_rec(copy).dict_box_ports)
        EXPECT_TRUE(registries.port_links.find(port)->connectors.empty());
}

TEST_F(ElementCopyTest, RoundElementsAreCopiedFreeNextToTheirSource) {
    const std::string target = box(100, 100);
    const std::string fixed = _create_marker(elements, "waiting_time", 600, 600);
    // Fixing moves the marker away from (600, 600), so the copy has to start from the fixed
    // position and not from where the marker was created.
    ASSERT_TRUE(_fix_marker_to_point(elements, id_of(fixed), {ElementKind::box, id_of(target), "NE"}));
    // Fixed on the corner point (300 + 14, 100 - 14).
    ASSERT_EQ(registries.markers.find(id_of(fixed))->dict_marker_log_x, 314);

    const std::string copy = _marker_copy(ictx, fixed);
    ASSERT_EQ(copy, "marker_2");
    const MarkerRecord& c = *registries.markers.find(2);
    EXPECT_EQ(c.dict_marker_type, "waiting_time");
    // The copy loses both the flag and the target; keeping either would tie it to the box's
    // corner.
    EXPECT_FALSE(c.dict_marker_is_fixated);
    EXPECT_FALSE(c.dict_marker_fix_target_type);
    // (334, 106) on the grid.
    EXPECT_EQ(c.dict_marker_log_x, 340);
    EXPECT_EQ(c.dict_marker_log_y, 100);
    EXPECT_TRUE(registries.markers.find(id_of(fixed))->dict_marker_is_fixated);

    const std::string node = _create_node(elements, 400, 400);
    ASSERT_EQ(_node_copy(ictx, node), "node_2");
    EXPECT_EQ(registries.nodes.find(2)->dict_node_log_x, 420);
    EXPECT_EQ(registries.nodes.find(2)->dict_node_log_y, 420);
    // A box action on a node's tag and a node action on a box's do nothing.
    EXPECT_EQ(_box_copy(ictx, node), "");
    EXPECT_EQ(_node_copy(ictx, target), "");
    EXPECT_EQ(_marker_copy(ictx, "marker_99"), "");
}

TEST_F(ElementCopyTest, ARhombCopyKeepsItsSymbolAndName) {
    const int rhomb = _create_rhomb(elements, "rhomb_information", 200, 200);
    RhombRecord& r = *registries.rhombs.find(rhomb);
    // Set on the record after creation, so the copy must take the symbol from the source and not
    // start again from the type.
    r.dict_rhomb_symbol_key = "rhomb_information_02";
    _set_rhomb_label(elements, rhomb, "Auftragsstapel");

    const std::string copy = _rhomb_copy(ictx, rhomb);
    ASSERT_EQ(copy, "rhomb_2");
    const RhombRecord& c = *registries.rhombs.find(2);
    EXPECT_EQ(c.dict_rhomb_type, "rhomb_information");
    EXPECT_EQ(c.dict_rhomb_log_x, 220);
    EXPECT_EQ(c.dict_rhomb_log_y, 220);
    EXPECT_EQ(c.dict_rhomb_symbol_key, "rhomb_information_02");
    // The name is checked on the canvas and in the record, since a copy could carry over one
    // without the other.
    EXPECT_EQ(text(c.dict_rhomb_label_text_id), "Auftragsstapel");
    EXPECT_EQ(c.dict_rhomb_label_text, "Auftragsstapel");
    // The id label follows the copy's own number, unlike the name above.
    EXPECT_EQ(text(c.dict_rhomb_id_label_text_id), "ID = 2");
}

TEST_F(ElementCopyTest, AConnectorCopyIsUndockedWithTheSourcesLabelsAndComesOutActive) {
    const std::string target = box(100, 100);
    const int source = _create_connector(elements, "push_material_connector", 400, 400, 600, 400);
    // Only the end is docked; the start stays free. That gives the copy one link it must drop and
    // one plain point it must shift.
    dock(source, ConnectorEnd::end, box_rec(target).dict_box_ports[2]);
    ConnectorRecord& s = con(source);
    s.dict_connector_symbol_key = "push_material_05";
    const QString labels[] = {"Kanban", "FIFO max 5", "200 Stück", "täglich"};
    // Pointers to the four label items, in the same order as labels, so that index i means the
    // same label in both arrays and the check below can loop over them.
    const std::optional<ItemId> ConnectorRecord::*items[] = {
        &ConnectorRecord::dict_connector_text_top_id, &ConnectorRecord::dict_connector_text_fifo_id,
        &ConnectorRecord::dict_connector_text_quantity_id, &ConnectorRecord::dict_connector_text_frequency_id};
    _set_connector_labels(elements, source, {std::begin(labels), std::end(labels)}, false);
    // A copy by value, which keeps the source's coordinates as they were before the new connector
    // enters the registry.
    const ConnectorRecord before = con(source);

    const std::string copy = _connector_copy(ictx, source);

    ASSERT_EQ(copy, "connector_2");
    const ConnectorRecord& c = con(2);
    EXPECT_EQ(c.dict_connector_type, "push_material_connector");
    EXPECT_EQ(c.dict_connector_log_x1, 420);
    EXPECT_EQ(c.dict_connector_log_y1, 420);
    // The source's end sits on the box's bottom port; the copy's end is free nearby.
    EXPECT_NEAR(c.dict_connector_log_x2, before.dict_connector_log_x2 + 20, 10);
    EXPECT_NEAR(c.dict_connector_log_y2, before.dict_connector_log_y2 + 20, 10);
    EXPECT_EQ(c.dict_connector_symbol_key, "push_material_05");
    // Each label item is optional, and all four are expected to exist on the copy, because they
    // are dereferenced without a check.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(text(*(c.*items[i])), labels[i]);
    EXPECT_FALSE(c.dict_connector_start_port_id);
    EXPECT_FALSE(c.dict_connector_start_box_id);
    EXPECT_FALSE(c.dict_connector_end_port_id);
    // The interaction state names the copy, connector 2, with its end selected. The source was not
    // selected at all before.
    EXPECT_EQ(session.connector_ui.mode, ConnectorUiState::Mode::end_selected);
    EXPECT_EQ(session.connector_ui.connector_id, 2);
    EXPECT_EQ(session.connector_ui.end, ConnectorEnd::end);
}

TEST_F(ElementCopyTest, FramesSwimlanesAndMeandersAreCopiedWithSizeAndText) {
    const int frame = _create_frame(elements, 100, 100);
    FrameRecord& f = *registries.frames.find(frame);
    // The size is written straight into the record, so the geometry update further down is needed
    // to redraw the frame.
    f.dict_frame_log_width = 400;
    f.dict_frame_log_height = 300;
    _set_frame_text(elements, frame, "Werk Süd");
    _update_frame_canvas_geometry(elements, frame);
    ASSERT_EQ(_frame_copy(ictx, frame), "frame_2");
    const FrameRecord& fc = *registries.frames.find(2);
    // Only the position moves, by 20 each way; width and height stay at 400 and 300.
    EXPECT_EQ(QRectF(fc.dict_frame_log_x, fc.dict_frame_log_y, fc.dict_frame_log_width, fc.dict_frame_log_height),
              QRectF(120, 120, 400, 300));
    EXPECT_EQ(text(fc.dict_frame_text_id), "Werk Süd");

    const int lane = _create_swimlane(elements, 0, 400);
    SwimlaneRecord& l = *registries.swimlanes.find(lane);
    l.dict_swimlane_text = "Einkauf";
    l.dict_swimlane_log_height = 360;
    _update_swimlane_canvas_geometry(elements, lane);
    ASSERT_EQ(_swimlane_copy(ictx, lane), "swimlane_2");
    // Both lanes are looked up after the copy, so no reference from before the insert is relied
    // on.
    const SwimlaneRecord& ls = *registries.swimlanes.find(lane);
    const SwimlaneRecord& lc = *registries.swimlanes.find(2);
    // A lane is moved down only. Its x stays, and its y goes from 400 to 440, a step of 40 where
    // the frame moved by 20.
    EXPECT_EQ(lc.dict_swimlane_log_x, ls.dict_swimlane_log_x);
    EXPECT_EQ(lc.dict_swimlane_log_y, 440);
    EXPECT_EQ(lc.dict_swimlane_log_height, 360);
    EXPECT_EQ(lc.dict_swimlane_text, "Einkauf");
    EXPECT_FALSE(lc.dict_swimlane_tkimage.isNull());
    EXPECT_EQ(lc.dict_swimlane_tkimage, ls.dict_swimlane_tkimage);  // the same label rendered
    const std::vector<double> rect = canvas.coords(lc.dict_swimlane_rect_id);
    // The coordinates come as x1, y1, x2, y2, so this is the drawn height, which must agree with
    // the record's 360.
    EXPECT_EQ(rect[3] - rect[1], 360);

    const int meander = _create_meander(elements, "meander_down", 100, 700);
    MeanderRecord& m = *registries.meanders.find(meander);
    m.dict_meander_log_x2 = 380;
    m.dict_meander_log_y2 = 720;
    // A formula: the record keeps it as typed while the canvas shows its result, 6. Copying the
    // displayed text instead would lose the formula.
    m.dict_meander_text = "=2*3";
    _update_meander_canvas_geometry(elements, meander);
    ASSERT_EQ(_meander_copy(ictx, meander), "meander_2");
    const MeanderRecord& mc = *registries.meanders.find(2);
    EXPECT_EQ(mc.dict_meander_type, "meander_down");
    // Both end points move by 40 in x and y, so the line from (100, 700) to (380, 720) keeps its
    // length and slope.
    EXPECT_EQ(QLineF(mc.dict_meander_log_x1, mc.dict_meander_log_y1, mc.dict_meander_log_x2, mc.dict_meander_log_y2),
              QLineF(140, 740, 420, 760));
    EXPECT_EQ(mc.dict_meander_text, "=2*3");
    EXPECT_EQ(text(mc.dict_meander_text_id), "6");
}

TEST_F(ElementCopyTest, AMeanderSumCopySumsTheSameMeandersWithTheSameValues) {
    std::vector<int> meanders;
    for (const char* value : {"2", "3,5", "4"}) {
        // The size of the list so far spaces the meanders out: x is 100, 400 and 700.
        const int id = _create_meander(elements, "meander_up", 100 + 300 * double(meanders.size()), 400);
        registries.meanders.find(id)->dict_meander_text = value;
        _update_meander_canvas_geometry(elements, id);
        meanders.push_back(id);
    }
    const int sum = _create_meander_sum(elements, 100, 600);
    MeanderSumRecord& s = *registries.meander_sums.find(sum);
    // The groups are assigned by hand: the first two meanders go to the top value, the third to
    // the bottom one.
    s.dict_meander_sum_auto_top_meander_ids = {meanders[0], meanders[1]};
    s.dict_meander_sum_auto_bottom_meander_ids = {meanders[2]};
    s.dict_meander_sum_log_width = 300;
    _update_meander_sum_canvas_geometry(elements, sum);
    // The sum's values, display fields and canvas texts are brought up to date before copying,
    // because the copy is compared with the texts the source shows.
    for (const MeanderSumTarget t : {MeanderSumTarget::auto_top, MeanderSumTarget::auto_bottom})
        _recalculate_meander_sum_auto_value(elements, sum, t);
    _refresh_meander_sum_display_fields(elements, sum);
    _update_meander_sum_fields(elements, sum);

    ASSERT_EQ(_meander_sum_copy(ictx, sum), "meander_sum_2");
    const MeanderSumRecord& a = *registries.meander_sums.find(sum);
    const MeanderSumRecord& c = *registries.meander_sums.find(2);
    EXPECT_EQ(c.dict_meander_sum_log_x, 120);
    EXPECT_EQ(c.dict_meander_sum_log_width, 300);
    // The copy refers to the same meanders by id; the meanders themselves are not copied.
    EXPECT_EQ(c.dict_meander_sum_auto_top_meander_ids, a.dict_meander_sum_auto_top_meander_ids);
    EXPECT_EQ(c.dict_meander_sum_auto_bottom_meander_ids, a.dict_meander_sum_auto_bottom_meander_ids);
    // 2 + 3,5 gives 5,5 with a decimal comma. The single 4 at the bottom becomes 4,0, so one
    // decimal is shown for whole numbers too.
    EXPECT_EQ(c.dict_meander_sum_auto_top_value, "5,5");
    EXPECT_EQ(c.dict_meander_sum_auto_bottom_value, "4,0");
    EXPECT_EQ(text(c.dict_meander_sum_title_id), text(a.dict_meander_sum_title_id));
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(text(c.dict_meander_sum_field_items[i].text_id), text(a.dict_meander_sum_field_items[i].text_id))
            << c.dict_meander_sum_field_items[i].name;
    // The copy is a list of its own: a later deletion updates both.
    _meander_delete(ictx, meanders[2]);
    // The deleted meander was the only one in the bottom group. With nothing left to sum, the
    // value is empty and not zero.
    EXPECT_EQ(registries.meander_sums.find(2)->dict_meander_sum_auto_bottom_value, "");
}

TEST_F(ElementCopyTest, ClearingTextsPutsQuestionMarksInEveryField) {
    const std::string tag = box(100, 100);
    edit(tag, {"Montage", "Ziel", "4", "Sonstiges"});
    _box_clear_text(ictx, tag);
    const BoxRecord& b = box_rec(tag);
    // A missing entry is turned into an empty string, so it fails the comparison with its name
    // printed instead of dereferencing null. The loop below does the same for the map keyed by
    // field id.
    for (const char* name : {"Prozessname Produktion", "Ziel (Was/Wozu)", "Mitarbeiteranzahl", "Sonstiges"})
        EXPECT_EQ(b.dict_box_data.find(name) ? *b.dict_box_data.find(name) : QString(), "???") << name;
    for (const char* id : {"prozessname_produktion", "ziel_was_wozu", "mitarbeiteranzahl", "sonstiges"})
        EXPECT_EQ(b.dict_box_field_values.find(id) ? *b.dict_box_field_values.find(id) : QString(), "???") << id;
    EXPECT_EQ(text(b.dict_box_field_item_ids[0].second), "???");
}

TEST_F(ElementCopyTest, SwitchingPushAndPullTwiceGivesTheConnectorBack) {
    struct Case {
        const char* type;
        const char* key;
        const char* switched_type;
        const char* switched_key;
        // Describes the line before the switch. Push connectors are dashed and pull connectors are
        // not, so one switch gives the opposite and a second one restores it.
        bool dashed;
    };
    // The symbol key changes along with the type when it starts with push or pull:
    // push_material_05 becomes pull_material_05. A key without that prefix, such as unklar_gelb,
    // stays the same.
    const Case cases[] = {
        {"push_material_connector", "push_material_05", "pull_material_connector", "pull_material_05", true},
        {"pull_info_connector", "pull_info_03", "push_info_connector", "push_info_03", false},
        {"push_info_connector", "unklar_gelb", "pull_info_connector", "unklar_gelb", true},
    };
    const std::string target = box(100, 100);
    for (const Case& c : cases) {
        const int id = _create_connector(elements, c.type, 400, 400, 600, 400);
        // Docked so that the check after the first switch can show that the link to the port
        // survives the change of type.
        dock(id, ConnectorEnd::end, box_rec(target).dict_box_ports[2]);
        con(id).dict_connector_symbol_key = c.key;
        const std::string element = make_element_tag(ElementKind::connector, id);

        _change_push_pull(ictx, id);
        EXPECT_EQ(con(id).dict_connector_type, c.switched_type);
        EXPECT_EQ(con(id).dict_connector_symbol_key, c.switched_key);
        // The dash is kept in the record and on the drawn line; this checks the first and the next
        // line the second.
        EXPECT_EQ(con(id).dict_connector_dash.has_value(), !c.dashed) << c.type;
        EXPECT_EQ(options(con(id).dict_connector_line_id).dash.empty(), c.dashed) << c.type;
        // Comparing the full list requires the old type's tag to be replaced; leaving it next to
        // the new one would fail.
        EXPECT_EQ(tags(con(id).dict_connector_line_id),
                  (std::vector<std::string>{"connector", element, "connector_line", c.switched_type}));
        EXPECT_EQ(_port_item(registries, con(id).dict_connector_end_port_id), box_rec(target).dict_box_ports[2]);

        _change_push_pull(ictx, id);
        EXPECT_EQ(con(id).dict_connector_type, c.type);
        EXPECT_EQ(con(id).dict_connector_symbol_key, c.key);
        EXPECT_EQ(con(id).dict_connector_dash, c.dashed ? std::optional(std::pair{5, 5}) : std::nullopt);
    }
    // This type is neither push nor pull, so the switch has to leave it unchanged.
    const int plain = _create_connector(elements, "box_connector", 100, 600, 200, 600);
    _change_push_pull(ictx, plain);
    EXPECT_EQ(con(plain).dict_connector_type, "box_connector");
}

TEST_F(ElementCopyTest, DetachingFreesBothEndsWhereTheyAre) {
    const std::string left = box(100, 100);
    const std::string right = box(600, 100);
    const int id = _create_connector(elements, "pull_material_connector", 300, 400, 500, 400);
    const ItemId from = box_rec(left).dict_box_ports[1];
    const ItemId to = box_rec(right).dict_box_ports[3];
    dock(id, ConnectorEnd::start, from);
    dock(id, ConnectorEnd::end, to);
    // Measured after docking, so it holds the positions at the ports. Detaching must leave the
    // ends there and not send them back to (300, 400) and (500, 400).
    const QLineF line(con(id).dict_connector_log_x1, con(id).dict_connector_log_y1, con(id).dict_connector_log_x2,
                      con(id).dict_connector_log_y2);

    _connector_detach_placeholder(ictx, id);

    const ConnectorRecord& c = con(id);
    // A docked end is stored in three fields, the port, the box and the port's index, and all
    // three have to be cleared together.
    EXPECT_FALSE(c.dict_connector_start_port_id || c.dict_connector_start_box_id ||
                 c.dict_connector_start_box_port_index);
    EXPECT_FALSE(c.dict_connector_end_port_id || c.dict_connector_end_box_id || c.dict_connector_end_box_port_index);
    EXPECT_EQ(QLineF(c.dict_connector_log_x1, c.dict_connector_log_y1, c.dict_connector_log_x2, c.dict_connector_log_y2),
              line);
    for (const ItemId dot : {c.dict_connector_start_dot_id, c.dict_connector_end_dot_id}) {
        // With no link left, both dots must show the colour of a free end.
        EXPECT_EQ(options(dot).fill, QColor("#000000"));
        EXPECT_EQ(options(dot).outline, QColor("#000000"));
    }
    EXPECT_EQ(options(c.dict_connector_circle_id).outline, QColor("#969696"));
    // The link is stored on the port's side as well. If it stayed there, the port would still list
    // a connector that no longer points to it, so its list and its fill are checked too.
    for (const ItemId port : {from, to}) {
        EXPECT_TRUE(registries.port_links.find(port)->connectors.empty());
        EXPECT_EQ(options(port).fill, QColor("#555555"));
    }
    EXPECT_FALSE(has_docked_end(c));
}

}  // namespace
}  // namespace zv::testing
