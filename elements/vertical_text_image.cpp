#include "elements/vertical_text_image.h"

#include "platform/platform.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zv {

namespace {

// The family of the bold label font file, registered once per run; empty when
// the file cannot be loaded.
QString label_font_family() {
    static QHash<QString, QString> families;
    const QString file = platform::bold_font_file();
    const auto it = families.constFind(file);
    if (it != families.constEnd()) return *it;
    QString family;
    const int id = QFontDatabase::addApplicationFont(file);
    if (id >= 0) {
        const QStringList names = QFontDatabase::applicationFontFamilies(id);
        if (!names.isEmpty()) family = names.front();
    }
    families.insert(file, family);
    return family;
}

// `font_size` is a pixel size (the em height in image pixels), not points: the
// image is drawn pixel for pixel, so the screen's resolution must not enter.
QFont label_font(int font_size) {
    QString family = label_font_family();
    if (family.isEmpty()) family = QGuiApplication::font().family();
    QFont font(family);
    font.setPixelSize(std::max(1, font_size));
    font.setBold(true);
    return font;
}

struct Line {
    QString text;
    QRectF ink;  // relative to the pen position on the baseline
};

std::vector<Line> wrap_words(const QString& text, const QFontMetricsF& metrics, int max_width) {
    std::vector<Line> lines;
    QString current;
    for (const QString& word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (metrics.tightBoundingRect(candidate).width() <= max_width) {
            current = candidate;
            continue;
        }
        if (!current.isEmpty()) lines.push_back({current, {}});
        current = word;
    }
    if (!current.isEmpty()) lines.push_back({current, {}});
    for (Line& line : lines) line.ink = metrics.tightBoundingRect(line.text);
    return lines;
}

}  // namespace

VerticalTextLayout _layout_vertical_text(const QString& text, int font_size, int max_image_height,
                                         int max_image_width) {
    VerticalTextLayout layout;
    layout.font = label_font(font_size);
    const QFontMetricsF metrics(layout.font);
    const std::vector<Line> lines = wrap_words(text, metrics, max_image_width);

    double widest = 0;
    double heights = 0;
    for (const Line& line : lines) {
        widest = std::max(widest, line.ink.width());
        heights += line.ink.height();
    }
    const int width = static_cast<int>(widest + 4);
    const double natural_height = heights + 4 + 2.0 * (static_cast<double>(lines.size()) + 3);
    const int height = static_cast<int>(std::min(natural_height, static_cast<double>(max_image_height)));
    if (width <= 0 || height <= 0) return layout;
    layout.unturned_size = QSize(width, height);
    // Each line's top (its ascent line) starts at y; the ink below it is h high.
    double y = -2;
    for (const Line& line : lines) {
        const double x = std::floor((width - line.ink.width()) / 2);
        layout.lines.push_back({line.text, QPointF(x, y + metrics.ascent())});
        y += line.ink.height() + 6;
    }
    return layout;
}

QImage _create_vertical_textimage(const QString& text, int font_size, const QColor& color, int max_image_height,
                                  int max_image_width) {
    const VerticalTextLayout layout = _layout_vertical_text(text, font_size, max_image_height, max_image_width);
    if (layout.unturned_size.isEmpty()) return {};

    QImage image(layout.unturned_size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(layout.font);
        painter.setPen(color);
        for (const VerticalTextLine& line : layout.lines) painter.drawText(line.pen, line.text);
    }
    // A quarter turn counter-clockwise: the start of each line goes to the bottom.
    return image.transformed(QTransform().rotate(-90));
}

}  // namespace zv
