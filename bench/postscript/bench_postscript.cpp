// The PostScript of a whole diagram, as the PNG export writes it before
// Ghostscript runs: 2,000 production boxes with every field filled, 2,000
// material flows docked box to box with their symbols, 1,000 nodes and
// markers, and the grid beneath, written for the area around the elements.
//
//   build/bench_postscript
//   ZV_BENCH_POSTSCRIPT_FILE=page.eps build/bench_postscript   # also keeps the page
//
// Goal: at most 1 s per writing.

#include "bench/bench_box_services.h"
#include "bench/bench_main.h"
#include "canvas/postscript_writer.h"
#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/relayout.h"
#include "elements/round_elements.h"
#include "elements/symbols.h"
#include "export/png_export.h"

#include <QBuffer>
#include <QFile>

#include <iostream>
#include <memory>

namespace {

using namespace zv;

// 5,000 elements unless ZV_BENCH_ELEMENTS asks for another total.
const int kBoxes = bench::elements_wanted(5000) * 2 / 5;
const int kRoundElements = kBoxes / 2;
constexpr int kColumns = 40;
constexpr double kColumnPitch = 240;
constexpr double kRowPitch = 700;

struct FullDiagram : bench::BenchDiagram {
    SymbolImages symbols;

    FullDiagram() {
        ctx.symbols = &symbols;
        bench::add_filled_boxes_with_flows(*this, kBoxes, [](int i, const FieldDefinition& field) {
            return QString("Wert %1 für %2 (°C, ß)").arg(i).arg(QString::fromStdString(field.field_name));
        });
        _draw_grid(canvas, world);  // for the world the boxes needed
        for (int i = 0; i < kRoundElements; ++i) {
            const double x = 180 + (i % kColumns) * kColumnPitch, y = 600 + (i / kColumns) * kRowPitch;
            if (i % 2) _create_marker(ctx, "pacemaker", x, y);
            else _create_node(ctx, x, y);
        }

        bench::add_symbol_masters(diagram.registries, symbols);
        relayout_all_elements(ctx);
        canvas.apply_layering_now();
    }
};

FullDiagram& diagram() { return bench::made_once<FullDiagram>(); }

void BM_WritePostScript(benchmark::State& state) {
    FullDiagram& d = diagram();
    const QRectF area = *png_export_area(d.canvas).area;
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        if (!canvas::write_postscript(d.canvas, area, buffer, error)) state.SkipWithError(error.toStdString().c_str());
        bytes = buffer.size();
    }
    // For timing Ghostscript on the same page by hand.
    if (const QByteArray path = qgetenv("ZV_BENCH_POSTSCRIPT_FILE"); !path.isEmpty()) {
        QFile file(QString::fromLocal8Bit(path));
        QString error;
        if (!file.open(QIODevice::WriteOnly) || !canvas::write_postscript(d.canvas, area, file, error))
            std::cerr << "could not write " << path.constData() << "\n";
    }
    state.counters["items"] = static_cast<double>(d.canvas.item_count());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WritePostScript)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
