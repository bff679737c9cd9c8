#pragma once
// What the store keeps for one text item: its layout, the inputs it was made
// from (so it is redone only when they change), where the text lies, and its
// lines prepared for drawing, made on first paint.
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
    qsizetype start = 0;   // into TextState::text
    qsizetype length = 0;
    double width = 0.0;    // pixels
};

struct TextState {
    // Inputs of the layout.
    QString text;
    Font font;
    double wrap_width = 0.0;
    bool laid_out = false;

    std::vector<TextLine> lines;
    double line_height = 0.0;
    double ascent = 0.0;
    double width = 0.0;   // widest line
    double height = 0.0;  // lines * line_height

    QPointF top_left;
    mutable std::vector<QStaticText> prepared;  // one per line; empty until painted

    QStringView line_text(const TextLine& line) const { return QStringView(text).mid(line.start, line.length); }
};

// Brings the layout up to date with the options; true if it was redone.
bool refresh_layout(TextState& state, const ItemOptions& options);

// Lets go of the text and drawing data of a deleted item, keeping the buffers.
void release(TextState& state);

}  // namespace zv::canvas::detail
