#include "canvas/display_dirty.h"

namespace zv::canvas::detail {
namespace {

// Past this many separate areas one rectangle around all of them is cheaper
// to keep and to paint.
constexpr std::size_t kMaxRects = 4;

}  // namespace

std::optional<QRect> DirtyRects::add(const QRect& area) {
    for (const QRect& r : rects_)
        if (r.contains(area)) return std::nullopt;
    // Growing may make the rectangle meet others; take them in until it meets none.
    QRect grown = area;
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            if (!rects_[i].intersects(grown.adjusted(-1, -1, 1, 1))) continue;
            grown |= rects_[i];
            rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
            merged = true;
            break;
        }
    }
    if (rects_.size() == kMaxRects) {
        for (const QRect& r : rects_) grown |= r;
        rects_.clear();
    }
    rects_.push_back(grown);
    return grown;
}

}  // namespace zv::canvas::detail
