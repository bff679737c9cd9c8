#pragma once
// What the store keeps for one text item: its layout, the inputs it was made
// from (so it is redone only when they change), where the text lies, and its
// lines prepared for drawing, made on first paint.

#include "canvas/item_canvas.h"

#include <QPointF>
#include <QStaticText>

#include <vector>

namespace zv::canvas::detail {

struct TextState {
    TextLayout layout;
    QString text;
    Font font;
    double wrap_width = 0.0;
    QPointF top_left;
    mutable std::vector<QStaticText> prepared;  // one per line; empty until painted
};

// Brings the layout up to date with the options; true if it was redone.
bool refresh_layout(TextState& state, const ItemOptions& options);

}  // namespace zv::canvas::detail
