/*
 * Computes snapping, zoom steps and grid lines. The functions keep no state: the zoom comes in
 * from the caller, and zoom_after_step only returns the new value, so storing it and redrawing the
 * grid are left to the caller.
 */
#include "canvas/world.h"

#include "core/constants.h"
#include "canvas/layering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zv {

double round_half_even(double v) {
    const double floor_v = std::floor(v);
    const double diff = v - floor_v;
    if (diff < 0.5) return floor_v;
    if (diff > 0.5) return floor_v + 1.0;
    // With a pitch of 20, 30 snaps to 40 (1.5 to 2) and so does 50 (2.5 to 2).
    return std::fmod(floor_v, 2.0) == 0.0 ? floor_v : floor_v + 1.0;
}

double snap_to_grid(double v) { return round_half_even(v / GRID_SIZE) * GRID_SIZE; }

// The minimum keeps the pitch above zero, which the loops and divisions in _draw_grid need.
int grid_step(double zoom_level) {
    return static_cast<int>(std::max(4.0, GRID_SIZE * zoom_level));
}

std::optional<double> zoom_after_step(double zoom_level, double delta) {
    const double next = std::clamp(std::round((zoom_level + delta) * 10.0) / 10.0, ZOOM_MIN, ZOOM_MAX);
    // At 1.5 a step of 0.1 is clamped back to 1.5 and yields nothing.
    if (std::abs(next - zoom_level) < 0.000001) return std::nullopt;
    return next;
}

QString zoom_label_text(double zoom_level) {
    return QString::number(static_cast<long long>(round_half_even(zoom_level * 100.0))) + "%";
}

QRectF world_scroll_region(const WorldState& world) {
    return {0.0, 0.0, world.canvas_width_log * world.zoom_level, world.canvas_height_log * world.zoom_level};
}

void _draw_grid(canvas::ItemCanvas& canvas, const WorldState& world) {
    canvas.delete_tag("grid");
    const int step = grid_step(world.zoom_level);
    const double width = world.canvas_width_log * world.zoom_level;
    const double height = world.canvas_height_log * world.zoom_level;
    const long long max_x = static_cast<long long>(width);
    const long long max_y = static_cast<long long>(height);
    canvas::ItemOptions line;
    line.fill = QColor(COLOR_GRID);
    line.width = 1;
    std::vector<std::array<double, 4>> segments;
    // At zoom 1.0 the initial world takes 4400/20 + 3100/20 + 2 = 377 segments; the 2 counts the
    // lines at zero.
    segments.reserve(static_cast<std::size_t>(max_x / step + max_y / step + 2));
    for (long long x = 0; x <= max_x; x += step) segments.push_back({double(x), 0.0, double(x), height});
    for (long long y = 0; y <= max_y; y += step) segments.push_back({0.0, double(y), width, double(y)});
    canvas.create_lines(segments, line, {"grid"});
    _ensure_layering_order(canvas);
}

}  // namespace zv
