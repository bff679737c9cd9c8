#pragma once
// The PostScript the canvas writes for an area, for the writer's tests.

#include "canvas/item_canvas.h"
#include "canvas/postscript_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QRectF>
#include <QString>

#include <gtest/gtest.h>

namespace zv::canvas {

inline QByteArray eps_of(const ItemCanvas& canvas, const QRectF& area) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(write_postscript(canvas, area, buffer, error)) << error.toStdString();
    return buffer.data();
}

}  // namespace zv::canvas
