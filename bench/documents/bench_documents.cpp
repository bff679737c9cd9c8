// Saving and opening a document, and the memory of an open one. Of every ten
// elements four production boxes with every field filled, four material
// flows docked box to box, a node and a marker; 5,000 by default
// (ZV_BENCH_ELEMENTS sets the number).
//
//   build/bench_documents
//
// Through the real window:
// - BM_OpenDocument: the open command (`_open_file`, its dialogs answered)
//   over the same document already open: clearing the previous diagram,
//   reading the file and the user's field definitions, checking, loading,
//   the layering, and the first paint of the view. Goal: at most 1 s at
//   20,000 elements.
// - BM_SaveDocument: the save command (`_save_state`). Goal: at most 300 ms.
// - BM_MemoryPerElement: (RSS at 20,000 - RSS at 1,000) / 19,000 after the
//   open command and the first paint, each measured in a process of its own
//   that opens a document written beforehand (BM_RssAfterOpen). Goal: at
//   most 12 KB per element.
//
// Unit benchmarks (below the commands): BM_SaveDocumentUnit (field setup
// prepared, capture, JSON text, safe replace) and BM_OpenDocumentUnit
// (reading, parsing, checking, rebuilding the diagram on a fresh canvas with
// its layering pass; no clearing, no user data, no paint).

#include "bench/bench_box_services.h"
#include "bench/bench_main.h"
#include "bench/bench_window.h"
#include "canvas/world.h"
#include "documents/document_capture.h"
#include "documents/document_loader.h"
#include "documents/document_reader.h"
#include "documents/document_writer.h"
#include "documents/json_reader.h"
#include "documents/safe_file_replace.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/round_elements.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <iostream>
#include <memory>

namespace {

using namespace zv;

const bench::DocumentSize kSize = bench::document_of(bench::elements_wanted(5000));
constexpr int kColumns = 40;

struct Documents {
    bench::BenchDiagram source;
    QTemporaryDir dir;
    QString path = dir.filePath("Wertstrom.qelt");

    Documents() {
        ElementContext& ctx = source.ctx;
        bench::add_filled_boxes_with_flows(source, kSize.boxes, [](int i, const FieldDefinition& field) {
            return QString("Wert %1 für %2").arg(i).arg(QString::fromStdString(field.field_name));
        });
        for (int i = 0; i < kSize.rounds; ++i) {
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
        const std::string text = _get_state_text(source.diagram, meta);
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

void BM_SaveDocumentUnit(benchmark::State& state) {
    Documents& d = documents();
    for (auto _ : state)
        if (!d.save()) state.SkipWithError("the save failed");
    state.counters["MB"] = QFile(d.path).size() / 1e6;
}
BENCHMARK(BM_SaveDocumentUnit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenDocumentUnit(benchmark::State& state) {
    Documents& d = documents();
    if (!d.save()) state.SkipWithError("the save failed");
    std::size_t items = 0;
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state) items = d.open();
    std::cout.clear();
    if (items == 0) state.SkipWithError("the document did not open");
    state.counters["items"] = double(items);
}
BENCHMARK(BM_OpenDocumentUnit)->Unit(benchmark::kMillisecond)->MinTime(3.0);

struct DocumentWindow : bench::WindowScene {
    DocumentWindow() : WindowScene(kSize) {}
};

void BM_OpenDocument(benchmark::State& state) {
    DocumentWindow& w = bench::made_once<DocumentWindow>();
    std::cout.setstate(std::ios::failbit);
    const int paints_before = w.paints.paints;
    for (auto _ : state) {
        w.tool->_open_file();
        bench::paint_pending();
    }
    std::cout.clear();
    if (w.tool->registries().boxes.size() != std::size_t(kSize.boxes)) state.SkipWithError("the document did not open");
    state.counters["elements"] = kSize.elements();
    state.counters["items"] = double(w.tool->canvas().item_count());
    state.counters["paints/open"] = double(w.paints.paints - paints_before) / double(state.iterations());
    state.SetLabel("window: open command to the first paint");
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SaveDocument(benchmark::State& state) {
    DocumentWindow& w = bench::made_once<DocumentWindow>();
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state)
        if (!w.tool->_save_state()) state.SkipWithError("the save failed");
    std::cout.clear();
    state.counters["elements"] = kSize.elements();
    state.counters["MB"] = QFile(w.path).size() / 1e6;
    state.SetLabel("window: save command");
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// In a process of its own (see BM_MemoryPerElement): the window opens the
// document named by ZV_BENCH_OPEN_FILE through the open command and paints.
void BM_RssAfterOpen(benchmark::State& state) {
    long long rss = 0;
    for (auto _ : state) {
        bench::WindowScene w(kSize, qEnvironmentVariable("ZV_BENCH_OPEN_FILE"));
        rss = bench::resident_bytes();
        state.counters["RSS MB"] = double(rss) / 1e6;
        malloc_trim(0);
        state.counters["RSS trimmed MB"] = double(bench::resident_bytes()) / 1e6;
        state.counters["elements"] = double(w.tool->registries().boxes.size() + w.tool->registries().connectors.size() +
                                            w.tool->registries().nodes.size() + w.tool->registries().markers.size());
    }
}
const bool rss_registered = [] {
    if (!qEnvironmentVariableIsEmpty("ZV_BENCH_OPEN_FILE"))
        benchmark::RegisterBenchmark("BM_RssAfterOpen", BM_RssAfterOpen)->Iterations(1)->Unit(benchmark::kMillisecond);
    return true;
}();

// The counters of BM_RssAfterOpen run in a fresh process on a document of
// `elements` written beforehand; empty when it failed.
QJsonObject rss_after_open(int elements, const QString& folder) {
    const bench::DocumentSize size = bench::document_of(elements);
    const QString path = QString("%1/Wertstrom-%2.qelt").arg(folder).arg(elements);
    std::cout.setstate(std::ios::failbit);
    const bool written = bench::write_value_stream_file(path, size.boxes, size.rounds);
    std::cout.clear();
    if (!written) return {};
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZV_BENCH_ELEMENTS", QString::number(elements));
    env.insert("ZV_BENCH_OPEN_FILE", path);
    child.setProcessEnvironment(env);
    const QString report = QString("%1/rss-%2.json").arg(folder).arg(elements);
    child.start(QCoreApplication::applicationFilePath(), {"--benchmark_filter=^BM_RssAfterOpen/",
                                                          "--benchmark_out_format=json", "--benchmark_out=" + report});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0) return {};
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonArray runs = QJsonDocument::fromJson(file.readAll()).object()["benchmarks"].toArray();
    return runs.isEmpty() ? QJsonObject{} : runs.first().toObject();
}

void BM_MemoryPerElement(benchmark::State& state) {
    QTemporaryDir folder;
    for (auto _ : state) {
        const QJsonObject small = rss_after_open(1000, folder.path());
        const QJsonObject large = rss_after_open(20000, folder.path());
        if (small.isEmpty() || large.isEmpty()) {
            state.SkipWithError("a measuring process failed");
            return;
        }
        const auto per_element_kb = [&](const char* key) {
            return (large[key].toDouble() - small[key].toDouble()) * 1e6 / 19000 / 1024;
        };
        state.counters["RSS MB at 1k"] = small["RSS MB"].toDouble();
        state.counters["RSS MB at 20k"] = large["RSS MB"].toDouble();
        state.counters["KB/element"] = per_element_kb("RSS MB");
        state.counters["KB/element trimmed"] = per_element_kb("RSS trimmed MB");
    }
    state.SetLabel("(RSS at 20,000 - RSS at 1,000) / 19,000; goal <= 12 KB");
}
BENCHMARK(BM_MemoryPerElement)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
