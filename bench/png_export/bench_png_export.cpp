// The PNG export as the user waits for it: the export command of the real
// window (its file choice answered) from the call to the written PNG and the
// outcome's message: the area, the PostScript, Ghostscript at 300 dpi in its
// own process, the finished file put in place. The document is opened
// through the open command (four production boxes with every field filled,
// four flows docked box to box, a node and a marker of every ten elements).
//
//   build/bench_png_export
//
// - BM_PngExportTypicalMap: a typical map of 50 elements.
// - BM_PngExport2000Boxes: 2,000 boxes (with their 2,000 flows, 500 nodes and
//   500 markers: 5,000 elements).
// - BM_PngExportOfSize: ZV_BENCH_ELEMENTS elements (default 1,000).
// The window keeps responding while Ghostscript runs; the figure is the
// time until the PNG is there.

#include "bench/bench_main.h"
#include "bench/bench_window.h"

#include <QFileInfo>

#include <chrono>
#include <iostream>
#include <memory>

namespace {

using namespace zv;

void export_png(benchmark::State& state, bench::DocumentSize size) {
    bench::WindowScene w(size);
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state) {
        QFile::remove(w.export_path);
        w.last_message.clear();
        w.tool->_export_to_png();
        while (w.tool->png_export_running()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        if (!QFileInfo::exists(w.export_path)) {
            std::cout.clear();
            state.SkipWithError(("no PNG written: " + w.last_message.toStdString()).c_str());
            return;
        }
    }
    std::cout.clear();
    state.counters["elements"] = size.elements();
    state.counters["PNG MB"] = QFileInfo(w.export_path).size() / 1e6;
}

// 20 boxes, 20 flows, 5 nodes, 5 markers.
void BM_PngExportTypicalMap(benchmark::State& state) {
    export_png(state, bench::document_of(50));
    state.SetLabel("typical map of 50 elements");
}
BENCHMARK(BM_PngExportTypicalMap)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PngExport2000Boxes(benchmark::State& state) {
    export_png(state, bench::DocumentSize{2000, 500});
    state.SetLabel("2,000 boxes, 5,000 elements");
}
BENCHMARK(BM_PngExport2000Boxes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PngExportOfSize(benchmark::State& state) {
    export_png(state, bench::document_of(bench::elements_wanted(1000)));
    state.SetLabel("ZV_BENCH_ELEMENTS elements");
}
BENCHMARK(BM_PngExportOfSize)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
