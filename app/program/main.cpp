#include "app/batch_export.h"
#include "app/command_line.h"
#include "app/value_stream_tool.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <iostream>

namespace {

QStringList raw_arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(std::ostream& stream, const QString& text) { stream << text.toStdString() << std::flush; }

// zuvudever [DOCUMENT]: once the window shows, the recovery copies of
// instances that crashed are offered first; then a document given on the
// command line (as a file manager passes a double-clicked file) is opened
// over the new diagram; a refused one leaves the empty diagram with its
// message.
int run_window(int argc, char** argv, const QString& document) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zuvudever");
    zv::ValueStreamTool window;
    QTimer::singleShot(0, &window, [&window, document] {
        window.offer_recovery_copies();
        if (!document.isEmpty()) window.open_document(document);
    });
    return app.exec();
}

// An export from the command line needs no display.
int run_batch(int argc, char** argv, const zv::BatchExport& job) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zuvudever");
    return zv::run_batch_export(job);
}

}  // namespace

int main(int argc, char** argv) {
    const zv::CommandLine command_line = zv::parse_command_line(raw_arguments(argc, argv));
    switch (command_line.mode) {
        case zv::CommandLine::Mode::interactive:
            return run_window(argc, argv, command_line.document);
        case zv::CommandLine::Mode::batch_export:
            return run_batch(argc, argv, command_line.batch);
        case zv::CommandLine::Mode::help:
            print(std::cout, zv::usage_text());
            return 0;
        case zv::CommandLine::Mode::version:
            print(std::cout, zv::version_text() + "\n");
            return 0;
        case zv::CommandLine::Mode::error:
            print(std::cerr, "zuvudever: " + command_line.error + "\n" + zv::usage_text());
            return zv::EXIT_USAGE;
    }
    return zv::EXIT_USAGE;
}
