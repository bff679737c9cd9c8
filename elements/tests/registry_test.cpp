/*
 * Checks how the registries hold a diagram's records: naming ports by owner, noting writes,
 * numbering elements, keeping order and finding elements by tag. The tests store records by hand
 * with made-up item numbers, so no canvas is needed. New numbers come from take_next_id and loaded
 * ones are reported through note_loaded_id; both work on the same counter per kind. Finding a
 * port's owner starts from port_links, finding a port's item starts from the owner's record, and
 * the tests fill or omit either side to show which one counts.
 */
#include "elements/registry.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// A port is named by its owner and index, and found again from its item; an
// owner drawn anew with new port items keeps the name, not the old item.
TEST(Registries, APortIsNamedByItsOwnerAndIndex) {
    Registries reg;
    BoxRecord box;
    box.dict_box_id = 4;
    box.dict_box_ports = {11, 12, 13, 14};
    // Storing the box records which items are its ports; registering them adds the way back from
    // each item to the tag "box_4". _port_ref needs that second step.
    _store_all_4_port_elements_info(reg, box);
    register_four_port_ports(reg, box.dict_box_ports, "box_4");
    RhombRecord rhomb;
    rhomb.dict_rhomb_id = 2;
    rhomb.dict_rhomb_ports = {21, 22, 23, 24};
    reg.rhombs.insert_or_assign(2, rhomb);
    for (const ItemId port : rhomb.dict_rhomb_ports) reg.port_links[port].rhomb_id = 2;
    ConnectorRecord flow;
    flow.dict_connector_id = 7;
    flow.dict_connector_ports = {31, 32};
    reg.connectors.insert_or_assign(7, flow);
    // Only 32 gets a link. 31 stands in the connector's own port list, yet has no name below,
    // because the search begins at the link.
    reg.port_links[32].connector_id = 7;

    // Indexes count from 0, so 13, the third of {11, 12, 13, 14}, has index 2.
    EXPECT_EQ(_port_ref(reg, 13), (PortRef{ElementKind::box, 4, 2}));
    EXPECT_EQ(_port_ref(reg, 24), (PortRef{ElementKind::rhomb, 2, 3}));
    EXPECT_EQ(_port_ref(reg, 32), (PortRef{ElementKind::connector, 7, 1}));
    EXPECT_EQ(_port_ref(reg, 31), std::nullopt);  // no port record
    EXPECT_EQ(_port_ref(reg, 99), std::nullopt);
    EXPECT_EQ(_port_item(reg, PortRef{ElementKind::box, 4, 2}), ItemId{13});

    // Only the box's list changes; 41 to 44 are not registered. The old name still leads to 43, so
    // this direction reads the owner's record and needs no link.
    reg.boxes.find(4)->dict_box_ports = {41, 42, 43, 44};
    EXPECT_EQ(_port_item(reg, PortRef{ElementKind::box, 4, 2}), ItemId{43});
    // None of these exists: box 5 is not stored, index 4 is one past the last of four ports, -1
    // lies before the first, and no frame is stored.
    for (const PortRef gone : {PortRef{ElementKind::box, 5, 0}, PortRef{ElementKind::box, 4, 4},
                               PortRef{ElementKind::box, 4, -1}, PortRef{ElementKind::frame, 1, 0}})
        EXPECT_EQ(_port_item(reg, gone), std::nullopt) << gone.id << " " << gone.index;
}

// What the undo history compares: the records a writer reached, or all of
// them once a mutable walk may have written any; reading leaves no trace.
TEST(Registries, WritesNoteTheRecordsReachedUntilForgotten) {
    Registry<NodeRecord> nodes;
    for (const int id : {1, 2, 3}) nodes.insert_or_assign(id, NodeRecord{.dict_node_id = id});
    // The inserts above must not count, so noting starts afresh here.
    nodes.forget_writes();
    // Access through a const reference is what leaves no trace. On the mutable registry find alone
    // notes the id, as it hands out a record that can be changed.
    const auto& read_only = nodes;
    EXPECT_TRUE(read_only.find(2));
    for (const auto& entry : read_only) EXPECT_GT(entry.first, 0);
    // A new order changes no record, so it is not noted as a write.
    nodes.reorder(std::vector<int>{3, 1, 2});
    EXPECT_FALSE(nodes.writes().all);
    EXPECT_TRUE(nodes.writes().ids.empty());

    nodes.find(2)->dict_node_log_x = 40;
    // Erased and newly created records count as reached too: 3 is noted though it is gone, and 7
    // because operator[] creates it.
    nodes.erase(3);
    nodes[7];
    EXPECT_EQ(nodes.writes().ids, (std::vector<int>{2, 3, 7}));
    EXPECT_FALSE(nodes.writes().all);

    for (auto& entry : nodes) entry.second.dict_node_log_y = 1;
    EXPECT_TRUE(nodes.writes().all);
    nodes.forget_writes();
    EXPECT_FALSE(nodes.writes().all);
    EXPECT_TRUE(nodes.writes().ids.empty());
    // The notes were emptied just before, so the flag can only come from clear, not from the walk
    // above.
    nodes.clear();
    EXPECT_TRUE(nodes.writes().all);
}

TEST(Registries, CountersNeverReuseAnId) {
    Registries reg;
    const int first = reg.take_next_id(ElementKind::box);
    const int second = reg.take_next_id(ElementKind::box);
    BoxRecord box;
    box.dict_box_id = second;
    _store_all_4_port_elements_info(reg, box);
    // Box 2 was the only box stored, so the registry is now empty. A counter worked out from the
    // remaining records would start again at 1; the expected 3 shows that it is kept apart from
    // them.
    EXPECT_TRUE(_delete_all_4_port_elements_info(reg, "box_2"));
    EXPECT_EQ(reg.take_next_id(ElementKind::box), 3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(reg.take_next_id(ElementKind::node), 1);  // counted per kind
}

TEST(Registries, LoadedIdsRaiseTheCounter) {
    Registries reg;
    reg.note_loaded_id(ElementKind::box, 4);
    reg.note_loaded_id(ElementKind::box, 9);
    // A smaller number must not pull the counter back: after 4, 9 and 2 it stands at 9 + 1 = 10.
    reg.note_loaded_id(ElementKind::box, 2);
    EXPECT_EQ(reg.next_id(ElementKind::box), 10);
    EXPECT_EQ(reg.next_id(ElementKind::node), 1);
    // Clearing also resets the counters, so numbers start at 1 again.
    reg.clear();
    EXPECT_EQ(reg.next_id(ElementKind::box), 1);
}

TEST(Registries, StoredIdsOutsideTheRangeAreRefusedAndTheCounterNeverOverflows) {
    Registries reg;
    // 2147483647 is the largest int, and the number after it would overflow. A refused id must
    // also leave the counter where it was.
    for (const int bad : {0, -3, 2147483647}) {
        EXPECT_FALSE(reg.note_loaded_id(ElementKind::meander, bad)) << bad;
        EXPECT_EQ(reg.next_id(ElementKind::meander), 1) << bad;
    }
    // The largest number that may be stored is handed out once, then no more.
    EXPECT_TRUE(reg.note_loaded_id(ElementKind::box, 2147483645));
    // 2147483645 + 1 is the last number given out. From then on 0 means that none is left, and
    // asking again does not change that; other kinds go on counting.
    EXPECT_EQ(reg.take_next_id(ElementKind::box), 2147483646);
    EXPECT_EQ(reg.take_next_id(ElementKind::box), 0);
    EXPECT_EQ(reg.take_next_id(ElementKind::box), 0);
    EXPECT_EQ(reg.take_next_id(ElementKind::node), 1);
}

TEST(Registries, OneWalkVisitsTheNineRegistriesInRegistryOrder) {
    Registries reg;
    std::vector<std::string_view> kinds;
    reg.for_each_registry([&](const auto& registry) { kinds.push_back(kind_name(registry.kind)); });
    EXPECT_EQ(kinds, (std::vector<std::string_view>{"box", "node", "marker", "connector", "rhomb", "frame",
                                                    "swimlane", "meander", "meander_sum"}));
}

TEST(Registries, KeepInsertionOrderAndReplaceInPlace) {
    Registries reg;
    for (int id : {5, 2, 9}) {
        NodeRecord node;
        node.dict_node_id = id;
        _store_all_4_port_elements_info(reg, node);
    }
    NodeRecord again;
    again.dict_node_id = 2;
    again.dict_node_log_x = 77;
    // Storing id 2 again overwrites the record where it stands, so it stays between 5 and 9 and
    // does not move to the end.
    _store_all_4_port_elements_info(reg, again);
    EXPECT_EQ(reg.nodes.keys(), (std::vector<int>{5, 2, 9}));
    EXPECT_EQ(reg.nodes.find(2)->dict_node_log_x, 77);
    reg.nodes.erase(5);
    EXPECT_EQ(reg.nodes.keys(), (std::vector<int>{2, 9}));
    // With the first record gone, a lookup by id still has to reach the right one of those left.
    EXPECT_EQ(reg.nodes.find(9)->dict_node_id, 9);
}

TEST(Registries, IteratesBoxesThenNodesThenMarkers) {
    Registries reg;
    // Stored as marker, box, node, so the expected order cannot come from the order of storing.
    MarkerRecord m;
    m.dict_marker_id = 1;
    _store_all_4_port_elements_info(reg, m);
    BoxRecord b;
    b.dict_box_id = 7;
    _store_all_4_port_elements_info(reg, b);
    NodeRecord n;
    n.dict_node_id = 3;
    _store_all_4_port_elements_info(reg, n);
    EXPECT_EQ(_iter_all_4_port_elements_tags(reg), (std::vector<std::string>{"box_7", "node_3", "marker_1"}));
}

TEST(Registries, FourPortAccessorsAndTheirDefaults) {
    Registries reg;
    RhombRecord rhomb;
    rhomb.dict_rhomb_id = 1;
    reg.rhombs.insert_or_assign(1, rhomb);
    // A rhomb has four ports but is not among the kinds this accessor covers, which are box, node
    // and marker. _get_element_info does find it, and answers monostate for an element that is not
    // stored.
    EXPECT_FALSE(_get_all_4_port_elements_info(reg, "rhomb_1"));
    EXPECT_TRUE(std::holds_alternative<RhombRecord*>(_get_element_info(reg, "rhomb_1")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(_get_element_info(reg, "rhomb_2")));
    EXPECT_TRUE(_get_all_4_port_elements_ports(reg, "box_4").empty());
    // No node 4 is stored, so 20 is the fallback radius; marker 2 below answers with its own 30.
    EXPECT_EQ(_get_round_element_log_radius(reg, "node_4"), 20);

    MarkerRecord marker;
    marker.dict_marker_id = 2;
    marker.dict_marker_log_radius = 30;
    marker.dict_marker_ports = {11, 12, 13, 14};
    _store_all_4_port_elements_info(reg, marker);
    EXPECT_EQ(_get_round_element_log_radius(reg, "marker_2"), 30);
    EXPECT_EQ(_get_all_4_port_elements_ports(reg, "marker_2"), (std::vector<ItemId>{11, 12, 13, 14}));
    _set_all_4_port_elements_log_position(reg, "marker_2", 40, 60);
    const auto [x, y] = _get_all_4_port_elements_log_position(reg, "marker_2");
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 60);
    register_four_port_ports(reg, marker.dict_marker_ports, "marker_2");
    // Must hold before the link is dereferenced below, hence ASSERT.
    ASSERT_TRUE(reg.port_links.find(13));
    EXPECT_EQ(reg.port_links.find(13)->all_4_port_elements_tag, "marker_2");
    EXPECT_FALSE(reg.port_links.find(13)->connector_id);
}

}  // namespace
}  // namespace zv
