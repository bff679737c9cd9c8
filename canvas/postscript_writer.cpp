#include "canvas/postscript_writer.h"

#include "canvas/display_paint.h"
#include "canvas/spatial_shapes.h"
#include "canvas/text_fonts.h"
#include "canvas/text_state.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace zv::canvas {
namespace {

// The procedures every page uses, kept short because they repeat for every
// item. User space is canvas pixels with y growing downwards.
constexpr const char* kProlog = R"(/zvdict 64 dict def
zvdict begin
/bd { bind def } bind def
/M { moveto } bd
/L { lineto } bd
/N { newpath } bd
/CP { closepath } bd
/C { setrgbcolor } bd
/W { setlinewidth } bd
/D { 0 setdash } bd
/CAP { setlinecap } bd
% r g b FP / EFP: fill the current path (non-zero / even-odd) and keep it
/FP { gsave C fill grestore } bd
/EFP { gsave C eofill grestore } bd
% r g b SP: stroke the current path
/SP { C stroke } bd
% x y w h RP: rectangle path
/RP { 4 2 roll M 1 index 0 rlineto 0 exch rlineto neg 0 rlineto CP } bd
% cx cy rx ry start end ARCP: elliptic arc, angles counter-clockwise on screen
/ARCP { /ae exch def /as exch def /ry exch def /rx exch def /cy exch def /cx exch def
  matrix currentmatrix /m exch def
  cx cy translate rx ry neg scale
  0 0 1 as ae ae as ge { arc } { arcn } ifelse
  m setmatrix } bd
% cx cy rx ry EP: ellipse path
/EP { 0 360 ARCP CP } bd
% /name ZF: a font of our own drawing 256 glyphs, filled in by ZD as the page
% first needs them; one unit is one canvas pixel, y downwards
/ZF { 8 dict begin /FontType 3 def /FontMatrix [1 0 0 1 0 0] def /FontBBox [0 0 0 0] def
  /Encoding 256 array def 0 1 255 { Encoding exch /.notdef put } for
  /CharProcs 256 dict def CharProcs /.notdef { 0 0 0 0 0 0 setcachedevice } put
  /FontInfo 1 dict def FontInfo /GlyphNames2Unicode 256 dict put
  /BuildGlyph { exch /CharProcs get exch 2 copy known not { pop /.notdef } if get exec } bind def
  /BuildChar { 1 index /Encoding get exch get 1 index /BuildGlyph get exec } bind def
  currentdict end 1 index exch definefont def } bd
% font code /name <unicode> {outline} ZD: glyph `code` of `font`
/ZD { /gp exch def /gu exch def /gn exch def /gc exch def /gf exch def
  gf /Encoding get gc gn put
  gf /CharProcs get gn /gp load put
  gf /FontInfo get /GlyphNames2Unicode get gn gu put } bd
/CT { curveto } bd
)";

// A colour as the canvas shows it on its white ground: PostScript has no
// transparency, so a translucent colour is mixed with white.
struct Rgb {
    double r, g, b;
};
// Gives nothing for an invalid or fully transparent colour, which callers take as "do not draw".
// Otherwise each channel is c * a + (1 - a): black at half opacity becomes 0.5 in all three, a mid
// grey.
std::optional<Rgb> opaque(const QColor& c) {
    if (!c.isValid() || c.alpha() == 0) return std::nullopt;
    const double a = c.alphaF();
    return Rgb{c.redF() * a + (1 - a), c.greenF() * a + (1 - a), c.blueF() * a + (1 - a)};
}

// Needs four coordinates, which the canvas ensures for rectangles, ovals and arcs. The corners may
// come in any order: 10, 20, 0, 5 gives left 0, top 5, width 10, height 15.
QRectF normalised_box(const Item& item) {
    const auto& c = item.coords;
    return QRectF(QPointF(c[0], c[1]), QPointF(c[2], c[3])).normalized();
}

class Writer {
public:
    Writer(const ItemCanvas& canvas, QIODevice& out) : canvas_(canvas), out_(out) { buffer_.reserve(kFlushAt + 4096); }

    bool write(const QRectF& area) {
        area_ = area;
        header(area);
        for (const Item* item : canvas_.visible_items(area)) {
            this->item(*item, area);
            if (buffer_.size() >= kFlushAt && !flush()) return false;
        }
        put("end\nshowpage\n%%Trailer\n%%EOF\n");
        return flush();
    }

    QString error() const { return out_.errorString(); }

private:
    static constexpr qsizetype kFlushAt = 1 << 20;
    // The widest line the text engine lays out, which the canvas' drawing
    // of a line gives it.
    static constexpr double kUnboundedLine = 8388607.0;

    // A device may accept only part of the data, so the loop goes on from where the last write
    // stopped. A result of zero counts as failure too, otherwise a device that takes nothing would
    // keep the loop running forever.
    bool flush() {
        const char* data = buffer_.constData();
        qsizetype left = buffer_.size();
        while (left > 0) {
            const qint64 n = out_.write(data, left);
            if (n <= 0) return false;
            data += n;
            left -= n;
        }
        buffer_.clear();
        return true;
    }

    void put(const char* s) { buffer_.append(s); }
    void put(const QByteArray& s) { buffer_.append(s); }
    void put(char c) { buffer_.append(c); }

    // Three decimals are a thousandth of a pixel, far below a device pixel.
    void num(double v) {
        // Infinities and NaN have no PostScript notation and become 0. Values that would round to
        // zero are set to plain 0 as well, which avoids writing "-0".
        if (!std::isfinite(v)) v = 0;
        if (std::abs(v) < 0.0005) v = 0;
        char text[40];
        auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
        // A value too long for the text buffer is written as 0. Otherwise trailing zeros go, then
        // a bare point: 12.500 becomes 12.5 and 100.000 becomes 100. The zeros of 100 itself
        // survive because the loop stops at the point, which the fixed format with three decimals
        // always writes.
        if (ec != std::errc()) {
            put('0');
        } else {
            while (end[-1] == '0') --end;
            if (end[-1] == '.') --end;
            buffer_.append(text, end - text);
        }
        put(' ');
    }

    void colour(const Rgb& c) {
        num(c.r);
        num(c.g);
        num(c.b);
    }

    void header(const QRectF& area) {
        const double w_pt = area.width() * kPostScriptPointsPerPixel;
        const double h_pt = area.height() * kPostScriptPointsPerPixel;
        const int w_box = static_cast<int>(std::ceil(w_pt - 1e-6)), h_box = static_cast<int>(std::ceil(h_pt - 1e-6));
        put("%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Zuvudever\n%%BoundingBox: 0 0 ");
        put(QByteArray::number(w_box) + ' ' + QByteArray::number(h_box) + '\n');
        put("%%HiResBoundingBox: 0 0 ");
        num(w_pt);
        num(h_pt);
        put("\n%%LanguageLevel: 2\n%%Pages: 1\n%%EndComments\n%%BeginProlog\n");
        put(kProlog);
        put("end\n%%EndProlog\n%%Page: 1 1\nzvdict begin\n");
        // The canvas view's white ground, then canvas pixels, y downwards,
        // with the area's top-left corner at the top-left of the box.
        put("1 1 1 C 0 0 ");
        num(w_box);
        num(h_box);
        put("rectfill\n0 ");
        num(h_box);
        put("translate ");
        num(kPostScriptPointsPerPixel);
        num(-kPostScriptPointsPerPixel);
        put("scale ");
        num(-area.left());
        num(-area.top());
        put("translate\n");
        num(area.left());
        num(area.top());
        num(area.width());
        num(area.height());
        put("rectclip\n1 setlinejoin\n");
    }

    // Line state is written only when it changes.
    void line_state(double width, const std::vector<double>& dash, Qt::PenCapStyle cap) {
        // The remembered values hold only while nothing else changes the line state of the page.
        // Text lines and images are wrapped in gsave and grestore and set none of it, so they
        // leave the memory valid.
        if (width != width_) {
            num(width);
            put("W ");
            width_ = width;
        }
        if (dash != dash_) {
            put('[');
            // PostScript rejects a dash array whose entries are all zero, so each entry is at
            // least 0.01. The unclamped pattern is what gets remembered, so an unchanged option
            // still compares equal. An empty pattern writes "[] D", a solid line.
            for (double d : dash) num(std::max(d, 0.01));
            put("] D ");
            dash_ = dash;
        }
        const int ps_cap = cap == Qt::RoundCap ? 1 : cap == Qt::SquareCap ? 2 : 0;
        if (ps_cap != cap_) {
            put(QByteArray::number(ps_cap) + " CAP ");
            cap_ = ps_cap;
        }
    }

    // Fill, then outline, of the path just written.
    void fill_and_outline(const ItemOptions& o, bool even_odd) {
        // FP and EFP restore the graphics state after filling, so the path is still there for the
        // outline. SP uses the path up; without an outline N drops it.
        const auto fill = opaque(o.fill);
        const auto outline = o.width > 0 ? opaque(o.outline) : std::nullopt;
        if (fill) {
            colour(*fill);
            put(even_odd ? "EFP " : "FP ");
        }
        if (outline) {
            line_state(o.width, o.dash, Qt::FlatCap);
            colour(*outline);
            put("SP\n");
        } else {
            put("N\n");
        }
    }

    void item(const Item& item, const QRectF& area) {
        const ItemOptions& o = item.options;
        switch (item.type) {
        case ItemType::Rectangle: {
            // The canvas draws rectangles and lines aliased: a one-pixel
            // outline on x covers the pixel column [x, x + 1), so strokes sit
            // half a pixel to the lower right of their coordinates.
            const QRectF r = normalised_box(item);
            const bool outlined = o.width > 0 && opaque(o.outline);
            const double shift = outlined ? 0.5 : 0.0;
            if (!outlined && !opaque(o.fill)) break;
            const QRectF shown = r.translated(shift, shift);
            if (const auto reach = page_reach(shown, o.width)) {
                clipped_shape({shown.topLeft(), shown.topRight(), shown.bottomRight(), shown.bottomLeft()}, o, *reach,
                              false);
                break;
            }
            put("N ");
            num(r.left() + shift);
            num(r.top() + shift);
            num(r.width());
            num(r.height());
            put("RP ");
            fill_and_outline(o, false);
            break;
        }
        case ItemType::Oval: {
            const QRectF r = normalised_box(item);
            if (r.width() <= 0 || r.height() <= 0) break;
            put("N ");
            num(r.center().x());
            num(r.center().y());
            num(r.width() / 2);
            num(r.height() / 2);
            put("EP ");
            fill_and_outline(o, false);
            break;
        }
        case ItemType::Polygon: {
            const QPolygonF polygon = polygon_of(item.coords);
            if (const auto reach = page_reach(polygon.boundingRect(), o.width)) {
                clipped_shape(polygon, o, *reach, true);
                break;
            }
            put("N ");
            points(item.coords, 0.0);
            put("CP ");
            fill_and_outline(o, true);
            break;
        }
        case ItemType::Line: {
            const auto stroke = item.options.fill.isValid() ? opaque(o.fill) : Rgb{0, 0, 0};
            if (!stroke) break;
            // A zero width is the thinnest line the screen shows: one pixel.
            line_state(o.width > 0 ? o.width : 1.0, o.dash, o.cap);
            const QPolygonF line = polygon_of(item.coords);
            if (const auto reach = page_reach(line.boundingRect(), o.width)) {
                stroke_runs(detail::visible_runs(line, false, !o.dash.empty(), *reach), o.dash, *stroke, 0.5);
                break;
            }
            put("N ");
            points(item.coords, 0.5);
            colour(*stroke);
            put("SP\n");
            break;
        }
        case ItemType::Arc: {
            const auto outline = o.width > 0 ? opaque(o.outline) : std::nullopt;
            const QRectF r = normalised_box(item);
            double extent = o.extent;
            if (std::abs(extent) > 360.0) extent = std::fmod(extent, 360.0);
            if (!outline || r.width() <= 0 || r.height() <= 0 || extent == 0) break;
            line_state(o.width, o.dash, Qt::FlatCap);
            put("N ");
            num(r.center().x());
            num(r.center().y());
            num(r.width() / 2);
            num(r.height() / 2);
            num(o.start);
            num(o.start + extent);
            put("ARCP ");
            colour(*outline);
            put("SP\n");
            break;
        }
        case ItemType::Text: text(item); break;
        case ItemType::Image: image(item, area); break;
        }
    }

    // A path far larger than the page is written only where it meets the
    // page: a renderer strokes and dashes what it is given whole, which for
    // a dashed rectangle reaching 1e9 takes Ghostscript a minute and a
    // gigabyte. The reach for a stroke of `width`, or none to write it whole.
    std::optional<QRectF> page_reach(const QRectF& extent, double width) const {
        const QRectF reach = detail::stroke_reach(area_, width);
        if (detail::inside(extent, reach)) return std::nullopt;
        return reach;
    }

    // Fill and outline of a closed shape, cut to `reach`.
    void clipped_shape(const QPolygonF& shape, const ItemOptions& o, const QRectF& reach, bool even_odd) {
        const auto fill = opaque(o.fill);
        const auto outline = o.width > 0 ? opaque(o.outline) : std::nullopt;
        if (fill) {
            const QPolygonF cut = detail::clip_polygon(shape, reach);
            if (!cut.isEmpty()) {
                put("N ");
                points(cut, 0.0);
                put("CP ");
                colour(*fill);
                put(even_odd ? "EFP N\n" : "FP N\n");
            }
        }
        if (!outline) return;
        line_state(o.width, o.dash, Qt::FlatCap);
        stroke_runs(detail::visible_runs(shape, true, !o.dash.empty(), reach), o.dash, *outline, 0.0);
    }

    // Each run stroked on its own, its dashes taken up where the whole path
    // has them.
    void stroke_runs(const std::vector<detail::Run>& runs, const std::vector<double>& dash, const Rgb& c, double shift) {
        const double period = detail::dash_period(dash);
        for (const detail::Run& run : runs) {
            if (!dash.empty()) {
                put('[');
                for (double d : dash) num(std::max(d, 0.01));
                put("] ");
                num(std::fmod(run.start, period));
                put("setdash ");
                dash_ = {-1.0};  // no pattern: the next line states its own
            }
            put("N ");
            points(run.points, shift);
            colour(c);
            put("SP\n");
        }
    }

    static QPolygonF polygon_of(const std::vector<double>& coords) {
        QPolygonF polygon;
        for (std::size_t i = 0; i + 1 < coords.size(); i += 2) polygon.append(QPointF(coords[i], coords[i + 1]));
        return polygon;
    }

    void points(const QPolygonF& polygon, double shift) {
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            num(polygon[i].x() + shift);
            num(polygon[i].y() + shift);
            put(i == 0 ? "M " : "L ");
            if (i % 8 == 7) put('\n');
        }
    }

    void points(const std::vector<double>& coords, double shift) {
        // The first pair starts the path and the rest extend it; an odd coordinate at the end is
        // ignored. A line break follows every eighth point (i = 14, 30, ...) to keep the file's
        // lines short.
        for (std::size_t i = 0; i + 1 < coords.size(); i += 2) {
            num(coords[i] + shift);
            num(coords[i + 1] + shift);
            put(i == 0 ? "M " : "L ");
            if (i % 16 == 14) put('\n');
        }
    }

    // A text is drawn with the glyphs the canvas draws it with, fallback
    // fonts included, as outlines of fonts defined on the page itself: the
    // renderer needs no font of its own, and every character the canvas
    // shows is on the page where the canvas puts it.
    void text(const Item& item) {
        const ItemOptions& o = item.options;
        if (o.text.isEmpty() || item.coords.size() < 2) return;
        const auto ink = o.fill.isValid() ? opaque(o.fill) : Rgb{0, 0, 0};
        if (!ink) return;
        // The canvas' own layout, so that lines break and sit where they do
        // on screen.
        detail::TextState& layout = page_text_;
        detail::refresh_layout(layout, o);
        const QPointF top_left = detail::anchor_top_left(o.anchor, QPointF(item.coords[0], item.coords[1]),
                                                          QSizeF(layout.width, layout.height));
        colour(*ink);
        put("C\n");
        double top = top_left.y();
        for (const detail::TextLine& line : layout.lines) {
            const QStringView chars = layout.line_text(line);
            const bool near_page = top + 2 * layout.line_height >= area_.top() && top - layout.line_height <= area_.bottom();
            if (near_page && !chars.trimmed().isEmpty()) {
                const double x = detail::justified_line_left(top_left.x(), layout.width, line.width, o.justify);
                glyph_line(item, shaped_line(o.font, chars), QPointF(x, top), 2 * layout.line_height);
            }
            top += layout.line_height;
        }
    }

    // One line as the canvas shapes it for drawing, glyph positions relative
    // to the line's top left.
    struct ShapedRun {
        int font = 0;  // into glyph_fonts_
        QList<quint32> glyphs;
        QList<QPointF> positions;
        std::vector<char32_t> characters;  // per glyph where known, else 0
    };
    using ShapedLine = std::vector<ShapedRun>;

    struct LineKey {
        QString text;
        Font font;
        bool operator==(const LineKey&) const = default;
    };
    struct LineKeyHash {
        std::size_t operator()(const LineKey& k) const noexcept {
            return qHashMulti(0, k.text, k.font.family, k.font.size_pt, k.font.bold, k.font.italic);
        }
    };

    // Field labels repeat in every box: each distinct line is shaped once.
    const ShapedLine& shaped_line(const Font& font, QStringView chars) {
        LineKey key{chars.toString(), font};
        if (const auto found = shaped_.find(key); found != shaped_.end()) return found->second;
        ShapedLine shaped = shape(font, key.text);
        return shaped_.emplace(std::move(key), std::move(shaped)).first->second;
    }

    // As the canvas' drawing of a prepared line lays it out: one unbounded
    // line of the canvas font, leading included.
    ShapedLine shape(const Font& font, const QString& chars) {
        QTextLayout layout(chars, detail::qfont_of(font));
        layout.setCacheEnabled(true);
        layout.beginLayout();
        double height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(kUnboundedLine);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        ShapedLine shaped;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            if (run.glyphIndexes().isEmpty()) continue;
            ShapedRun out;
            out.font = glyph_font(run.rawFont());
            out.glyphs = run.glyphIndexes();
            out.positions = run.positions();
            out.characters.assign(static_cast<std::size_t>(out.glyphs.size()), 0);
            shaped.push_back(std::move(out));
        }
        name_glyphs(shaped, chars);
        return shaped;
    }

    // Which character each glyph shows, for readers of the page's text: known
    // when the line has one glyph per character in reading order.
    static void name_glyphs(ShapedLine& shaped, const QString& chars) {
        const QList<uint> codes = chars.toUcs4();
        std::size_t glyphs = 0;
        for (const ShapedRun& run : shaped) glyphs += run.characters.size();
        if (glyphs != static_cast<std::size_t>(codes.size()) || chars.isRightToLeft()) return;
        std::size_t k = 0;
        for (ShapedRun& run : shaped)
            for (char32_t& c : run.characters) c = codes[static_cast<qsizetype>(k++)];
    }

    // A font of the page per font and size the canvas draws with, in pages
    // of 256 glyphs: each glyph's outline is written once and then shown by
    // its code.
    struct GlyphFont {
        QRawFont raw;
        // Colour emoji fonts carry pictures, not outlines: their glyphs go
        // onto the page as the images the canvas paints.
        bool pictures = false;
        struct Code {
            int slot;        // page * 256 + place in the page
            double advance;  // as the glyph's outline states it
        };
        std::unordered_map<quint32, Code> codes;  // by glyph index
        std::vector<int> pages;                  // page fonts, by number
    };

    int glyph_font(const QRawFont& raw) {
        for (std::size_t i = 0; i < glyph_fonts_.size(); ++i)
            if (glyph_fonts_[i].raw == raw) return static_cast<int>(i);
        const bool pictures = !raw.fontTable("CBDT").isEmpty() || !raw.fontTable("sbix").isEmpty();
        glyph_fonts_.push_back(GlyphFont{raw, pictures, {}, {}});
        return static_cast<int>(glyph_fonts_.size() - 1);
    }

    // The code of a glyph, its outline written first if the page has not
    // seen it.
    int glyph_code(GlyphFont& font, quint32 glyph, char32_t character) {
        if (const auto found = font.codes.find(glyph); found != font.codes.end()) return found->second.slot;
        const int slot = static_cast<int>(font.codes.size());
        if (slot % 256 == 0) {
            font.pages.push_back(page_fonts_++);
            put("/zg" + QByteArray::number(font.pages.back()) + " ZF\n");
        }
        const double advance = font.raw.advancesForGlyphIndexes(QList<quint32>{glyph}).value(0).x();
        font.codes.emplace(glyph, GlyphFont::Code{slot, advance});
        define_glyph(font, glyph, character, slot, advance);
        return slot;
    }

    // The first glyphs of a page get the printable codes, one byte each in
    // a string.
    static char code_in_page(int slot) { return static_cast<char>((slot % 256 + 32) % 256); }

    void define_glyph(const GlyphFont& font, quint32 glyph, char32_t character, int slot, double advance) {
        const QByteArray name = "/g" + QByteArray::number(glyph);
        put("zg" + QByteArray::number(font.pages[static_cast<std::size_t>(slot / 256)]) + ' ' +
            QByteArray::number(static_cast<unsigned char>(code_in_page(slot))) + ' ' + name + " <");
        if (character != 0) {
            const QString utf16 = QString::fromUcs4(&character, 1);
            for (const QChar c : utf16) put(QByteArray::number(c.unicode() | 0x10000, 16).mid(1));
        }
        put("> {");
        const QPainterPath path = font.raw.pathForGlyph(glyph);
        const QRectF box = path.boundingRect();
        num(advance);
        put("0 ");
        if (path.isEmpty()) {
            put("0 0 0 0 setcachedevice}");
        } else {
            num(std::floor(box.left()));
            num(std::floor(box.top()));
            num(std::ceil(box.right()));
            num(std::ceil(box.bottom()));
            put("setcachedevice\n");
            outline(path);
            put("fill}");
        }
        put(" ZD\n");
    }

    void outline(const QPainterPath& path) {
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            num(e.x);
            num(e.y);
            if (e.type == QPainterPath::MoveToElement) {
                put("M ");
            } else if (e.type == QPainterPath::LineToElement) {
                put("L ");
            } else if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
                for (int k = 1; k <= 2; ++k) {
                    num(path.elementAt(i + k).x);
                    num(path.elementAt(i + k).y);
                }
                i += 2;
                put("CT\n");
                continue;
            } else {
                put("L ");
            }
            if (i % 8 == 7) put('\n');
        }
    }

    // The glyphs of a line at their places: each stretch of one page font as
    // one string, shown with the advances the font gives or, where the
    // canvas places glyphs otherwise, with each glyph's own displacement.
    // Only glyphs near the page are written, `reach` being how far a glyph
    // may stand out of its origin: a one-megabyte word costs what shows of it.
    void glyph_line(const Item& item, const ShapedLine& shaped, QPointF top_left, double reach) {
        const QRectF near = area_.adjusted(-reach, -reach, reach, reach);
        for (const ShapedRun& run : shaped) {
            GlyphFont& font = glyph_fonts_[static_cast<std::size_t>(run.font)];
            const auto shows = [&](qsizetype i) { return near.contains(top_left + run.positions[i]); };
            if (font.pictures) {
                for (qsizetype i = 0; i < run.glyphs.size(); ++i)
                    if (shows(i)) glyph_picture(item, font.raw, run.glyphs[i], top_left + run.positions[i]);
                continue;
            }
            constexpr int kHidden = -1;
            std::vector<int> glyph_codes(static_cast<std::size_t>(run.glyphs.size()), kHidden);
            for (qsizetype i = 0; i < run.glyphs.size(); ++i)
                if (shows(i))
                    glyph_codes[std::size_t(i)] = glyph_code(font, run.glyphs[i], run.characters[std::size_t(i)]);
            std::size_t first = 0;
            while (first < glyph_codes.size()) {
                if (glyph_codes[first] == kHidden) {
                    ++first;
                    continue;
                }
                const int page = glyph_codes[first] / 256;
                std::size_t end = first + 1;
                while (end < glyph_codes.size() && glyph_codes[end] != kHidden && glyph_codes[end] / 256 == page) ++end;
                show_glyphs(font, page, run, glyph_codes, first, end, top_left);
                first = end;
            }
        }
    }

    // A picture glyph with its origin at `origin`, over what the canvas
    // paints beneath the text.
    void glyph_picture(const Item& text, const QRawFont& raw, quint32 glyph, QPointF origin) {
        const QRect place = raw.boundingRect(glyph).translated(origin).toAlignedRect();
        if (place.isEmpty() || !place.intersects(area_.toAlignedRect())) return;
        QImage picture(place.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes({glyph});
            run.setPositions({origin - QPointF(place.topLeft())});
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
        write_image(backdrop(text, picture, place, area_), place.topLeft());
    }

    void show_glyphs(const GlyphFont& font, int page, const ShapedRun& run, const std::vector<int>& glyph_codes,
                     std::size_t first, std::size_t end, QPointF top_left) {
        const int page_font = font.pages[static_cast<std::size_t>(page)];
        if (page_font != current_page_font_) {
            put("zg" + QByteArray::number(page_font) + " setfont\n");
            current_page_font_ = page_font;
        }
        QByteArray codes;
        for (std::size_t i = first; i < end; ++i) codes.append(code_in_page(glyph_codes[i]));
        const QPointF at = top_left + run.positions[static_cast<qsizetype>(first)];
        num(at.x());
        num(at.y());
        put("M ");
        put(postscript_string(codes));
        // Displacements between positions as written, so that rounding does
        // not add up along the line.
        const auto rounded = [](QPointF p) { return QPointF(std::round(p.x() * 1000), std::round(p.y() * 1000)) / 1000; };
        const auto step = [&](std::size_t i) {
            return i + 1 < end ? rounded(run.positions[qsizetype(i + 1)]) - rounded(run.positions[qsizetype(i)]) : QPointF();
        };
        bool level = true, advances = true;
        for (std::size_t i = first; i + 1 < end; ++i) {
            const QPointF d = step(i);
            if (d.y() != 0) level = false;
            const auto code = font.codes.find(run.glyphs[qsizetype(i)]);
            const double width = code != font.codes.end() ? code->second.advance : 0.0;
            if (std::abs(d.x() - std::round(width * 1000) / 1000) > 0.0015) advances = false;
        }
        if (level && advances) {
            put(" show\n");
            return;
        }
        put(" [");
        int on_line = 0;
        for (std::size_t i = first; i < end; ++i) {
            const QPointF d = step(i);
            num(d.x());
            if (!level) num(d.y());
            if (++on_line % 16 == 0) put('\n');
        }
        put(level ? "] xshow\n" : "] xyshow\n");
    }

    // Images go out opaque: their translucent pixels are blended, as on
    // screen, with what the canvas paints beneath them.
    void image(const Item& item, const QRectF& area) {
        const QImage& drawn = item.options.image;
        if (drawn.isNull() || item.coords.size() < 2) return;
        const QPointF at = detail::image_top_left(item);
        const QRect place(at.toPoint(), drawn.deviceIndependentSize().toSize());
        // A picture made for a denser screen goes out at its logical size.
        const QImage source = drawn.devicePixelRatio() == 1.0
                                  ? drawn
                                  : drawn.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage composed = source.hasAlphaChannel()
                                    ? backdrop(item, source, place, area)
                                    : source.convertToFormat(QImage::Format_RGB888);
        write_image(composed, place.topLeft());
    }

    // An opaque RGB image with its top-left pixel at `at`.
    void write_image(const QImage& composed, QPoint at) {
        const QByteArray w = QByteArray::number(composed.width()), h = QByteArray::number(composed.height());
        put("gsave ");
        num(at.x());
        num(at.y());
        put("translate " + w + ' ' + h + " scale\n" + w + ' ' + h + " 8 [" + w + " 0 0 " + h +
            " 0 0] currentfile /ASCIIHexDecode filter false 3 colorimage\n");
        hex(composed);
        put(">\ngrestore\n");
    }

    // The part of a straight line that can reach `region`, as a line of its
    // own that draws the same pixels there: it starts a whole number of dash
    // periods from the original start, so its dashes fall where they did, and
    // ends beyond the region with its cap. False when nothing reaches it.
    static bool trim_line(const Item& line, const QRectF& region, Item& trimmed) {
        const ItemOptions& o = line.options;
        const QPointF a(line.coords[0], line.coords[1]), b(line.coords[2], line.coords[3]);
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double reach = std::max(o.width, 1.0) + 2;
        const QRectF r = region.adjusted(-reach, -reach, reach, reach);
        double t0 = 0, t1 = 1;
        if (!detail::clip_segment(a, b, r, t0, t1)) return false;
        double period = 0;
        for (double v : o.dash) period += std::max(v, 0.01);
        if (o.dash.size() % 2) period *= 2;
        double start = t0 * length;
        if (!o.dash.empty()) start = std::floor(start / period) * period;
        trimmed.type = ItemType::Line;
        trimmed.options = o;
        if (length == 0) {
            trimmed.coords = line.coords;
            return true;
        }
        const QPointF step = (b - a) / length;
        const QPointF from = a + step * start, to = a + step * (t1 * length);
        trimmed.coords = {from.x(), from.y(), to.x(), to.y()};
        return true;
    }

    // Three bytes per pixel, two hex digits a byte, 80 digits a line.
    void hex(const QImage& rgb) {
        static constexpr char kHex[] = "0123456789abcdef";
        constexpr qsizetype kBytesPerLine = 40;
        const qsizetype row_bytes = qsizetype(rgb.width()) * 3;
        const qsizetype total = row_bytes * rgb.height();
        qsizetype at = buffer_.size();
        // Reserves two digits per byte plus the line breaks, then trims to what was written. A 10
        // by 2 image has 60 bytes: 120 digits and one break, since lines run on across image rows.
        buffer_.resize(at + total * 2 + total / kBytesPerLine + 1);
        char* out = buffer_.data() + at;
        qsizetype on_line = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            const uchar* row = rgb.constScanLine(y);
            for (qsizetype i = 0; i < row_bytes; ++i) {
                *out++ = kHex[row[i] >> 4];
                *out++ = kHex[row[i] & 15];
                if (++on_line == kBytesPerLine) {
                    *out++ = '\n';
                    on_line = 0;
                }
            }
        }
        buffer_.resize(out - buffer_.constData());
    }

    // `image` over what the canvas paints at `place` below it, on the white
    // ground, as RGB. One scratch image and painter serve every image of
    // the page: starting a painter costs more than most backdrops do.
    QImage backdrop(const Item& image, const QImage& source, const QRect& place, const QRectF& area) {
        if (scratch_.width() < place.width() || scratch_.height() < place.height()) {
            // The item painter works on the QPainter, which in turn paints on scratch_, so they
            // are taken down in that order before the image is replaced. The size only grows: 100
            // by 20 makes 100 by 64, and a later 30 by 80 makes it 100 by 80.
            items_.reset();
            painter_.reset();
            scratch_ = QImage(scratch_.size().expandedTo(place.size()).expandedTo(QSize(64, 64)),
                              QImage::Format_ARGB32_Premultiplied);
            painter_.emplace(&scratch_);
            items_.emplace(*painter_);
        }
        QPainter& painter = *painter_;
        // The painter still carries the transform and clip of the previous image. Both must go
        // before the white fill, or old pixels would remain in the part now used.
        painter.resetTransform();
        painter.setClipping(false);
        painter.fillRect(QRect(QPoint(0, 0), place.size()), Qt::white);
        painter.translate(-place.topLeft());
        // Set after the translation, because the clip is given in canvas coordinates. Anything
        // outside the exported area stays white.
        painter.setClipRect(QRectF(place).intersected(area));
        for (const Item* below : canvas_.visible_items(QRectF(place))) {
            // Both lists point to the canvas's own items, so comparing addresses finds the image
            // itself. Items from there on lie at or above it and do not belong in its backdrop.
            if (below == &image) break;
            const detail::TextState* state = nullptr;
            if (below->type == ItemType::Text && below->coords.size() >= 2) {
                detail::refresh_layout(text_, below->options);
                // text_ serves one text after another, so what was prepared for the previous one
                // is dropped before this one is painted.
                text_.prepared.clear();
                text_.top_left = detail::anchor_top_left(below->options.anchor,
                                                         QPointF(below->coords[0], below->coords[1]),
                                                         QSizeF(text_.width, text_.height));
                state = &text_;
            }
            if (below->type == ItemType::Line && below->coords.size() == 4) {
                // Long flows pass under many symbols: paint only their part
                // here, not every dash of the whole line each time.
                if (!trim_line(*below, QRectF(place), line_)) continue;
                items_->paint(line_, nullptr);
                continue;
            }
            items_->paint(*below, state);
        }
        painter.drawImage(place.topLeft(), source);
        return scratch_.copy(QRect(QPoint(0, 0), place.size())).convertToFormat(QImage::Format_RGB888);
    }

    const ItemCanvas& canvas_;
    QIODevice& out_;
    QRectF area_;
    QByteArray buffer_;
    // The graphics state as written so far; PostScript starts with width 1,
    // solid, butt caps and no font.
    double width_ = 1.0;
    std::vector<double> dash_;
    int cap_ = 0;
    int current_page_font_ = -1;
    // For the backdrops of images.
    QImage scratch_;
    std::optional<QPainter> painter_;
    std::optional<detail::ItemPainter> items_;
    detail::TextState text_;
    Item line_;
    detail::TextState page_text_;
    std::unordered_map<LineKey, ShapedLine, LineKeyHash> shaped_;
    std::vector<GlyphFont> glyph_fonts_;
    int page_fonts_ = 0;
};

}  // namespace

QByteArray postscript_string(QByteArrayView bytes) {
    // Lines of a PostScript file should stay below 255 characters.
    constexpr int kLineLength = 200;
    QByteArray literal;
    literal.reserve(bytes.size() + 2);
    literal.append('(');
    int on_line = 0;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (on_line >= kLineLength) {
            literal.append("\\\n");
            on_line = 0;
        }
        if (b == '(' || b == ')' || b == '\\') {
            literal.append('\\');
            literal.append(ch);
            on_line += 2;
        } else if (b >= 0x20 && b < 0x7F) {
            literal.append(ch);
            ++on_line;
        } else {
            const char octal[4] = {'\\', char('0' + (b >> 6)), char('0' + ((b >> 3) & 7)), char('0' + (b & 7))};
            literal.append(octal, 4);
            on_line += 4;
        }
    }
    literal.append(')');
    return literal;
}

// Returns false with a message in error; on success error is left untouched. The caller opens the
// device and keeps it: it is not closed here.
bool write_postscript(const ItemCanvas& canvas, const QRectF& area, QIODevice& out, QString& error) {
    const QRectF region = area.normalized();
    // One infinite or NaN member makes the whole sum non-finite. The test is needed besides the
    // size checks, because comparing NaN with 0 is false and would let it pass.
    if (!std::isfinite(region.left() + region.top() + region.width() + region.height()) || region.width() <= 0 ||
        region.height() <= 0) {
        error = QStringLiteral("empty or invalid area");
        return false;
    }
    if (!out.isOpen() || !out.isWritable()) {
        error = QStringLiteral("the output is not open for writing");
        return false;
    }
    Writer writer(canvas, out);
    if (!writer.write(region)) {
        error = writer.error();
        if (error.isEmpty()) error = QStringLiteral("writing failed");
        return false;
    }
    return true;
}

}  // namespace zv::canvas
