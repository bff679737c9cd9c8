#pragma once
// The world: logical size, zoom, grid and the pure rules for snapping and
// zoom steps. Canvas coordinate = logical coordinate x zoom.

#include "canvas/item_canvas.h"
#include "core/constants.h"

#include <QString>
#include <optional>

namespace zv {

// The world of one diagram: its logical extent and the zoom in force.
struct WorldState {
    double canvas_width_log = WORLD_INITIAL_WIDTH;
    double canvas_height_log = WORLD_INITIAL_HEIGHT;
    double zoom_level = 1.0;
};

// Rounds v / GRID_SIZE to the nearest whole number, a tie to the even one.
double snap_to_grid(double v);

// Round half to even, as the snapping and display rules want it.
double round_half_even(double v);

// Grid pitch in canvas pixels at a zoom: 20 x zoom, at least 4, truncated.
int grid_step(double zoom_level);

// The zoom after a step of `delta`, or nothing when it would not change. The
// result lies on the exact tenths (0.3, 0.4, ... 1.5), so that repeated steps
// never drift off the grid: 100 % -> 150 % -> 100 % is exactly 1.0 again.
std::optional<double> zoom_after_step(double zoom_level, double delta);

// "100%", "70%": the zoom in per cent, rounded, without a blank.
QString zoom_label_text(double zoom_level);

// Canvas rectangle of the whole world.
QRectF world_scroll_region(const WorldState& world);

// Deletes and redraws the grid lines (tag "grid") for the world and zoom.
void _draw_grid(canvas::ItemCanvas& canvas, const WorldState& world);

}  // namespace zv
