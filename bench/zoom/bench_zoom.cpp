// One zoom step of a full value stream: 2,000 production boxes with every
// field filled, 2,000 material flows docked box to box, 500 rhombs with
// their symbols, 200 meanders with 20 sums adding them up, 50 frames and 20
// swimlanes. A step is what the zoom does to the elements: the geometry
// update of every element in registry order, every docked end put back on its
// port, then the one layering pass.
//
//   build/bench_zoom
//
// Goal: at most 200 ms per step.

#include "bench/bench_box_services.h"
#include "bench/bench_main.h"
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

#include <iostream>
#include <memory>

namespace {

using namespace zv;

constexpr int kBoxes = 2000;
constexpr int kColumns = 40;
constexpr double kColumnPitch = 240;
constexpr double kRowPitch = 700;

struct FullDiagram : bench::BenchDiagram {
    SymbolImages symbols;

    FullDiagram() {
        WorldState& world = diagram.world;  // the boxes below size it
        ctx.symbols = &symbols;
        bench::add_filled_boxes_with_flows(*this, kBoxes, [](int i, const FieldDefinition& field) {
            return QString("Wert %1 von %2").arg(i).arg(QString::fromStdString(field.field_name));
        });
        _draw_grid(canvas, world);  // for the world the boxes needed
        for (int i = 0; i < 500; ++i)
            _create_rhomb(ctx, i % 2 ? "rhomb_material" : "rhomb_information", 180 + (i % kColumns) * kColumnPitch,
                          640 + (i / kColumns) * kRowPitch);
        for (int i = 0; i < 200; ++i) {
            const int m = _create_meander(ctx, i % 2 ? "meander_up" : "meander_down", 60 + (i % 40) * 220,
                                          world.canvas_height_log - 200 - (i / 40) * 80);
            diagram.registries.meanders.find(m)->dict_meander_text = i % 3 ? QString("%1,5").arg(i) : "=2*3";
        }
        for (int i = 0; i < 20; ++i) {
            const int s = _create_meander_sum(ctx, 60 + i * 220, world.canvas_height_log - 100);
            MeanderSumRecord& sum = *diagram.registries.meander_sums.find(s);
            for (int m = 1; m <= 10; ++m) sum.dict_meander_sum_auto_top_meander_ids.push_back(i * 10 + m);
        }
        for (int i = 0; i < 50; ++i) _create_frame(ctx, 40 + (i % 10) * 960, 40 + (i / 10) * 6800);
        for (int i = 0; i < 20; ++i) _create_swimlane(ctx, 0, 20 + i * 1740);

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
        diagram.world.zoom_level = in ? 1.1 : 1.0;
        relayout_all_elements(ctx);
        canvas.apply_layering_now();
    }
};

FullDiagram& diagram() { return bench::made_once<FullDiagram>(); }

void BM_ZoomStep(benchmark::State& state) {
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
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
