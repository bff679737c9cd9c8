/*
 * Draws a ring at each registered fixation point and removes the rings again, with the ids held in
 * the overlay as the link between the two. Position and radius use the zoom at the moment of
 * showing, so another zoom needs a new show.
 */
#include "interaction/fixation.h"

#include "core/constants.h"
#include "elements/element_context.h"
#include "interaction/interaction_context.h"

#include <algorithm>
#include <iostream>

namespace zv {

void _show_fixation_point_debug_overlay(ElementContext& ctx, FixationOverlay& overlay) {
    // Empties the id list first, so showing twice leaves one set of rings.
    _hide_fixation_point_debug_overlay(ctx.canvas, overlay);
    const double s = ctx.zoom_level;
    // Zoom 0.33 gives 6.6, cut to 6; zoom 0.1 gives 2, raised to 4.
    const double r = std::max(4, static_cast<int>(20 * 1.0 * s));
    canvas::ItemOptions ring;
    ring.outline = QColor(COLOR_FIXATION_RING);
    ring.width = 1;
    ring.dash = {2, 2};
    overlay.overlay_ids.reserve(ctx.registries.fixation_points.size());
    ctx.registries.fixation_points.for_each([&](const FixationPointEntry& e) {
        const double x = e.marker_log_x * s;
        const double y = e.marker_log_y * s;
        // A zero id is not stored, so the hide never looks for it.
        if (const ItemId id = ctx.canvas.create_oval(x - r, y - r, x + r, y + r, ring, {}))
            overlay.overlay_ids.push_back(id);
    });
}

void _show_fixation_point_debug_overlay(InteractionContext& ctx) {
    _show_fixation_point_debug_overlay(ctx.elements, ctx.session.fixation);
}

void _hide_fixation_point_debug_overlay(canvas::ItemCanvas& canvas, FixationOverlay& overlay) {
    for (const ItemId id : overlay.overlay_ids) {
        if (!canvas.exists(id)) {
            std::cout << "⚠️ Fixierpunkt-Ring " << id << " ist nicht mehr vorhanden" << std::endl;
            continue;
        }
        canvas.delete_item(id);
    }
    // Cleared only after the loop, which still reads the list; a second hide then does nothing.
    overlay.overlay_ids.clear();
}

void _hide_fixation_point_debug_overlay(InteractionContext& ctx) {
    _hide_fixation_point_debug_overlay(ctx.elements.canvas, ctx.session.fixation);
}

}  // namespace zv
