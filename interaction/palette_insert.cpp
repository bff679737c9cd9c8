/*
 * Turns a press on a palette button into a new element, dropped by a drag or placed by a later
 * canvas press. The press arms the type in the session's palette state, and PaletteDragTracker
 * then filters the application's events, passing pointer moves and the left release to the drag
 * functions. Moves beyond the threshold redraw a preview; a release over the canvas calls the
 * function that inserts the armed type, which disarms on success. The release counts only while
 * tracking_press is set, so a cancelled press inserts nothing and the tracker takes itself off at
 * a later event.
 */
#include "interaction/palette_insert.h"

#include "canvas/layering.h"
#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/palette_types.h"
#include "interaction/interaction_context.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zv {
namespace {

canvas::ItemOptions preview_outline() {
    canvas::ItemOptions o;
    o.outline = QColor(COLOR_SELECTION);
    o.fill = QColor();
    o.width = 1;
    o.dash = {4, 2};
    return o;
}

// A line takes its colour from `fill`, the closed shapes from `outline`, hence two sets of
// options.
canvas::ItemOptions preview_line() {
    canvas::ItemOptions o;
    o.fill = QColor(COLOR_SELECTION);
    o.width = 1;
    o.dash = {4, 2};
    return o;
}

}  // namespace

std::pair<double, double> _get_preview_size_log(std::string_view t) {
    if (const PaletteType* type = palette_type(t)) return {type->preview_width_log, type->preview_height_log};
    // A type missing from the palette table gets the box's size, in keeping with the rectangle
    // drawn for it in the preview.
    return {BOX_DEFAULT_WIDTH, BOX_DEFAULT_HEIGHT};
}

std::pair<double, double> armed_insert_point(double canvas_x, double canvas_y) {
    // With a grid of 20, x = 33 becomes 40, the tie 50 becomes 40, and 7 or -35 ends at 20, since
    // the lower limit is applied after the rounding.
    return {std::max<double>(GRID_SIZE, snap_to_grid(canvas_x)), std::max<double>(GRID_SIZE, snap_to_grid(canvas_y))};
}

void _reset_element_preview(InteractionContext& ctx) {
    for (ItemId id : ctx.session.palette.element_preview_ids) ctx.elements.canvas.delete_item(id);
    ctx.session.palette.element_preview_ids.clear();
}

// Each call replaces the preview before it. The point is taken as it comes, without the grid
// rounding that creation applies, so the element can land slightly off its preview. It is the top
// left corner for a rectangle, connector or frame and the centre for a circle or rhomb; a swimlane
// uses only its y.
void _draw_element_preview_at_canvas(InteractionContext& ctx, double px, double py, std::string_view t) {
    _reset_element_preview(ctx);
    auto& canvas = ctx.elements.canvas;
    auto& ids = ctx.session.palette.element_preview_ids;
    const double z = ctx.elements.zoom_level;
    const auto [w_log, h_log] = _get_preview_size_log(t);
    const double w = w_log * z;
    const double h = h_log * z;
    const int text_size = zoomed_font_size(TEXT_FONT_SIZE, z);
    const QRectF visible = ctx.viewport.visible_area();
    const double left = visible.left();
    const double right = visible.right();

    auto rect = [&](double x1, double y1, double x2, double y2) {
        ids.push_back(canvas.create_rectangle(x1, y1, x2, y2, preview_outline(), {}));
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        ids.push_back(canvas.create_line({x1, y1, x2, y2}, preview_line(), {}));
    };

    const PaletteType* type = palette_type(t);
    switch (type ? type->preview : PreviewShape::rectangle) {
        case PreviewShape::rectangle:
            rect(px, py, px + w, py + h);
            break;
        case PreviewShape::circle:
            ids.push_back(canvas.create_oval(px - w / 2, py - h / 2, px + w / 2, py + h / 2, preview_outline(), {}));
            break;
        case PreviewShape::rhomb:
            ids.push_back(canvas.create_polygon({px, py - h / 2, px + w / 2, py, px, py + h / 2, px - w / 2, py},
                                                preview_outline(), {}));
            break;
        case PreviewShape::connector: {
            line(px, py, px + w, py + h);
            // The setting is a percentage: at 50 and zoom 2 the radius is again
            // CONNECTOR_CIRCLE_RADIUS.
            const double r = CONNECTOR_CIRCLE_RADIUS * ctx.elements.settings.CONNECTOR_CIRCLE_SIZE / 100.0 * z;
            const double mx = px + w / 2;
            const double my = py + h / 2;
            ids.push_back(canvas.create_oval(mx - r, my - r, mx + r, my + r, preview_outline(), {}));
            break;
        }
        case PreviewShape::frame: {
            rect(px, py, px + w, py + h);
            // The text size is zoomed already, so only the margins are multiplied by z. At zoom 1
            // a text size of 12 gives a box from 12 above to 12 below the frame's bottom edge.
            const int half_text = text_size / 2;
            rect(px + 20 * z, py + h - half_text - 6 * z, px + w - 20 * z, py + h + half_text + 6 * z);
            break;
        }
        case PreviewShape::swimlane:
            // Spans the visible area, not the type's width. The max keeps the line from running
            // backwards in a narrow view: at zoom 1 with left 0 and right 30, the end is 20
            // instead of 10.
            line(left + 20 * z, py, std::max(left + 20 * z, right - 20 * z), py);
            rect(left + 20 * z, py, left + 80 * z, py + h);
            break;
        // The point is the foot of the left leg, and the stroke lies 20 logical units above it;
        // the type's preview height is not used.
        case PreviewShape::meander_up:
            line(px, py - 20 * z, px, py);
            line(px, py - 20 * z, px + w, py - 20 * z);
            line(px + w, py - 20 * z, px + w, py);
            break;
        case PreviewShape::meander_down:
            line(px, py, px, py + 20 * z);
            line(px, py + 20 * z, px + w, py + 20 * z);
            line(px + w, py, px + w, py + 20 * z);
            break;
    }

    // The preview floats above the freshly layered diagram.
    _ensure_layering_order(canvas);
    for (ItemId id : ids) canvas.tag_raise(std::to_string(id));
}

bool _create_armed_element_at_canvas(InteractionContext& ctx, double canvas_x, double canvas_y) {
    const std::string type = ctx.session.palette.armed_element_type;
    const PaletteType* entry = palette_type(type);
    // An unknown type stays armed.
    if (!entry || !entry->create) return false;
    const auto [x, y] = armed_insert_point(canvas_x, canvas_y);
    const CreatedElement made = entry->create(ctx.elements, type, x, y);
    // Nothing was made, so the type stays armed for another try.
    if (made.element_tag.empty()) return false;

    _reset_armed_element_insert(ctx);
    if (entry->kind == ElementKind::connector) {
        // The new connector's end follows the pointer while the button is held.
        const int id = _split_element_tag(made.element_tag)->id;
        const ConnectorRecord& c = *ctx.elements.registries.connectors.find(id);
        const double z = ctx.elements.zoom_level;
        _connector_select_end(ctx, id, ConnectorEnd::end);
        // The record holds logical coordinates, the press wants canvas ones: 100 at zoom 1.5 is
        // 150.
        _connector_begin_pending_dot_press(ctx, c.dict_connector_log_x2 * z, c.dict_connector_log_y2 * z);
    } else if (made.box_connector_id) {
        // The next port click docks the free start of the new box connector.
        _connector_select_end(ctx, made.box_connector_id, ConnectorEnd::start);
    }
    _ensure_layering_order(ctx.elements.canvas);
    return true;
}

// Leaves tracking_press as it is. If this runs during a tracked press, the moves find no dragged
// type and draw nothing, and the release inserts nothing.
void _reset_armed_element_insert(InteractionContext& ctx) {
    auto& p = ctx.session.palette;
    p.armed_element_type.clear();
    p.dragged_element_type.clear();
    p.element_drag_start_root_x.reset();
    p.element_drag_start_root_y.reset();
    p.is_dragging_element = false;
    _reset_element_preview(ctx);
    ctx.host.set_armed_button_marking({});
}

bool _on_element_drag_start(InteractionContext& ctx, const std::string& palette_type, QPoint screen_pos) {
    if (palette_type.empty()) {
        std::puts("DEBUG: Unbekannter Elementtyp!");
        return false;
    }
    _connector_reset_state(ctx);
    _reset_element_preview(ctx);
    auto& p = ctx.session.palette;
    // Held twice: the armed type outlives the press and waits for a canvas press, while the
    // dragged type says what this press would drop.
    p.armed_element_type = palette_type;
    p.dragged_element_type = palette_type;
    ctx.host.set_armed_button_marking(palette_type);
    p.is_dragging_element = false;
    p.tracking_press = true;
    p.element_drag_start_root_x = screen_pos.x();
    p.element_drag_start_root_y = screen_pos.y();
    return true;
}

void _on_global_drag_move(InteractionContext& ctx, QPoint screen_pos) {
    auto& p = ctx.session.palette;
    if (p.dragged_element_type.empty() || !p.element_drag_start_root_x || !p.element_drag_start_root_y) return;
    if (!p.is_dragging_element) {
        const int dx = std::abs(screen_pos.x() - *p.element_drag_start_root_x);
        const int dy = std::abs(screen_pos.y() - *p.element_drag_start_root_y);
        // Each axis is measured alone: with a threshold of 20, a move by 19 and 19 is still a
        // click, one by 20 and 0 a drag. Once begun, the drag goes on even if the pointer returns
        // to its start.
        if (dx < p.element_drag_threshold && dy < p.element_drag_threshold) return;
        p.is_dragging_element = true;
    }
    // Off the canvas the preview goes but the drag continues, so it reappears when the pointer
    // comes back.
    if (const auto c = ctx.viewport.canvas_point_at_screen(screen_pos))
        _draw_element_preview_at_canvas(ctx, c->x(), c->y(), p.dragged_element_type);
    else
        _reset_element_preview(ctx);
}

void _on_global_drag_end(InteractionContext& ctx, QPoint screen_pos) {
    auto& p = ctx.session.palette;
    if (!p.tracking_press) return;  // cancelled since the press
    p.tracking_press = false;
    if (p.is_dragging_element && !p.dragged_element_type.empty()) {
        if (const auto c = ctx.viewport.canvas_point_at_screen(screen_pos)) {
            // Creation reads the armed type, so the type of this drag is put there first.
            p.armed_element_type = p.dragged_element_type;
            if (_create_armed_element_at_canvas(ctx, c->x(), c->y())) return;
        }
    }
    // A click on the button, a drop elsewhere or a type without a creator yet:
    // the type stays armed and the button marked.
    _reset_element_preview(ctx);
    p.is_dragging_element = false;
}

void cancel_palette_drag(InteractionContext& ctx) {
    // Without a tracked press nothing is touched, so a type armed by an earlier, finished click
    // stays armed.
    if (!ctx.session.palette.tracking_press) return;
    _reset_armed_element_insert(ctx);
    ctx.session.palette.tracking_press = false;
}

PaletteDragTracker::PaletteDragTracker(InteractionContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {}

PaletteDragTracker::~PaletteDragTracker() { remove(); }

void PaletteDragTracker::install() {
    // Forgets the last press's position; otherwise a first move to that same point would be
    // dropped as a repeat.
    last_move_.reset();
    if (!tracking_) qApp->installEventFilter(this);
    tracking_ = true;
}

void PaletteDragTracker::remove() {
    // qApp is null once the application object is gone, which the destructor may meet.
    if (tracking_ && qApp) qApp->removeEventFilter(this);
    tracking_ = false;
}

void PaletteDragTracker::_on_element_drag_start(const std::string& palette_type, QPoint screen_pos) {
    // The qualifier is needed: without it the name would find this member, not the free function.
    // An empty type starts no tracking.
    if (zv::_on_element_drag_start(ctx_, palette_type, screen_pos)) install();
}

bool PaletteDragTracker::eventFilter(QObject* watched, QEvent* event) {
    if (!tracking_) return false;
    // A cancelled press: the release that ends it belongs to whoever gets it.
    if (!ctx_.session.palette.tracking_press) {
        remove();
        return false;
    }
    // Every widget up the parent chain sees a propagated event; take each once.
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
        case QEvent::MouseMove: {
            // A move ignored by a child reaches its parents too; handle each position once.
            const QPoint pos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (last_move_ && *last_move_ == pos) return false;
            last_move_ = pos;
            _on_global_drag_move(ctx_, pos);
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Releases of other buttons pass through and the tracking goes on.
            if (e->button() != Qt::LeftButton) return false;
            // Taken off before the drop is handled, so that events arising while the element is
            // made are not taken for this press's.
            remove();
            _on_global_drag_end(ctx_, e->globalPosition().toPoint());
            return true;  // the release goes no further
        }
        default:
            return false;
    }
}

}  // namespace zv
