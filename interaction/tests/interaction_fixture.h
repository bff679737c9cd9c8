#pragma once
// The interactions without the main window: a real canvas and diagram, a
// viewport that shows the canvas from (0, 0) with the screen offset by a fixed
// amount, and a host that records what it was asked.

#include "canvas/element_tags.h"
#include "elements/boxes.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/tests/element_fixture.h"
#include "interaction/interaction_context.h"
#include "interaction/pointer_dispatch.h"

#include <optional>
#include <string>
#include <vector>

namespace zv::testing {

// The canvas lies at screen (1000, 500) and shows 800 x 600 canvas units.
class FakeViewport : public CanvasViewport {
public:
    static constexpr int SCREEN_X = 1000;
    static constexpr int SCREEN_Y = 500;

    void scan_mark(QPoint p) override { calls.push_back("scan_mark " + point(p)); }
    void scan_dragto(QPoint p) override { calls.push_back("scan_dragto " + point(p)); }
    void take_focus() override { calls.push_back("focus"); }
    QRectF visible_area() const override { return {0, 0, 800, 600}; }
    std::optional<QPointF> canvas_point_at_screen(QPoint s) const override {
        const QPoint local = s - QPoint(SCREEN_X, SCREEN_Y);
        if (local.x() < 0 || local.y() < 0 || local.x() > 800 || local.y() > 600) return std::nullopt;
        return QPointF(local);
    }

    static std::string point(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }
    std::vector<std::string> calls;
};

class FakeHost : public InteractionHost {
public:
    void set_pan_cursor(bool panning) override { calls.push_back(panning ? "pan cursor" : "normal cursor"); }
    void set_armed_button_marking(std::string_view type) override {
        calls.push_back("mark " + std::string(type));
        marked = std::string(type);
    }
    void view_moved() override { calls.push_back("view moved"); }
    void open_box_editor(const std::string& tag, QPoint at) override {
        calls.push_back("box editor " + tag + " at " + FakeViewport::point(at));
    }
    void open_symbol_editor(const std::string& tag, QPoint at) override {
        calls.push_back("symbol editor " + tag + " at " + FakeViewport::point(at));
    }
    void open_label_editor(const std::string& tag, QPoint at) override {
        calls.push_back("label editor " + tag + " at " + FakeViewport::point(at));
    }
    void open_meander_sum_popup(int id) override { calls.push_back("meander sum popup " + std::to_string(id)); }

    std::vector<std::string> calls;
    std::optional<std::string> marked;
};

class InteractionFixture : public ElementFixture {
protected:
    // A button-1 event at a canvas point (the screen point follows from the viewport).
    static PointerEvent at(double x, double y, bool control = false, bool shift = false) {
        PointerEvent e;
        e.canvas = {x, y};
        e.window = QPoint(int(x), int(y));
        e.screen = QPoint(int(x) + FakeViewport::SCREEN_X, int(y) + FakeViewport::SCREEN_Y);
        e.control = control;
        e.shift = shift;
        return e;
    }

    // A connector end docked at a port, as a click on the port leaves it.
    void dock(int connector_id, ConnectorEnd end, ItemId port) {
        register_docked_end(elements, port, {connector_id, end});
        _move_connector_end_to_port(elements, connector_id, end, port);
    }
    // A marker fixed to a point of an element, as a release there leaves it.
    void fix(int marker_id, ElementKind kind, int id, const char* key) {
        ASSERT_TRUE(_fix_marker_to_point(elements, marker_id, {kind, id, key}));
        _update_all_4_port_elements_canvas_geometry(elements, make_element_tag(ElementKind::marker, marker_id));
    }

    FakeViewport viewport;
    FakeHost host;
    InteractionSession session;
    ElementContext elements{canvas, diagram, world, settings, box_type_colors, texts, session.selection.selected_items,
                            platform::ui_font_family()};
    InteractionContext ictx{elements, viewport, host, session};
    PointerDispatcher dispatcher{ictx};
    PaletteInsertState& palette = session.palette;
    std::unordered_set<ItemId>& selected_items = session.selection.selected_items.items;
};

}  // namespace zv::testing
