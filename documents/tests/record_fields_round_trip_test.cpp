/*
 * Checks that what a save writes is what a read brings back. A diagram is filled by hand with nine
 * records of different kinds, captured as JSON, read again and compared record by record with the
 * diagram it came from. Nothing is drawn and no file is written; the JSON value goes straight from
 * the capture to the reader. The test finds the originals by the same ids under which they were
 * inserted, so an id has to change in both places.
 */
#include "documents/document_capture.h"
#include "documents/document_reader.h"
#include "elements/record_fields.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zv {
namespace {

using nlohmann::ordered_json;

// Returns the key itself as the text, so a message from the reader shows which key it asked for.
// The size is passed along because a string_view need not end in a null character.
QString translate(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

// One record of every kind, each document field away from its default, so
// that a field the capture writes but the reader drops (or reads under
// another key) shows.
Diagram filled_diagram() {
    Diagram d;
    Registries& reg = d.registries;

    BoxRecord box;
    box.dict_box_id = 3;
    box.dict_box_type = "production";
    box.dict_box_log_x = -40;
    box.dict_box_log_y = 1e9;  // the reader's limit
    box.dict_box_log_width = 260;
    box.dict_box_log_height = 130;
    // These two maps are separate document fields although they hold the same text here; their
    // keys differ, so one read in place of the other would show.
    box.dict_box_data.insert_or_assign("Prozess", QStringLiteral("Pressen"));
    box.dict_box_field_values.insert_or_assign("f_1", QStringLiteral("Pressen"));
    box.dict_box_shape_id = 11;  // canvas items are not written
    reg.boxes.insert_or_assign(3, box);

    NodeRecord node;
    node.dict_node_id = 2;
    // The half unit would be lost if a coordinate were cut to a whole number on the way.
    node.dict_node_log_x = 60.5;
    node.dict_node_log_y = 80;
    node.dict_node_log_radius = 24;
    reg.nodes.insert_or_assign(2, node);

    MarkerRecord marker;
    marker.dict_marker_id = 5;
    marker.dict_marker_type = "marker_bottleneck";
    marker.dict_marker_log_x = 300;
    marker.dict_marker_log_y = 120;
    marker.dict_marker_log_radius = 18;
    // The fixation is spread over four fields that belong together. The target, box 3, is in this
    // diagram, so the reference points at something real.
    marker.dict_marker_is_fixated = true;
    marker.dict_marker_fix_target_type = "box";
    marker.dict_marker_fix_target_id = 3;
    marker.dict_marker_fixpoint_key = "NE";
    reg.markers.insert_or_assign(5, marker);

    RhombRecord rhomb;
    rhomb.dict_rhomb_id = 4;
    rhomb.dict_rhomb_type = "rhomb_information";
    rhomb.dict_rhomb_log_x = 500;
    rhomb.dict_rhomb_log_y = 220;
    rhomb.dict_rhomb_log_size = 44;
    rhomb.dict_rhomb_symbol_key = "kanban";
    rhomb.dict_rhomb_label_text = QStringLiteral("Kanban 4×");
    rhomb.dict_rhomb_label_text_id = 70;  // drawn with its name label
    reg.rhombs.insert_or_assign(4, rhomb);

    ConnectorRecord connector;
    connector.dict_connector_id = 7;
    connector.dict_connector_type = "push_material_connector";
    connector.dict_connector_symbol_key = "lkw";
    connector.dict_connector_log_x1 = 10;
    connector.dict_connector_log_y1 = 20;
    connector.dict_connector_log_x2 = 310;
    // A negative end point, and four different coordinates, so that swapped ends or axes don't
    // compare equal.
    connector.dict_connector_log_y2 = -20;
    connector.dict_connector_text_top = QStringLiteral("oben");
    connector.dict_connector_text_fifo = QStringLiteral("FIFO");
    // An empty text among filled ones; the test expects it back as an empty label, not as some
    // default wording.
    connector.dict_connector_text_quantity = QStringLiteral("");
    connector.dict_connector_text_frequency = QStringLiteral("2× täglich");
    reg.connectors.insert_or_assign(7, connector);

    FrameRecord frame;
    frame.dict_frame_id = 1;
    frame.dict_frame_log_x = 20;
    frame.dict_frame_log_y = 40;
    frame.dict_frame_log_width = 400;
    frame.dict_frame_log_height = 300;
    frame.dict_frame_text = QStringLiteral("Werk Süd");
    reg.frames.insert_or_assign(1, frame);

    SwimlaneRecord lane;
    lane.dict_swimlane_id = 2;
    lane.dict_swimlane_log_x = 30;
    lane.dict_swimlane_log_y = 400;
    lane.dict_swimlane_log_width = 80;
    lane.dict_swimlane_log_height = 200;
    lane.dict_swimlane_text = QString("");  // cleared on purpose, not unnamed
    reg.swimlanes.insert_or_assign(2, lane);

    MeanderRecord meander;
    meander.dict_meander_id = 6;
    meander.dict_meander_type = "meander_down";
    meander.dict_meander_log_x1 = 100;
    meander.dict_meander_log_y1 = 700;
    meander.dict_meander_log_x2 = 260;
    meander.dict_meander_log_y2 = 700;
    // Looks like a formula but is the stored text, and must come back as typed instead of as its
    // result.
    meander.dict_meander_text = QStringLiteral("=2+3");
    reg.meanders.insert_or_assign(6, meander);

    MeanderSumRecord sum;
    sum.dict_meander_sum_id = 3;
    sum.dict_meander_sum_log_x = 600;
    sum.dict_meander_sum_log_y = 700;
    sum.dict_meander_sum_log_width = 220;
    sum.dict_meander_sum_log_height = 90;
    sum.dict_meander_sum_title = QStringLiteral("Summe A");
    // The manual "5" and the automatic "5,0" differ on purpose in writing, so a mix-up of the two
    // sources for the top value is noticed.
    sum.dict_meander_sum_manual_top_value = QStringLiteral("5");
    sum.dict_meander_sum_manual_bottom_value = QStringLiteral("");
    sum.dict_meander_sum_auto_top_value = QStringLiteral("5,0");
    sum.dict_meander_sum_auto_bottom_value = QStringLiteral("");
    // Only meander 6 exists in this diagram, so this list also carries an id with no meander
    // behind it. The top and bottom lists differ, as do the two display modes, which exposes
    // swapped keys.
    sum.dict_meander_sum_auto_top_meander_ids = {6, 2};
    sum.dict_meander_sum_auto_bottom_meander_ids = {6};
    sum.dict_meander_sum_display_top_mode = "manual";
    sum.dict_meander_sum_display_bottom_mode = "auto";
    reg.meander_sums.insert_or_assign(3, sum);
    return d;
}

TEST(RecordFieldsRoundTrip, EveryDocumentFieldSurvivesASaveAndARead) {
    const Diagram d = filled_diagram();
    CaptureMetadata meta;
    meta.language = "de";
    meta.element_color_mode = "color";
    std::ostringstream console;
    const DocumentReadResult result = _read_document(_get_state(d, meta), translate, console);
    // The refusal is looked at only when there is no document, as the message is built only if the
    // assertion fails.
    ASSERT_TRUE(result.document) << result.refusal->console_line;
    const LoadedDocument& loaded = *result.document;
    const Registries& reg = d.registries;

    // The size is asserted, not just expected, before each access to element 0: a dropped record
    // then ends the test instead of reading past the end of an empty list.
    ASSERT_EQ(loaded.boxes.size(), 1u);
    EXPECT_TRUE(same_document_fields(loaded.boxes[0].record, *reg.boxes.find(3)));
    // The box was filled with a field value, so the reader must report that the document had
    // stored some.
    EXPECT_TRUE(loaded.boxes[0].field_values_stored);
    ASSERT_EQ(loaded.nodes.size(), 1u);
    EXPECT_TRUE(same_document_fields(loaded.nodes[0], *reg.nodes.find(2)));
    ASSERT_EQ(loaded.markers.size(), 1u);
    EXPECT_TRUE(same_document_fields(loaded.markers[0], *reg.markers.find(5)));
    ASSERT_EQ(loaded.rhombs.size(), 1u);
    EXPECT_TRUE(same_document_fields(loaded.rhombs[0].record, *reg.rhombs.find(4)));
    // The loaded entry holds the label beside the record, so it is checked on its own as well; the
    // same goes for the connector labels and the titles of the frame and the sum.
    EXPECT_EQ(loaded.rhombs[0].label, QStringLiteral("Kanban 4×"));
    ASSERT_EQ(loaded.connectors.size(), 1u);
    EXPECT_TRUE(same_document_fields(loaded.connectors[0].record, *reg.connectors.find(7)));
    EXPECT_EQ(loaded.connectors[0].labels.frequency, QStringLiteral("2× täglich"));
    EXPECT_EQ(loaded.connectors[0].labels.quantity, QString(""));
    ASSERT_EQ(loaded.frames.size(), 1u);
    EXPECT_TRUE(same_document_fields(loaded.frames[0].record, *reg.frames.find(1)));
    EXPECT_EQ(loaded.frames[0].title, QStringLiteral("Werk Süd"));
    ASSERT_EQ(loaded.swimlanes.size(), 1u);
    EXPECT_TRUE(same_document_fields(loaded.swimlanes[0], *reg.swimlanes.find(2)));
    ASSERT_EQ(loaded.meanders.size(), 1u);
    EXPECT_TRUE(same_document_fields(loaded.meanders[0], *reg.meanders.find(6)));
    ASSERT_EQ(loaded.meander_sums.size(), 1u);
    EXPECT_TRUE(same_document_fields(loaded.meander_sums[0].record, *reg.meander_sums.find(3)));
    EXPECT_EQ(loaded.meander_sums[0].title, QStringLiteral("Summe A"));
}

}  // namespace
}  // namespace zv
