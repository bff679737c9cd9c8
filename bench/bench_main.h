#pragma once
// The main of every benchmark: a QApplication (offscreen unless a platform is
// set), so that fonts, images and widgets work, then Google Benchmark.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace zv::bench {

// The diagram size a benchmark builds: the number in ZV_BENCH_ELEMENTS when
// it is at least `minimum`, else the benchmark's own default. Every
// benchmark reads it here, so one variable scales them all.
inline int elements_wanted(int default_elements, int minimum = 10) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZV_BENCH_ELEMENTS", &ok);
    return ok && n >= minimum ? n : default_elements;
}

// What holds widgets must go before the application object does: benchmarks
// register its release here, and main runs them before it returns.
inline std::vector<std::function<void()>>& releases_before_exit() {
    static std::vector<std::function<void()>> releases;
    return releases;
}

// The scene a benchmark measures, made once on first use with its creation
// lines silenced (thousands of them are not the point), and released before
// the application object goes.
template <class Scene>
Scene& made_once() {
    static std::unique_ptr<Scene> made = [] {
        std::cout.setstate(std::ios::failbit);
        auto scene = std::make_unique<Scene>();
        std::cout.clear();
        releases_before_exit().push_back([] { made.reset(); });
        return scene;
    }();
    return *made;
}

}  // namespace zv::bench

#define ZV_BENCHMARK_QT_MAIN()                                                                  \
    int main(int argc, char** argv) {                                                           \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        QApplication app(argc, argv);                                                           \
        benchmark::Initialize(&argc, argv);                                                     \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                       \
        benchmark::RunSpecifiedBenchmarks();                                                    \
        benchmark::Shutdown();                                                                  \
        for (auto& release : zv::bench::releases_before_exit()) release();                      \
        return 0;                                                                               \
    }
