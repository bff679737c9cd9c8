#include "app/value_stream_tool.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

// zuvudever [DOCUMENT]: a document given on the command line (as a file
// manager passes a double-clicked file) is opened over the new diagram once
// the window shows; a refused one leaves the empty diagram with its message.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zuvudever");
    zv::ValueStreamTool window;
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QString path = arguments.at(1);
        QTimer::singleShot(0, &window, [&window, path] { window.open_document(path); });
    }
    return app.exec();
}
