// The PDF and SVG export of a whole diagram: 2,000 production boxes with
// every field filled, 2,000 material flows docked box to box, 500 nodes and
// 500 markers (5,000 elements), opened in the main window as the open
// command opens it, written for the area the PNG export shows, the grid
// included, into memory.
//
//   build/bench_vector
//   ZV_BENCH_VECTOR_DOCUMENT=/tmp/map.qelt build/bench_vector   # keeps the document
//
// Goals: at most 1 s per PDF and per SVG.

#include "app/value_stream_tool.h"
#include "bench/bench_main.h"
#include "bench/bench_value_stream_file.h"
#include "export/png_export.h"
#include "export/vector_export.h"

#include <QFile>
#include <QTemporaryDir>

#include <iostream>
#include <memory>

namespace {

using namespace zv;

struct VectorScene {
    QTemporaryDir appdata;
    QTemporaryDir files;
    std::unique_ptr<ValueStreamTool> tool;
    QRectF area;
    std::size_t bytes = 0;

    VectorScene() {
        qputenv("APPDATA", appdata.path().toUtf8());
        const QString path = files.filePath("Wertstrom.qelt");
        bench::write_value_stream_file(path, 2000, 500);
        // A copy for timing the command line's exports of the same document.
        if (const QString keep = qEnvironmentVariable("ZV_BENCH_VECTOR_DOCUMENT"); !keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(path, keep);
        }
        tool = std::make_unique<ValueStreamTool>();
        tool->set_close_prompt_for_tests([] { return CloseAnswer::No; });
        tool->open_document(path);
        area = png_export_area(tool->canvas()).area.value_or(QRectF());
        std::cout << "Elemente: " << tool->canvas().item_count() << " Zeichenelemente, Fläche " << area.width()
                  << " × " << area.height() << " px" << std::endl;
    }
    ~VectorScene() {
        if (tool) tool->close();
    }
};

VectorScene& scene() { return bench::made_once<VectorScene>(); }

// The file is kept in memory, so that the disk does not enter the figure.
const VectorFileReplace keep_size = [](const QString&, std::string_view bytes, std::string&) {
    scene().bytes = bytes.size();
    return true;
};

void run(benchmark::State& state, bool pdf) {
    VectorScene& s = scene();
    QString error;
    for (auto _ : state) {
        const bool written = pdf ? write_pdf(s.tool->canvas(), s.area, "bench.pdf", {}, keep_size, error)
                                 : write_svg(s.tool->canvas(), s.area, "bench.svg", {}, keep_size, error);
        if (!written) state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["MB"] = double(s.bytes) / 1e6;
}

void BM_WritePdf(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_WriteSvg(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_WriteSvg)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
