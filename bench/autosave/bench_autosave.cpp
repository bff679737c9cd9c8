// One autosave in the real main window, over a document of 5,000 elements
// (2,000 filled production boxes, 2,000 material flows docked box to box,
// 500 nodes, 500 markers; ZV_BENCH_ELEMENTS scales the boxes, flows, nodes
// and markers together) opened as the open command opens it.
//
//   build/bench_autosave
//
// Each iteration moves one box (outside the timing), so that there is an
// unsaved change, then runs the autosave the timer runs:
// - BM_AutosavePause: what the user-interface thread spends (the capture
//   and handing it to the worker); the worker's writing is waited for
//   outside the timing.
// - BM_AutosaveWhole: from the timer's call until the copy is on the disk.
// Goals at 5,000 elements: the pause at most 30 ms, the whole autosave at
// most 300 ms.

#include "app/value_stream_tool.h"
#include "bench/bench_value_stream_file.h"
#include "bench/bench_main.h"
#include "elements/relayout.h"

#include <QTemporaryDir>

#include <iostream>
#include <memory>

namespace {

using namespace zv;

struct AutosaveScene {
    QTemporaryDir appdata;
    QTemporaryDir files;
    std::unique_ptr<ValueStreamTool> tool;
    int boxes = 0;

    AutosaveScene() {
        qputenv("APPDATA", appdata.path().toUtf8());
        const QString path = files.filePath("Wertstrom.qelt");
        const int tenth = bench::elements_wanted(5000) / 10;  // boxes and flows 4/10 each, nodes and markers 1/10 each
        boxes = 4 * tenth;
        bench::write_value_stream_file(path, boxes, tenth);
        tool = std::make_unique<ValueStreamTool>();
        tool->set_close_prompt_for_tests([] { return CloseAnswer::No; });
        tool->open_document(path);
        tool->autosave().set_interval_seconds(0);
    }
    ~AutosaveScene() {
        if (tool) tool->close();
    }

    // One box a little to the side, as a drag leaves it, and its step.
    void move_one_box(double dx) {
        BoxRecord* box = tool->registries().boxes.find(boxes / 2);
        box->dict_box_log_x += dx;
        _update_element_canvas_geometry(tool->element_context(), ElementKind::box, boxes / 2);
        tool->commit_edit("move");
    }
};

AutosaveScene& scene() { return bench::made_once<AutosaveScene>(); }

// One unsaved change, made outside the timing: a box to one side and back.
void change_outside_timing(benchmark::State& state, AutosaveScene& s, double& dx) {
    state.PauseTiming();
    s.move_one_box(dx);
    dx = -dx;
    state.ResumeTiming();
}

void BM_AutosavePause(benchmark::State& state) {
    AutosaveScene& s = scene();
    double dx = 20;
    for (auto _ : state) {
        change_outside_timing(state, s, dx);
        s.tool->autosave().autosave_now();
        state.PauseTiming();
        s.tool->autosave().wait_for_worker();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutosavePause)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_AutosaveWhole(benchmark::State& state) {
    AutosaveScene& s = scene();
    double dx = 20;
    for (auto _ : state) {
        change_outside_timing(state, s, dx);
        s.tool->autosave().autosave_now();
        s.tool->autosave().wait_for_worker();
    }
}
BENCHMARK(BM_AutosaveWhole)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
