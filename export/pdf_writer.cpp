/*
 * Turns the items of a canvas area into a one-page PDF built in memory, with text kept as text.
 * The drawing goes as operators into one content stream, while pictures, transparency states and
 * fonts become numbered objects beside it. Text is shaped into glyph runs first; each new glyph
 * then gets a one-byte code in an embedded font, so the fonts are complete only once the last item
 * is drawn and are written after it. The graphics state is remembered between items to leave out
 * repeated operators, so code that writes state directly must keep that record true.
 */
#include "export/pdf_writer.h"

#include "canvas/display_paint.h"
#include "canvas/spatial_shapes.h"
#include "canvas/text_fonts.h"
#include "canvas/text_state.h"
#include "export/far_paths.h"
#include "export/swimlane_names.h"
#include "export/text_recorder.h"
#include "export/vector_out.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zv {
namespace {

using canvas::Item;
using canvas::ItemOptions;
using canvas::ItemType;

// Pages are compressed for size; the fastest level keeps most of the gain.
constexpr int kCompression = 1;
// A line laid out without wrapping, as the canvas draws a prepared line.
constexpr double kUnboundedLine = 8388607.0;
// Colour emoji are drawn as pictures at this many pixels per canvas pixel.
constexpr int kPictureScale = 4;

// True for an integral value below a thousand million in magnitude, so infinities and NaN fail.
// Callers use it to pick the shapes that can be aligned to pixels.
bool whole(double v) { return v == std::floor(v) && std::abs(v) < 1e9; }

// Needs at least four coordinates. They may name any two opposite corners, because normalizing
// puts the smaller ones at the top left.
QRectF rect_of(const Item& item) {
    const auto& c = item.coords;
    return QRectF(QPointF(c[0], c[1]), QPointF(c[2], c[3])).normalized();
}

// Gives big-endian UTF-16 as hex, the form a ToUnicode map takes. A character beyond U+FFFF
// becomes its surrogate pair: U+1F600 gives D83DDE00.
std::string hex_utf16(char32_t c) {
    const QString s = QString::fromUcs4(&c, 1);
    std::string out;
    for (const QChar u : s) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04X", u.unicode());
        out += buf;
    }
    return out;
}

// Two upper-case digits, with the value cut to its low byte: 10 gives 0A.
std::string hex_byte(int v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xff);
    return buf;
}

// The objects of the file, numbered from 1 in the order they are reserved.
class Objects {
public:
    // Hands out a number before the body exists, so that objects can refer to one another in
    // either direction. The body stays empty until set() fills it.
    int reserve() {
        bodies_.emplace_back();
        return static_cast<int>(bodies_.size());
    }
    void set(int number, std::string body) { bodies_[static_cast<std::size_t>(number - 1)] = std::move(body); }
    int add(std::string body) {
        const int n = reserve();
        set(n, std::move(body));
        return n;
    }
    // Stores a stream whose /Length counts the bytes as written, after compression and without the
    // line break before endstream.
    int add_stream(const std::string& dictionary, const QByteArray& data, bool compress) {
        // qCompress puts a four-byte length in front of its zlib data. FlateDecode expects the
        // bare zlib stream, so those bytes are dropped.
        const QByteArray bytes = compress ? qCompress(data, kCompression).mid(4) : data;
        std::string body = "<< " + dictionary + " /Length " + std::to_string(bytes.size()) +
                           (compress ? " /Filter /FlateDecode" : "") + " >>\nstream\n";
        body.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        body += "\nendstream";
        return add(std::move(body));
    }

    // Joins the bodies into the finished file and records where each object starts. The offsets
    // count from the first byte of the header, so nothing may be put in front of the result.
    QByteArray file(int root, int info) const {
        // The four bytes above 127 in the comment line tell transfer programs that the file is
        // binary.
        std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
            offsets.push_back(out.size());
            out += std::to_string(i + 1) + " 0 obj\n";
            out += bodies_[i];
            out += "\nendobj\n";
        }
        const std::size_t xref = out.size();
        // The table has one entry more than there are objects, since entry 0 is the head of the
        // free list.
        out += "xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f \n";
        for (std::size_t offset : offsets) {
            char line[24];
            // A cross-reference entry must be exactly 20 bytes, because readers jump to it by its
            // index: ten digits, a space, five digits, a space, the letter, a space and the line
            // feed.
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(bodies_.size() + 1) + " /Root " + std::to_string(root) +
               " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    }

private:
    std::vector<std::string> bodies_;
};

// One image of the page: its colours and, where it is not opaque, its alpha.
int add_image(Objects& objects, const QImage& source) {
    // This format is not premultiplied, as a PDF image with a soft mask expects: the reader
    // applies the alpha itself, and premultiplied colours would come out too dark. It also makes
    // the cast of a scan line to QRgb below valid.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QByteArray rgb, alpha;
    rgb.reserve(qsizetype(image.width()) * image.height() * 3);
    alpha.reserve(qsizetype(image.width()) * image.height());
    bool opaque = true;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            rgb.append(char(qRed(row[x])));
            rgb.append(char(qGreen(row[x])));
            rgb.append(char(qBlue(row[x])));
            alpha.append(char(qAlpha(row[x])));
            opaque = opaque && qAlpha(row[x]) == 255;
        }
    }
    const std::string size = "/Width " + std::to_string(image.width()) + " /Height " + std::to_string(image.height());
    std::string dictionary = "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    // The mask is added first because the image's dictionary needs its number. A fully opaque
    // picture goes without one.
    if (!opaque) {
        const int mask = objects.add_stream(
            "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceGray /BitsPerComponent 8", alpha, true);
        dictionary += " /SMask " + std::to_string(mask) + " 0 R";
    }
    return objects.add_stream(dictionary, rgb, true);
}

// The glyphs of one line as the canvas draws it: runs of one font each, the
// glyphs' origins from the line's top left, and the character each shows
// where that is known (one glyph per character).
struct ShapedRun {
    QRawFont font;
    // Glyphs, positions and characters run in parallel: entry i of each describes the same glyph.
    // A character of 0 means that it isn't known.
    QList<quint32> glyphs;
    QList<QPointF> positions;
    std::vector<char32_t> characters;
};
using ShapedLine = std::vector<ShapedRun>;

// Which character each glyph shows, for readers of the page's text. The
// runs of a line need not come in reading order (a fallback font's run may
// come first), so each glyph takes the first character not yet taken that
// its font maps to it; a glyph made of several characters stays unnamed.
void name_glyphs(ShapedLine& shaped, const QString& chars) {
    // Works on whole code points, so a character beyond U+FFFF counts once and not as two
    // surrogates.
    const QList<uint> codes = chars.toUcs4();
    // Shared by the runs of the line, so a character claimed in one run can't be named again in
    // another.
    std::vector<bool> taken(static_cast<std::size_t>(codes.size()), false);
    for (ShapedRun& run : shaped) {
        std::vector<quint32> mapped(static_cast<std::size_t>(codes.size()), 0);
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const char32_t c = codes[i];
            const QList<quint32> glyph = run.font.glyphIndexesForString(QString::fromUcs4(&c, 1));
            mapped[std::size_t(i)] = glyph.isEmpty() ? 0 : glyph.front();  // a surrogate pair gives two
        }
        // The search goes only forward within a run, which gives repeated letters their characters
        // in turn. If a ligature matches nothing, `from` stays put, and the next glyph can still
        // find its own character further on.
        std::size_t from = 0;
        for (qsizetype g = 0; g < run.glyphs.size(); ++g) {
            for (std::size_t i = from; i < mapped.size(); ++i) {
                // Index 0 is the font's missing glyph. Several characters may map to it, so it
                // says nothing about which one is shown.
                if (taken[i] || mapped[i] != run.glyphs[g] || mapped[i] == 0) continue;
                taken[i] = true;
                run.characters[std::size_t(g)] = codes[qsizetype(i)];
                from = i + 1;
                break;
            }
        }
    }
}

// Shapes the text with Qt's full layout, including fallback fonts, which is why one line can give
// several runs. With `top_left` the positions count from the top of the line, otherwise from its
// baseline.
ShapedLine shape_with_layout(const QFont& font, const QString& chars, bool top_left) {
    QTextLayout layout(chars, font);
    layout.beginLayout();
    double ascent = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(kUnboundedLine);
        line.setPosition(QPointF(0, 0));
        ascent = line.ascent();
    }
    layout.endLayout();
    ShapedLine shaped;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // An empty run would have no first position for the sort below to read.
        if (run.glyphIndexes().isEmpty()) continue;
        ShapedRun out{run.rawFont(), run.glyphIndexes(), run.positions(), {}};
        if (!top_left)
            for (QPointF& p : out.positions) p.ry() -= ascent;  // from the baseline
        // name_glyphs writes into this list by index, so it must have its full length beforehand.
        out.characters.assign(static_cast<std::size_t>(out.glyphs.size()), 0);
        shaped.push_back(std::move(out));
    }
    // Written in reading order, so that readers of the page take the runs in
    // the order of the text.
    if (!chars.isRightToLeft())
        std::stable_sort(shaped.begin(), shaped.end(), [](const ShapedRun& a, const ShapedRun& b) {
            // Runs are compared by the left edge of their first glyph. The stable sort keeps the
            // layout's order where two start at the same place.
            return a.positions.front().x() < b.positions.front().x();
        });
    name_glyphs(shaped, chars);
    return shaped;
}

// Shaping each line costs more than all else a page takes. Latin, Greek and
// Cyrillic texts in a font that has all their characters need none: the
// canvas fonts do not kern, so each glyph follows the advance of the one
// before, as the canvas measures them.
class Shaper {
public:
    // Returns the shaped line from the cache, or shapes it by the quick way and falls back to the
    // full layout when that gives nothing. The reference points into the hash and may not outlive
    // the next call, whose insertion can move the entries.
    const ShapedLine& line(const canvas::Font& font, QStringView chars) {
        Key key{chars.toString(), font};
        if (const auto found = lines_.constFind(key); found != lines_.constEnd()) return *found;
        ShapedLine shaped = simple(font, key.text);
        if (shaped.empty()) shaped = shape_with_layout(canvas::detail::qfont_of(font), key.text, true);
        return *lines_.insert(std::move(key), std::move(shaped));
    }

private:
    struct Key {
        QString text;
        canvas::Font font;
        bool operator==(const Key&) const = default;
    };
    // Equality decides between keys, so this hash need only agree for equal ones. The text and the
    // font's attributes spread the entries.
    friend std::size_t qHash(const Key& k, std::size_t seed) {
        return qHashMulti(seed, k.text, k.font.family, k.font.size_pt, k.font.bold, k.font.italic);
    }
    // An invalid `raw` marks a font for which the quick way is ruled out.
    struct Face {
        QRawFont raw;
        double baseline = 0;  // of a laid-out line, from its top
    };

    // Finds or measures the font's face. The baseline comes from laying out a sample letter, so
    // that quickly placed glyphs sit at the same height as those from the full layout.
    Face& face(const canvas::Font& font) {
        for (auto& [known, face] : faces_)
            if (known == font) return face;
        const QFont& qfont = canvas::detail::qfont_of(font);
        Face face{QRawFont::fromFont(qfont), 0};
        const ShapedLine sample = shape_with_layout(qfont, "x", true);
        // If the layout chose another font for the sample, advances taken from `raw` would not
        // match what is drawn. The face is then made invalid, and simple() declines each text in
        // it.
        if (!sample.empty() && sample.front().font == face.raw) face.baseline = sample.front().positions.value(0).y();
        else face.raw = QRawFont();
        // A declined font is stored too, so it isn't measured again. The returned reference holds
        // until another font is added.
        faces_.emplace_back(font, face);
        return faces_.back().second;
    }

    // Places glyphs by adding up advances, without a layout. An empty result means that the text
    // needs the full layout, not that it has nothing to show.
    ShapedLine simple(const canvas::Font& font, const QString& chars) {
        // Turns away control characters, the combining marks from U+0300 to U+036F, and everything
        // from U+0590 on, where scripts begin that need reordering or joining. Surrogates lie
        // above that limit as well.
        for (const QChar c : chars)
            if (c.unicode() < 0x20 || c.unicode() >= 0x0590 || (c.unicode() >= 0x0300 && c.unicode() < 0x0370))
                return {};
        Face& f = face(font);
        if (!f.raw.isValid()) return {};
        const QList<quint32> glyphs = f.raw.glyphIndexesForString(chars);
        // Glyph 0 means that the font lacks a character, and the full layout must look for a
        // fallback font.
        if (glyphs.size() != chars.size() || glyphs.contains(0u)) return {};
        const QList<QPointF> advances = f.raw.advancesForGlyphIndexes(glyphs);
        ShapedRun run{f.raw, glyphs, {}, {}};
        run.positions.reserve(glyphs.size());
        double x = 0;
        // Each glyph starts where the advances before it end: advances of 7, 4 and 9 give x = 0, 7
        // and 11.
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            run.positions.append(QPointF(x, f.baseline));
            x += advances.value(i).x();
        }
        // The check at the top lets through only single-unit characters, so one UTF-16 unit names
        // one glyph.
        run.characters.reserve(static_cast<std::size_t>(chars.size()));
        for (const QChar c : chars) run.characters.push_back(c.unicode());
        return {std::move(run)};
    }

    QHash<Key, ShapedLine> lines_;
    std::vector<std::pair<canvas::Font, Face>> faces_;
};

// The embedded fonts: per font the canvas draws with, fonts of the page of
// up to 256 glyphs each, every glyph its outline (or, in a colour emoji
// font, its picture), with the character it shows.
class GlyphFonts {
public:
    struct Code {
        int font;  // the page font's number
        int code;  // its byte in that font
        double advance;  // pixels
        double size;     // of the font, pixels
    };

    // Gives the glyph its place in a page font on first use and the same place afterwards.
    // `character` is what it shows, or 0 if unknown.
    Code code(const QRawFont& raw, quint32 glyph, char32_t character) {
        Face& face = face_of(raw);
        auto found = face.codes.find(glyph);
        if (found == face.codes.end()) {
            const int slot = static_cast<int>(face.codes.size());
            // A Type 3 font has one-byte codes, so a new page font starts after every 256 glyphs.
            // The 300th distinct glyph of a face has slot 299 and gets code 43 in its second page
            // font.
            if (slot % 256 == 0) {
                face.pages.push_back(static_cast<int>(pages_.size()));
                // The face is already listed, so this lookup adds nothing to `faces_` and the
                // reference `face` stays valid.
                pages_.push_back(PageFont{face_index(raw), {}, {}, {}});
            }
            // Slots are filled in order, so the newest page font is the one with room.
            PageFont& page = pages_[static_cast<std::size_t>(face.pages.back())];
            const double advance = raw.advancesForGlyphIndexes(QList<quint32>{glyph}).value(0).x();
            page.glyphs.push_back(glyph);
            page.characters.push_back(character);
            page.advances.push_back(advance);
            found = face.codes.emplace(glyph, Code{face.pages.back(), slot % 256, advance, raw.pixelSize()}).first;
        } else if (character != 0) {
            // A glyph first met without a character can still be named by a later use. The first
            // known character stays, even if another one shares the glyph.
            PageFont& page = pages_[static_cast<std::size_t>(found->second.font)];
            char32_t& known = page.characters[static_cast<std::size_t>(found->second.code)];
            if (known == 0) known = character;
        }
        return found->second;
    }

    std::size_t count() const { return pages_.size(); }

    // Writes the fonts; their object numbers by page font.
    std::vector<int> write(Objects& objects) const {
        std::vector<int> numbers;
        // The order of `pages_` is kept, so position i in the result belongs to the name /F
        // followed by i, which the page's text already uses.
        for (const PageFont& page : pages_) numbers.push_back(write_font(objects, page));
        return numbers;
    }

private:
    struct Face {
        QRawFont raw;
        bool pictures = false;
        std::unordered_map<quint32, Code> codes;
        // Indexes into `pages_`, oldest first. The last one takes new glyphs.
        std::vector<int> pages;
    };
    // One embedded font. Its lists run in parallel, and the index into them is the byte code that
    // the page's text shows.
    struct PageFont {
        // An index and not a pointer, because `faces_` may move its entries as it grows.
        int face;
        std::vector<quint32> glyphs;
        std::vector<char32_t> characters;
        std::vector<double> advances;
    };

    // Looks the font up, or adds it on first use, which may move the faces and so end references
    // to them.
    int face_index(const QRawFont& raw) {
        for (std::size_t i = 0; i < faces_.size(); ++i)
            if (faces_[i].raw == raw) return static_cast<int>(i);
        // These are the tables in which fonts keep colour glyphs. A font with one of them is drawn
        // as pictures, since an outline would lose the colours.
        const bool pictures = !raw.fontTable("CBDT").isEmpty() || !raw.fontTable("sbix").isEmpty() ||
                              !raw.fontTable("COLR").isEmpty();
        faces_.push_back(Face{raw, pictures, {}, {}});
        return static_cast<int>(faces_.size() - 1);
    }
    Face& face_of(const QRawFont& raw) { return faces_[static_cast<std::size_t>(face_index(raw))]; }

    // Glyph space has a thousand units to the font's size, as readers of the
    // text expect of a font; y goes down from the baseline (the font matrix
    // turns it up, the text matrix down again). The drawing itself is in the
    // font's pixels.
    static double units(const Face& face) { return 1000.0 / std::max(1.0, face.raw.pixelSize()); }

    // Writes one glyph procedure and returns its object number. A picture is declared with d0 and
    // brings its own colours; an outline is declared with d1 and takes the fill colour of the
    // text. `resources` collects the pictures' entries for the whole page font.
    static int write_glyph(Objects& objects, const Face& face, quint32 glyph, double advance, std::string& resources,
                           int index) {
        ByteWriter out;
        // For a font of 20 pixels this is 50, so an advance of 11 pixels is written as 550.
        const double u = units(face);
        if (face.pictures) {
            const QRectF box = face.raw.boundingRect(glyph);
            // Widened to whole pixels, so that the picture's edges fall on the pixel grid and cut
            // nothing off.
            const QRect place = box.toAlignedRect();
            if (!place.isEmpty()) {
                const QImage picture =
                    canvas::detail::glyph_picture(face.raw, glyph, place, QPointF(0, 0), kPictureScale);
                const int image = add_image(objects, picture);
                // The procedures of one page font share a resource dictionary, so the name carries
                // the glyph's index to stay unique there.
                const std::string name = "/P" + std::to_string(index);
                resources += name + ' ' + std::to_string(image) + " 0 R ";
                // An image fills the unit square with its first row at the top, while y goes down
                // here, hence the negative height from the lower edge. QRect::bottom() is the last
                // row inside: top -15 and height 20 give 4, so the edge is at 5.
                out << advance * u << " 0 d0\n" << u << " 0 0 " << u << " 0 0 cm\nq " << double(place.width()) << " 0 0 " << -double(place.height()) << ' '
                    << double(place.left()) << ' ' << double(place.bottom() + 1) << " cm " << name << " Do Q\n";
            } else {
                // A glyph without ink, such as a space, still needs its width declared.
                out << advance * u << " 0 d0\n";
            }
        } else {
            const QPainterPath path = face.raw.pathForGlyph(glyph);
            const QRectF box = path.boundingRect();
            // The box is rounded outwards because d1 promises that no mark lies outside it, and a
            // reader may clip to it.
            out << advance * u << " 0 " << std::floor(box.left() * u) << ' ' << std::floor(box.top() * u) << ' '
                << std::ceil(box.right() * u) << ' ' << std::ceil(box.bottom() * u) << " d1\n"
                << u << " 0 0 " << u << " 0 0 cm\n";
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                // Qt stores a cubic curve as three elements: the first control point, then the
                // second control point and the end point. They go out as one operator, and the two
                // extra elements are skipped.
                if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
                    const QPainterPath::Element b = path.elementAt(i + 1), c = path.elementAt(i + 2);
                    out << e.x << ' ' << e.y << ' ' << b.x << ' ' << b.y << ' ' << c.x << ' ' << c.y << " c\n";
                    i += 2;
                    continue;
                }
                out << e.x << ' ' << e.y << (e.type == QPainterPath::MoveToElement ? " m\n" : " l\n");
            }
            // Filling closes open contours by itself, so no closing operator is written. An empty
            // path leaves just the width and the matrix.
            if (!path.isEmpty()) out << "f\n";
        }
        const std::string& bytes = out.bytes();
        return objects.add_stream("", QByteArray(bytes.data(), qsizetype(bytes.size())), true);
    }

    // Builds the map from byte codes to characters that lets a reader copy and search the text.
    static std::string to_unicode(const PageFont& page) {
        std::string entries;
        int count = 0;
        std::string out =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
            "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
        // Writes the collected entries as one block, preceded by their number, and starts the
        // next. With nothing collected it writes nothing, so no empty block appears.
        const auto flush = [&] {
            if (count == 0) return;
            out += std::to_string(count) + " beginbfchar\n" + entries + "endbfchar\n";
            entries.clear();
            count = 0;
        };
        for (std::size_t i = 0; i < page.characters.size(); ++i) {
            // A code left out of the map has no known character. Its glyph is still drawn.
            if (page.characters[i] == 0) continue;
            entries += '<' + hex_byte(int(i)) + "> <" + hex_utf16(page.characters[i]) + ">\n";
            // A block may hold at most 100 entries, so 250 named glyphs go out as 100, 100 and 50.
            if (++count == 100) flush();
        }
        flush();
        out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        return out;
    }

    // Writes one page font: first the glyph procedures and the character map, whose numbers it
    // needs, then the dictionary that ties them to the codes.
    int write_font(Objects& objects, const PageFont& page) const {
        const Face& face = faces_[static_cast<std::size_t>(page.face)];
        std::string procs, differences, widths, pictures;
        // Letters already used as a glyph name. Names are keys of /CharProcs and must be unique.
        std::set<char32_t> named;
        for (std::size_t i = 0; i < page.glyphs.size(); ++i) {
            const int proc = write_glyph(objects, face, page.glyphs[i], page.advances[i], pictures, int(i));
            // Letters go by their names, from which readers judge the font's size.
            const char32_t c = page.characters[i];
            // A second glyph for the same letter, say another form of it, fails the insertion and
            // is named by its index, for example c17.
            const bool letter = ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && named.insert(c).second;
            const std::string name = letter ? std::string(1, char(c)) : "c" + std::to_string(i);
            procs += '/' + name + ' ' + std::to_string(proc) + " 0 R ";
            differences += '/' + name + ' ';
            ByteWriter w;
            w << page.advances[i] * units(face);
            widths += w.bytes() + ' ';
        }
        const std::string cmap = to_unicode(page);
        const int unicode = objects.add_stream("", QByteArray(cmap.data(), qsizetype(cmap.size())), true);
        std::string name = face.raw.familyName().toStdString();
        // Spaces and delimiters would end or break a PDF name, so only letters and digits stay.
        // The cast matters because isalnum is undefined for negative values.
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        // The matrix undoes the scaling of the glyphs: at size 20, one pixel is 50 units, and 50 ×
        // 0.001 × 20 is one pixel again. /LastChar can't fall below 0, because a page font is
        // created together with its first glyph.
        return objects.add("<< /Type /Font /Subtype /Type3 /Name /" + (name.empty() ? std::string("F") : name) +
                           " /FontBBox [0 0 0 0] /FontMatrix [0.001 0 0 -0.001 0 0] /CharProcs << " + procs +
                           ">> /Encoding << /Type /Encoding /Differences [0 " + differences +
                           "] >> /FirstChar 0 /LastChar " + std::to_string(page.glyphs.size() - 1) + " /Widths [" +
                           widths + "] /ToUnicode " + std::to_string(unicode) + " 0 R /Resources << /XObject << " +
                           pictures + ">> >> >>");
    }

    std::vector<Face> faces_;
    std::vector<PageFont> pages_;
};

// The page's drawing, in canvas coordinates (the first matrix maps them
// onto the page). The graphics state is set only where it changes.
class Page {
public:
    Page(Objects& objects) : objects_(objects), out_(1 << 22) {}

    ByteWriter& out() { return out_; }

    // Writes the colour only if it differs from the last one set. QColor::rgb() leaves the alpha
    // out, which is why it is tracked separately.
    void fill_colour(const QColor& c) {
        set_alpha(c.alpha(), fill_alpha_, "ca");
        if (c.rgb() == fill_rgb_) return;
        fill_rgb_ = c.rgb();
        out_ << c.redF() << ' ' << c.greenF() << ' ' << c.blueF() << " rg\n";
    }
    // Sets up the next stroke and writes just what differs from the last. It must come before the
    // path, since PDF allows no state operators between building a path and painting it.
    void stroke(const QColor& c, double width, const std::vector<double>& dash, Qt::PenCapStyle cap) {
        set_alpha(c.alpha(), stroke_alpha_, "CA");
        if (c.rgb() != stroke_rgb_) {
            stroke_rgb_ = c.rgb();
            out_ << c.redF() << ' ' << c.greenF() << ' ' << c.blueF() << " RG\n";
        }
        if (width != width_) {
            width_ = width;
            out_ << width << " w\n";
        }
        if (dash != dash_) {
            dash_ = dash;
            out_ << '[';
            // An odd pattern is written twice to get full pairs of dash and gap: 5 3 2 becomes 5 3
            // 2 5 3 2. The lower bound of 0.01 avoids an array of zeros, which PDF forbids. An
            // empty pattern gives [] and so a solid line.
            const std::size_t passes = dash.size() % 2 ? 2 : 1;
            for (std::size_t pass = 0; pass < passes; ++pass)
                for (double d : dash) out_ << std::max(d, 0.01) << ' ';
            out_ << "] 0 d\n";
        }
        const int cap_code = cap == Qt::RoundCap ? 1 : cap == Qt::SquareCap ? 2 : 0;
        if (cap_code != cap_) {
            cap_ = cap_code;
            out_ << cap_code << " J\n";
        }
    }

    // After a dash set outside this record: the next stroke sets its own.
    void forget_dash() { dash_ = {-1.0}; }

    // The names built here must match those in the content stream: fonts by their position, images
    // and transparency states by their object number. Call it after the drawing, when the lists
    // are complete.
    std::string resources(const std::vector<int>& fonts) const {
        std::string r = "<< /Font << ";
        for (std::size_t i = 0; i < fonts.size(); ++i)
            r += "/F" + std::to_string(i) + ' ' + std::to_string(fonts[i]) + " 0 R ";
        r += ">> /XObject << ";
        for (const auto& [key, number] : images_) r += "/Im" + std::to_string(number) + ' ' + std::to_string(number) + " 0 R ";
        r += ">> /ExtGState << ";
        for (const auto& [alpha, number] : states_) r += "/A" + std::to_string(number) + ' ' + std::to_string(number) + " 0 R ";
        return r + ">> >>";
    }

    // Embeds a picture once, however often it is drawn: QImage copies that share their pixels have
    // the same cache key.
    int image(const QImage& image) {
        const auto found = images_.find(image.cacheKey());
        if (found != images_.end()) return found->second;
        return images_.emplace(image.cacheKey(), add_image(objects_, image)).first->second;
    }

private:
    // `current` is the fill's or the stroke's record, matching `key` (ca or CA). PDF sets alpha
    // through a state object, so one is made for each pair of key and value and then reused. An
    // alpha of 255 is written as 1.
    void set_alpha(int alpha, int& current, const char* key) {
        if (alpha == current) return;
        current = alpha;
        const std::string state_key = std::string(key) + std::to_string(alpha);
        auto found = states_.find(state_key);
        if (found == states_.end()) {
            ByteWriter w;
            w << alpha / 255.0;
            found = states_.emplace(state_key, objects_.add("<< /Type /ExtGState /" + std::string(key) + ' ' + w.bytes() + " >>")).first;
        }
        out_ << "/A" << std::to_string(found->second) << " gs\n";
    }

    Objects& objects_;
    ByteWriter out_;
    // These starting values are the ones a PDF page begins with: black, opaque, width 1, solid and
    // flat ends. With others, the first operators would be wrongly left out.
    QRgb fill_rgb_ = qRgb(0, 0, 0), stroke_rgb_ = qRgb(0, 0, 0);
    int fill_alpha_ = 255, stroke_alpha_ = 255;
    double width_ = 1;
    std::vector<double> dash_;
    int cap_ = 0;
    std::unordered_map<qint64, int> images_;
    std::unordered_map<std::string, int> states_;
};

// Four cubic curves, one to each quarter, starting and closing at three o'clock.
void ellipse_path(ByteWriter& out, const QRectF& r) {
    // The handle length for a quarter circle of radius 1. It is what the formula in arc_path, 4/3
    // · tan(step / 4), gives for a step of 90 degrees.
    constexpr double k = 0.5522847498307936;
    const double cx = r.center().x(), cy = r.center().y(), rx = r.width() / 2, ry = r.height() / 2;
    out << cx + rx << ' ' << cy << " m\n"
        << cx + rx << ' ' << cy + k * ry << ' ' << cx + k * rx << ' ' << cy + ry << ' ' << cx << ' ' << cy + ry << " c\n"
        << cx - k * rx << ' ' << cy + ry << ' ' << cx - rx << ' ' << cy + k * ry << ' ' << cx - rx << ' ' << cy << " c\n"
        << cx - rx << ' ' << cy - k * ry << ' ' << cx - k * rx << ' ' << cy - ry << ' ' << cx << ' ' << cy - ry << " c\n"
        << cx + k * rx << ' ' << cy - ry << ' ' << cx + rx << ' ' << cy - k * ry << ' ' << cx + rx << ' ' << cy << " c\nh\n";
}

// Degrees counter-clockwise from three o'clock, on the canvas where y grows down.
void arc_path(ByteWriter& out, const QRectF& r, double start, double extent) {
    const double cx = r.center().x(), cy = r.center().y(), rx = r.width() / 2, ry = r.height() / 2;
    // The sine is subtracted because y grows downwards, which keeps positive angles
    // counter-clockwise to the eye. `tangent` is the derivative of this point.
    const auto at = [&](double a) { return QPointF(cx + rx * std::cos(a), cy - ry * std::sin(a)); };
    const auto tangent = [&](double a) { return QPointF(-rx * std::sin(a), -ry * std::cos(a)); };
    // One curve spans at most 90 degrees, beyond which it would stray visibly from the ellipse:
    // 270 gives three pieces, 100 gives two of 50. The small deduction keeps a rounding error from
    // adding a piece.
    const int pieces = std::max(1, int(std::ceil(std::abs(extent) / 90 - 1e-9)));
    const double step = extent / pieces * std::numbers::pi / 180;
    double a = start * std::numbers::pi / 180;
    const QPointF first = at(a);
    out << first.x() << ' ' << first.y() << " m\n";
    // A negative extent makes the step and this factor negative, so the handles point the right
    // way for clockwise arcs too.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i, a += step) {
        const QPointF p0 = at(a), p3 = at(a + step);
        const QPointF p1 = p0 + tangent(a) * k, p2 = p3 - tangent(a + step) * k;
        out << p1.x() << ' ' << p1.y() << ' ' << p2.x() << ' ' << p2.y() << ' ' << p3.x() << ' ' << p3.y() << " c\n";
    }
}

// Writes canvas items into the page's content stream. One writer serves the whole page, so that
// its items share the embedded fonts and the cache of shaped lines. Colours and strokes go through
// Page, paths and text straight into its stream.
class ItemWriter {
public:
    ItemWriter(Page& page, const QRectF& area) : page_(page), out_(page.out()), area_(area) {}

    void item(const Item& item) {
        switch (item.type) {
        case ItemType::Rectangle: rectangle(item); break;
        case ItemType::Oval: oval(item); break;
        case ItemType::Polygon: polygon(item); break;
        case ItemType::Line: line(item); break;
        case ItemType::Arc: arc(item); break;
        case ItemType::Text: text(item); break;
        case ItemType::Image: image(item); break;
        }
    }

    // A run of text drawn by an item's own painter, at its baseline.
    void recorded(const RecordedText& run) {
        // Shaped from the baseline, because that is the point the recorder reports, unlike the
        // canvas's own text, which is placed by its top left.
        const ShapedLine shaped = shape_with_layout(run.font, run.text, false);
        const QTransform& t = run.transform;
        // Set before the q, so that the Q at the end doesn't undo it. Inside the pair, the colour
        // would be reset while Page still took it as set.
        page_.fill_colour(run.colour);
        out_ << "q " << t.m11() << ' ' << t.m12() << ' ' << t.m21() << ' ' << t.m22() << ' ' << t.dx() << ' ' << t.dy()
             << " cm\n";
        glyphs(shaped, run.baseline);
        out_ << "Q\n";
    }

    const GlyphFonts& fonts() const { return fonts_; }

private:
    void outline(const ItemOptions& o, Qt::PenCapStyle cap) { page_.stroke(o.outline, o.width, o.dash, cap); }
    // An outline needs a colour and a width: PDF would draw a stroke of width 0 as the thinnest
    // line the device can show.
    bool outlined(const ItemOptions& o) const { return o.outline.isValid() && o.width > 0; }
    // Paints the path just written: filled (even-odd or not), stroked, both.
    void paint(bool fill, bool stroke, bool even_odd) {
        // B and B* fill first and then stroke, so the outline lies over the fill. The last case
        // ends the path without painting, as a path may not be left open.
        if (fill && stroke) out_ << (even_odd ? "B*\n" : "B\n");
        else if (fill) out_ << (even_odd ? "f*\n" : "f\n");
        else if (stroke) out_ << "S\n";
        else out_ << "n\n";
    }

    // A solid one-pixel outline on whole pixels covers the columns x1 and x2
    // and the rows y1 and y2 on the canvas: a stroke half a pixel inside them.
    void rectangle(const Item& item) {
        const ItemOptions& o = item.options;
        const QRectF r = rect_of(item);
        const bool stroke = outlined(o);
        if (!stroke && !o.fill.isValid()) return;
        const QPolygonF corners{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        // Tested before anything is written, so that the far coordinates never reach the file.
        if (const auto reach = far_reach(corners, o.width, area_)) {
            far_closed(corners, o, *reach);
            return;
        }
        // For corners 10,20 and 30,40 the path runs from 10.5,20.5 to 30.5,40.5, and the stroke
        // covers exactly the columns 10 and 30 and the rows 20 and 40. Without the shift it would
        // straddle two pixels and look blurred.
        const bool pixels = stroke && o.width == 1 && o.dash.empty() && whole(r.left()) && whole(r.top()) &&
                            whole(r.right()) && whole(r.bottom());
        const double inset = pixels ? 0.5 : 0;
        // Colour and stroke come before the path, as PDF requires.
        if (o.fill.isValid()) page_.fill_colour(o.fill);
        if (stroke) outline(o, Qt::FlatCap);
        out_ << r.left() + inset << ' ' << r.top() + inset << ' ' << r.width() << ' ' << r.height() << " re\n";
        paint(o.fill.isValid(), stroke, false);
    }

    void oval(const Item& item) {
        const ItemOptions& o = item.options;
        if (!outlined(o) && !o.fill.isValid()) return;
        if (o.fill.isValid()) page_.fill_colour(o.fill);
        if (outlined(o)) outline(o, Qt::FlatCap);
        ellipse_path(out_, rect_of(item));
        paint(o.fill.isValid(), outlined(o), false);
    }

    void polygon(const Item& item) {
        const ItemOptions& o = item.options;
        if (!outlined(o) && !o.fill.isValid()) return;
        const QPolygonF corners = polygon_of_coords(item.coords);
        if (const auto reach = far_reach(corners, o.width, area_)) {
            far_closed(corners, o, *reach);
            return;
        }
        if (o.fill.isValid()) page_.fill_colour(o.fill);
        if (outlined(o)) outline(o, Qt::FlatCap);
        points(item.coords);
        out_ << "h\n";
        // Even-odd filling leaves areas that a self-crossing outline encloses twice unfilled.
        paint(o.fill.isValid(), outlined(o), true);
    }

    // The first point begins a new path and the others are joined by lines. An unclosed path keeps
    // its two ends, which is what the caps need.
    void points(const QPolygonF& p, bool close) {
        for (qsizetype i = 0; i < p.size(); ++i) out_ << p[i].x() << ' ' << p[i].y() << (i ? " l\n" : " m\n");
        if (close) out_ << "h\n";
    }

    // The stretches of a path far beyond the area that can show, each
    // stroked on its own, its dashes taken up where the whole path has them.
    void runs(const std::vector<canvas::detail::Run>& stretches, const QColor& colour, const ItemOptions& o,
              Qt::PenCapStyle cap) {
        for (const canvas::detail::Run& run : stretches) {
            // Sets colour, width and cap, and perhaps a dash starting at 0. It has to come before
            // the dash below, which would otherwise be overwritten.
            page_.stroke(colour, o.width, o.dash, cap);
            if (!o.dash.empty()) {
                // The pattern resumes at the stretch's place along the path.
                out_ << "[";
                const std::size_t passes = o.dash.size() % 2 ? 2 : 1;
                for (std::size_t pass = 0; pass < passes; ++pass)
                    for (double d : o.dash) out_ << std::max(d, 0.01) << ' ';
                // With a period of 10, a stretch that starts 1234 along the path resumes 4 into
                // the pattern, so the dashes stay where the uncut path would have them.
                out_ << "] " << std::fmod(run.start, canvas::detail::dash_period(o.dash)) << " d\n";
                // Page's record doesn't know about this offset. Without the reset, a later stroke
                // with the same pattern would take it for already set and inherit the offset.
                page_.forget_dash();
            }
            points(run.points, false);
            out_ << "S\n";
        }
    }

    // A closed path far beyond the area: its fill cut to the reach, its
    // outline's stretches within it.
    void far_closed(const QPolygonF& corners, const ItemOptions& o, const QRectF& reach) {
        // Fill and outline are painted separately here, because the cut adds edges along the reach
        // that must not be stroked. The fill goes first, so the outline lies on top.
        if (o.fill.isValid()) {
            const QPolygonF cut = canvas::detail::clip_polygon(corners, reach);
            if (!cut.isEmpty()) {
                page_.fill_colour(o.fill);
                points(cut, true);
                out_ << "f*\n";
            }
        }
        if (outlined(o))
            runs(canvas::detail::visible_runs(corners, true, !o.dash.empty(), reach), o.outline, o, Qt::FlatCap);
    }

    // Takes the coordinates in pairs. A single one left at the end is ignored.
    void points(const std::vector<double>& c) {
        for (std::size_t i = 0; i + 1 < c.size(); i += 2) out_ << c[i] << ' ' << c[i + 1] << (i ? " l\n" : " m\n");
    }

    // Lines without a colour are black. A solid one-pixel line across or down
    // on whole pixels is the row or column of pixels the canvas fills: a flat
    // end stops short of its end point, other ends include it.
    void line(const Item& item) {
        const ItemOptions& o = item.options;
        const QColor colour = o.fill.isValid() ? o.fill : QColor(Qt::black);
        const auto& c = item.coords;
        const QPolygonF path = polygon_of_coords(c);
        if (const auto reach = far_reach(path, o.width, area_)) {
            // The path is passed as open and with its own cap. A width of 0 or less draws nothing,
            // as for a near line.
            if (o.width > 0) runs(canvas::detail::visible_runs(path, false, !o.dash.empty(), *reach), colour, o, o.cap);
            return;
        }
        // Exactly one of the two pairs must be equal. That leaves out slanted lines, where neither
        // is, and lines of no length, where both are.
        if (c.size() == 4 && o.width == 1 && o.dash.empty() && whole(c[0]) && whole(c[1]) && whole(c[2]) &&
            whole(c[3]) && (c[0] == c[2]) != (c[1] == c[3])) {
            const bool vertical = c[0] == c[2];
            // From 10 to 20 this gives 10 pixels, columns 10 to 19, with flat ends, and 11 with
            // other ends. The rectangle starts at the smaller coordinate, whichever way the line
            // runs.
            const double length = std::abs(vertical ? c[3] - c[1] : c[2] - c[0]) + (o.cap == Qt::FlatCap ? 0 : 1);
            // The line is painted as a filled rectangle, so it needs the fill colour and not the
            // stroke's.
            page_.fill_colour(colour);
            out_ << std::min(c[0], c[2]) << ' ' << std::min(c[1], c[3]) << ' ' << (vertical ? 1.0 : length) << ' '
                 << (vertical ? length : 1.0) << " re\nf\n";
            return;
        }
        if (o.width <= 0) return;
        page_.stroke(colour, o.width, o.dash, o.cap);
        points(c);
        out_ << "S\n";
    }

    void arc(const Item& item) {
        const ItemOptions& o = item.options;
        // Only the curve is drawn: an arc without a visible outline or without an extent writes
        // nothing.
        if (!outlined(o) || o.extent == 0) return;
        outline(o, Qt::FlatCap);
        const QRectF r = rect_of(item);
        // A full turn is drawn as a closed ellipse, so no seam shows where the ends would meet.
        if (std::abs(o.extent) >= 360) ellipse_path(out_, r);
        else arc_path(out_, r, o.start, o.extent);
        out_ << "S\n";
    }

    void text(const Item& item) {
        const ItemOptions& o = item.options;
        if (item.coords.size() < 2) return;
        // Brings the lines, widths and line height in `state_` up to date for this item. They hold
        // only until the next text item.
        canvas::detail::refresh_layout(state_, o);
        if (state_.lines.empty()) return;
        const QPointF top_left = canvas::detail::anchor_top_left(o.anchor, QPointF(item.coords[0], item.coords[1]),
                                                                 QSizeF(state_.width, state_.height));
        page_.fill_colour(o.fill.isValid() ? o.fill : QColor(Qt::black));
        // Starts one line too high because the loop moves down first. That way a skipped line
        // still counts towards the place of the next one.
        double top = top_left.y() - state_.line_height;
        for (const canvas::detail::TextLine& line : state_.lines) {
            top += state_.line_height;
            // Only lines that reach the area, a line's height around it for
            // glyphs standing out: a one-megabyte word costs what shows of it.
            if (top > area_.bottom() + state_.line_height || top + 2 * state_.line_height < area_.top()) continue;
            const double x = canvas::detail::justified_line_left(top_left.x(), state_.width, line.width, o.justify);
            // The shaped positions already contain the distance from the line's top to its
            // baseline, so the origin is the top left.
            glyphs(shaper_.line(o.font, state_.line_text(line)), QPointF(x, top));
        }
    }

    // The runs at `origin`: each stretch of glyphs of one page font as one
    // string, shown with the font's advances, moved where the line places a
    // glyph otherwise.
    void glyphs(const ShapedLine& shaped, QPointF origin) {
        for (const ShapedRun& run : shaped) {
            std::size_t i = 0;
            const std::size_t n = static_cast<std::size_t>(run.glyphs.size());
            while (i < n) {
                // Asking for the code also registers the glyph for embedding, so this has to
                // happen before the fonts are written.
                const GlyphFonts::Code first = fonts_.code(run.font, run.glyphs[qsizetype(i)], run.characters[i]);
                const QPointF at = origin + run.positions[qsizetype(i)];
                // The text matrix turns y over, which cancels the flip in the font matrix, and
                // places the stretch absolutely. Nothing carries over from the one before.
                out_ << "BT\n/F" << std::to_string(first.font) << ' ' << first.size << " Tf\n1 0 0 -1 " << at.x() << ' ' << at.y()
                     << " Tm\n[<" << hex_byte(first.code);
                // Where the reader's pen will stand after this glyph, measured within the line and
                // without the origin, like the positions it is compared with.
                double expected = run.positions[qsizetype(i)].x() + first.advance;
                const double y = run.positions[qsizetype(i)].y();
                std::size_t k = i + 1;
                for (; k < n; ++k) {
                    const QPointF p = run.positions[qsizetype(k)];
                    if (p.y() != y) break;
                    const GlyphFonts::Code next = fonts_.code(run.font, run.glyphs[qsizetype(k)], run.characters[k]);
                    // The code belongs to another page font, so the string ends here and the outer
                    // loop takes this glyph up again.
                    if (next.font != first.font) break;
                    const double shift = p.x() - expected;
                    // Numbers in a TJ array are thousandths of the font size and are subtracted
                    // from the pen. At size 20, a glyph 0.5 pixels further right gives -25.
                    if (std::abs(shift) > 0.001) out_ << "> " << -shift * 1000 / first.size << " <";
                    out_ << hex_byte(next.code);
                    expected = p.x() + next.advance;
                }
                out_ << ">] TJ\nET\n";
                // `k` is at least one past `i`, so the loop advances even if the next glyph breaks
                // off at once.
                i = k;
            }
        }
    }

    void image(const Item& item) {
        const QImage& picture = item.options.image;
        if (picture.isNull() || item.coords.size() < 2) return;
        const QPointF at = canvas::detail::image_top_left(item);
        const int number = page_.image(picture);
        // The size in canvas pixels: a picture 200 pixels wide with a device pixel ratio of 2 is
        // drawn 100 wide, with its full resolution embedded.
        const QSizeF logical = picture.deviceIndependentSize();
        // Stretches the unit square to that size. The height is negative and counted from the
        // lower edge, because the page's y is turned over and the picture would otherwise stand on
        // its head.
        out_ << "q " << logical.width() << " 0 0 " << -logical.height() << ' ' << at.x() << ' '
             << at.y() + logical.height() << " cm /Im" << std::to_string(number) << " Do Q\n";
    }

    Page& page_;
    ByteWriter& out_;
    QRectF area_;
    GlyphFonts fonts_;
    Shaper shaper_;
    canvas::detail::TextState state_;
};

// A hex string in UTF-16 with its byte order mark, so a title needs no escaping of brackets or
// backslashes: "Ab" gives <FEFF00410062>.
std::string pdf_text_string(const QString& s) {
    std::string out = "<FEFF";
    for (const QChar c : s) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04X", c.unicode());
        out += buf;
    }
    return out + ">";
}

}  // namespace

// Draws the items, then writes what they turned out to need, and last fills in the objects
// reserved at the start.
QByteArray pdf_document(const canvas::ItemCanvas& canvas, const QRectF& area, const PdfPage& page, bool grid,
                        const ItemRepaints& repaints) {
    Objects objects;
    // Page and page tree point to each other, so the numbers must be known before the bodies. The
    // page's body also needs fonts and resources that exist only after the drawing.
    const int catalog = objects.reserve(), pages = objects.reserve(), page_object = objects.reserve();
    Page drawing(objects);
    ItemWriter items(drawing, area);
    ByteWriter& out = drawing.out();

    // Canvas coordinates onto the page, whose y grows upwards.
    const double scale = area.width() > 0 ? page.target.width() / area.width() : 1;
    // With scale 0.5, a page 800 high, the target at 50,40 and the area at 100,20, the offsets are
    // 0 and 770. The area's corner then lands at x = 50 and y = 760, which is 40 below the page's
    // top.
    out << "q\n" << scale << " 0 0 " << -scale << ' ' << page.target.left() - area.left() * scale << ' '
        << page.size.height() - page.target.top() + area.top() * scale << " cm\n";
    // Clips to the area, so items reaching over its edge don't run into the page's margin.
    out << area.left() << ' ' << area.top() << ' ' << area.width() << ' ' << area.height() << " re W n\n";
    // The canvas view's white ground.
    drawing.fill_colour(Qt::white);
    out << area.left() << ' ' << area.top() << ' ' << area.width() << ' ' << area.height() << " re f\n";
    // Later items cover earlier ones, so the order of this list is the stacking order on the page.
    for (const Item* item : canvas.visible_items(area)) {
        if (item->options.hidden || (!grid && item->has_tag("grid"))) continue;
        if (!repaints.empty() && repaints.contains(item->id)) {
            // Catches the text that an item's own painter draws and passes it on as glyphs. The
            // device is declared before the painter, so the painter is gone before its device is.
            TextRecordingDevice device([&items](const RecordedText& run) { items.recorded(run); });
            QPainter painter(&device);
            // If the item wasn't painted this way, it is written like an ordinary one.
            if (paint_repainted_item(painter, *item, repaints)) continue;
        }
        items.item(*item);
    }
    out << "Q\n";

    const std::string& bytes = out.bytes();
    // The byte array only borrows the writer's buffer. That is enough here, because add_stream
    // compresses it into a body of its own before returning.
    const int content = objects.add_stream("", QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), true);
    // Must follow the last item, since any text may add glyphs or page fonts, and precede the
    // resources, which list these numbers.
    const std::vector<int> fonts = items.fonts().write(objects);
    ByteWriter box;
    box << page.size.width() << ' ' << page.size.height();
    objects.set(page_object, "<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 " + box.bytes() +
                                 "] /Resources " + drawing.resources(fonts) + " /Contents " + std::to_string(content) +
                                 " 0 R >>");
    objects.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page_object) + " 0 R] /Count 1 >>");
    objects.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    const int info = objects.add("<< /Creator " + pdf_text_string("Zuvudever") + " /Producer " +
                                 pdf_text_string("Zuvudever") + " /Title " + pdf_text_string(page.title) + " >>");
    return objects.file(catalog, info);
}

}  // namespace zv
