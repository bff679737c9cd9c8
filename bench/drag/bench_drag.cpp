// One motion step of a box drag in a large diagram: 2,000 production boxes
// whose 18 fields hold short texts, spread over the world, shown by a
// 1600 x 1000 canvas view. A step is what a drag motion does to one visible
// box: set its logical position, run its geometry update (which recreates its
// field texts), apply the layering pass, and repaint.
//
//   build/bench_drag
//
// Variants: "model only" stops before painting; "view repaints" lets the view
// paint what the change made dirty, through the event loop as it does when
// the user drags; "whole view" repaints the full viewport after the step.
// Goal: at most 2 ms per step for what the view actually does.
//
// BM_DragStepWithFlows: the same box with 20 material connectors docked at
// its ports and an information connector docked at each of their ports, so a
// step also carries 40 connectors along (the propagation of docked ends).
// Goal: at most 2 ms per step.
//
// BM_DragStepSearchOn: a drag step of one box among 20,000 elements (10,000
// filled production boxes and 10,000 flows docked box to box, their labels
// filled) while the search is on with many matches, through the motion
// handler of the element drag, which re-applies the search to what the step
// re-laid. Goal: at most 2 ms per step.

#include "bench/bench_box_services.h"
#include "bench/bench_interaction.h"
#include "bench/bench_main.h"
#include "canvas/canvas_view.h"
#include "canvas/item_canvas.h"
#include "canvas/layering.h"
#include "canvas/world.h"
#include "elements/box_types.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/registry.h"
#include "elements/element_text_edits.h"
#include "interaction/element_drag.h"
#include "interaction/text_search.h"
#include "platform/platform.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zv;

constexpr int kBoxes = 2000;
constexpr int kColumns = 40;
constexpr double kColumnPitch = 240;  // logical units
constexpr double kRowPitch = 700;     // a box of 18 short fields is about 630 tall

QString short_value(int box, std::size_t field) {
    switch (field % 4) {
    case 0: return QString("Station %1").arg(box);
    case 1: return QString("%1 s").arg(20 + (box + field) % 70);
    case 2: return QString("%1 MA").arg(1 + box % 4);
    default: return QString("%1 %").arg(80 + (box + field) % 20);
    }
}

// Counts what the viewport paints, to show how much of the view a step repaints.
class PaintProbe : public QObject {
public:
    long long pixels = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += 1LL * r.width() * r.height();
        }
        return false;
    }
};

// The diagram, its world and a view showing the middle of it.
struct Diagram : bench::BenchDiagram {
    WorldState& world = diagram.world;
    Registries& registries = diagram.registries;
    canvas::CanvasView view{canvas};
    PaintProbe probe;
    std::string dragged;

    Diagram() {
        const int rows = (kBoxes + kColumns - 1) / kColumns;
        world.canvas_width_log = kColumns * kColumnPitch + 200;
        world.canvas_height_log = rows * kRowPitch + 200;
        _draw_grid(canvas, world);
        for (int i = 0; i < kBoxes; ++i) {
            const double x = 40 + (i % kColumns) * kColumnPitch, y = 40 + (i / kColumns) * kRowPitch;
            const std::string tag = _create_box(ctx, "production", x, y).element_tag;
            BoxRecord& box = *registries.boxes.find(i + 1);
            for (std::size_t f = 0; f < production_fields().size(); ++f)
                box.dict_box_field_values.insert_or_assign(production_fields()[f].field_id, short_value(i + 1, f));
            _update_all_4_port_elements_canvas_geometry(ctx, tag);
        }
        canvas.apply_layering_now();

        // A box in the middle of the diagram, in the middle of the view.
        const int middle = (rows / 2) * kColumns + kColumns / 2;
        dragged = make_element_tag(ElementKind::box, middle + 1);
        const BoxRecord& box = *registries.boxes.find(middle + 1);
        view.resize(1600, 1000);
        view.set_scroll_region(world_scroll_region(world));
        view.show();
        view.xview_moveto((box.dict_box_log_x - 700) / world.canvas_width_log);
        view.yview_moveto((box.dict_box_log_y - 200) / world.canvas_height_log);
        view.viewport()->installEventFilter(&probe);
        settle();
    }

    // 20 material flows docked at the dragged box (five per port), and an
    // information flow docked at the top port of each of them.
    void dock_flows() {
        const BoxRecord& box = *registries.boxes.find(_split_element_tag(dragged)->id);
        for (int i = 0; i < 20; ++i) {
            const ItemId port = box.dict_box_ports[static_cast<std::size_t>(i % 4)];
            const double x = box.dict_box_log_x - 300 - 20 * i, y = box.dict_box_log_y + 20 * i;
            const int material = _create_connector(ctx, "push_material_connector", x, y, x + 160, y);
            register_docked_end(ctx, port, {material, ConnectorEnd::end});
            _move_connector_end_to_port(ctx, material, ConnectorEnd::end, port);
            const ItemId top = registries.connectors.find(material)->dict_connector_ports[0];
            const int info = _create_connector(ctx, "push_info_connector", x - 200, y - 100, x - 40, y - 100);
            register_docked_end(ctx, top, {info, ConnectorEnd::end});
            _move_connector_end_to_port(ctx, info, ConnectorEnd::end, top);
        }
        canvas.apply_layering_now();
        settle();
    }

    // One drag motion with the docked ends following.
    void step_with_flows(bool forth) {
        step(forth);
        _update_all_connected_connectors(ctx, _get_all_4_port_elements_ports(registries, dragged));
        canvas.apply_layering_now();
    }

    // Runs the event loop until the view has painted what is pending.
    void settle() { QApplication::processEvents(); }

    // One drag motion: the box moves by one grid step and back again.
    void step(bool forth) {
        const BoxRecord& box = *registries.boxes.find(_split_element_tag(dragged)->id);
        const double dx = forth ? GRID_SIZE : -GRID_SIZE;
        _set_all_4_port_elements_log_position(registries, dragged, box.dict_box_log_x + dx, box.dict_box_log_y);
        _update_all_4_port_elements_canvas_geometry(ctx, dragged);
        canvas.apply_layering_now();
    }
};

Diagram& diagram() { return bench::made_once<Diagram>(); }

enum Paint { kModelOnly, kViewRepaints, kWholeView };

void BM_DragStep(benchmark::State& state) {
    Diagram& d = diagram();
    const auto paint = static_cast<Paint>(state.range(0));
    d.settle();
    d.probe.pixels = 0;
    d.probe.paints = 0;
    bool forth = false;
    for (auto _ : state) {
        forth = !forth;
        d.step(forth);
        if (paint == kWholeView) d.view.repaint_now();
        if (paint != kModelOnly) d.settle();
    }
    d.settle();  // after the timed loop: leave nothing pending for the next run
    const double steps = static_cast<double>(state.iterations());
    state.counters["items"] = static_cast<double>(d.canvas.item_count());
    if (paint != kModelOnly) {
        state.counters["paints/step"] = d.probe.paints / steps;
        state.counters["kpx/step"] = d.probe.pixels / steps / 1000.0;
    }
    state.SetLabel(paint == kModelOnly ? "model only" : paint == kViewRepaints ? "view repaints" : "whole view");
}
BENCHMARK(BM_DragStep)->Arg(kModelOnly)->Arg(kViewRepaints)->Arg(kWholeView)->Unit(benchmark::kMillisecond);

void BM_DragStepWithFlows(benchmark::State& state) {
    Diagram& d = diagram();
    static const bool docked = [&] {
        std::cout.setstate(std::ios::failbit);
        d.dock_flows();
        std::cout.clear();
        return true;
    }();
    (void)docked;
    const auto paint = static_cast<Paint>(state.range(0));
    d.settle();
    bool forth = false;
    for (auto _ : state) {
        forth = !forth;
        d.step_with_flows(forth);
        if (paint != kModelOnly) d.settle();
    }
    d.settle();
    state.counters["connectors"] = static_cast<double>(d.registries.connectors.size());
    state.SetLabel(paint == kModelOnly ? "model only" : "view repaints");
}
// Registered after BM_DragStep: the flows stay docked once made.
BENCHMARK(BM_DragStepWithFlows)->Arg(kModelOnly)->Arg(kViewRepaints)->Unit(benchmark::kMillisecond);

// 20,000 elements with the search on, and a drag of a box in the middle
// begun as a press on it begins it.
struct SearchScene : bench::BenchInteraction {
    std::string dragged;
    QPointF press;

    SearchScene() {
        constexpr int boxes = 10000;
        std::cout.setstate(std::ios::failbit);
        bench::add_filled_boxes_with_flows(*this, boxes, [](int i, const FieldDefinition& field) {
            return QString("Wert %1 für %2").arg(i).arg(QString::fromStdString(field.field_name));
        });
        for (const int id : diagram.registries.connectors.keys())
            _set_connector_labels(elements, id, std::vector<QString>(4, QString("Fluss %1").arg(id)), false);
        std::cout.clear();
        canvas.apply_layering_now();
        const int middle = boxes / 2 + 20;
        dragged = make_element_tag(ElementKind::box, middle);
        const BoxRecord& box = *diagram.registries.boxes.find(middle);
        press = {box.dict_box_log_x + 20, box.dict_box_log_y + 20};
    }

    std::size_t matches() const { return session.search.search_highlight_matches.size(); }
};

void BM_DragStepSearchOn(benchmark::State& state) {
    SearchScene& s = bench::made_once<SearchScene>();
    _on_search_text_changed(s.ictx, "zeit");  // some fields of every box, besides the flows' labels
    const std::size_t matched = s.matches();
    start_all_4_port_elements_drag(s.ictx, s.dragged, s.press.x(), s.press.y());
    std::cout.setstate(std::ios::failbit);
    bool forth = false;
    for (auto _ : state) {
        forth = !forth;
        apply_drag_motion(s.ictx, s.press.x() + (forth ? GRID_SIZE : 2 * GRID_SIZE), s.press.y(), false);
        s.canvas.apply_layering_now();
    }
    std::cout.clear();
    state.counters["elements"] = static_cast<double>(s.diagram.registries.boxes.size() + s.diagram.registries.connectors.size());
    state.counters["matches"] = static_cast<double>(matched);
    state.counters["matches after"] = static_cast<double>(s.matches());
    commit_drag(s.ictx);
    _on_search_text_changed(s.ictx, "");
    state.SetLabel("search on, model only");
}
BENCHMARK(BM_DragStepSearchOn)->Unit(benchmark::kMillisecond);

// For comparison: the same step followed by the search over the whole
// diagram, as every step did before.
void BM_DragStepFullSearch(benchmark::State& state) {
    SearchScene& s = bench::made_once<SearchScene>();
    _on_search_text_changed(s.ictx, "zeit");
    start_all_4_port_elements_drag(s.ictx, s.dragged, s.press.x(), s.press.y());
    std::cout.setstate(std::ios::failbit);
    bool forth = false;
    for (auto _ : state) {
        forth = !forth;
        apply_drag_motion(s.ictx, s.press.x() + (forth ? GRID_SIZE : 2 * GRID_SIZE), s.press.y(), false);
        _refresh_search_after_geometry_update(s.ictx);
        s.canvas.apply_layering_now();
    }
    std::cout.clear();
    commit_drag(s.ictx);
    _on_search_text_changed(s.ictx, "");
    state.SetLabel("search on, whole search per step");
}
BENCHMARK(BM_DragStepFullSearch)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
