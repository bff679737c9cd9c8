// One motion step of a group drag: 500 selected production boxes in a
// diagram of 5,000 elements (3,500 boxes, 1,000 connectors docked between
// neighbouring boxes, 500 markers fixed to box corners). Of the selected
// boxes, 100 carry a fixed marker, and connectors dock between selected
// boxes and from selected to unselected ones, so a step also moves fixed
// markers and docked ends. The step goes through the dispatcher's motion
// handler: the group moves 20 canvas units right and back.
//
//   build/bench_group_drag
//
// Variants: "model only" stops after the step (the layering pass stays
// requested); "with layering" also applies the one layering pass the canvas
// runs before painting; "view repaints" also lets a 1600 x 1000 canvas view,
// which shows the top left of the selection, paint what the step made dirty,
// through the event loop as it does while the user drags.
// Goal: at most 8 ms per motion step.
//
// BM_GroupDragStepSearchOn: the same step while the search is on, its term
// in several field labels of every box; the step
// re-applies the search only to what it re-laid.

#include "bench/bench_box_services.h"
#include "bench/bench_interaction.h"
#include "bench/bench_main.h"
#include "canvas/canvas_view.h"
#include "canvas/layering.h"
#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/registry.h"
#include "elements/round_elements.h"
#include "interaction/interaction_context.h"
#include "interaction/pointer_dispatch.h"
#include "interaction/selection.h"
#include "interaction/text_search.h"

#include <QApplication>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zv;

// 5,000 elements unless ZV_BENCH_ELEMENTS asks for another total (at least
// 1,000, so that the 500 selected boxes fit): 70 % boxes, 20 % connectors,
// 10 % fixed markers.
const int kElements = bench::elements_wanted(5000, 1000);
const int kBoxes = kElements * 7 / 10;
const int kConnectors = kElements / 5;
const int kMarkers = kElements / 10;
constexpr int kColumns = 50;
constexpr int kSelectedRows = 10;  // 10 rows of 50: 500 boxes
constexpr double kColumnPitch = 300;
constexpr double kRowPitch = 700;  // a production box with its fields is under 650 tall

PointerEvent at(double x, double y) {
    PointerEvent e;
    e.canvas = {x, y};
    return e;
}

struct Scene : bench::BenchInteraction {
    PointerDispatcher dispatcher{ictx};
    Registries& registries = diagram.registries;
    canvas::CanvasView view{canvas};
    QPointF press;

    Scene() {
        const int rows = (kBoxes + kColumns - 1) / kColumns;
        world.canvas_width_log = kColumns * kColumnPitch + 200;
        world.canvas_height_log = rows * kRowPitch + 200;
        _draw_grid(canvas, world);
        for (int i = 0; i < kBoxes; ++i)
            _create_box(elements, "production", 40 + (i % kColumns) * kColumnPitch, 40 + (i / kColumns) * kRowPitch);

        // Connectors from a box's right port to its right neighbour's left
        // port, row by row from the top: the first 441 lie inside the
        // selected rows, the next 50 run down from the last selected row to
        // the boxes below it, the rest lie between unselected boxes.
        int made = 0;
        const auto dock = [&](int c, ConnectorEnd end, ItemId port) {
            register_docked_end(elements, port, {c, end});
            _move_connector_end_to_port(elements, c, end, port);
        };
        for (int i = 0; made < kConnectors && i < kBoxes; ++i) {
            const bool last_column = i % kColumns == kColumns - 1;
            const int row = i / kColumns;
            // From the last selected row, connectors go down to the next row.
            const int target = row == kSelectedRows - 1 ? i + kColumns : last_column ? -1 : i + 1;
            if (target < 0 || target >= kBoxes) continue;
            const BoxRecord& from = *registries.boxes.find(i + 1);
            const BoxRecord& to = *registries.boxes.find(target + 1);
            const int c = _create_connector(elements, "push_material_connector", 0, 0, 100, 0);
            dock(c, ConnectorEnd::start, from.dict_box_ports[row == kSelectedRows - 1 ? 2 : 1]);
            dock(c, ConnectorEnd::end, to.dict_box_ports[row == kSelectedRows - 1 ? 0 : 3]);
            ++made;
        }

        // Markers fixed to north-west box corners: 100 on every fifth
        // selected box, the others on every seventh box below the selection.
        for (int m = 0; m < kMarkers; ++m) {
            const int box_id = m < 100 ? 1 + m * 5 : kSelectedRows * kColumns + 1 + (m - 100) * 7;
            const std::string tag = _create_marker(elements, "pacemaker", 20, 20);
            const int marker_id = _split_element_tag(tag)->id;
            _fix_marker_to_point(elements, marker_id, {ElementKind::box, box_id, "NW"});
            _update_all_4_port_elements_canvas_geometry(elements, tag);
        }
        canvas.apply_layering_now();

        view.resize(1600, 1000);
        view.set_scroll_region(world_scroll_region(world));
        view.show();
        settle();
        select_and_press();
    }

    // Runs the event loop until the view has painted what is pending.
    void settle() { QApplication::processEvents(); }

    // The selection: the boxes of the first ten rows, as the rubber band
    // would take them; then the press on the first of them.
    void select_and_press() {
        std::vector<ItemId> items;
        for (int i = 0; i < kSelectedRows * kColumns; ++i) items.push_back(registries.boxes.find(i + 1)->dict_box_shape_id);
        _set_selection(ictx, items);
        const QRectF first = *canvas.bbox(registries.boxes.find(1)->dict_box_shape_id);
        press = first.center();
        dispatcher._on_canvas_button_press(at(press.x(), press.y()));
        canvas.apply_layering_now();
    }

    int selected_markers() const {
        int n = 0;
        for (const auto& [id, m] : registries.markers)
            if (m.dict_marker_fix_target_id && *m.dict_marker_fix_target_id <= kSelectedRows * kColumns) ++n;
        return n;
    }
};

Scene& scene() { return bench::made_once<Scene>(); }

void BM_GroupDragStep(benchmark::State& state) {
    Scene& s = scene();
    const int variant = static_cast<int>(state.range(0));
    bool forth = false;
    s.settle();
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state) {
        forth = !forth;
        // Past the threshold both ways: the group goes 40 right, then back to 20.
        s.dispatcher._on_canvas_motion(at(s.press.x() + (forth ? 40 : 20), s.press.y()));
        if (variant >= 1) s.canvas.apply_layering_now();
        if (variant == 2) s.settle();
    }
    std::cout.clear();
    s.settle();
    state.counters["selected"] = static_cast<double>(s.session.selection.group_drag.elements.size());
    state.counters["fixed markers moved"] = s.selected_markers();
    state.counters["items"] = static_cast<double>(s.canvas.item_count());
    state.SetLabel(variant == 0 ? "model only" : variant == 1 ? "with layering" : "view repaints");
}
BENCHMARK(BM_GroupDragStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_GroupDragStepSearchOn(benchmark::State& state) {
    Scene& s = scene();
    const QString term = "zeit";  // several field labels of every box
    _on_search_text_changed(s.ictx, term);
    const double matched = static_cast<double>(s.session.search.search_highlight_matches.size());
    bool forth = false;
    s.settle();
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state) {
        forth = !forth;
        s.dispatcher._on_canvas_motion(at(s.press.x() + (forth ? 40 : 20), s.press.y()));
        s.canvas.apply_layering_now();
    }
    std::cout.clear();
    s.settle();
    state.counters["matches"] = matched;
    state.counters["matches after"] = static_cast<double>(s.session.search.search_highlight_matches.size());
    _on_search_text_changed(s.ictx, "");
    state.SetLabel(("search on ('" + term + "'), with layering").toStdString());
}
BENCHMARK(BM_GroupDragStepSearchOn)->Unit(benchmark::kMillisecond);

// For comparison: the same step followed by the search over the whole
// diagram, as every step did before.
void BM_GroupDragStepFullSearch(benchmark::State& state) {
    Scene& s = scene();
    _on_search_text_changed(s.ictx, "zeit");
    bool forth = false;
    s.settle();
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state) {
        forth = !forth;
        s.dispatcher._on_canvas_motion(at(s.press.x() + (forth ? 40 : 20), s.press.y()));
        _refresh_search_after_geometry_update(s.ictx);
        s.canvas.apply_layering_now();
    }
    std::cout.clear();
    s.settle();
    _on_search_text_changed(s.ictx, "");
    state.SetLabel("search on, whole search per step");
}
BENCHMARK(BM_GroupDragStepFullSearch)->Unit(benchmark::kMillisecond);

// The work a gesture does once: the first step after the press, which puts
// the boxes, their fixed markers and the flows between them on the canvas
// lift, and the release, which sets them down and snaps every element to the
// grid. Each gesture leaves the group 40 further right.
void BM_GroupDragFirstStepAndRelease(benchmark::State& state) {
    Scene& s = scene();
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state) {
        state.PauseTiming();
        s.select_and_press();
        state.ResumeTiming();
        s.dispatcher._on_canvas_motion(at(s.press.x() + 40, s.press.y()));
        s.dispatcher._on_canvas_button_release(at(s.press.x() + 40, s.press.y()));
        s.canvas.apply_layering_now();
    }
    std::cout.clear();
    state.SetLabel("lift and release");
}

// For comparison: only the geometry updates of the 500 boxes, without the
// group drag around them (no markers, no docked ends).
void BM_SelectedBoxUpdatesOnly(benchmark::State& state) {
    Scene& s = scene();
    std::vector<std::string> tags;
    for (int i = 0; i < kSelectedRows * kColumns; ++i) tags.push_back(make_element_tag(ElementKind::box, i + 1));
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state)
        for (const std::string& tag : tags) _update_all_4_port_elements_canvas_geometry(s.elements, tag);
    std::cout.clear();
    state.SetLabel("500 box geometry updates");
}
BENCHMARK(BM_SelectedBoxUpdatesOnly)->Unit(benchmark::kMillisecond);
// Last: it ends the drag the benchmarks above keep going.
BENCHMARK(BM_GroupDragFirstStepAndRelease)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
