#pragma once
// Dialogs opened beside the pointer keep that place where they fit on the
// screen; otherwise they are moved just far enough to lie on its available
// area, so that no entry or button ends up where the user cannot reach it.

#include <QPoint>
#include <QRect>

class QWidget;

namespace zv {

// `window` (its frame included) moved by the least distance that puts it
// inside `available`. A window wider or taller than the area keeps its left
// or top edge on the area's, where its title bar and first controls are.
// Nothing moves against an empty area.
QRect fit_into_area(const QRect& window, const QRect& available);

// The available area of the screen holding `point`, else of the screen
// nearest to it; empty without any screen.
QRect available_area_at(QPoint point);

// Moves the top-level `window` so that its frame's top left corner is at
// `top_left`, or as near to it as keeps it on the available area of the
// screen holding `top_left`. A window without a size yet takes the one it
// needs first. It stays fitted when it is shown and when it grows while
// shown (an editor field taking more lines).
void move_onto_screen(QWidget& window, QPoint top_left);

}  // namespace zv
