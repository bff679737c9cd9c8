#include "canvas/text_fonts.h"
#include "canvas/text_state.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace zv::canvas {
namespace detail {
namespace {

struct FontKeyHash {
    std::size_t operator()(const Font& f) const noexcept { return qHashMulti(0, f.family, f.size_pt, f.bold, f.italic); }
};

class CachedFont {
public:
    explicit CachedFont(const Font& font)
        : qfont_(make_qfont(font)), metrics_(qfont_), height_(metrics_.height()), ascent_(metrics_.ascent()) {
        latin_.fill(-1.0);
    }

    const QFont& qfont() const { return qfont_; }
    const QFontMetricsF& metrics() const { return metrics_; }
    // Asking the metrics goes through the font engine each time.
    double height() const { return height_; }
    double ascent() const { return ascent_; }

    // Advance of the character starting at text[i]; `i` moves past it.
    double advance(QStringView text, qsizetype& i) {
        const char16_t c = text[i].unicode();
        if (c < latin_.size() && latin_[c] >= 0) {
            ++i;
            return latin_[c];
        }
        return measure(text, i);
    }

private:
    double measure(QStringView text, qsizetype& i) {
        const QChar c = text[i];
        if (c.unicode() < latin_.size()) {
            ++i;
            return latin_[c.unicode()] = metrics_.horizontalAdvance(c);
        }
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        const qsizetype length = pair ? 2 : 1;
        const auto [it, added] = other_.try_emplace(code, 0.0);
        if (added) it->second = metrics_.horizontalAdvance(text.mid(i, length).toString());
        i += length;
        return it->second;
    }

    static QFont make_qfont(const Font& font) {
        QFont f(font.family);
        f.setPixelSize(pixel_size_of(font));
        f.setBold(font.bold);
        f.setItalic(font.italic);
        f.setKerning(false);
        return f;
    }

    QFont qfont_;
    QFontMetricsF metrics_;
    double height_;
    double ascent_;
    std::array<double, 256> latin_;  // -1 until measured
    std::unordered_map<char32_t, double> other_;
};

CachedFont& cached(const Font& font) {
    static std::unordered_map<Font, std::unique_ptr<CachedFont>, FontKeyHash> cache;
    static CachedFont* last = nullptr;
    static Font last_font;
    if (last && last_font == font) return *last;
    auto& slot = cache[font];
    if (!slot) slot = std::make_unique<CachedFont>(font);
    last = slot.get();
    last_font = font;
    return *last;
}

// Per-character positions of the paragraph being wrapped. Kept between
// calls (the program has one thread) so that wrapping allocates nothing once
// the buffers have grown to the longest paragraph seen.
struct WrapScratch {
    std::vector<qsizetype> starts;  // starts[k]: where the k-th character begins
    std::vector<double> x;          // x[k]: width of the characters before the k-th
    std::vector<double> advance;    // advance[k]: width of the k-th character
};

WrapScratch& wrap_scratch() {
    static WrapScratch scratch;
    return scratch;
}

// Width of characters [first, end), summed in order.
double span_width(const WrapScratch& s, std::size_t first, std::size_t end) {
    double width = 0;
    for (std::size_t k = first; k < end; ++k) width += s.advance[k];
    return width;
}

// Greedy wrapping of one paragraph starting at `offset` in the text: each
// line takes as many whole words as fit; a word wider than the line on its
// own is broken between characters (at least one character per line). The
// white space at a break is dropped.
void wrap_paragraph(QStringView p, qsizetype offset, CachedFont& font, double wrap_width,
                    std::vector<TextLine>& lines) {
    if (p.isEmpty()) {
        lines.push_back({offset, 0, 0.0});
        return;
    }
    WrapScratch& s = wrap_scratch();
    const auto most = static_cast<std::size_t>(p.size());  // characters, at most one per code unit
    s.starts.resize(most + 1);
    s.advance.resize(most);
    s.x.resize(most + 1);
    s.x[0] = 0.0;
    std::size_t n = 0;
    for (qsizetype i = 0; i < p.size(); ++n) {
        s.starts[n] = i;
        s.advance[n] = font.advance(p, i);
        s.x[n + 1] = s.x[n] + s.advance[n];
    }
    s.starts[n] = p.size();
    const auto space = [&](std::size_t k) { return p[s.starts[k]].isSpace(); };
    const auto add_line = [&](std::size_t first, std::size_t end) {
        lines.push_back({offset + s.starts[first], s.starts[end] - s.starts[first], span_width(s, first, end)});
    };

    // The end of the word after k (with the white space before it) is the
    // same for every k up to it, and lines only move forward: remembering the
    // last one scans each character once, where scanning afresh for each line
    // made a word broken into many lines quadratic in its length.
    std::size_t scanned_from = 0, scanned_end = 0;
    const auto next_word_end = [&](std::size_t k) {
        if (k >= scanned_from && k < scanned_end) return scanned_end;
        std::size_t word_end = k;
        while (word_end < n && space(word_end)) ++word_end;
        while (word_end < n && !space(word_end)) ++word_end;
        scanned_from = k;
        scanned_end = word_end;
        return word_end;
    };

    std::size_t first = 0;
    while (first < n) {
        std::size_t end = first;  // characters [first, end) make the line
        std::size_t k = first;
        while (k < n) {
            const std::size_t word_end = next_word_end(k);
            if (s.x[word_end] - s.x[first] > wrap_width) break;
            end = k = word_end;
        }
        if (end == n) {
            add_line(first, n);
            return;
        }
        if (end == first) {
            // Not even one word fits: break it between characters.
            end = first + 1;
            while (end < n && !space(end) && s.x[end + 1] - s.x[first] <= wrap_width) ++end;
        }
        add_line(first, end);
        first = end;
        while (first < n && space(first)) ++first;
    }
}

// Lays the text out into the state's lines and metrics.
void lay_out(TextLines& state, QStringView text, const Font& text_font, double wrap_width) {
    CachedFont& font = cached(text_font);
    state.lines.clear();
    qsizetype begin = 0;
    while (true) {
        const qsizetype newline = text.indexOf(u'\n', begin);
        const qsizetype end = newline < 0 ? text.size() : newline;
        const QStringView paragraph = text.mid(begin, end - begin);
        if (wrap_width > 0) {
            wrap_paragraph(paragraph, begin, font, wrap_width, state.lines);
        } else {
            double width = 0;
            for (qsizetype i = 0; i < paragraph.size();) width += font.advance(paragraph, i);
            state.lines.push_back({begin, paragraph.size(), width});
        }
        if (newline < 0) break;
        begin = newline + 1;
    }
    state.line_height = font.height();
    state.ascent = font.ascent();
    state.width = 0;
    for (const TextLine& line : state.lines) state.width = std::max(state.width, line.width);
    state.height = static_cast<double>(state.lines.size()) * state.line_height;
}

}  // namespace

int pixel_size_of(const Font& font) { return std::max(1, static_cast<int>(std::lround(font.size_pt * 4.0 / 3.0))); }

const QFont& qfont_of(const Font& font) { return cached(font).qfont(); }

const QFontMetricsF& metrics_of(const Font& font) { return cached(font).metrics(); }

}  // namespace detail

TextLayout layout_text(const QString& text, const Font& font, double wrap_width) {
    detail::TextState state;
    state.text = text;
    state.font = font;
    state.wrap_width = wrap_width;
    detail::lay_out(state, state.text, state.font, state.wrap_width);
    TextLayout layout;
    layout.lines.reserve(state.lines.size());
    for (const detail::TextLine& line : state.lines) layout.lines.push_back(state.line_text(line).toString());
    layout.line_height = state.line_height;
    layout.ascent = state.ascent;
    layout.width = state.width;
    layout.height = state.height;
    return layout;
}

}  // namespace zv::canvas

namespace zv::canvas::detail {

bool refresh_layout(TextState& state, const ItemOptions& o) {
    const bool current = state.laid_out && state.font == o.font && state.wrap_width == o.wrap_width &&
                         state.text == o.text;
    if (current) return false;
    state.text = o.text;
    state.font = o.font;
    state.wrap_width = o.wrap_width;
    lay_out(state, state.text, state.font, state.wrap_width);
    state.laid_out = true;
    state.prepared.clear();
    return true;
}

void lay_out_text(TextLines& lines, const ItemOptions& options) {
    lay_out(lines, options.text, options.font, options.wrap_width);
    lines.prepared.clear();
}

void release(TextLines& lines) { lines.prepared.clear(); }

}  // namespace zv::canvas::detail
