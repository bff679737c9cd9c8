#include "tools/resource_images/drawing_kit.h"

#include <QFontDatabase>
#include <QPainterPath>

namespace zv::resources {
namespace {

const char* const ICON_FONT_FILE = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* const TEXT_FONT_DIR = "/usr/share/fonts/truetype/open-sans/";

QString& icon_family() {
    static QString family;
    return family;
}

}  // namespace

bool load_fonts(QString* error) {
    const int id = QFontDatabase::addApplicationFont(ICON_FONT_FILE);
    if (id < 0 || QFontDatabase::applicationFontFamilies(id).isEmpty()) {
        if (error) *error = QString("icon font not found: %1").arg(ICON_FONT_FILE);
        return false;
    }
    icon_family() = QFontDatabase::applicationFontFamilies(id).first();
    // The text font is usually known to the system already; adding the files
    // makes the generator independent of the font configuration.
    for (const char* face : {"OpenSans-Regular.ttf", "OpenSans-Italic.ttf", "OpenSans-Semibold.ttf",
                             "OpenSans-Bold.ttf", "OpenSans-BoldItalic.ttf", "OpenSans-ExtraBold.ttf",
                             "OpenSans-CondBold.ttf"}) {
        QFontDatabase::addApplicationFont(QString(TEXT_FONT_DIR) + face);
    }
    return true;
}

QFont icon_font(qreal pixel_size) {
    QFont font(icon_family());
    font.setPixelSize(qMax(1, qRound(pixel_size)));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void draw_glyph(QPainter& painter, char32_t codepoint, const QRectF& box, const QColor& color) {
    // The icon font's em square runs from the baseline up by one em and has
    // no descent, so the baseline sits on the box's bottom edge. The path is
    // drawn at a large size and scaled, which keeps fractional boxes exact.
    const qreal design = 240.0;
    QPainterPath path;
    path.addText(0, design, icon_font(design), QString::fromUcs4(&codepoint, 1));
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / design, box.height() / design);
    painter.fillPath(path, color);
    painter.restore();
}

GridFrame::GridFrame(QPainter& painter, const QRectF& box) : painter_(painter) {
    painter_.save();
    painter_.translate(box.topLeft());
    painter_.scale(box.width() / 24.0, box.height() / 24.0);
}

GridFrame::~GridFrame() { painter_.restore(); }

void GridFrame::fill(const QPainterPath& path, const QColor& color) { painter_.fillPath(path, color); }

void GridFrame::stroke(const QPainterPath& path, const QColor& color, qreal width) {
    painter_.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void GridFrame::rounded_rect(const QRectF& rect, qreal radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    fill(path, color);
}

void GridFrame::disc(QPointF centre, qreal radius, const QColor& color) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    fill(path, color);
}

void GridFrame::line(QPointF from, QPointF to, const QColor& color, qreal width) {
    QPainterPath path(from);
    path.lineTo(to);
    stroke(path, color, width);
}

void GridFrame::glyph(char32_t codepoint, const QRectF& grid_box, const QColor& color) {
    draw_glyph(painter_, codepoint, grid_box, color);
}

}  // namespace zv::resources
