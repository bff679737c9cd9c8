#include "elements/relayout.h"

#include "elements/box_types.h"
#include "elements/boxes.h"
#include "elements/round_elements.h"

namespace zv {

namespace {

void set_fill(canvas::ItemCanvas& canvas, ItemId item, const QString& color) {
    canvas.itemconfigure(item, [&](canvas::ItemOptions& o) { o.fill = QColor(color); });
}

}  // namespace

void relayout_all_four_port_elements(ElementContext& ctx) {
    for (const std::string& tag : _iter_all_4_port_elements_tags(ctx.registries))
        _update_all_4_port_elements_canvas_geometry(ctx, tag);
}

void recolor_all_four_port_elements(ElementContext& ctx) {
    canvas::ItemCanvas& canvas = ctx.canvas;
    for (const auto& [id, box] : ctx.registries.boxes)
        set_fill(canvas, box.dict_box_shape_id, box_fill_color(ctx.box_type_colors, box.dict_box_type));
    const QString letter_color = _resolve_marker_letter_color(ctx.settings);
    const auto recolor_round = [&](ItemId disc, ItemId letter, const std::string& type) {
        set_fill(canvas, disc, round_element_fill_color(ctx.settings, type));
        set_fill(canvas, letter, letter_color);
    };
    for (const auto& [id, node] : ctx.registries.nodes)
        recolor_round(node.dict_node_shape_id, node.dict_node_title_id, node.dict_node_type);
    for (const auto& [id, marker] : ctx.registries.markers)
        recolor_round(marker.dict_marker_shape_id, marker.dict_marker_title_id, marker.dict_marker_type);
}

void relabel_all_marker_letters(ElementContext& ctx) {
    for (const auto& [id, marker] : ctx.registries.markers) {
        const QString letter = round_element_letter(ctx, marker.dict_marker_type);
        ctx.canvas.itemconfigure(marker.dict_marker_title_id, [&](canvas::ItemOptions& o) { o.text = letter; });
    }
}

}  // namespace zv
