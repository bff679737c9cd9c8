/*
 * Paints pictures from code onto transparent ARGB images. render_icon chooses by kind: header
 * icons become one glyph in a common ink colour, while flags are built from rectangles and lines
 * inside a rounded clip. render_window_icon draws its scene in fractions of the icon's side, so
 * one set of coordinates serves every size. Later shapes cover earlier ones, so the order of
 * drawing is part of the picture.
 */
#include "tools/resource_images/icon_painter.h"

#include "tools/resource_images/drawing_kit.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

namespace zv::resources {
namespace {

const QColor ICON_INK("#2e3b4a");

namespace glyph {
// These code points lie in Unicode's private use area, so what they show depends entirely on the
// font they are drawn with.
constexpr char32_t menu = 0xe5d2;
constexpr char32_t save = 0xe161;
constexpr char32_t add = 0xe145;
constexpr char32_t remove = 0xe15b;
constexpr char32_t play = 0xe037;
constexpr char32_t pause = 0xe034;
constexpr char32_t align_top = 0xe00c;     // align_vertical_top
constexpr char32_t drag_handle = 0xe945;   // drag_indicator
}  // namespace glyph

QImage transparent_image(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    // A QImage made from a size and format starts with undefined pixels, so it must be filled
    // before anything is blended onto it.
    image.fill(Qt::transparent);
    return image;
}

void begin(QPainter& painter) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

// ---- flags: 3 : 2, centred in their square, slightly rounded ---------------

void draw_stripes(QPainter& painter, const QRectF& flag, const std::array<QColor, 3>& colors,
                  const std::array<qreal, 3>& shares) {
    // Each stripe starts where the last one ended, so the shares must add up to 1 to fill the
    // flag. With a height of 40, shares of 0.25, 0.5 and 0.25 give stripes of 10, 20 and 10.
    qreal top = flag.top();
    for (int i = 0; i < 3; ++i) {
        const qreal height = flag.height() * shares[i];
        painter.fillRect(QRectF(flag.left(), top, flag.width(), height), colors[i]);
        top += height;
    }
}

// Works from the back to the front: blue field, white diagonals, narrow red diagonals, then the
// upright cross over all of them. Widths are fractions of the flag's height. The diagonals run
// into the corners, and the caller's clip rounds them off.
void draw_union_flag(QPainter& painter, const QRectF& flag) {
    const QColor blue("#012169"), red("#C8102E"), white("#FFFFFF");
    painter.fillRect(flag, blue);
    const qreal h = flag.height();
    const QPointF c = flag.center();

    // White saltire.
    painter.setPen(QPen(white, h * 0.2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(flag.topLeft(), flag.bottomRight());
    painter.drawLine(flag.bottomLeft(), flag.topRight());

    // Red saltire, counterchanged: in every quarter the red lies on the side
    // that turns anticlockwise, so the broad white is uppermost at the hoist.
    const qreal red_width = h * 0.0667;
    const std::array<QPointF, 4> corners{flag.topLeft(), flag.topRight(), flag.bottomRight(), flag.bottomLeft()};
    for (const QPointF& corner : corners) {
        const QPointF d = corner - c;
        const qreal length = std::hypot(d.x(), d.y());
        const QPointF unit = d / length;
        // Anticlockwise on screen (y down) turns (x, y) into (y, -x).
        const QPointF normal(unit.y(), -unit.x());
        // Half the red width puts one edge of the red line exactly on the diagonal. At the top
        // left corner the unit vector points up and left, so the normal points left and down and
        // the red lies below the diagonal.
        const QPointF shift = normal * (red_width / 2);
        painter.save();
        // The clip holds this arm to its own quarter; save and restore keep it from affecting the
        // next arm or the cross.
        painter.setClipRect(QRectF(QPointF(qMin(c.x(), corner.x()), qMin(c.y(), corner.y())),
                                   QPointF(qMax(c.x(), corner.x()), qMax(c.y(), corner.y()))));
        painter.setPen(QPen(red, red_width, Qt::SolidLine, Qt::FlatCap));
        // The line runs on by h at both ends, so its square-cut ends fall outside the quarter and
        // the clip shapes them.
        painter.drawLine(c + shift - unit * h, corner + shift + unit * h);
        painter.restore();
    }

    // White cross with the red cross of St George on it.
    painter.fillRect(QRectF(c.x() - h / 6, flag.top(), h / 3, h), white);
    painter.fillRect(QRectF(flag.left(), c.y() - h / 6, flag.width(), h / 3), white);
    // Both white bars must be down before the red ones, or the level white bar would cut through
    // the red upright. With h at 30 the white is 10 wide and the red 6, leaving 2 of white on each
    // side.
    painter.fillRect(QRectF(c.x() - h / 10, flag.top(), h / 5, h), red);
    painter.fillRect(QRectF(flag.left(), c.y() - h / 10, flag.width(), h / 5), red);
}

QImage render_flag(IconKind kind, QSize size) {
    QImage image = transparent_image(size);
    QPainter painter(&image);
    begin(painter);
    const qreal width = size.width();
    // The height follows from the width alone: 60 x 60 gives a flag 40 high that starts at y = 10.
    // A size flatter than 3 : 2 would cut off its top and bottom.
    const qreal height = width * 2.0 / 3.0;
    const QRectF flag(0, (size.height() - height) / 2.0, width, height);
    QPainterPath shape;
    shape.addRoundedRect(flag, width * 0.05, width * 0.05);
    painter.setClipPath(shape);
    switch (kind) {
    case IconKind::flag_german:
        draw_stripes(painter, flag, {QColor("#000000"), QColor("#DD0000"), QColor("#FFCE00")}, {1 / 3.0, 1 / 3.0, 1 / 3.0});
        break;
    case IconKind::flag_spanish:
        draw_stripes(painter, flag, {QColor("#AA151B"), QColor("#F1BF00"), QColor("#AA151B")}, {0.25, 0.5, 0.25});
        break;
    // render_icon passes only the three flag kinds, so the British flag is the one left for this
    // case.
    default: draw_union_flag(painter, flag); break;
    }
    // A faint edge keeps light stripes apart from a white background.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0, 0, 0, 46), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The inset of half a pixel centres the one-pixel pen inside the edge: at the left it covers x
    // from 0 to 1 instead of losing half its width outside the image.
    painter.drawRoundedRect(flag.adjusted(0.5, 0.5, -0.5, -0.5), width * 0.05, width * 0.05);
    return image;
}

QImage render_glyph_icon(char32_t codepoint, QSize size) {
    QImage image = transparent_image(size);
    QPainter painter(&image);
    begin(painter);
    draw_glyph(painter, codepoint, QRectF(QPointF(0, 0), QSizeF(size)), ICON_INK);
    return image;
}

}  // namespace

QImage render_icon(IconKind kind, QSize size) {
    switch (kind) {
    case IconKind::menu: return render_glyph_icon(glyph::menu, size);
    case IconKind::save: return render_glyph_icon(glyph::save, size);
    case IconKind::zoom_in: return render_glyph_icon(glyph::add, size);
    case IconKind::zoom_out: return render_glyph_icon(glyph::remove, size);
    case IconKind::search_start: return render_glyph_icon(glyph::play, size);
    case IconKind::search_stop: return render_glyph_icon(glyph::pause, size);
    case IconKind::align: return render_glyph_icon(glyph::align_top, size);
    case IconKind::move_row: return render_glyph_icon(glyph::drag_handle, size);
    case IconKind::flag_german:
    case IconKind::flag_british:
    case IconKind::flag_spanish: return render_flag(kind, size);
    }
    // Reached only for a value that matches no case; the result is then a blank image of the
    // requested size.
    return transparent_image(size);
}

QImage render_window_icon(int size) {
    QImage image = transparent_image(QSize(size, size));
    QPainter painter(&image);
    begin(painter);
    // Pen widths scale along with the coordinates: 0.035 is about 9 pixels at size 256 and about
    // half a pixel at 16.
    painter.scale(size, size);  // draw in units of the icon's side

    QPainterPath tile;
    tile.addRoundedRect(QRectF(0.03, 0.03, 0.94, 0.94), 0.2, 0.2);
    painter.fillPath(tile, QColor("#2f6db3"));

    // Three process boxes joined by flow arrows ...
    const QColor white("#ffffff");
    // The boxes end at 0.29, 0.59 and 0.89, which leaves gaps of 0.12 for the arrows and equal
    // margins of 0.11 at both sides.
    const std::array<qreal, 3> box_left{0.11, 0.41, 0.71};
    const qreal box_width = 0.18, box_top = 0.2, box_height = 0.24;
    for (const qreal left : box_left) {
        QPainterPath box;
        box.addRoundedRect(QRectF(left, box_top, box_width, box_height), 0.035, 0.035);
        painter.fillPath(box, white);
    }
    const qreal arrow_y = box_top + box_height / 2;
    for (int i = 0; i < 2; ++i) {
        // The first arrow runs from 0.31 to 0.39. Its shaft stops at 0.35, while the head begins
        // at 0.335, so the two overlap without a seam and the flat shaft end stays hidden behind
        // the point.
        const qreal from = box_left[i] + box_width + 0.02, to = box_left[i + 1] - 0.02;
        painter.setPen(QPen(white, 0.035, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(from, arrow_y), QPointF(to - 0.04, arrow_y));
        QPainterPath head(QPointF(to, arrow_y));
        head.lineTo(to - 0.055, arrow_y - 0.045);
        head.lineTo(to - 0.055, arrow_y + 0.045);
        head.closeSubpath();
        painter.fillPath(head, white);
    }

    // ... above the lead-time ladder, up under each process, down between them.
    QPainterPath ladder(QPointF(box_left[0], 0.62));
    ladder.lineTo(box_left[0] + box_width, 0.62);
    // Each round adds one step down and up again. The first goes from (0.29, 0.62) down to 0.78,
    // across to x = 0.41, back up to 0.62 and along to 0.59; y grows downwards, so 0.62 is the
    // upper level.
    for (int i = 1; i < 3; ++i) {
        ladder.lineTo(box_left[i - 1] + box_width, 0.78);
        ladder.lineTo(box_left[i], 0.78);
        ladder.lineTo(box_left[i], 0.62);
        ladder.lineTo(box_left[i] + box_width, 0.62);
    }
    painter.strokePath(ladder, QPen(QColor("#ffd24d"), 0.055, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    return image;
}

}  // namespace zv::resources
