// Undo and redo in the real main window, over a document of 5,000 elements
// (2,000 filled production boxes, 2,000 material flows docked box to box,
// 500 nodes, 500 markers) opened as the open command opens it.
//
//   build/bench_undo
//
// - commit: one box moved, then the step recorded (the capture of the
//   diagram and its comparison with the last one), as at a drag's release.
// - undo + redo of that one-box step, each with the canvas brought up to date
//   (the figure is for the pair).
// - undo + redo of a paste of 500 boxes.
// - the history's memory after 1,000 single-box moves.
// Goals: one-element undo or redo at most 20 ms, the 500-element paste at
// most 150 ms, 1,000 moves at most 20 MB.

#include "app/value_stream_tool.h"
#include "bench/bench_main.h"
#include "bench/bench_window.h"
#include "elements/boxes.h"
#include "elements/relayout.h"
#include "interaction/selection.h"
#include "interaction/selection_commands.h"

#include <QTemporaryDir>

#include <algorithm>
#include <iostream>
#include <memory>

namespace {

using namespace zv;

struct UndoScene {
    QTemporaryDir appdata;
    QTemporaryDir files;
    std::unique_ptr<ValueStreamTool> tool;
    int boxes = 0;

    UndoScene() {
        qputenv("APPDATA", appdata.path().toUtf8());
        const QString path = files.filePath("Wertstrom.qelt");
        const bench::DocumentSize size = bench::document_of(bench::elements_wanted(5000, 1000));
        boxes = size.boxes;
        bench::write_value_stream_file(path, size.boxes, size.rounds);
        tool = std::make_unique<ValueStreamTool>();
        tool->set_close_prompt_for_tests([] { return CloseAnswer::No; });
        tool->open_document(path);
    }
    ~UndoScene() {
        if (tool) tool->close();
    }

    // One box a little to the side, as a drag leaves it, and its step.
    void move_one_box(int box_id, double dx) {
        BoxRecord* box = tool->registries().boxes.find(box_id);
        box->dict_box_log_x += dx;
        _update_element_canvas_geometry(tool->element_context(), ElementKind::box, box_id);
        tool->commit_edit("move");
    }
};

UndoScene& scene() { return bench::made_once<UndoScene>(); }

void BM_CommitOneBoxMove(benchmark::State& state) {
    UndoScene& s = scene();
    double dx = 20;
    for (auto _ : state) {
        s.move_one_box(s.boxes / 2, dx);
        dx = -dx;
    }
}
BENCHMARK(BM_CommitOneBoxMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_UndoRedoOneBoxMove(benchmark::State& state) {
    UndoScene& s = scene();
    s.move_one_box(s.boxes / 2, 20);
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state) {
        s.tool->_undo();
        s.tool->_redo();
    }
    std::cout.clear();
}
BENCHMARK(BM_UndoRedoOneBoxMove)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_UndoRedoPasteOf500(benchmark::State& state) {
    UndoScene& s = scene();
    std::cout.setstate(std::ios::failbit);
    // 500 boxes selected, copied and pasted: one step.
    InteractionContext& ctx = s.tool->interaction_context();
    for (int id = 1; id <= std::min(500, s.boxes); ++id)
        _add_to_selection(ctx, s.tool->registries().boxes.find(id)->dict_box_shape_id);
    ElementClipboard clipboard;
    copy_selected_elements(ctx, clipboard);
    paste_elements(ctx, clipboard);
    s.tool->commit_edit("paste");
    for (auto _ : state) {
        s.tool->_undo();
        s.tool->_redo();
    }
    std::cout.clear();
}
BENCHMARK(BM_UndoRedoPasteOf500)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_HistoryOf1000Moves(benchmark::State& state) {
    UndoScene& s = scene();
    for (auto _ : state) {
        const std::size_t before = s.tool->history().memory_bytes();
        for (int i = 0; i < 1000; ++i) s.move_one_box(1 + i % s.boxes, i % 2 ? -20 : 20);
        state.counters["MB"] = double(s.tool->history().memory_bytes() - before) / 1e6;
    }
}
BENCHMARK(BM_HistoryOf1000Moves)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
