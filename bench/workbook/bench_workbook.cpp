// The Excel export of 2,000 production boxes with every field filled (a third
// of the fields formulas, a third decimal numbers) and 2,000 flows docked box
// to box: the table set built from the diagram, then the workbook built in
// memory (the final rename into place is not measured).
//
//   build/bench_workbook
//
// Goal: at most 2 s.

#include "bench/bench_box_services.h"
#include "bench/bench_main.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "export/textfield_tables.h"
#include "export/workbook_export.h"

#include <QTemporaryDir>

#include <iostream>
#include <memory>

namespace {

using namespace zv;

// 2,000 boxes with their flows unless ZV_BENCH_ELEMENTS asks for another total.
const int kBoxes = bench::elements_wanted(4000) / 2;

class KeyTexts : public TableTexts {
public:
    QString translate(std::string_view key) const override { return QString::fromUtf8(key.data(), qsizetype(key.size())); }
    QString translate_in(std::string_view, std::string_view key) const override { return translate(key); }
    QString translate_field_label(std::string_view, std::string_view, const QString& name) const override { return name; }
};

struct Export {
    bench::BenchDiagram d;
    KeyTexts texts;
    QTemporaryDir dir;

    Export() {
        // A third of the fields formulas, a third decimal numbers.
        bench::add_filled_boxes_with_flows(d, kBoxes, [](int i, const FieldDefinition& field) {
            const int f = int(std::hash<std::string>{}(field.field_id) % 3);
            return f == 0 ? QString("Schritt %1 der Linie").arg(i) : f == 1 ? QString("=%1*2,5").arg(i % 7) : QString("%1,5").arg(i);
        });
    }

    bool run() {
        const TableContext ctx{d.diagram, d.canvas, texts, d.colors, d.settings};
        const TableSet tables = _build_all_tables(ctx);
        return _build_workbook(tables, ctx).ok;
    }
};

Export& exporter() { return bench::made_once<Export>(); }

void BM_ExcelExport(benchmark::State& state) {
    Export& e = exporter();
    std::cout.setstate(std::ios::failbit);
    bool ok = true;
    for (auto _ : state) ok = e.run() && ok;
    std::cout.clear();
    if (!ok) state.SkipWithError("the workbook was not written");
}
BENCHMARK(BM_ExcelExport)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
