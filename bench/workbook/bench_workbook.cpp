// The Excel export of 2,000 production boxes with every field filled (a third
// of the fields formulas, a third decimal numbers) and 2,000 flows docked box
// to box: the table set built from the diagram, then the workbook written.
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

constexpr int kBoxes = 2000;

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
        for (int i = 0; i < kBoxes; ++i) {
            const std::string tag = _create_box(d.ctx, "production", 60 + (i % 40) * 240, 60 + (i / 40) * 700).element_tag;
            BoxRecord& box = *d.diagram.registries.boxes.find(i + 1);
            int f = 0;
            for (const FieldDefinition& field : d.production_fields()) {
                const QString value = f % 3 == 0 ? QString("Schritt %1 der Linie").arg(i)
                                      : f % 3 == 1 ? QString("=%1*2,5").arg(f)
                                                   : QString("%1,5").arg(i);
                box.dict_box_field_values.insert_or_assign(field.field_id, value);
                ++f;
            }
            _update_all_4_port_elements_canvas_geometry(d.ctx, tag);
        }
        for (int i = 0; i < kBoxes; ++i) {
            const int c = _create_connector(d.ctx, "push_material_connector", 0, 0, 160, 40);
            const ItemId from = d.diagram.registries.boxes.find(i + 1)->dict_box_ports[1];
            const ItemId to = d.diagram.registries.boxes.find((i + 1) % kBoxes + 1)->dict_box_ports[3];
            for (const auto& [end, port] : {std::pair{ConnectorEnd::start, from}, std::pair{ConnectorEnd::end, to}}) {
                register_docked_end(d.ctx, port, {c, end});
                _move_connector_end_to_port(d.ctx, c, end, port);
            }
        }
    }

    bool run() {
        const TableContext ctx{d.diagram, d.canvas, texts, d.colors, d.settings};
        const TableSet tables = _build_all_tables(ctx);
        return _write_tables_to_workbook(dir.filePath("Textfelder.xlsx"), tables, ctx).ok;
    }
};

Export& exporter() {
    static std::unique_ptr<Export> made = [] {
        std::cout.setstate(std::ios::failbit);  // creation lines are not the point here
        auto e = std::make_unique<Export>();
        std::cout.clear();
        bench::releases_before_exit().push_back([] { made.reset(); });
        return e;
    }();
    return *made;
}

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
