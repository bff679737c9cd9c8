#pragma once
// The document the window benchmarks open: `boxes` production boxes with
// every field filled and as many material flows docked box to box, and
// `rounds` nodes and as many pacemaker markers below them, saved as a save
// writes it. The flows carry the labels a user writes (the benchmark texts
// would leave their keys there), so that exports show real words.

#include "bench/bench_box_services.h"
#include "documents/document_capture.h"
#include "documents/safe_file_replace.h"
#include "elements/round_elements.h"

#include <QString>

#include <string>

namespace zv::bench {

inline bool write_value_stream_file(const QString& path, int boxes, int rounds) {
    BenchDiagram source;
    add_filled_boxes_with_flows(source, boxes, [](int i, const FieldDefinition& field) {
        return QString("Wert %1 für %2").arg(i).arg(QString::fromStdString(field.field_name));
    });
    int flow = 0;
    for (auto& [id, connector] : source.diagram.registries.connectors) {
        connector.dict_connector_text_top = flow % 4 ? "Kanban" : "Sammeltour 10 Uhr";
        connector.dict_connector_text_fifo = flow % 2 ? "ohne FIFO" : "mit FIFO";
        connector.dict_connector_text_quantity = QString("%1 Stück je Behälter").arg(20 + flow % 80);
        connector.dict_connector_text_frequency = flow % 3 ? "täglich" : "2× pro Schicht";
        ++flow;
    }
    for (int i = 0; i < rounds; ++i) {
        _create_node(source.ctx, 200 + (i % 40) * 240, 680 + (i / 40) * 700);
        _create_marker(source.ctx, "pacemaker", 260 + (i % 40) * 240, 680 + (i / 40) * 700);
    }
    _prepare_field_setup_for_capture(source.diagram);
    std::string error;
    return replace_file_contents(path, document_text(_get_state(source.diagram, CaptureMetadata{})), error);
}

}  // namespace zv::bench
