// One zoom step.
//
//   build/bench_zoom       (ZV_BENCH_ELEMENTS sets the diagram's size)
//
// BM_ZoomStep: the real window with the document opened through the open
// command (of every ten elements four production boxes with every field
// filled, four flows docked box to box, a node and a marker; default 5,000),
// one notch of the wheel with Control held delivered to the view, which runs
// the zoom command (zoom text, grid, scroll region, the re-layout of every
// element, the search refresh), until the view has painted. The steps sweep
// 30 % -> 150 % -> 30 % one notch at a time, so a level comes back only
// every 24 steps and never alternates with one other.
// BM_ZoomStepSearchOn: the same with the search on ("zeit").
// BM_ZoomStepFirstVisits: the same step at levels the session has not shown
// yet (a fresh window, 100 % -> 150 % -> 30 %).
// Goal: at most 250 ms at 20,000 elements.
//
// BM_ZoomRelayoutUnit (unit benchmark, below the command: no grid, scroll
// region, search or paint, and two levels in turn): a diagram with every
// element kind (by default 2,000 production boxes with every field filled,
// 2,000 material flows docked box to box, 500 rhombs with their symbols,
// 200 meanders with 20 sums adding them up, 50 frames and 20 swimlanes; all
// scaled to ZV_BENCH_ELEMENTS): the geometry update of every element in
// registry order, every docked end put back on its port, the layering pass.

#include "bench/bench_box_services.h"
#include "bench/bench_main.h"
#include "bench/bench_window.h"
#include "canvas/layering.h"
#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/relayout.h"
#include "elements/rhombs.h"
#include "elements/swimlanes.h"
#include "elements/symbols.h"

#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <set>

namespace {

using namespace zv;

// The default diagram's 4,790 elements, scaled to the size asked for.
constexpr int kDefaultElements = 4790;
int scaled(int count) { return std::max(1, int(double(count) * bench::elements_wanted(kDefaultElements) / kDefaultElements)); }
constexpr int kColumns = 40;
constexpr double kColumnPitch = 240;
constexpr double kRowPitch = 700;

struct FullDiagram : bench::BenchDiagram {
    SymbolImages symbols;

    FullDiagram() {
        ctx.symbols = &symbols;
        bench::add_filled_boxes_with_flows(*this, scaled(2000), [](int i, const FieldDefinition& field) {
            return QString("Wert %1 von %2").arg(i).arg(QString::fromStdString(field.field_name));
        });
        _draw_grid(canvas, world);  // for the world the boxes needed
        for (int i = 0; i < scaled(500); ++i)
            _create_rhomb(ctx, i % 2 ? "rhomb_material" : "rhomb_information", 180 + (i % kColumns) * kColumnPitch,
                          640 + (i / kColumns) * kRowPitch);
        for (int i = 0; i < 10 * scaled(20); ++i) {
            const int m = _create_meander(ctx, i % 2 ? "meander_up" : "meander_down", 60 + (i % 40) * 220,
                                          world.canvas_height_log - 200 - (i / 40) * 80);
            diagram.registries.meanders.find(m)->dict_meander_text = i % 3 ? QString("%1,5").arg(i) : "=2*3";
        }
        for (int i = 0; i < scaled(20); ++i) {
            const int s = _create_meander_sum(ctx, 60 + i * 220, world.canvas_height_log - 100);
            MeanderSumRecord& sum = *diagram.registries.meander_sums.find(s);
            for (int m = 1; m <= 10; ++m) sum.dict_meander_sum_auto_top_meander_ids.push_back(i * 10 + m);
        }
        for (int i = 0; i < scaled(50); ++i) _create_frame(ctx, 40 + (i % 10) * 960, 40 + (i / 10) * 6800);
        for (int i = 0; i < scaled(20); ++i) _create_swimlane(ctx, 0, 20 + i * 1740);

        bench::add_symbol_masters(diagram.registries, symbols);
        relayout_all_elements(ctx);
        for (const auto& [id, sum] : diagram.registries.meander_sums) {
            _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_top);
            _refresh_meander_sum_display_fields(ctx, id);
            _update_meander_sum_fields(ctx, id);
        }
        canvas.apply_layering_now();
    }

    void zoom_step(bool in) {
        world.zoom_level = in ? 1.1 : 1.0;
        relayout_all_elements(ctx);
        canvas.apply_layering_now();
    }
};

FullDiagram& diagram() { return bench::made_once<FullDiagram>(); }

void BM_ZoomRelayoutUnit(benchmark::State& state) {
    FullDiagram& d = diagram();
    d.zoom_step(true);  // the scaled symbols of both zooms are cached, as after the first steps of a session
    d.zoom_step(false);
    bool in = false;
    for (auto _ : state) {
        in = !in;
        d.zoom_step(in);
    }
    state.counters["items"] = static_cast<double>(d.canvas.item_count());
}
BENCHMARK(BM_ZoomRelayoutUnit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct ZoomWindow : bench::WindowScene {
    ZoomWindow() : WindowScene(bench::document_of(bench::elements_wanted(5000))) {}
};

void zoom_steps(benchmark::State& state, bool search_on) {
    ZoomWindow& w = bench::made_once<ZoomWindow>();
    w.tool->header().search_entry()->setText(search_on ? "zeit" : "");
    bench::paint_pending();
    std::cout.setstate(std::ios::failbit);
    bool in = false;  // from 100 % down to 30 % first
    const int paints_before = w.paints.paints;
    for (auto _ : state) {
        const double level = w.tool->world().zoom_level;
        if (level >= ZOOM_MAX - 1e-9) in = false;
        if (level <= ZOOM_MIN + 1e-9) in = true;
        w.control_wheel(in);
        bench::paint_pending();
        if (std::abs(w.tool->world().zoom_level - level) < 1e-9) state.SkipWithError("the wheel did not zoom");
    }
    std::cout.clear();
    state.counters["elements"] = w.size.elements();
    state.counters["items"] = static_cast<double>(w.tool->canvas().item_count());
    state.counters["paints/step"] = double(w.paints.paints - paints_before) / double(state.iterations());
    state.counters["matches"] = double(w.tool->session().search.search_highlight_matches.size());
    w.tool->header().search_entry()->setText("");
    bench::paint_pending();
}

void BM_ZoomStep(benchmark::State& state) {
    zoom_steps(state, false);
    state.SetLabel("window: Control+wheel, 30 % <-> 150 %, with the repaint");
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same with the search on ("zeit", several fields of every box), which
// the zoom re-applies to the texts it laid out anew.
void BM_ZoomStepSearchOn(benchmark::State& state) {
    zoom_steps(state, true);
    state.SetLabel("window: Control+wheel, search on, with the repaint");
}
BENCHMARK(BM_ZoomStepSearchOn)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Every level met for the first time in the session: a fresh window zoomed
// from 100 % up to 150 %, then down to 30 %, the mean of the 12 steps.
void BM_ZoomStepFirstVisits(benchmark::State& state) {
    for (auto _ : state) {
        ZoomWindow w;
        std::cout.setstate(std::ios::failbit);
        double total = 0;
        int steps = 0;
        std::set<long> shown{std::lround(w.tool->world().zoom_level * 10)};
        for (const bool in : {true, false}) {
            for (;;) {
                const double level = w.tool->world().zoom_level;
                if ((in && level >= ZOOM_MAX - 1e-9) || (!in && level <= ZOOM_MIN + 1e-9)) break;
                // On the way down, the levels above 100 % were shown on the way up: not timed.
                const bool fresh = !shown.count(std::lround(level * 10) + (in ? 1 : -1));
                const auto start = std::chrono::steady_clock::now();
                w.control_wheel(in);
                bench::paint_pending();
                if (!fresh) continue;
                total += bench::ms_since(start);
                ++steps;
                shown.insert(std::lround(w.tool->world().zoom_level * 10));
            }
        }
        std::cout.clear();
        state.SetIterationTime(total / steps / 1000.0);
        state.counters["steps"] = steps;
        state.counters["elements"] = w.size.elements();
    }
    state.SetLabel("window: every level for the first time, mean per step");
}
BENCHMARK(BM_ZoomStepFirstVisits)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
