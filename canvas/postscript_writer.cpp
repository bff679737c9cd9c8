#include "canvas/postscript_writer.h"

#include "canvas/display_paint.h"
#include "canvas/spatial_shapes.h"
#include "canvas/text_fonts.h"
#include "canvas/text_state.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace zv::canvas {
namespace {

// Characters beyond Latin-1 that diagrams use, placed in codes 128..141 of
// the encoding, which ISOLatin1Encoding leaves empty.
struct ExtraGlyph {
    char16_t code;
    const char* name;
};
constexpr std::array<ExtraGlyph, 14> kExtraGlyphs = {{{u'€', "Euro"},
                                                      {u'…', "ellipsis"},
                                                      {u'–', "endash"},
                                                      {u'—', "emdash"},
                                                      {u'‘', "quoteleft"},
                                                      {u'’', "quoteright"},
                                                      {u'‚', "quotesinglbase"},
                                                      {u'“', "quotedblleft"},
                                                      {u'”', "quotedblright"},
                                                      {u'„', "quotedblbase"},
                                                      {u'•', "bullet"},
                                                      {u'‰', "perthousand"},
                                                      {u'™', "trademark"},
                                                      {u'−', "minus"}}};
constexpr int kFirstExtraCode = 128;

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
% /name size /Font MF: define a font of that size for y-down space
/MF { findfont exch /fs exch def [fs 0 0 fs neg 0 0] makefont def } bd
% (text) x baseline linewidth blockwidth justify ZT: one text line; a line
% wider than on screen is narrowed to the screen width; justify 0 left,
% 1 centre, 2 right within the block
/ZT { /j exch def /bw exch def /lw exch def /y exch def /x exch def /s exch def
  /sw s stringwidth pop def
  sw lw gt lw 0 gt and { /sx lw sw div def /dw lw def } { /sx 1 def /dw sw def } ifelse
  gsave x bw dw sub j mul 2 div add y translate sx 1 scale 0 0 M s show grestore } bd
% /New /Base RE: the base font re-encoded
/RE { findfont dup length dict begin
  { 1 index /FID ne { def } { pop pop } ifelse } forall
  /Encoding ZvEncoding def currentdict end definefont pop } bd
/ZvEncoding ISOLatin1Encoding 256 array copy def
% ASCII quotes and the hyphen as typed, not typographic
ZvEncoding 39 /quotesingle put
ZvEncoding 96 /grave put
ZvEncoding 45 /hyphen put
)";

constexpr std::array<const char*, 4> kFontNames = {"/ZvHelvetica", "/ZvHelvetica-Bold", "/ZvHelvetica-Oblique",
                                                   "/ZvHelvetica-BoldOblique"};
constexpr std::array<const char*, 4> kBaseFonts = {"/Helvetica", "/Helvetica-Bold", "/Helvetica-Oblique",
                                                   "/Helvetica-BoldOblique"};

// A colour as the canvas shows it on its white ground: PostScript has no
// transparency, so a translucent colour is mixed with white.
struct Rgb {
    double r, g, b;
};
std::optional<Rgb> opaque(const QColor& c) {
    if (!c.isValid() || c.alpha() == 0) return std::nullopt;
    const double a = c.alphaF();
    return Rgb{c.redF() * a + (1 - a), c.greenF() * a + (1 - a), c.blueF() * a + (1 - a)};
}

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
        if (!std::isfinite(v)) v = 0;
        if (std::abs(v) < 0.0005) v = 0;
        char text[40];
        auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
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
        put("\n%%LanguageLevel: 2\n%%Pages: 1\n%%DocumentNeededResources: font Helvetica Helvetica-Bold "
            "Helvetica-Oblique Helvetica-BoldOblique\n%%EndComments\n%%BeginProlog\n");
        put(kProlog);
        for (std::size_t i = 0; i < kExtraGlyphs.size(); ++i)
            put("ZvEncoding " + QByteArray::number(kFirstExtraCode + int(i)) + " /" + kExtraGlyphs[i].name + " put\n");
        for (std::size_t i = 0; i < kFontNames.size(); ++i) put(QByteArray(kFontNames[i]) + ' ' + kBaseFonts[i] + " RE\n");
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
        if (width != width_) {
            num(width);
            put("W ");
            width_ = width;
        }
        if (dash != dash_) {
            put('[');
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
        for (std::size_t i = 0; i + 1 < coords.size(); i += 2) {
            num(coords[i] + shift);
            num(coords[i + 1] + shift);
            put(i == 0 ? "M " : "L ");
            if (i % 16 == 14) put('\n');
        }
    }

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
        const int font = (o.font.bold ? 1 : 0) + (o.font.italic ? 2 : 0);
        const int size = detail::pixel_size_of(o.font);
        if (font != font_ || size != font_size_) {
            select_font(font, size);
            font_ = font;
            font_size_ = size;
        }
        colour(*ink);
        put("C\n");
        const int justify = o.justify == TextJustify::Left ? 0 : o.justify == TextJustify::Center ? 1 : 2;
        double top = top_left.y();
        for (const detail::TextLine& line : layout.lines) {
            const QStringView chars = layout.line_text(line);
            if (!chars.trimmed().isEmpty()) {
                put(postscript_string(chars));
                put(' ');
                num(top_left.x());
                num(top + layout.ascent);
                num(line.width);
                num(layout.width);
                put(QByteArray::number(justify) + " ZT\n");
            }
            top += layout.line_height;
        }
    }

    // Each font and size is made once, as a named font of the page, and
    // then only selected: making a font is what costs a renderer most.
    void select_font(int font, int size) {
        const int key = size * 4 + font;
        auto found = std::find(fonts_made_.begin(), fonts_made_.end(), key);
        const QByteArray name = "/zf" + QByteArray::number(found - fonts_made_.begin());
        if (found == fonts_made_.end()) {
            fonts_made_.push_back(key);
            put(name + ' ' + QByteArray::number(size) + ' ' + kFontNames[font] + " MF\n");
        }
        put(name.mid(1) + " setfont\n");
    }

    // Images go out opaque: their translucent pixels are blended, as on
    // screen, with what the canvas paints beneath them.
    void image(const Item& item, const QRectF& area) {
        const QImage& source = item.options.image;
        if (source.isNull() || item.coords.size() < 2) return;
        const QPointF at = detail::image_top_left(item);
        const QRect place(at.toPoint(), source.size());
        const QImage composed = source.hasAlphaChannel()
                                    ? backdrop(item, source, place, area)
                                    : source.convertToFormat(QImage::Format_RGB888);
        const QByteArray w = QByteArray::number(composed.width()), h = QByteArray::number(composed.height());
        put("gsave ");
        num(place.left());
        num(place.top());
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
            items_.reset();
            painter_.reset();
            scratch_ = QImage(scratch_.size().expandedTo(place.size()).expandedTo(QSize(64, 64)),
                              QImage::Format_ARGB32_Premultiplied);
            painter_.emplace(&scratch_);
            items_.emplace(*painter_);
        }
        QPainter& painter = *painter_;
        painter.resetTransform();
        painter.setClipping(false);
        painter.fillRect(QRect(QPoint(0, 0), place.size()), Qt::white);
        painter.translate(-place.topLeft());
        painter.setClipRect(QRectF(place).intersected(area));
        for (const Item* below : canvas_.visible_items(QRectF(place))) {
            if (below == &image) break;
            const detail::TextState* state = nullptr;
            if (below->type == ItemType::Text && below->coords.size() >= 2) {
                detail::refresh_layout(text_, below->options);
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
    int font_ = -1;
    int font_size_ = 0;
    // For the backdrops of images.
    QImage scratch_;
    std::optional<QPainter> painter_;
    std::optional<detail::ItemPainter> items_;
    detail::TextState text_;
    Item line_;
    detail::TextState page_text_;
    std::vector<int> fonts_made_;  // size * 4 + style, by number
};

}  // namespace

QByteArray postscript_text_bytes(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20) {
            bytes.append(' ');
        } else if (c < 0x7F || (c >= 0xA0 && c <= 0xFF)) {
            bytes.append(static_cast<char>(c));
        } else {
            const auto extra = std::find_if(kExtraGlyphs.begin(), kExtraGlyphs.end(),
                                            [c](const ExtraGlyph& g) { return g.code == c; });
            if (extra != kExtraGlyphs.end()) {
                bytes.append(static_cast<char>(kFirstExtraCode + (extra - kExtraGlyphs.begin())));
            } else {
                bytes.append('?');
                // A character outside the basic plane is one "?", not two.
                if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
            }
        }
    }
    return bytes;
}

QByteArray postscript_string(QStringView text) {
    // Lines of a PostScript file should stay below 255 characters.
    constexpr int kLineLength = 200;
    const QByteArray bytes = postscript_text_bytes(text);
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

bool write_postscript(const ItemCanvas& canvas, const QRectF& area, QIODevice& out, QString& error) {
    const QRectF region = area.normalized();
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
