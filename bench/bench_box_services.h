#pragma once
// What the box benchmarks give the element code: the built-in field table and
// texts that do no translation work.

#include "canvas/layering.h"
#include "elements/box_types.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/element_context.h"
#include "elements/symbols.h"
#include "platform/platform.h"
#include "textfields/field_definitions.h"

namespace zv::bench {

// Keys stand for themselves and field labels are the fields' names.
class PlainTexts : public ElementTexts {
public:
    QString translate(std::string_view key) const override { return QString::fromUtf8(key.data(), qsizetype(key.size())); }
    QString translate_field_label(std::string_view, std::string_view, const QString& name) const override {
        return name;
    }
    QString language() const override { return "de"; }
};

// A diagram with the built-in field setup and everything an ElementContext
// refers to.
struct BenchDiagram {
    Diagram diagram;
    WorldState world;
    canvas::ItemCanvas canvas;
    DisplaySettings settings;
    BoxTypeColors colors = _build_box_type_colors(settings);
    PlainTexts texts;
    SelectedItems selection;
    ElementContext ctx{canvas, diagram, world, settings, colors, texts, selection, platform::ui_font_family()};

    BenchDiagram() {
        start_new_diagram(diagram, _create_initial_field_setup({}), "Unbenannt.qelt");
        canvas.set_layer_rule(layering_rule());
    }

    const FieldDefinitionList& production_fields() const {
        static const FieldDefinitionList fields = _get_box_field_definitions(diagram.fields, "production");
        return fields;
    }
};

// The value stream most benchmarks draw: `count` production boxes in rows of
// 40 (240 apart, rows 700 apart), every field holding value(box index, field),
// and a material flow from each box's right port to the next box's left port,
// the last joined to the first. The world grows to hold them.
template <class Value>
void add_filled_boxes_with_flows(BenchDiagram& d, int count, Value value) {
    constexpr int columns = 40;
    d.world.canvas_width_log = columns * 240 + 400;
    d.world.canvas_height_log = (count + columns - 1) / columns * 700 + 800;
    Registries& registries = d.diagram.registries;
    for (int i = 0; i < count; ++i) {
        const std::string tag =
            _create_box(d.ctx, "production", 60 + (i % columns) * 240, 60 + (i / columns) * 700).element_tag;
        BoxRecord& box = *registries.boxes.find(i + 1);
        for (const FieldDefinition& field : d.production_fields())
            box.dict_box_field_values.insert_or_assign(field.field_id, value(i, field));
        _update_all_4_port_elements_canvas_geometry(d.ctx, tag);
    }
    for (int i = 0; i < count; ++i) {
        const int c = _create_connector(d.ctx, "push_material_connector", 0, 0, 160, 40);
        const ItemId from = registries.boxes.find(i + 1)->dict_box_ports[1];
        const ItemId to = registries.boxes.find((i + 1) % count + 1)->dict_box_ports[3];
        for (const auto& [end, port] : {std::pair{ConnectorEnd::start, from}, std::pair{ConnectorEnd::end, to}}) {
            register_docked_end(d.ctx, port, {c, end});
            _move_connector_end_to_port(d.ctx, c, end, port);
        }
    }
}

// One plain master image for every symbol the diagram's connectors and
// rhombs show, so that the symbol cache has something to scale.
inline void add_symbol_masters(const Registries& registries, SymbolImages& symbols) {
    QImage master(256, 256, QImage::Format_RGBA8888);
    master.fill(QColor(40, 90, 160, 200));
    for (const auto& [id, c] : registries.connectors) symbols.connector_symbol_master[c.dict_connector_symbol_key] = master;
    for (const auto& [id, r] : registries.rhombs) symbols.connector_symbol_master[r.dict_rhomb_symbol_key] = master;
}

}  // namespace zv::bench
