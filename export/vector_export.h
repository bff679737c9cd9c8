#pragma once
// The map as vectors: a PDF or an SVG of the area the PNG export shows (the
// same margin), written from the canvas's items (export/pdf_writer,
// export/svg_writer), texts as real text. The page is the area itself, or a
// paper size with the area fitted to it. The printing draws through the
// canvas's own painter (paint_export_area).

#include "canvas/item_canvas.h"

#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zv {

// Paints one canvas item in place of its own drawing: a swimlane's name as
// text where the canvas shows it as an image.
using ItemRepaint = std::function<void(QPainter& painter, const canvas::Item& item)>;
using ItemRepaints = std::unordered_map<canvas::ItemId, ItemRepaint>;

enum class ExportPage { diagram, a4, a3, a2, a1, a0, letter, tabloid };

struct VectorExportOptions {
    ExportPage page = ExportPage::diagram;  // diagram: one page the size of the area
    bool landscape = true;                  // for a paper size
    bool grid = true;                       // the grid as drawn, or left out
    ItemRepaints repaints;                  // items drawn otherwise than on the canvas
};

// Writes `bytes` as the whole new content of a file (the documents' safe
// replace); false with `error` on failure.
using VectorFileReplace = std::function<bool(const QString& path, std::string_view bytes, std::string& error)>;

// Draws `area` (canvas coordinates) of `canvas` into `target` (the painter's
// coordinates), scaled uniformly and centred, as the PNG export shows it:
// the same items in the same stacking, the colours as drawn, the grid unless
// `grid` is false.
void paint_export_area(QPainter& painter, const canvas::ItemCanvas& canvas, const QRectF& area, const QRectF& target,
                       bool grid);
// The same, with the items of `repaints` drawn by their painter.
void paint_export_area(QPainter& painter, const canvas::ItemCanvas& canvas, const QRectF& area, const QRectF& target,
                       bool grid, const ItemRepaints& repaints);

// The two exports. False with `error` when the file could not be made or
// written; an existing file of that name is then left as it was.
bool write_pdf(const canvas::ItemCanvas& canvas, const QRectF& area, const QString& path,
               const VectorExportOptions& options, const VectorFileReplace& replace, QString& error);
bool write_svg(const canvas::ItemCanvas& canvas, const QRectF& area, const QString& path,
               const VectorExportOptions& options, const VectorFileReplace& replace, QString& error);

}  // namespace zv
