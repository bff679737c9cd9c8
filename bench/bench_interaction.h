#pragma once
// The interactions without a window: a viewport that shows a fixed area and
// a host that opens nothing, for benchmarks that go through the dispatcher.

#include "bench/bench_box_services.h"
#include "interaction/interaction_context.h"
#include "interaction/interaction_host.h"
#include "platform/platform.h"

namespace zv::bench {

class NoViewport : public CanvasViewport {
public:
    void scan_mark(QPoint) override {}
    void scan_dragto(QPoint) override {}
    void take_focus() override {}
    QRectF visible_area() const override { return {0, 0, 1600, 1000}; }
    std::optional<QPointF> canvas_point_at_screen(QPoint) const override { return std::nullopt; }
};

class NoHost : public InteractionHost {
public:
    void set_pan_cursor(bool) override {}
    void set_armed_button_marking(std::string_view) override {}
    void view_moved() override {}
    void open_box_editor(const std::string&, QPoint) override {}
    void open_symbol_editor(const std::string&, QPoint) override {}
    void open_label_editor(const std::string&, QPoint) override {}
    void open_meander_sum_popup(int) override {}
};

// A benchmark diagram with the interaction session around it, whose element
// context reads the session's selection.
struct BenchInteraction : BenchDiagram {
    NoViewport viewport;
    NoHost host;
    InteractionSession session;
    ElementContext elements{canvas, diagram, world, settings, colors, texts, session.selection.selected_items,
                            platform::ui_font_family()};
    InteractionContext ictx{elements, viewport, host, session};
};

}  // namespace zv::bench
