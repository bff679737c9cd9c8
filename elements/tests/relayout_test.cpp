#include "elements/relayout.h"

#include "elements/records.h"

#include "canvas/world.h"
#include "textfields/field_definitions.h"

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
            p->world.zoom_level = zoom;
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

// A zoom keeps the items it can and changes them in place, grid included:
// zoomed through other levels first, every item lies, measures and is hit as
// in the program zoomed straight to the level.
TEST(RelayoutTest, ZoomingThroughOtherLevelsGivesTheStraightZoomsItems) {
    FreshProgram stepped, straight;
    for (FreshProgram* p : {&stepped, &straight}) {
        draw_docked_diagram(p->ctx);
        // Every field filled, one with a value that wraps.
        BoxRecord& box = p->diagram.registries.boxes.begin()->second;
        for (const FieldDefinition& def : _get_box_field_definitions(p->diagram.fields, "production"))
            box.dict_box_field_values.insert_or_assign(def.field_id, QString("Ein langer Wert, der umbricht ").repeated(3));
        _draw_grid(p->canvas, p->world);
        relayout_all_elements(p->ctx);
    }
    const auto zoom = [](FreshProgram& p, double level) {
        p.world.zoom_level = level;
        _draw_grid(p.canvas, p.world);
        relayout_all_elements(p.ctx);
    };
    for (const double level : {1.5, 0.3, 1.1}) zoom(stepped, level);
    zoom(straight, 1.1);

    const std::vector<ItemId> items = stepped.canvas.find_all();
    const std::vector<ItemId> reference = straight.canvas.find_all();
    ASSERT_EQ(items.size(), reference.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const canvas::Item& a = *stepped.canvas.item(items[i]);
        const canvas::Item& b = *straight.canvas.item(reference[i]);
        EXPECT_EQ(a.tags, b.tags) << i;
        EXPECT_EQ(stepped.canvas.coords(a.id), straight.canvas.coords(b.id)) << i;
        EXPECT_EQ(stepped.canvas.bbox(a.id), straight.canvas.bbox(b.id)) << i;
        EXPECT_EQ(a.options.font, b.options.font) << i;
    }
    const auto tags_of = [](const canvas::ItemCanvas& c, const std::vector<ItemId>& ids) {
        std::vector<std::vector<std::string>> tags;
        for (const ItemId id : ids) tags.push_back(c.gettags(id));
        return tags;
    };
    for (const QRectF& q : {QRectF(100, 100, 40, 40), QRectF(150, 180, 4, 4), QRectF(0, 0, 2000, 2000),
                            QRectF(21, 300, 1, 1), QRectF(880, 110, 300, 30)}) {
        const auto hit = [&](const FreshProgram& p) {
            return tags_of(p.canvas, p.canvas.find_overlapping(q.left(), q.top(), q.right(), q.bottom()));
        };
        EXPECT_EQ(hit(stepped), hit(straight)) << q.x() << "," << q.y();
    }
    EXPECT_EQ(stepped.canvas.find_withtag("grid").size(), straight.canvas.find_withtag("grid").size());
}

// Labels that name the box type, in one of two wordings.
class TypedLabels : public MapTexts {
public:
    QString translate_field_label(std::string_view box_type, std::string_view, const QString& name) const override {
        return QString::fromStdString(std::string(box_type)) + (second_wording ? " / " : ": ") + name;
    }
    bool second_wording = false;
};

// A re-layout translates each label once per box type and field and reuses
// it for the other boxes: every box still shows its own type's label, and a
// later re-layout shows the wording then in force.
TEST(RelayoutTest, BoxFieldLabelsFollowTheBoxTypeAndTheWordingOfEachRelayout) {
    FreshProgram p;
    TypedLabels labels;
    ElementContext ctx{p.canvas, p.diagram, p.world, p.settings, p.box_type_colors, labels, p.selection,
                       platform::ui_font_family()};
    const int production = _split_element_tag(_create_box(ctx, "production", 100, 100).element_tag)->id;
    const int heading = _split_element_tag(_create_box(ctx, "heading", 600, 100).element_tag)->id;
    _create_box(ctx, "production", 100, 900);
    const auto first_label = [&](int box) {
        const BoxRecord& record = *p.diagram.registries.boxes.find(box);
        return record.dict_box_field_item_ids.empty() ? QString()
                                                      : p.canvas.item(record.dict_box_field_item_ids[0].first)->options.text;
    };
    for (const bool second : {false, true}) {
        labels.second_wording = second;
        relayout_all_elements(ctx);
        const QString mark = second ? " / " : ": ";
        EXPECT_TRUE(first_label(production).startsWith("production" + mark)) << first_label(production).toStdString();
        EXPECT_TRUE(first_label(heading).startsWith("heading" + mark)) << first_label(heading).toStdString();
        EXPECT_TRUE(first_label(3).startsWith("production" + mark)) << first_label(3).toStdString();
        EXPECT_NE(first_label(3), first_label(production));  // the top field's label names its box's id
    }
}

}  // namespace
}  // namespace zv::testing
