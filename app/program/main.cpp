#include "app/value_stream_tool.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zuvudever");
    zv::ValueStreamTool window;
    return app.exec();
}
