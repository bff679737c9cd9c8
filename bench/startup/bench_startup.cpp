// Start-up of the window to the painted grid: the window made, shown and
// its view painted, as the program starts it (an empty diagram, the user
// data folder empty).
//
//   build/bench_startup
//
// - BM_StartUpProcess: a fresh process of this program that starts the
//   window and ends as soon as the grid is painted, timed from its launch to
//   its end: the loading of the program and its libraries, the toolkit's
//   start, the fonts, the resource folder, the window. "from main" is the
//   part from main to the painted grid, as the process measured it.
// - BM_StartUpInProcess: the window made again in a process that has made
//   one before (fonts and resources warm), to the painted grid.
// Goal: at most 200 ms.

#include "app/value_stream_tool.h"
#include "bench/bench_main.h"
#include "bench/bench_window.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using namespace zv;

// Counts the paints of any canvas view's viewport, from before the window exists.
class GridPaints : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->parent() &&
            qobject_cast<canvas::CanvasView*>(watched->parent()))
            ++paints;
        return false;
    }
};

// Makes the window and runs the event loop until its grid is painted.
std::unique_ptr<ValueStreamTool> start_window(GridPaints& grid) {
    grid.paints = 0;
    auto tool = std::make_unique<ValueStreamTool>();
    tool->set_close_prompt_for_tests([] { return CloseAnswer::No; });
    for (int i = 0; i < 1000 && grid.paints == 0; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return tool;
}

constexpr const char* kChildVariable = "ZV_BENCH_STARTUP_CHILD";

// The measured process: starts the window, says how long it took from main,
// and ends without tearing anything down, as fast as the launch allows.
int run_child(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GridPaints grid;
    app.installEventFilter(&grid);
    std::cout.setstate(std::ios::failbit);
    auto tool = start_window(grid);
    const double ms = bench::ms_since(start);
    std::printf("%s %.3f\n", grid.paints > 0 ? "painted" : "unpainted", ms);
    std::fflush(stdout);
    std::_Exit(grid.paints > 0 ? 0 : 1);
}

void BM_StartUpProcess(benchmark::State& state) {
    QTemporaryDir appdata;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, "1");
    env.insert("APPDATA", appdata.path());
    double from_main = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(env);
        const auto start = std::chrono::steady_clock::now();
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
            state.SkipWithError("the window did not paint its grid");
            return;
        }
        state.SetIterationTime(bench::ms_since(start) / 1000.0);
        const QList<QByteArray> said = child.readAllStandardOutput().trimmed().split(' ');
        if (said.size() == 2) from_main += said[1].toDouble();
    }
    state.counters["from main ms"] = from_main / double(state.iterations());
    state.SetLabel("launch of a fresh process to the painted grid");
}
BENCHMARK(BM_StartUpProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartUpInProcess(benchmark::State& state) {
    QTemporaryDir appdata;
    qputenv("APPDATA", appdata.path().toUtf8());
    GridPaints grid;
    qApp->installEventFilter(&grid);
    std::cout.setstate(std::ios::failbit);
    for (auto _ : state) {
        auto tool = start_window(grid);
        state.PauseTiming();
        if (grid.paints == 0) state.SkipWithError("the window did not paint its grid");
        tool->close();
        tool.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    std::cout.clear();
    qApp->removeEventFilter(&grid);
    state.SetLabel("window made again in a warm process, to the painted grid");
}
BENCHMARK(BM_StartUpInProcess)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty(kChildVariable)) return run_child(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& release : bench::releases_before_exit()) release();
    return 0;
}
