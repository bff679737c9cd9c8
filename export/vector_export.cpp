/*
 * Draws a rectangle of the canvas into a QPainter, or has it built as a PDF or SVG document and
 * passes the bytes to the caller's replace function. write_pdf and write_svg work in the same
 * order: size the page, fit the area into it, build the whole document in memory, then put it in
 * place. A failure while building therefore never reaches the target file. Painting into a
 * QPainter is a separate route that shares only the fitting with the two writers.
 */
#include "export/vector_export.h"
#include "export/swimlane_names.h"
#include "export/pdf_writer.h"
#include "export/svg_writer.h"

#include "canvas/display_paint.h"
#include "canvas/postscript_writer.h"
#include "canvas/spatial_shapes.h"
#include "canvas/text_state.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>

namespace zv {
namespace {

// The page of `options` in points: the area at the scale of the PostScript
// the PNG is made from, or a paper size turned as chosen.
QPageLayout page_layout(const QRectF& area, const VectorExportOptions& options) {
    const QMarginsF no_margins(0, 0, 0, 0);
    if (options.page == ExportPage::diagram) {
        const QSizeF points = area.size() * canvas::kPostScriptPointsPerPixel;
        // ExactMatch keeps Qt from snapping the size to a standard paper format that is nearly as
        // large. Portrait takes width and height as they are, where Landscape would swap them, so
        // `landscape` has no effect on this page.
        return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                           QPageLayout::Portrait, no_margins);
    }
    QPageSize::PageSizeId id = QPageSize::A4;
    // The diagram page has already returned above; its label only leaves no enumerator without a
    // case.
    switch (options.page) {
    case ExportPage::diagram:
    case ExportPage::a4: id = QPageSize::A4; break;
    case ExportPage::a3: id = QPageSize::A3; break;
    case ExportPage::a2: id = QPageSize::A2; break;
    case ExportPage::a1: id = QPageSize::A1; break;
    case ExportPage::a0: id = QPageSize::A0; break;
    case ExportPage::letter: id = QPageSize::Letter; break;
    case ExportPage::tabloid: id = QPageSize::Tabloid; break;
    }
    return QPageLayout(QPageSize(id), options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, no_margins);
}

// `area` scaled uniformly into `target` and centred there.
QRectF fitted(const QRectF& area, const QRectF& target) {
    // An area without width or height would divide by zero below, so the target comes back
    // unchanged.
    if (area.width() <= 0 || area.height() <= 0) return target;
    // The smaller ratio wins, so both sides fit. An area of 200 x 100 in a target of 100 x 100
    // gives min(0.5, 1) = 0.5, a size of 100 x 50 and a top left corner at (0, 25).
    const double scale = std::min(target.width() / area.width(), target.height() / area.height());
    const QSizeF size = area.size() * scale;
    return QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// Empty bytes count as a failure, so an existing file is not replaced by an empty one. An unset
// `replace` is caught here because calling it would throw, and the writers call this outside their
// try blocks.
bool put_in_place(const QByteArray& bytes, const QString& path, const VectorFileReplace& replace, QString& error) {
    if (bytes.isEmpty()) {
        error = "nothing was drawn";
        return false;
    }
    if (!replace) {
        error = "no file writer";
        return false;
    }
    std::string reason;
    if (replace(path, std::string_view(bytes.constData(), std::size_t(bytes.size())), reason)) return true;
    error = QString::fromStdString(reason);
    return false;
}

}  // namespace

void paint_export_area(QPainter& painter, const canvas::ItemCanvas& canvas, const QRectF& area, const QRectF& target,
                       bool grid) {
    paint_export_area(painter, canvas, area, target, grid, ItemRepaints{});
}

void paint_export_area(QPainter& painter, const canvas::ItemCanvas& canvas, const QRectF& area, const QRectF& target,
                       bool grid, const ItemRepaints& repaints) {
    if (area.width() <= 0 || area.height() <= 0) return;
    const QRectF place = fitted(area, target);
    painter.save();
    // Points pass through these steps from the last to the first: the area's corner moves to the
    // origin, then the scale applies, then the result moves to its place. With the area at (50,
    // 50), scale 0.5 and place at (0, 25), the point (150, 100) becomes (100, 50), (50, 25) and
    // finally (50, 50).
    painter.translate(place.topLeft());
    painter.scale(place.width() / area.width(), place.height() / area.height());
    painter.translate(-area.topLeft());
    // Set after the transform, so the rectangle is in canvas coordinates. Intersecting keeps a
    // clip the caller has already set, and items reaching over the edge are cut there.
    painter.setClipRect(area, Qt::IntersectClip);
    // The canvas view's white ground, which the PNG shows too.
    painter.fillRect(area, Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    {
        canvas::detail::ItemPainter items(painter);
        // One text state serves all text items in turn, so its layout, prepared data and position
        // are set anew before each of them is painted.
        canvas::detail::TextState text;
        for (const canvas::Item* item : canvas.visible_items(area)) {
            // Tested before the repaints, so a grid item stays out even when `repaints` has an
            // entry for it.
            if (!grid && item->has_tag("grid")) continue;
            if (paint_repainted_item(painter, *item, repaints)) continue;
            const canvas::detail::TextState* state = nullptr;
            // The layout comes first because the anchor needs the width and height it yields. A
            // text item without a full coordinate pair has no anchor point and is painted with a
            // null state.
            if (item->type == canvas::ItemType::Text && item->coords.size() >= 2) {
                canvas::detail::refresh_layout(text, item->options);
                text.prepared.clear();
                text.top_left = canvas::detail::anchor_top_left(item->options.anchor,
                                                                QPointF(item->coords[0], item->coords[1]),
                                                                QSizeF(text.width, text.height));
                state = &text;
            }
            items.paint(*item, state);
        }
    }
    painter.restore();
}

bool write_pdf(const canvas::ItemCanvas& canvas, const QRectF& area, const QString& path,
               const VectorExportOptions& options, const VectorFileReplace& replace, QString& error) {
    // The layout has already turned the paper, so width and height are those of the page as seen,
    // in points.
    const QSizeF paper = page_layout(area, options).fullRect(QPageLayout::Point).size();
    QByteArray bytes;
    try {
        bytes = pdf_document(canvas, area,
                             PdfPage{paper, fitted(area, QRectF(QPointF(0, 0), paper)), QFileInfo(path).completeBaseName()},
                             options.grid, options.repaints);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    if (!put_in_place(bytes, path, replace, error)) {
        std::cout << "❌ PDF nicht geschrieben: " << error.toStdString() << std::endl;
        return false;
    }
    std::cout << "✅ PDF gespeichert: " << path.toStdString() << std::endl;
    return true;
}

bool write_svg(const canvas::ItemCanvas& canvas, const QRectF& area, const QString& path,
               const VectorExportOptions& options, const VectorFileReplace& replace, QString& error) {
    // One user unit per canvas pixel for the diagram's size; a paper size
    // in points. Either way 96 units to the inch, as the canvas measures.
    // Whole pixels, as the PNG's bounding box rounds up; the area keeps
    // its size at the top left.
    QSize size(int(std::ceil(area.width() - 1e-6)), int(std::ceil(area.height() - 1e-6)));
    // The target keeps the fractional size, so the diagram stays at scale 1 while the page rounds
    // up: a width of 100.4 gives a page of 101. The small allowance stops rounding noise such as
    // 100.0000001 from adding a pixel.
    QRectF target(QPointF(0, 0), area.size());
    if (options.page != ExportPage::diagram) {
        // Dividing points by points per pixel gives the paper in canvas pixels, the unit of the
        // area. The page size is rounded to whole units, while the target for the fitting keeps
        // its fractions.
        const QSizeF paper =
            page_layout(area, options).fullRect(QPageLayout::Point).size() / canvas::kPostScriptPointsPerPixel;
        size = paper.toSize();
        target = QRectF(QPointF(0, 0), paper);
    }
    QByteArray bytes;
    try {
        bytes = svg_document(canvas, area, SvgPage{size, fitted(area, target), QFileInfo(path).completeBaseName()},
                             options.grid, options.repaints);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    if (!put_in_place(bytes, path, replace, error)) {
        std::cout << "❌ SVG nicht geschrieben: " << error.toStdString() << std::endl;
        return false;
    }
    std::cout << "✅ SVG gespeichert: " << path.toStdString() << std::endl;
    return true;
}

}  // namespace zv
