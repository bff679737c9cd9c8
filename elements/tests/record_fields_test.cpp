/*
 * Checks the document fields of each record kind: the keys a walk over them reports, the values it
 * hands out, and what copying and comparing records by those fields keeps or ignores. The key
 * checks run on default-built records, one call per kind. The copy and comparison tests fill a
 * record with document values next to ids, canvas item numbers and docking, so that a member
 * treated wrongly shows up in the result.
 */
#include "elements/record_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace zv {
namespace {

// The keys come back in visiting order from a default-built record; the members' values are not
// looked at. A vector is returned, not a set, so that a key visited twice still reaches the caller
// twice.
template <class Record>
std::vector<std::string> keys_of() {
    std::vector<std::string> keys;
    Record r;
    visit_document_fields(r, [&](const DocumentField& f, auto&) { keys.emplace_back(f.key); });
    return keys;
}

// Every key of a kind carries the kind's prefix, once: a field added with
// another kind's key or pasted twice would be written wrongly or twice.
template <class Record>
void expect_keys_of_kind(const std::string& prefix, std::size_t count) {
    const std::vector<std::string> keys = keys_of<Record>();
    // The count is what notices a field missing from the walk: the loop below passes for a shorter
    // list, even for an empty one.
    EXPECT_EQ(keys.size(), count) << prefix;
    std::set<std::string> seen;
    for (const std::string& key : keys) {
        // For the meander the prefix alone is too weak: "dict_meander_sum_title" begins with
        // "dict_meander_" as well, so a sum's key visited for a meander would pass this line.
        EXPECT_TRUE(key.starts_with(prefix)) << key;
        // Only the meander sum's own keys begin with "dict_meander_sum_".
        if (prefix == "dict_meander_") EXPECT_FALSE(key.starts_with("dict_meander_sum_")) << key;
        EXPECT_TRUE(seen.insert(key).second) << key << " twice";
    }
}

TEST(RecordFields, EachKindNamesItsOwnKeysOnce) {
    // Each number is how many fields the walk visits for that kind, and has to change along with
    // them.
    expect_keys_of_kind<BoxRecord>("dict_box_", 8);
    expect_keys_of_kind<NodeRecord>("dict_node_", 5);
    expect_keys_of_kind<MarkerRecord>("dict_marker_", 10);
    expect_keys_of_kind<RhombRecord>("dict_rhomb_", 7);
    expect_keys_of_kind<ConnectorRecord>("dict_connector_", 12);
    expect_keys_of_kind<FrameRecord>("dict_frame_", 6);
    expect_keys_of_kind<SwimlaneRecord>("dict_swimlane_", 6);
    expect_keys_of_kind<MeanderRecord>("dict_meander_", 7);
    expect_keys_of_kind<MeanderSumRecord>("dict_meander_sum_", 15);
}

TEST(RecordFields, AWalkOverAConstRecordReadsTheRecordsOwnValues) {
    BoxRecord box;
    box.dict_box_log_x = 120;
    box.dict_box_type = "production";
    const BoxRecord& view = box;
    double x = 0;
    std::string type;
    visit_document_fields(view, [&](const DocumentField& f, const auto& member) {
        // The lambda is compiled for every member type visited, so the branch must be dropped at
        // compile time: x = member does not compile for a string. decay_t removes the const and
        // the reference, without which the comparison with double would never hold.
        if constexpr (std::is_same_v<std::decay_t<decltype(member)>, double>)
            if (std::string_view(f.key) == "dict_box_log_x") x = member;
        if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>)
            if (std::string_view(f.key) == "dict_box_type") type = member;
    });
    EXPECT_EQ(x, 120);
    EXPECT_EQ(type, "production");
}

TEST(RecordFields, AMarkerCopyTakesPlaceAndTypeButNeitherNumberNorFixationNorItems) {
    MarkerRecord source;
    source.dict_marker_id = 4;
    source.dict_marker_type = "bottleneck_marker";
    source.dict_marker_shape_id = 17;
    source.dict_marker_ports = {21, 22, 23, 24};
    source.dict_marker_log_x = 300;
    source.dict_marker_log_y = 140;
    source.dict_marker_log_radius = 26;
    source.dict_marker_is_fixated = true;
    source.dict_marker_fix_target_type = "box";
    source.dict_marker_fix_target_id = 2;
    source.dict_marker_fix_target_connector_id = 5;
    source.dict_marker_fixpoint_key = "NE";

    MarkerRecord copy;
    copy_document_fields(source, copy);
    // Only the four members that should travel are set here. Comparing whole records then also
    // catches what was copied in excess, such as id 4 or the fixpoint key.
    MarkerRecord expected;
    expected.dict_marker_type = "bottleneck_marker";
    expected.dict_marker_log_x = 300;
    expected.dict_marker_log_y = 140;
    expected.dict_marker_log_radius = 26;
    EXPECT_EQ(copy, expected);
}

TEST(RecordFields, AConnectorCopyTakesItsLabelsButNoDocking) {
    ConnectorRecord source;
    source.dict_connector_id = 3;
    source.dict_connector_type = "push_material_connector";
    source.dict_connector_log_x2 = 80;
    source.dict_connector_text_fifo = QStringLiteral("FIFO max. 20");
    source.dict_connector_line_id = 40;
    source.dict_connector_ports = {41, 42};
    // The same docking is held in two forms, as a PortRef to port 2 of box 1 and as a separate box
    // id and port index. A copy has to drop both, or it would still claim a port.
    source.dict_connector_start_port_id = PortRef{ElementKind::box, 1, 2};
    source.dict_connector_start_box_id = 1;
    source.dict_connector_start_box_port_index = 2;

    ConnectorRecord copy;
    copy_document_fields(source, copy);
    EXPECT_EQ(copy.dict_connector_id, 0);
    EXPECT_EQ(copy.dict_connector_type, "push_material_connector");
    EXPECT_EQ(copy.dict_connector_log_x2, 80);
    EXPECT_EQ(copy.dict_connector_text_fifo, QStringLiteral("FIFO max. 20"));
    EXPECT_EQ(copy.dict_connector_line_id, 0u);
    EXPECT_TRUE(copy.dict_connector_ports.empty());
    EXPECT_FALSE(copy.dict_connector_start_port_id);
    EXPECT_FALSE(copy.dict_connector_start_box_id);
    EXPECT_FALSE(copy.dict_connector_start_box_port_index);
}

TEST(RecordFields, AMeanderSumCopyTakesCellTextsAndListsButNotItsSumsOrItems) {
    MeanderSumRecord source;
    source.dict_meander_sum_id = 2;
    source.dict_meander_sum_title = QStringLiteral("Linie 1");
    source.dict_meander_sum_field_items = {{"left_top", QStringLiteral("3,5"), 70, 71},
                                           {"mid", QStringLiteral("x"), 72, 73}};
    source.dict_meander_sum_border_ids = {74};
    source.dict_meander_sum_auto_top_value = QStringLiteral("3,5");
    source.dict_meander_sum_auto_top_meander_ids = {1, 4};
    source.dict_meander_sum_display_top_mode = "manual";

    MeanderSumRecord copy;
    copy_document_fields(source, copy);
    EXPECT_EQ(copy.dict_meander_sum_id, 0);
    EXPECT_EQ(copy.dict_meander_sum_title, QStringLiteral("Linie 1"));
    // Stops the test on a wrong size, since index 1 below would otherwise read past the end.
    ASSERT_EQ(copy.dict_meander_sum_field_items.size(), 2u);
    // The entry arrives with its texts but with both item numbers reset: {"mid", "x", 72, 73}
    // becomes {"mid", "x", 0, 0}.
    EXPECT_EQ(copy.dict_meander_sum_field_items[1], (MeanderSumField{"mid", QStringLiteral("x"), 0, 0}));
    EXPECT_TRUE(copy.dict_meander_sum_border_ids.empty());
    // The computed "3,5" stays behind, while the list of meanders 1 and 4 goes along.
    EXPECT_TRUE(copy.dict_meander_sum_auto_top_value.isEmpty());
    EXPECT_EQ(copy.dict_meander_sum_auto_top_meander_ids, (std::vector<int>{1, 4}));
    EXPECT_EQ(copy.dict_meander_sum_display_top_mode, "manual");
}

TEST(RecordFields, SameDocumentFieldsLooksPastCanvasItemsOnly) {
    RhombRecord a;
    a.dict_rhomb_id = 1;
    a.dict_rhomb_type = "rhomb_information";
    a.dict_rhomb_label_text = QStringLiteral("Kanban");
    RhombRecord b = a;
    b.dict_rhomb_poly_id = 99;
    b.dict_rhomb_ports = {1, 2, 3, 4};
    EXPECT_TRUE(same_document_fields(a, b));
    // One trailing space is enough to make the records differ; texts are not trimmed before
    // comparing.
    b.dict_rhomb_label_text = QStringLiteral("Kanban ");
    EXPECT_FALSE(same_document_fields(a, b));

    MeanderSumRecord s;
    s.dict_meander_sum_field_items = {{"mid", QStringLiteral("7"), 1, 2}};
    MeanderSumRecord t = s;
    // 30 differs from both item numbers in the entry, so the lists are no longer equal member by
    // member. The comparison has to look past item numbers inside a list's entries too.
    t.dict_meander_sum_field_items[0].text_id = 30;
    EXPECT_TRUE(same_document_fields(s, t));
    t.dict_meander_sum_field_items[0].text = QStringLiteral("8");
    EXPECT_FALSE(same_document_fields(s, t));

    // A position at the reader's limit still compares exactly.
    FrameRecord f;
    f.dict_frame_log_x = 1e9;
    FrameRecord g = f;
    EXPECT_TRUE(same_document_fields(f, g));
    // The next double below 1e9 is about 0.00000012 smaller. A tolerance, or a detour through
    // float, would take the two positions for equal.
    g.dict_frame_log_x = std::nextafter(1e9, 0.0);
    EXPECT_FALSE(same_document_fields(f, g));
}

}  // namespace
}  // namespace zv
