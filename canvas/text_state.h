#pragma once
// What the store keeps for one text item: its layout, where the text lies,
// and its lines prepared for drawing, made on first paint.
//
// Lines are kept as ranges of the text rather than as strings of their own:
// a field layout recreates tens of thousands of texts, and one allocation per
// line is what that would cost. A state keeps its buffers when its item is
// deleted, so the next text item made in the same slot allocates nothing.

#include "canvas/item_canvas.h"

#include <QPointF>
#include <QStaticText>

#include <vector>

namespace zv::canvas::detail {

struct TextLine {
    qsizetype start = 0;   // into the item's text
    qsizetype length = 0;
    double width = 0.0;    // pixels
};

// The lines of a text and where it lies: what the store keeps for each text
// item. The text and font stay in the item's options alone; the store lays
// the text out again whenever a change of options touches them.
struct TextLines {
    std::vector<TextLine> lines;
    double line_height = 0.0;
    double ascent = 0.0;
    double width = 0.0;   // widest line
    double height = 0.0;  // lines * line_height

    QPointF top_left;
    mutable std::vector<QStaticText> prepared;  // one per line; empty until painted
};

inline QStringView line_text(const QString& text, const TextLine& line) { return QStringView(text).mid(line.start, line.length); }

// Lines with the inputs they were made from, for a writer that lays out one
// item after another in one state and is spared the work when the next text
// is the same.
struct TextState : TextLines {
    QString text;
    Font font;
    double wrap_width = 0.0;
    bool laid_out = false;

    QStringView line_text(const TextLine& line) const { return detail::line_text(text, line); }
};

// Brings the layout up to date with the options; true if it was redone.
bool refresh_layout(TextState& state, const ItemOptions& options);

// Lays the options' text out into `lines` (their place is the caller's).
void lay_out_text(TextLines& lines, const ItemOptions& options);

// Lets go of the drawing data of a deleted item, keeping the buffers.
void release(TextLines& lines);

}  // namespace zv::canvas::detail
