#include "interaction/palette_insert.h"

#include "canvas/layering.h"
#include "elements/boxes.h"
#include "elements/round_elements.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace zv {
namespace {

constexpr std::array<std::string_view, 9> BOX_PALETTE_TYPES = {
    "heading", "customer_supplier", "production", "logistics", "control",
    "administration", "problem", "note", "info"};

bool contains(const auto& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool is_connector_type(std::string_view t) {
    return t == "push_material_connector" || t == "pull_material_connector" || t == "push_info_connector" ||
           t == "pull_info_connector" || t == "box_connector";
}

canvas::ItemOptions preview_outline() {
    canvas::ItemOptions o;
    o.outline = QColor(COLOR_SELECTION);
    o.fill = QColor();
    o.width = 1;
    o.dash = {4, 2};
    return o;
}

canvas::ItemOptions preview_line() {
    canvas::ItemOptions o;
    o.fill = QColor(COLOR_SELECTION);
    o.width = 1;
    o.dash = {4, 2};
    return o;
}

}  // namespace

std::pair<double, double> _get_preview_size_log(std::string_view t) {
    if (t == "heading") return {2.0 * BOX_DEFAULT_WIDTH, BOX_DEFAULT_HEIGHT};
    if (t == "control" || t == "problem" || t == "note") return {BOX_DEFAULT_WIDTH - 40.0, BOX_DEFAULT_HEIGHT};
    if (contains(BOX_PALETTE_TYPES, t)) return {BOX_DEFAULT_WIDTH, BOX_DEFAULT_HEIGHT};
    if (contains(ROUND_ELEMENT_TYPES, t)) return {GRID_SIZE * 2.0, GRID_SIZE * 2.0};
    if (t == "rhomb_material" || t == "rhomb_information") return {RHOMB_DEFAULT_WIDTH, RHOMB_DEFAULT_HEIGHT};
    if (is_connector_type(t)) return {CONNECTOR_DEFAULT_WIDTH, CONNECTOR_DEFAULT_HEIGHT};
    if (t == "rahmen") return {FRAME_DEFAULT_WIDTH, FRAME_DEFAULT_HEIGHT};
    if (t == "swimlane") return {SWIMLANE_DEFAULT_WIDTH, SWIMLANE_DEFAULT_HEIGHT};
    if (t == "meander_up" || t == "meander_down") return {MEANDER_DEFAULT_WIDTH, MEANDER_DEFAULT_HEIGHT};
    if (t == "meandersum") return {MEANDER_SUM_DEFAULT_WIDTH, MEANDER_SUM_DEFAULT_HEIGHT};
    return {BOX_DEFAULT_WIDTH, BOX_DEFAULT_HEIGHT};
}

std::pair<double, double> armed_insert_point(double canvas_x, double canvas_y) {
    return {std::max<double>(GRID_SIZE, snap_to_grid(canvas_x)), std::max<double>(GRID_SIZE, snap_to_grid(canvas_y))};
}

void _reset_element_preview(InteractionContext& ctx) {
    for (ItemId id : ctx.palette.element_preview_ids) ctx.elements.canvas.delete_item(id);
    ctx.palette.element_preview_ids.clear();
}

void _draw_element_preview_at_canvas(InteractionContext& ctx, double px, double py, std::string_view t) {
    _reset_element_preview(ctx);
    auto& canvas = ctx.elements.canvas;
    auto& ids = ctx.palette.element_preview_ids;
    const double z = ctx.world.zoom_level;
    const auto [w_log, h_log] = _get_preview_size_log(t);
    const double w = w_log * z;
    const double h = h_log * z;
    const int text_size = std::max(3, static_cast<int>(TEXT_FONT_SIZE * z));
    const QRectF visible = ctx.view.visible_area();
    const double left = visible.left();
    const double right = visible.right();

    auto rect = [&](double x1, double y1, double x2, double y2) {
        ids.push_back(canvas.create_rectangle(x1, y1, x2, y2, preview_outline(), {}));
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        ids.push_back(canvas.create_line({x1, y1, x2, y2}, preview_line(), {}));
    };

    if (contains(BOX_PALETTE_TYPES, t)) {
        rect(px, py, px + w, py + h);
    } else if (contains(ROUND_ELEMENT_TYPES, t)) {
        ids.push_back(canvas.create_oval(px - w / 2, py - h / 2, px + w / 2, py + h / 2, preview_outline(), {}));
    } else if (t == "rhomb_material" || t == "rhomb_information") {
        ids.push_back(canvas.create_polygon({px, py - h / 2, px + w / 2, py, px, py + h / 2, px - w / 2, py},
                                            preview_outline(), {}));
    } else if (is_connector_type(t)) {
        line(px, py, px + w, py + h);
        const double r = CONNECTOR_CIRCLE_RADIUS * ctx.elements.settings.CONNECTOR_CIRCLE_SIZE / 100.0 * z;
        const double mx = px + w / 2;
        const double my = py + h / 2;
        ids.push_back(canvas.create_oval(mx - r, my - r, mx + r, my + r, preview_outline(), {}));
    } else if (t == "rahmen") {
        rect(px, py, px + w, py + h);
        const int half_text = text_size / 2;
        rect(px + 20 * z, py + h - half_text - 6 * z, px + w - 20 * z, py + h + half_text + 6 * z);
    } else if (t == "swimlane") {
        line(left + 20 * z, py, std::max(left + 20 * z, right - 20 * z), py);
        rect(left + 20 * z, py, left + 80 * z, py + h);
    } else if (t == "meander_up") {
        line(px, py - 20 * z, px, py);
        line(px, py - 20 * z, px + w, py - 20 * z);
        line(px + w, py - 20 * z, px + w, py);
    } else if (t == "meander_down") {
        line(px, py, px, py + 20 * z);
        line(px, py + 20 * z, px + w, py + 20 * z);
        line(px + w, py, px + w, py + 20 * z);
    } else {
        rect(px, py, px + w, py + h);
    }

    // The preview floats above the freshly layered diagram.
    _ensure_layering_order(canvas);
    for (ItemId id : ids) canvas.tag_raise(std::to_string(id));
}

bool _create_armed_element_at_canvas(InteractionContext& ctx, double canvas_x, double canvas_y) {
    const std::string type = ctx.palette.armed_element_type;
    if (type.empty()) return false;
    const auto [x, y] = armed_insert_point(canvas_x, canvas_y);

    bool created = false;
    if (type == NODE_TYPE) {
        created = !_create_node(ctx.elements, x, y).empty();
    } else if (contains(MARKER_TYPES, type)) {
        created = !_create_marker(ctx.elements, type, x, y).empty();
    } else if (contains(BOX_PALETTE_TYPES, type)) {
        const CreatedElement box = _create_box(ctx.elements, type, x, y);
        created = !box.element_tag.empty();
        if (created && box.needs_auto_box_connector && ctx.hooks.auto_create_box_connector)
            ctx.hooks.auto_create_box_connector(box.element_tag);
    }
    // Rhombs, connectors, frames, swimlanes, meanders and meander sums join
    // here with their elements; until then their types stay armed.
    if (!created) return false;

    _reset_armed_element_insert(ctx);
    _ensure_layering_order(ctx.elements.canvas);
    return true;
}

void _reset_armed_element_insert(InteractionContext& ctx) {
    auto& p = ctx.palette;
    p.armed_element_type.clear();
    p.dragged_element_type.clear();
    p.element_drag_start_root_x.reset();
    p.element_drag_start_root_y.reset();
    p.is_dragging_element = false;
    _reset_element_preview(ctx);
    p.armed_element_button = nullptr;
    if (ctx.hooks.set_armed_button_marking) ctx.hooks.set_armed_button_marking(nullptr);
}

PaletteDragTracker::PaletteDragTracker(InteractionContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {}

PaletteDragTracker::~PaletteDragTracker() { remove(); }

void PaletteDragTracker::install() {
    last_move_.reset();
    if (!tracking_) qApp->installEventFilter(this);
    tracking_ = true;
}

void PaletteDragTracker::remove() {
    if (tracking_ && qApp) qApp->removeEventFilter(this);
    tracking_ = false;
}

void PaletteDragTracker::_on_element_drag_start(QObject* button, const std::string& palette_type,
                                                QPoint screen_pos) {
    if (palette_type.empty()) {
        std::puts("DEBUG: Unbekannter Elementtyp!");
        return;
    }
    if (ctx_.hooks.connector_reset_state) ctx_.hooks.connector_reset_state();
    _reset_element_preview(ctx_);
    auto& p = ctx_.palette;
    p.armed_element_type = palette_type;
    p.dragged_element_type = palette_type;
    p.armed_element_button = button;
    if (ctx_.hooks.set_armed_button_marking) ctx_.hooks.set_armed_button_marking(button);
    p.is_dragging_element = false;
    p.element_drag_start_root_x = screen_pos.x();
    p.element_drag_start_root_y = screen_pos.y();
    install();
}

bool PaletteDragTracker::over_canvas(QPoint screen_pos) const {
    const QWidget* canvas = ctx_.view.viewport();
    const QPoint top_left = canvas->mapToGlobal(QPoint(0, 0));
    // The edges count as inside.
    return screen_pos.x() >= top_left.x() && screen_pos.x() <= top_left.x() + canvas->width() &&
           screen_pos.y() >= top_left.y() && screen_pos.y() <= top_left.y() + canvas->height();
}

QPointF PaletteDragTracker::to_canvas(QPoint screen_pos) const {
    const QPoint local = ctx_.view.viewport()->mapFromGlobal(screen_pos);
    return {ctx_.view.canvasx(local.x()), ctx_.view.canvasy(local.y())};
}

void PaletteDragTracker::_on_global_drag_move(QPoint screen_pos) {
    auto& p = ctx_.palette;
    if (p.dragged_element_type.empty() || !p.element_drag_start_root_x || !p.element_drag_start_root_y) return;
    if (!p.is_dragging_element) {
        const int dx = std::abs(screen_pos.x() - *p.element_drag_start_root_x);
        const int dy = std::abs(screen_pos.y() - *p.element_drag_start_root_y);
        if (dx < p.element_drag_threshold && dy < p.element_drag_threshold) return;
        p.is_dragging_element = true;
    }
    if (over_canvas(screen_pos)) {
        const QPointF c = to_canvas(screen_pos);
        _draw_element_preview_at_canvas(ctx_, c.x(), c.y(), p.dragged_element_type);
    } else {
        _reset_element_preview(ctx_);
    }
}

void PaletteDragTracker::_on_global_drag_end(QPoint screen_pos) {
    remove();
    auto& p = ctx_.palette;
    if (p.is_dragging_element && !p.dragged_element_type.empty() && over_canvas(screen_pos)) {
        const QPointF c = to_canvas(screen_pos);
        p.armed_element_type = p.dragged_element_type;
        if (_create_armed_element_at_canvas(ctx_, c.x(), c.y())) return;
    }
    // A click on the button, a drop elsewhere or a type without a creator yet:
    // the type stays armed and the button marked.
    _reset_element_preview(ctx_);
    p.is_dragging_element = false;
}

bool PaletteDragTracker::eventFilter(QObject* watched, QEvent* event) {
    if (!tracking_) return false;
    // Every widget up the parent chain sees a propagated event; take each once.
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
        case QEvent::MouseMove: {
            // A move ignored by a child reaches its parents too; handle each position once.
            const QPoint pos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (last_move_ && *last_move_ == pos) return false;
            last_move_ = pos;
            _on_global_drag_move(pos);
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) return false;
            _on_global_drag_end(e->globalPosition().toPoint());
            return true;  // the release goes no further
        }
        default:
            return false;
    }
}

}  // namespace zv
