#pragma once
// Reading the program's own pictures (symbols, header icons and flags) with a
// bound on their size. The masters are 256 pixels; a huge file put in their
// place must not cost seconds and gigabytes to decode, so it is refused from
// its header, before any pixel is decoded, and counts as unreadable.

#include <QImage>
#include <QSize>
#include <QString>

namespace zv {

// The largest width and height a resource picture may have.
inline constexpr int MAX_RESOURCE_IMAGE_SIDE = 1024;

struct ResourceImage {
    QImage image;          // null when the file was not read
    QString problem;       // why not: the reader's error, or the refused size
    bool too_large = false;
};

// The picture at `path`, or why there is none. One wider or taller than
// MAX_RESOURCE_IMAGE_SIDE is refused with its size.
ResourceImage read_resource_image(const QString& path);

}  // namespace zv
