#pragma once
// The main of every benchmark: a QApplication (offscreen unless a platform is
// set), so that fonts, images and widgets work, then Google Benchmark.

#include <QApplication>

#include <benchmark/benchmark.h>

#define ZV_BENCHMARK_QT_MAIN()                                                                  \
    int main(int argc, char** argv) {                                                           \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        QApplication app(argc, argv);                                                           \
        benchmark::Initialize(&argc, argv);                                                     \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                       \
        benchmark::RunSpecifiedBenchmarks();                                                    \
        benchmark::Shutdown();                                                                  \
        return 0;                                                                               \
    }
