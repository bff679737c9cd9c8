// One motion step of a box drag.
//
//   build/bench_drag       (ZV_BENCH_ELEMENTS sets the diagram's size)
//
// Through the real window (the document opened through the open command: of
// every ten elements four production boxes with all fields filled, four
// flows docked box to box, a node and a marker; a press on a box in the
// view, then one mouse move per step delivered to the view as the toolkit
// delivers it, until the view has painted what the step changed):
// - BM_DragStepSearchOn: with the search on ("zeit", several fields of every
//   box); default 20,000 elements.
// - BM_DragStepSearchOff: the same without the search.
// - BM_DragStepRatio: the search-on step at 1,000 and at 20,000 elements
//   (fixed sizes), and the ratio of the two. Goal: at most 2.
// Goal: at most 2 ms per step.
//
// Unit benchmarks, below the window's event handlers:
// - BM_DragStep: 2,000 production boxes (ZV_BENCH_ELEMENTS of them) whose 18
//   fields hold short texts, shown by a 1600 x 1000 canvas view. A step sets
//   the box's logical position, runs its geometry update, applies the
//   layering pass; "model only" stops there, "view repaints" lets the view
//   paint what the change made dirty, "whole view" repaints the viewport.
// - BM_DragStepWithFlows: the same box with 20 material connectors docked at
//   its ports and an information connector docked at each of theirs.
// - BM_DragStepSearchOnUnit and BM_DragStepFullSearch: the element drag's
//   start and motion functions among 20,000 elements with the search on,
//   re-applying the search to what the step re-laid, or (for comparison) to
//   the whole diagram.

#include "bench/bench_box_services.h"
#include "bench/bench_interaction.h"
#include "bench/bench_main.h"
#include "bench/bench_window.h"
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

#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zv;

const int kBoxes = bench::elements_wanted(2000);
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
        const int boxes = bench::elements_wanted(20000) / 2;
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

void BM_DragStepSearchOnUnit(benchmark::State& state) {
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
BENCHMARK(BM_DragStepSearchOnUnit)->Unit(benchmark::kMillisecond);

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

// The real window with a box in the middle of the diagram in view.
struct DragWindow : bench::WindowScene {
    int box_id = 1;
    QPoint at;  // where the press on the box lands in the viewport

    explicit DragWindow(int elements) : WindowScene(bench::document_of(elements)) {
        box_id = std::min(size.boxes, size.boxes / 2 + 20);
        const BoxRecord& box = this->box();
        scroll_to({box.dict_box_log_x, box.dict_box_log_y});
    }
    const BoxRecord& box() { return *tool->registries().boxes.find(box_id); }

    void search_for(const QString& term) {
        tool->header().search_entry()->setText(term);
        bench::paint_pending();
    }
    std::size_t matches() const { return tool->session().search.search_highlight_matches.size(); }

    // The press that begins the drag; false when it did not take the box.
    bool begin_drag() {
        const double zoom = tool->world().zoom_level;
        at = window_point({(box().dict_box_log_x + 20) * zoom, (box().dict_box_log_y + 20) * zoom});
        if (!viewport()->rect().contains(at)) {
            std::cerr << "the box is out of view at " << at.x() << "," << at.y() << std::endl;
            return false;
        }
        press(at);
        bench::paint_pending();
        const double x = box().dict_box_log_x;
        step(true);
        step(false);
        return box().dict_box_log_x != x;
    }
    // One motion step: the pointer one grid step to the right of the press
    // and two, in turn, and the repaint of what it changed.
    void step(bool forth) {
        move(at + QPoint(forth ? int(GRID_SIZE) : int(2 * GRID_SIZE), 0));
        bench::paint_pending();
    }
    // Back where the press was, so that the next drag finds the box there.
    void end_drag() {
        move(at);
        release(at);
        bench::paint_pending();
    }
};

void drag_steps(benchmark::State& state, DragWindow& w, const char* label) {
    if (!w.begin_drag()) {
        state.SkipWithError("the press did not begin a drag of the box in view");
        return;
    }
    const int paints_before = w.paints.paints;
    bool forth = false;
    for (auto _ : state) {
        forth = !forth;
        w.step(forth);
    }
    const double paints = double(w.paints.paints - paints_before) / double(state.iterations());
    w.end_drag();
    state.counters["elements"] = w.size.elements();
    state.counters["matches"] = static_cast<double>(w.matches());
    state.counters["paints/step"] = paints;
    state.SetLabel(label);
}

DragWindow& drag_window() {
    struct Scene : DragWindow {
        Scene() : DragWindow(bench::elements_wanted(20000)) {}
    };
    return bench::made_once<Scene>();
}

void BM_DragStepSearchOn(benchmark::State& state) {
    DragWindow& w = drag_window();
    w.search_for("zeit");
    drag_steps(state, w, "window, search on, with the repaint");
    w.search_for("");
}
BENCHMARK(BM_DragStepSearchOn)->Unit(benchmark::kMillisecond);

void BM_DragStepSearchOff(benchmark::State& state) {
    DragWindow& w = drag_window();
    w.search_for("");
    drag_steps(state, w, "window, search off, with the repaint");
}
BENCHMARK(BM_DragStepSearchOff)->Unit(benchmark::kMillisecond);

// The median of `steps` search-on drag steps in a fresh window of `elements`.
double median_step_ms(int elements, int steps) {
    DragWindow w(elements);
    w.search_for("zeit");
    if (!w.begin_drag()) return -1;
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        w.step(i % 2 == 0);
        times.push_back(bench::ms_since(start));
    }
    w.end_drag();
    std::nth_element(times.begin(), times.begin() + steps / 2, times.end());
    return times[std::size_t(steps / 2)];
}

// A step that changes one box costs the same in a small and a large diagram.
void BM_DragStepRatio(benchmark::State& state) {
    for (auto _ : state) {
        const double small = median_step_ms(1000, 400);
        const double large = median_step_ms(20000, 400);
        if (small <= 0 || large <= 0) {
            state.SkipWithError("the press did not begin a drag of the box");
            return;
        }
        state.SetIterationTime(large / 1000.0);
        state.counters["ms at 1k"] = small;
        state.counters["ms at 20k"] = large;
        state.counters["ratio"] = large / small;
    }
    state.SetLabel("window, search on, median of 400 steps; goal ratio <= 2");
}
BENCHMARK(BM_DragStepRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
