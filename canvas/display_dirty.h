#pragma once
// What a view has yet to repaint, as a few rectangles. A change that meets a
// rectangle grows it, so the hundred small changes of a box drag make one
// simple area rather than a region of a hundred pieces, which Qt would have
// to merge on every change and clip against on every fill.

#include <QRect>

#include <optional>
#include <vector>

namespace zv::canvas::detail {

class DirtyRects {
public:
    // Takes in `area`; returns the rectangle that now holds it, or nothing
    // when an existing rectangle held it already.
    std::optional<QRect> add(const QRect& area);
    void clear() { rects_.clear(); }

private:
    std::vector<QRect> rects_;  // disjoint
};

}  // namespace zv::canvas::detail
