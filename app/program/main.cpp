#include "app/value_stream_tool.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

// zuvudever [DOCUMENT]: once the window shows, the recovery copies of
// instances that crashed are offered first; then a document given on the
// command line (as a file manager passes a double-clicked file) is opened
// over the new diagram; a refused one leaves the empty diagram with its
// message.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zuvudever");
    zv::ValueStreamTool window;
    const QStringList arguments = QApplication::arguments();
    const QString path = arguments.size() > 1 ? arguments.at(1) : QString();
    QTimer::singleShot(0, &window, [&window, path] {
        window.offer_recovery_copies();
        if (!path.isEmpty()) window.open_document(path);
    });
    return app.exec();
}
