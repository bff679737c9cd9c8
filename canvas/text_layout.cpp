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
    explicit CachedFont(const Font& font) : qfont_(make_qfont(font)), metrics_(qfont_) { latin_.fill(-1.0); }

    const QFont& qfont() const { return qfont_; }
    const QFontMetricsF& metrics() const { return metrics_; }

    // Advance of the character starting at text[i]; `i` moves past it.
    double advance(QStringView text, qsizetype& i) {
        const QChar c = text[i];
        if (c.unicode() < latin_.size()) {
            ++i;
            double& a = latin_[c.unicode()];
            if (a < 0) a = metrics_.horizontalAdvance(c);
            return a;
        }
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        const qsizetype length = pair ? 2 : 1;
        const auto [it, added] = other_.try_emplace(code, 0.0);
        if (added) it->second = metrics_.horizontalAdvance(text.mid(i, length).toString());
        i += length;
        return it->second;
    }

private:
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
    std::array<double, 256> latin_;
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

// Greedy wrapping of one paragraph: each line takes as many whole words as
// fit; a word wider than the line on its own is broken between characters
// (at least one character per line). The white space at a break is dropped.
void wrap_paragraph(QStringView p, CachedFont& font, double wrap_width, std::vector<QString>& lines) {
    if (p.isEmpty()) {
        lines.emplace_back();
        return;
    }
    // starts[k] is where the k-th character begins; x[k] the width before it.
    std::vector<qsizetype> starts;
    std::vector<double> x{0.0};
    for (qsizetype i = 0; i < p.size();) {
        starts.push_back(i);
        x.push_back(x.back() + font.advance(p, i));
    }
    const std::size_t n = starts.size();
    starts.push_back(p.size());
    const auto space = [&](std::size_t k) { return p[starts[k]].isSpace(); };

    std::size_t first = 0;
    while (first < n) {
        std::size_t end = first;  // characters [first, end) make the line
        std::size_t k = first;
        while (k < n) {
            // Take the next word with the white space before it.
            std::size_t word_end = k;
            while (word_end < n && space(word_end)) ++word_end;
            while (word_end < n && !space(word_end)) ++word_end;
            if (x[word_end] - x[first] > wrap_width) break;
            end = k = word_end;
        }
        if (end == n) {
            lines.push_back(p.mid(starts[first]).toString());
            return;
        }
        if (end == first) {
            // Not even one word fits: break it between characters.
            end = first + 1;
            while (end < n && !space(end) && x[end + 1] - x[first] <= wrap_width) ++end;
        }
        lines.push_back(p.mid(starts[first], starts[end] - starts[first]).toString());
        first = end;
        while (first < n && space(first)) ++first;
    }
}

}  // namespace

int pixel_size_of(const Font& font) { return std::max(1, static_cast<int>(std::lround(font.size_pt * 4.0 / 3.0))); }

const QFont& qfont_of(const Font& font) { return cached(font).qfont(); }

const QFontMetricsF& metrics_of(const Font& font) { return cached(font).metrics(); }

double text_width(const Font& font, QStringView text) {
    CachedFont& f = cached(font);
    double width = 0;
    for (qsizetype i = 0; i < text.size();) width += f.advance(text, i);
    return width;
}

}  // namespace detail

TextLayout layout_text(const QString& text, const Font& font, double wrap_width) {
    detail::CachedFont& f = detail::cached(font);
    TextLayout layout;
    for (QStringView paragraph : QStringView(text).split(u'\n')) {
        if (wrap_width > 0) detail::wrap_paragraph(paragraph, f, wrap_width, layout.lines);
        else layout.lines.push_back(paragraph.toString());
    }
    layout.line_height = f.metrics().height();
    layout.ascent = f.metrics().ascent();
    for (const QString& line : layout.lines) layout.width = std::max(layout.width, detail::text_width(font, line));
    layout.height = static_cast<double>(layout.lines.size()) * layout.line_height;
    return layout;
}

}  // namespace zv::canvas

namespace zv::canvas::detail {

bool refresh_layout(TextState& state, const ItemOptions& o) {
    const bool current = !state.layout.lines.empty() && state.text == o.text && state.font == o.font &&
                         state.wrap_width == o.wrap_width;
    if (current) return false;
    state.layout = layout_text(o.text, o.font, o.wrap_width);
    state.text = o.text;
    state.font = o.font;
    state.wrap_width = o.wrap_width;
    state.prepared.clear();
    return true;
}

}  // namespace zv::canvas::detail
