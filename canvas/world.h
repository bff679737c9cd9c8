#pragma once
// The world: logical size, zoom, grid and the pure rules for snapping and
// zoom steps. Canvas coordinate = logical coordinate x zoom.

#include "canvas/item_canvas.h"

#include <QString>
#include <optional>

namespace zv {

struct WorldState {
    double canvas_width_log = 4400;
    double canvas_height_log = 3100;
    double zoom_level = 1.0;
    bool spacebar_pressed = false;
    bool canvas_pan_active = false;
};

// Rounds v / GRID_SIZE to the nearest whole number, a tie to the even one.
double snap_to_grid(double v);

// Round half to even, as the snapping and display rules want it.
double round_half_even(double v);

// Grid pitch in canvas pixels at a zoom: 20 x zoom, at least 4, truncated.
int grid_step(double zoom_level);

// The zoom after a step of `delta`, or nothing when it would not change.
std::optional<double> zoom_after_step(double zoom_level, double delta);

// "100%", "70%": the zoom in per cent, rounded, without a blank.
QString zoom_label_text(double zoom_level);

// Canvas rectangle of the whole world.
QRectF world_scroll_region(const WorldState& world);

// Deletes and redraws the grid lines (tag "grid") for the world and zoom.
void _draw_grid(canvas::ItemCanvas& canvas, const WorldState& world);

}  // namespace zv
