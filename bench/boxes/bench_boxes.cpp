// One zoom step over a large diagram: 2,000 production boxes whose 18 fields
// all hold a sentence, re-laid at the new zoom (every field text recreated and
// wrapped), followed by the one layering pass the canvas owes afterwards.
//
//   build/bench_boxes
//
// Goal: one zoom-step re-layout of all boxes in at most 150 ms.

#include "bench/bench_box_services.h"
#include "bench/bench_main.h"
#include "canvas/item_canvas.h"
#include "canvas/layering.h"
#include "elements/box_types.h"
#include "elements/boxes.h"
#include "elements/relayout.h"
#include "platform/platform.h"

#include <QApplication>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zv;

const int kBoxes = bench::elements_wanted(2000);
constexpr int kColumns = 40;

const QString kSentence = "Montage des vorderen Gehäuses an Station drei mit zwei Mitarbeitern";

// A diagram of filled boxes.
struct Diagram : bench::BenchDiagram {
    Diagram() {
        for (int i = 0; i < kBoxes; ++i) {
            const std::string tag =
                _create_box(ctx, "production", (i % kColumns) * 240.0, (i / kColumns) * 600.0).element_tag;
            BoxRecord& box = *diagram.registries.boxes.find(i + 1);
            for (const FieldDefinition& field : production_fields())
                box.dict_box_field_values.insert_or_assign(field.field_id, kSentence);
            _update_all_4_port_elements_canvas_geometry(ctx, tag);
        }
        canvas.apply_layering_now();
    }
};

void BM_ZoomStepRelayout(benchmark::State& state) {
    static const auto diagram = [] {
        std::cout.setstate(std::ios::failbit);  // 2,000 creation lines are not the point here
        auto made = std::make_unique<Diagram>();
        std::cout.clear();
        return made;
    }();
    bool zoomed_in = false;
    for (auto _ : state) {
        zoomed_in = !zoomed_in;
        diagram->world.zoom_level = zoomed_in ? 1.1 : 1.0;
        relayout_all_elements(diagram->ctx);
        diagram->canvas.apply_layering_now();
    }
    state.counters["items"] = static_cast<double>(diagram->canvas.item_count());
}
BENCHMARK(BM_ZoomStepRelayout)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
