// Saving and opening a document of 5,000 elements: 2,000 production boxes
// with every field filled, 2,000 material flows docked box to box and 1,000
// round elements (500 nodes, 500 markers).
//
//   build/bench_documents
//
// Save: the field setup prepared, the capture, the JSON text and the safe
// replace of the file (with its flush to the disk). Open: reading the file,
// parsing, checking, and rebuilding the whole diagram on a fresh canvas with
// its one layering pass. Goals: save at most 300 ms, open at most 1 s.

#include "bench/bench_box_services.h"
#include "bench/bench_main.h"
#include "canvas/world.h"
#include "documents/document_capture.h"
#include "documents/document_loader.h"
#include "documents/document_reader.h"
#include "documents/json_reader.h"
#include "documents/safe_file_replace.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/round_elements.h"

#include <QFile>
#include <QTemporaryDir>

#include <iostream>
#include <memory>

namespace {

using namespace zv;

constexpr int kBoxes = 2000;
constexpr int kColumns = 40;

struct Documents {
    bench::BenchDiagram source;
    QTemporaryDir dir;
    QString path = dir.filePath("Wertstrom.qelt");

    Documents() {
        ElementContext& ctx = source.ctx;
        bench::add_filled_boxes_with_flows(source, kBoxes, [](int i, const FieldDefinition& field) {
            return QString("Wert %1 für %2").arg(i).arg(QString::fromStdString(field.field_name));
        });
        for (int i = 0; i < 500; ++i) {
            _create_node(ctx, 200 + (i % kColumns) * 240, 680 + (i / kColumns) * 700);
            _create_marker(ctx, "pacemaker", 260 + (i % kColumns) * 240, 680 + (i / kColumns) * 700);
        }
        source.canvas.apply_layering_now();
    }

    bool save() {
        _prepare_field_setup_for_capture(source.diagram);
        CaptureMetadata meta;
        meta.created_at = capture_time_now();
        meta.file_name = path.toStdString();
        meta.language = "de";
        meta.element_color_mode = "color";
        const std::string text = document_text(_get_state(source.diagram, meta));
        std::string error;
        return replace_file_contents(path, text, error);
    }

    // Opens the saved file on a canvas of its own, as the open command does.
    std::size_t open() {
        bench::BenchDiagram target;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return 0;
        const QByteArray bytes = file.readAll();
        const JsonReadResult json = read_json_text(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (!json.value) return 0;
        const DocumentReadResult read = _read_document(*json.value, [](std::string_view k) { return QString::fromUtf8(k.data(), qsizetype(k.size())); }, std::cout);
        if (!read.document) return 0;
        _apply_loaded_document(target.ctx, *read.document, {});
        target.canvas.apply_layering_now();
        return target.canvas.item_count();
    }
};

Documents& documents() { return bench::made_once<Documents>(); }

void BM_SaveDocument(benchmark::State& state) {
    Documents& d = documents();
    for (auto _ : state)
        if (!d.save()) state.SkipWithError("the save failed");
    state.counters["MB"] = QFile(d.path).size() / 1e6;
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenDocument(benchmark::State& state) {
    Documents& d = documents();
    if (!d.save()) state.SkipWithError("the save failed");
    std::size_t items = 0;
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state) items = d.open();
    std::cout.clear();
    if (items == 0) state.SkipWithError("the document did not open");
    state.counters["items"] = double(items);
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
