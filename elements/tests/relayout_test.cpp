#include "elements/relayout.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/tests/element_fixture.h"

namespace zv::testing {
namespace {

// Boxes, a rhomb, a node and a marker joined by flows, one of them docked at
// another flow's port, and a flow docked at that flow's port in turn.
void draw_docked_diagram(ElementContext& ctx) {
    Registries& reg = ctx.registries;
    const std::string a = _create_box(ctx, "production", 100, 100).element_tag;
    const std::string b = _create_box(ctx, "production", 800, 100).element_tag;
    const int r = _create_rhomb(ctx, "rhomb_material", 500, 700);
    const std::string node = _create_node(ctx, 200, 1000);
    const std::string marker = _create_marker(ctx, "pacemaker", 700, 1000);
    const auto box_port = [&](const std::string& tag, std::size_t i) { return reg.boxes.find(_split_element_tag(tag)->id)->dict_box_ports[i]; };
    const auto dock = [&](int c, ConnectorEnd end, ItemId port) {
        register_docked_end(ctx, port, {c, end});
        _move_connector_end_to_port(ctx, c, end, port);
    };
    const int ab = _create_connector(ctx, "push_material_connector", 0, 0, 100, 0);
    dock(ab, ConnectorEnd::start, box_port(a, 1));
    dock(ab, ConnectorEnd::end, box_port(b, 3));
    const int to_rhomb = _create_connector(ctx, "push_material_connector", 0, 0, 100, 0);
    dock(to_rhomb, ConnectorEnd::start, box_port(b, 2));
    dock(to_rhomb, ConnectorEnd::end, reg.rhombs.find(r)->dict_rhomb_ports[1]);
    // Docked at the flows' own ports: their centres depend on the flows' layouts.
    const int info = _create_connector(ctx, "push_info_connector", 300, 40, 400, 40);
    dock(info, ConnectorEnd::end, reg.connectors.find(ab)->dict_connector_ports[0]);
    const int back = _create_connector(ctx, "push_material_connector", 0, 0, 100, 0);
    dock(back, ConnectorEnd::start, reg.connectors.find(to_rhomb)->dict_connector_ports[1]);
    dock(back, ConnectorEnd::end, box_port(a, 2));
    const int round = _create_connector(ctx, "push_material_connector", 0, 0, 100, 0);
    dock(round, ConnectorEnd::start, reg.nodes.find(_split_element_tag(node)->id)->dict_node_ports[1]);
    dock(round, ConnectorEnd::end, reg.markers.find(_split_element_tag(marker)->id)->dict_marker_ports[3]);
    _create_connector(ctx, "push_material_connector", 900, 900, 1100, 900);  // free
}

// The re-layout as every element's update in registry order, then every
// docked end put back on its port, each put back laying its connector out.
void plain_relayout(ElementContext& ctx) {
    ctx.registries.for_each_registry([&](auto& registry) {
        for (const int id : registry.keys()) _update_element_canvas_geometry(ctx, registry.kind, id);
    });
    _reconnect_all_connectors_to_ports(ctx);
}

TEST(RelayoutTest, LayingDockedConnectorsOutOnceGivesThePlainOrdersPicture) {
    for (const double zoom : {0.6, 1.4}) {
        FreshProgram laid_out, reference;
        for (FreshProgram* p : {&laid_out, &reference}) {
            draw_docked_diagram(p->ctx);
            p->diagram.world.zoom_level = zoom;
        }
        relayout_all_elements(laid_out.ctx);
        plain_relayout(reference.ctx);

        const std::vector<ItemId> items = laid_out.canvas.find_all();
        ASSERT_EQ(items, reference.canvas.find_all());
        for (const ItemId id : items) {
            EXPECT_EQ(laid_out.canvas.coords(id), reference.canvas.coords(id)) << "item " << id << " at " << zoom;
            EXPECT_EQ(laid_out.canvas.item(id)->options.font, reference.canvas.item(id)->options.font) << id;
        }
        for (const auto& [id, c] : laid_out.diagram.registries.connectors) {
            const ConnectorRecord& r = *reference.diagram.registries.connectors.find(id);
            EXPECT_EQ(c.dict_connector_log_x1, r.dict_connector_log_x1) << id;
            EXPECT_EQ(c.dict_connector_log_y1, r.dict_connector_log_y1) << id;
            EXPECT_EQ(c.dict_connector_log_x2, r.dict_connector_log_x2) << id;
            EXPECT_EQ(c.dict_connector_log_y2, r.dict_connector_log_y2) << id;
        }
        // The flow docked at another flow's port sits on it.
        const ConnectorRecord& info = *laid_out.diagram.registries.connectors.find(3);
        const ItemId port = laid_out.diagram.registries.connectors.find(1)->dict_connector_ports[0];
        const QPointF centre = *port_centre(laid_out.canvas, port);
        EXPECT_DOUBLE_EQ(info.dict_connector_log_x2 * zoom, centre.x());
        EXPECT_DOUBLE_EQ(info.dict_connector_log_y2 * zoom, centre.y());
    }
}

}  // namespace
}  // namespace zv::testing
