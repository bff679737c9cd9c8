#include "tools/resource_images/symbol_painter.h"

#include "tools/resource_images/pictograms.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace zv::resources {
namespace {

enum class RingStyle { thin, push, pull };

// The colours and ring of one symbol. The badge colour also goes to the pictogram as its paper, so
// cut-outs look like holes down to the badge.
struct BadgeLook {
    QColor badge;
    QColor accent;
    QColor ink;
    RingStyle ring;
};

// The badge colours are the fills of the elements that carry the symbols, so
// a badge sits flush in its connector circle or rhomb.
const QColor MATERIAL_BADGE("#cfe8ff");
const QColor INFORMATION_BADGE("#fff7c7");
const QColor BOX_BADGE("#e6e6e6");
const QColor WHITE_BADGE("#ffffff");
const QColor MATERIAL_ACCENT("#3474b8");
const QColor INFORMATION_ACCENT("#c7961a");
const QColor NEUTRAL_ACCENT("#7c7c7c");
const QColor INK("#1f2b38");
const QColor WHITE_MODE_INK("#262626");

// Rhombs, unclear symbols and the box connector have no direction of flow and get the plain thin
// ring.
RingStyle ring_style(SymbolFamily family) {
    switch (family) {
    case SymbolFamily::push_material:
    case SymbolFamily::push_info: return RingStyle::push;
    case SymbolFamily::pull_material:
    case SymbolFamily::pull_info: return RingStyle::pull;
    default: return RingStyle::thin;
    }
}

// The ring follows the family in white mode too, so push and pull can still be told apart when the
// colour is gone.
BadgeLook badge_look(SymbolFamily family, ColorMode mode) {
    const RingStyle ring = ring_style(family);
    if (mode == ColorMode::white) return {WHITE_BADGE, NEUTRAL_ACCENT, WHITE_MODE_INK, ring};
    switch (family) {
    case SymbolFamily::unclear_material:
    case SymbolFamily::push_material:
    case SymbolFamily::pull_material:
    case SymbolFamily::rhomb_material: return {MATERIAL_BADGE, MATERIAL_ACCENT, INK, ring};
    case SymbolFamily::unclear_information:
    case SymbolFamily::push_info:
    case SymbolFamily::pull_info:
    case SymbolFamily::rhomb_information: return {INFORMATION_BADGE, INFORMATION_ACCENT, INK, ring};
    case SymbolFamily::unclear_box:
    case SymbolFamily::box_connector: return {BOX_BADGE, NEUTRAL_ACCENT, INK, ring};
    }
    return {BOX_BADGE, NEUTRAL_ACCENT, INK, ring};
}

// In white mode all three unclear keys share one file; it must not depend on
// which of them is drawn.
SymbolFamily drawn_family(const SymbolEntry& entry, ColorMode mode) {
    const bool unclear = entry.family == SymbolFamily::unclear_material ||
                         entry.family == SymbolFamily::unclear_information ||
                         entry.family == SymbolFamily::unclear_box;
    return unclear && mode == ColorMode::white ? SymbolFamily::unclear_box : entry.family;
}

// The ring is the badge's edge: nothing of the badge colour lies outside it,
// so inside the element's own circle the picture shows one edge, not a
// coloured ring inside a pale band. Shown 44 pixels wide, every unit here is
// a sixth of a pixel; the ring comes out two pixels strong.
constexpr qreal CENTRE = SYMBOL_IMAGE_SIZE / 2.0;
constexpr qreal BADGE_RADIUS = 125.0;
constexpr qreal RING_WIDTH = 13.0;
constexpr qreal RING_RADIUS = BADGE_RADIUS - RING_WIDTH / 2;
constexpr qreal THIN_RING_WIDTH = 8.0;

void draw_push_ring(QPainter& painter, const QColor& color) {
    // Sixteen dashes round the badge, as the push line is dashed.
    const qreal circumference = 2 * M_PI * RING_RADIUS;
    const qreal period = circumference / 16.0 / RING_WIDTH;
    // Qt measures dash patterns in pen widths, hence the division by the width above. The
    // circumference of about 704 gives 44 pixels a period, or 3.14 widths: a dash of 27 and a gap
    // of 17 pixels. Flat caps keep those lengths; square caps would add 7 pixels at both ends of a
    // dash and nearly close the gaps.
    QPen pen(color, RING_WIDTH, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({period * 0.62, period * 0.38});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(CENTRE, CENTRE), RING_RADIUS, RING_RADIUS);
}

void draw_pull_ring(QPainter& painter, const QColor& color) {
    // A circulating arrow with a gap at the upper right, the pull sign. Its
    // head keeps to the ring's outer edge and widens inwards only, so that it
    // stays on the badge instead of reaching the image's edge.
    const qreal radius = RING_RADIUS;
    const QRectF box(CENTRE - radius, CENTRE - radius, 2 * radius, 2 * radius);
    const qreal start = 80.0, span = 296.0;
    QPainterPath arc;
    arc.arcMoveTo(box, start);
    arc.arcTo(box, start, span);
    painter.strokePath(arc, QPen(color, RING_WIDTH, Qt::SolidLine, Qt::FlatCap));

    const QPointF tip_base = arc.currentPosition();
    QTransform along;
    along.translate(tip_base.x(), tip_base.y());
    along.rotate(-arc.angleAtPercent(1.0));
    // In the arrow's frame +y points away from the centre (the arc runs
    // counter-clockwise on screen).
    const qreal length = 34.0, outer = RING_WIDTH / 2, inner = 26.0;
    QPainterPath head;
    head.moveTo(along.map(QPointF(length, 0)));
    head.lineTo(along.map(QPointF(-1, outer)));
    head.lineTo(along.map(QPointF(-1, -inner)));
    head.closeSubpath();
    painter.fillPath(head, color);
}

void draw_thin_ring(QPainter& painter, const QColor& color) {
    painter.setPen(QPen(color, THIN_RING_WIDTH));
    painter.setBrush(Qt::NoBrush);
    const qreal radius = BADGE_RADIUS - THIN_RING_WIDTH / 2;
    painter.drawEllipse(QPointF(CENTRE, CENTRE), radius, radius);
}

}  // namespace

QImage render_symbol(const SymbolEntry& entry, ColorMode mode, const QString& language) {
    QImage image(SYMBOL_IMAGE_SIZE, SYMBOL_IMAGE_SIZE, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    const BadgeLook look = badge_look(drawn_family(entry, mode), mode);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.badge);
    painter.drawEllipse(QPointF(CENTRE, CENTRE), BADGE_RADIUS, BADGE_RADIUS);

    switch (look.ring) {
    case RingStyle::push: draw_push_ring(painter, look.accent); break;
    case RingStyle::pull: draw_pull_ring(painter, look.accent); break;
    case RingStyle::thin: draw_thin_ring(painter, look.accent); break;
    }

    // The pictogram takes what the ring leaves: its 24-unit grid square may
    // reach a little past the ring's inner circle at its corners, which the
    // pictograms leave empty.
    const qreal side = look.ring == RingStyle::thin ? 178.0 : 170.0;
    const QRectF box(CENTRE - side / 2, CENTRE - side / 2, side, side);
    draw_pictogram(painter, entry, box, PictogramStyle{look.ink, look.accent, look.badge, language});
    painter.end();
    return image;
}

}  // namespace zv::resources
