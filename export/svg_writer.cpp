/*
 * Turns the part of a canvas that lies in a given area into one standalone SVG document. Each
 * visible item is first offered to the repaints, which may take over its drawing, and otherwise
 * goes to a writer for its type. These writers append markup to a shared body, while images gather
 * in a separate store that must stand in front of that body in the finished file. Item coordinates
 * are written unchanged; a single group transform at the end maps them to the page. Shapes
 * reaching far beyond the area are cut down before they are written.
 */
#include "export/svg_writer.h"

#include "canvas/display_paint.h"
#include "canvas/spatial_shapes.h"
#include "canvas/text_fonts.h"
#include "canvas/text_state.h"
#include "export/swimlane_names.h"
#include "export/far_paths.h"
#include "export/text_recorder.h"
#include "export/vector_out.h"

#include <QBuffer>
#include <QFontInfo>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>

namespace zv {
namespace {

using canvas::Item;
using canvas::ItemOptions;
using canvas::ItemType;

// HexRgb leaves the alpha out, so a translucent colour comes back as its opaque form and callers
// must write the opacity themselves.
QByteArray hex_colour(const QColor& c) { return c.name(QColor::HexRgb).toLatin1(); }

// ` name="#rrggbb"`, with its opacity where the colour has one.
void paint_attribute(ByteWriter& out, const char* name, const QColor& c) {
    out << ' ' << name << "=\"" << hex_colour(c).toStdString() << '"';
    // The attribute name is built from the same word as the colour's: a fill with alpha 128 adds
    // fill-opacity of about 0.502. Full opacity is SVG's default and is left out.
    if (c.alpha() != 255) out << ' ' << name << "-opacity=\"" << c.alphaF() << '"';
}

// Writes nothing for a solid line. A pattern of 5, 3, 2 comes out as 5,3,2,5,3,2, so dashes and
// gaps swap roles in the second pass; an even pattern is written once.
void dash_attribute(ByteWriter& out, const std::vector<double>& dash) {
    if (dash.empty()) return;
    out << " stroke-dasharray=\"";
    // An odd pattern repeats once more, as the canvas draws it.
    const std::size_t passes = dash.size() % 2 ? 2 : 1;
    bool first = true;
    for (std::size_t pass = 0; pass < passes; ++pass)
        for (double d : dash) {
            if (!first) out << ',';
            // SVG rejects negative lengths and draws a list of zeros as a solid line, so each
            // entry is kept at 0.01 or more.
            out << std::max(d, 0.01);
            first = false;
        }
    out << '"';
}

// FlatCap and any other style without a case of its own become butt, which is also SVG's default.
const char* cap_name(Qt::PenCapStyle cap) {
    switch (cap) {
    case Qt::RoundCap: return "round";
    case Qt::SquareCap: return "square";
    default: return "butt";
    }
}

// An invalid colour or a width of zero or less means no outline, and the dash is then skipped too.
// A width of 1 is not written because SVG assumes it.
void outline_attributes(ByteWriter& out, const ItemOptions& o) {
    if (!o.outline.isValid() || o.width <= 0) {
        out << " stroke=\"none\"";
        return;
    }
    paint_attribute(out, "stroke", o.outline);
    if (o.width != 1) out << " stroke-width=\"" << o.width << '"';
    dash_attribute(out, o.dash);
}

// The "none" has to be spelled out: SVG fills a shape that has no fill attribute with black.
void fill_attribute(ByteWriter& out, const QColor& fill) {
    if (fill.isValid()) paint_attribute(out, "fill", fill);
    else out << " fill=\"none\"";
}

// Takes the coordinates in x, y pairs; a last x without its y is dropped, and fewer than two
// values write nothing.
void points(ByteWriter& out, const std::vector<double>& coords) {
    for (std::size_t i = 0; i + 1 < coords.size(); i += 2) {
        if (i) out << ' ';
        out << coords[i] << ',' << coords[i + 1];
    }
}

// Needs at least four coordinates, which it reads unchecked. The two corners may come in any
// order: (20,30) and (10,5) give left 10, top 5, width 10 and height 25, so callers never see a
// negative size.
QRectF rect_of(const Item& item) {
    const auto& c = item.coords;
    return QRectF(QPointF(c[0], c[1]), QPointF(c[2], c[3])).normalized();
}

// Tells whether a coordinate lies exactly on the pixel grid, for the one-pixel special cases.
// Magnitudes of 1e9 and more count as not whole, and so does NaN, which never equals itself.
bool whole(double v) { return v == std::floor(v) && std::abs(v) < 1e9; }

// The stretches of a path far beyond the area that can show, each a line of
// its own, its dashes taken up where the whole path has them.
void write_runs(ByteWriter& out, const std::vector<canvas::detail::Run>& runs, const QColor& colour,
                const ItemOptions& o, Qt::PenCapStyle cap) {
    for (const canvas::detail::Run& run : runs) {
        out << "<polyline points=\"";
        for (qsizetype i = 0; i < run.points.size(); ++i) {
            if (i) out << ' ';
            out << run.points[i].x() << ',' << run.points[i].y();
        }
        out << "\" fill=\"none\"";
        paint_attribute(out, "stroke", colour);
        if (o.width != 1) out << " stroke-width=\"" << o.width << '"';
        dash_attribute(out, o.dash);
        // Each run is an element of its own, whose dashes would otherwise start afresh. With a
        // pattern period of 10, a run that begins at 23 gets offset 3 and so starts 3 units into
        // the pattern.
        if (!o.dash.empty()) out << " stroke-dashoffset=\"" << std::fmod(run.start, canvas::detail::dash_period(o.dash)) << '"';
        out << " stroke-linecap=\"" << cap_name(cap) << "\" stroke-linejoin=\"round\"/>\n";
    }
}

// A closed path far beyond the area: its fill cut to the reach, its outline's
// stretches within it.
void write_far_closed(ByteWriter& out, const QPolygonF& points, const ItemOptions& o, const QRectF& reach) {
    // Fill and outline are separate elements because cutting the fill adds edges along the reach,
    // and a stroke on the cut polygon would draw those as if they belonged to the shape. The fill
    // goes first so that the outline lies over it.
    if (o.fill.isValid()) {
        const QPolygonF cut = canvas::detail::clip_polygon(points, reach);
        if (!cut.isEmpty()) {
            out << "<polygon points=\"";
            for (qsizetype i = 0; i < cut.size(); ++i) {
                if (i) out << ' ';
                out << cut[i].x() << ',' << cut[i].y();
            }
            out << "\" fill-rule=\"evenodd\"";
            fill_attribute(out, o.fill);
            out << " stroke=\"none\"/>\n";
        }
    }
    if (o.outline.isValid() && o.width > 0)
        write_runs(out, canvas::detail::visible_runs(points, true, !o.dash.empty(), reach), o.outline, o, Qt::FlatCap);
}

// A solid one-pixel outline on whole pixels covers the columns x1 and x2 and
// the rows y1 and y2 on the canvas: a stroke half a pixel inside them.
void write_rectangle(ByteWriter& out, const Item& item, const QRectF& area) {
    const ItemOptions& o = item.options;
    const QRectF r = rect_of(item);
    const bool outlined = o.outline.isValid() && o.width > 0;
    if (!outlined && !o.fill.isValid()) return;
    const QPolygonF corners{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    // The far case is settled before the pixel alignment below, so a rectangle cut to the reach
    // gets no half-pixel inset.
    if (const auto reach = far_reach(corners, o.width, area)) {
        write_far_closed(out, corners, o, *reach);
        return;
    }
    // Any fractional edge, dash or other width turns the alignment off. From 10 to 20 with the
    // inset, the stroke's centre lines run at 10.5 and 20.5, so it covers 10 to 11 and 20 to 21.
    // Width and height stay as they are; only the origin moves.
    const bool pixels = outlined && o.width == 1 && o.dash.empty() && whole(r.left()) && whole(r.top()) &&
                        whole(r.right()) && whole(r.bottom());
    const double inset = pixels ? 0.5 : 0;
    out << "<rect x=\"" << r.left() + inset << "\" y=\"" << r.top() + inset << "\" width=\"" << r.width()
        << "\" height=\"" << r.height() << '"';
    if (!outlined) {
        fill_attribute(out, o.fill);
        out << "/>\n";
        return;
    }
    fill_attribute(out, o.fill);
    outline_attributes(out, o);
    out << " stroke-linejoin=\"round\"/>\n";
}

// Centre and radii come from the normalized bounding rectangle. The arc writer also calls this for
// a full turn, with the fill taken out.
void write_oval(ByteWriter& out, const Item& item) {
    const ItemOptions& o = item.options;
    const QRectF r = rect_of(item);
    out << "<ellipse cx=\"" << r.center().x() << "\" cy=\"" << r.center().y() << "\" rx=\"" << r.width() / 2
        << "\" ry=\"" << r.height() / 2 << '"';
    fill_attribute(out, o.fill);
    outline_attributes(out, o);
    out << "/>\n";
}

// The corner polygon serves the far test and the cutting; a polygon within reach is written from
// the item's own coordinates. The even-odd rule in both branches keeps the holes of a
// self-crossing outline the same whichever is taken.
void write_polygon(ByteWriter& out, const Item& item, const QRectF& area) {
    const ItemOptions& o = item.options;
    const QPolygonF corners = polygon_of_coords(item.coords);
    if (const auto reach = far_reach(corners, o.width, area)) {
        write_far_closed(out, corners, o, *reach);
        return;
    }
    out << "<polygon points=\"";
    points(out, item.coords);
    out << "\" fill-rule=\"evenodd\"";
    fill_attribute(out, o.fill);
    outline_attributes(out, o);
    out << " stroke-linejoin=\"round\"/>\n";
}

// Lines without a colour are black, as on the canvas. A solid one-pixel line
// across or down on whole pixels is the row or column of pixels the canvas
// fills: a flat end stops short of its end point, other ends include it.
void write_line(ByteWriter& out, const Item& item, const QRectF& area) {
    const ItemOptions& o = item.options;
    const QColor colour = o.fill.isValid() ? o.fill : QColor(Qt::black);
    const auto& c = item.coords;
    const QPolygonF path = polygon_of_coords(c);
    if (const auto reach = far_reach(path, o.width, area)) {
        write_runs(out, canvas::detail::visible_runs(path, false, !o.dash.empty(), *reach), colour, o, o.cap);
        return;
    }
    // The last condition holds when exactly one axis is constant, which rules out slanted lines
    // and also a line whose two ends coincide.
    if (c.size() == 4 && o.width == 1 && o.dash.empty() && whole(c[0]) && whole(c[1]) && whole(c[2]) &&
        whole(c[3]) && (c[0] == c[2]) != (c[1] == c[3])) {
        const bool vertical = c[0] == c[2];
        // A line from (10,5) to (20,5) becomes a rectangle at 10,5 that is 1 high, and 10 wide
        // with a flat cap or 11 wide with another.
        const double end = o.cap == Qt::FlatCap ? 0 : 1;
        const double length = std::abs(vertical ? c[3] - c[1] : c[2] - c[0]) + end;
        out << "<rect x=\"" << std::min(c[0], c[2]) << "\" y=\"" << std::min(c[1], c[3]) << "\" width=\""
            << (vertical ? 1.0 : length) << "\" height=\"" << (vertical ? length : 1.0) << '"';
        // The line is now a filled rectangle, so its colour goes into fill; a stroke would widen
        // it by half a pixel on each side.
        paint_attribute(out, "fill", colour);
        out << "/>\n";
        return;
    }
    out << "<polyline points=\"";
    points(out, c);
    out << "\" fill=\"none\"";
    paint_attribute(out, "stroke", colour);
    if (o.width != 1) out << " stroke-width=\"" << o.width << '"';
    dash_attribute(out, o.dash);
    out << " stroke-linecap=\"" << cap_name(o.cap) << "\" stroke-linejoin=\"round\"/>\n";
}

// Degrees counter-clockwise from three o'clock, on screen where y grows down.
QPointF on_oval(const QRectF& r, double degrees) {
    // The sine is subtracted because y grows downwards: 90 degrees gives the top of the oval, 0
    // the right end.
    const double a = degrees * std::numbers::pi / 180;
    return {r.center().x() + r.width() / 2 * std::cos(a), r.center().y() - r.height() / 2 * std::sin(a)};
}

// Draws only the curve between the two angles, never a fill or a chord. Without a usable outline,
// or with a zero extent, nothing is written.
void write_arc(ByteWriter& out, const Item& item) {
    const ItemOptions& o = item.options;
    if (!o.outline.isValid() || o.width <= 0 || o.extent == 0) return;
    const QRectF r = rect_of(item);
    // At a full turn both end points coincide, and SVG drops an arc whose ends are equal, so the
    // ring is written as an ellipse. The fill is cleared on a copy of the item, leaving the
    // canvas's own untouched.
    if (std::abs(o.extent) >= 360) {
        ItemOptions ring = o;
        ring.fill = QColor();
        Item whole_oval = item;
        whole_oval.options = ring;
        write_oval(out, whole_oval);
        return;
    }
    const QPointF from = on_oval(r, o.start), to = on_oval(r, o.start + o.extent);
    // After the radii and a zero rotation come the large-arc flag, set beyond 180 degrees, and the
    // sweep flag. SVG's sweep 1 runs clockwise on screen, so a positive, counter-clockwise extent
    // takes 0. Start 0 with extent 90 gives flags 0,0 from the right end to the top.
    out << "<path d=\"M" << from.x() << ',' << from.y() << " A" << r.width() / 2 << ',' << r.height() / 2 << " 0 "
        << (std::abs(o.extent) > 180 ? 1 : 0) << ',' << (o.extent > 0 ? 0 : 1) << ' ' << to.x() << ',' << to.y()
        << "\" fill=\"none\"";
    outline_attributes(out, o);
    out << " stroke-linecap=\"butt\"/>\n";
}

// What a reader needs to find the canvas's font: the family the toolkit
// draws with (a missing one is replaced on this machine already), the size
// in pixels, weight and slant.
const std::string& font_attributes(const canvas::Font& font) {
    // The map outlives a single document and has no lock, so calls belong on one thread. The
    // returned reference stays valid as the map grows, because unordered_map does not move its
    // elements when it rehashes.
    static std::unordered_map<std::string, std::string> known;
    // The line break keeps family and size apart; without it, a family ending in a digit could
    // share a key with another family at a different size.
    std::string key = font.family.toStdString() + '\n' + std::to_string(font.size_pt) + (font.bold ? "b" : "") +
                      (font.italic ? "i" : "");
    auto it = known.find(key);
    if (it != known.end()) return it->second;
    const QFont& qfont = canvas::detail::qfont_of(font);
    ByteWriter out;
    out << " font-family=\"";
    out.text(QFontInfo(qfont).family());
    out << "\" font-size=\"" << canvas::detail::pixel_size_of(font) << '"';
    if (font.bold) out << " font-weight=\"bold\"";
    if (font.italic) out << " font-style=\"italic\"";
    out << " font-kerning=\"none\"";
    return known.emplace(std::move(key), std::move(out.bytes())).first->second;
}

// Only the lines that reach the area are written (a line's height around it
// for glyphs standing out of their lines): a one-megabyte word wrapped in a
// narrow box costs what shows of it.
void write_text(ByteWriter& out, const Item& item, canvas::detail::TextState& state, const QRectF& area) {
    const ItemOptions& o = item.options;
    if (item.coords.size() < 2) return;
    // The state is shared by all texts of a document, so it must be refreshed for this item's
    // options before its lines, size or ascent are read.
    canvas::detail::refresh_layout(state, o);
    if (state.lines.empty()) return;
    const QPointF top_left = canvas::detail::anchor_top_left(o.anchor, QPointF(item.coords[0], item.coords[1]),
                                                             QSizeF(state.width, state.height));
    out << "<text" << font_attributes(o.font);
    paint_attribute(out, "fill", o.fill.isValid() ? o.fill : QColor(Qt::black));
    out << " xml:space=\"preserve\">";
    double baseline = top_left.y() + state.ascent;
    for (const canvas::detail::TextLine& line : state.lines) {
        // The top is taken before the baseline moves on, and the move comes before the skip, so
        // lines that are left out still push the later ones down. With a line height of 15 and an
        // area from 200 to 300, lines with tops from 170 to 315 are written.
        const double top = baseline - state.ascent;
        baseline += state.line_height;
        if (top > area.bottom() + state.line_height || top + 2 * state.line_height < area.top()) continue;
        const double x = canvas::detail::justified_line_left(top_left.x(), state.width, line.width, o.justify);
        out << "<tspan x=\"" << x << "\" y=\"" << top + state.ascent << "\">";
        out.text(state.line_text(line).toString());
        out << "</tspan>";
    }
    out << "</text>\n";
}

// Each distinct image is kept once, in the definitions, and used where it lies.
class Images {
public:
    // The id of the image's definition, made on first use.
    const std::string& id_of(const QImage& image) {
        // The cache key is shared by copies of one QImage, so items holding such copies use one
        // definition. Images loaded separately have different keys even when their pixels match,
        // and are stored twice.
        const auto found = ids_.find(image.cacheKey());
        if (found != ids_.end()) return found->second;
        // Numbers follow the map's size before the insertion; they stay unique because entries are
        // never removed.
        const std::string id = "image" + std::to_string(ids_.size() + 1);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The size is in logical units: 200 by 100 pixels at a device pixel ratio of 2 are written
        // as 100 by 50.
        const QSizeF logical = image.deviceIndependentSize();
        defs_ << "<image id=\"" << id << "\" width=\"" << logical.width() << "\" height=\"" << logical.height()
              << "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,"
              << png.toBase64().toStdString() << "\"/>\n";
        return ids_.emplace(image.cacheKey(), id).first->second;
    }
    // Grows with each new image, so it must be read only after the last item has been written.
    std::string& definitions() { return defs_.bytes(); }

private:
    std::unordered_map<qint64, std::string> ids_;
    ByteWriter defs_;
};

void write_image(ByteWriter& out, const Item& item, Images& images) {
    if (item.options.image.isNull() || item.coords.size() < 2) return;
    const QPointF at = canvas::detail::image_top_left(item);
    // Looking up the id may add a definition, but that goes into the image store's own writer and
    // cannot land inside this element.
    out << "<use xlink:href=\"#" << images.id_of(item.options.image) << "\" x=\"" << at.x() << "\" y=\"" << at.y()
        << "\"/>\n";
}

// What an item's repaint draws: its texts, with the painter's turn and
// colour. The repaints write text (swimlane names); other drawings of theirs
// are not kept.
void write_recorded(ByteWriter& out, const RecordedText& run) {
    const QTransform& t = run.transform;
    out << "<text transform=\"matrix(" << t.m11() << ' ' << t.m12() << ' ' << t.m21() << ' ' << t.m22() << ' '
        << t.dx() << ' ' << t.dy() << ")\" x=\"" << run.baseline.x() << "\" y=\"" << run.baseline.y()
        << "\" font-family=\"";
    out.text(QFontInfo(run.font).family());
    // QFont reports a pixel size of -1 when it was set in points; the points are then converted at
    // 96 to the inch, so 12 points become 16 pixels.
    const double pixels = run.font.pixelSize() > 0 ? run.font.pixelSize() : run.font.pointSizeF() * 96 / 72;
    out << "\" font-size=\"" << pixels << '"';
    if (run.font.bold()) out << " font-weight=\"bold\"";
    if (run.font.italic()) out << " font-style=\"italic\"";
    paint_attribute(out, "fill", run.colour);
    out << " xml:space=\"preserve\">";
    out.text(run.text);
    out << "</text>\n";
}

// Returns whether a repaint took the item over; on false the caller draws it by its type. The
// recorder passes each text straight to the output while the repaint paints. The painter is
// declared after the device so that it ends before the device is destroyed.
bool write_repainted(ByteWriter& out, const Item& item, const ItemRepaints& repaints) {
    if (repaints.empty()) return false;
    TextRecordingDevice device([&out](const RecordedText& run) { write_recorded(out, run); });
    QPainter painter(&device);
    return paint_repainted_item(painter, item, repaints);
}

}  // namespace

QByteArray svg_document(const canvas::ItemCanvas& canvas, const QRectF& area, const SvgPage& page, bool grid,
                        const ItemRepaints& repaints) {
    // The body is written first, into its own buffer, because the image definitions that precede
    // it in the file are known only once all items are done.
    ByteWriter body(1 << 22);
    Images images;
    canvas::detail::TextState text;
    for (const Item* item : canvas.visible_items(area)) {
        // Hidden items are passed over before the repaints see them, and so is the grid unless it
        // was asked for.
        if (item->options.hidden || (!grid && item->has_tag("grid"))) continue;
        if (write_repainted(body, *item, repaints)) continue;
        switch (item->type) {
        case ItemType::Rectangle: write_rectangle(body, *item, area); break;
        case ItemType::Oval: write_oval(body, *item); break;
        case ItemType::Polygon: write_polygon(body, *item, area); break;
        case ItemType::Line: write_line(body, *item, area); break;
        case ItemType::Arc: write_arc(body, *item); break;
        case ItemType::Text: write_text(body, *item, text, area); break;
        case ItemType::Image: write_image(body, *item, images); break;
        }
    }

    // One factor, taken from the widths alone, serves both axes, so shapes keep their proportions
    // and the target's height has no influence. An area without width gets 1 instead of a division
    // by zero.
    const double scale = area.width() > 0 ? page.target.width() / area.width() : 1;
    ByteWriter out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        << "<svg width=\"" << page.size.width() << "\" height=\"" << page.size.height() << "\" viewBox=\"0 0 "
        << page.size.width() << ' ' << page.size.height()
        << "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\">\n"
        << "<title>";
    out.text(page.title);
    out << "</title>\n<desc>Zuvudever</desc>\n<defs>\n<clipPath id=\"area\"><rect x=\"" << area.left() << "\" y=\""
        << area.top() << "\" width=\"" << area.width() << "\" height=\"" << area.height() << "\"/></clipPath>\n"
        << images.definitions() << "</defs>\n"
        // The paper beyond the area and the canvas's ground are white.
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
        << "<g transform=\"translate(" << page.target.left() << ' ' << page.target.top() << ") scale(" << scale
        << ") translate(" << -area.left() << ' ' << -area.top() << ")\">\n<g clip-path=\"url(#area)\">\n";
    out.bytes() += body.bytes();
    out << "</g>\n</g>\n</svg>\n";
    // This constructor copies the bytes, which is needed because the writer's buffer ends with the
    // function.
    return QByteArray(out.bytes().data(), static_cast<qsizetype>(out.bytes().size()));
}

}  // namespace zv
