#pragma once

// The header icons, the language flags and the window icon.

#include "tools/resource_images/resource_manifest.h"

#include <QImage>
#include <QSize>

namespace zv::resources {

// A transparent RGBA image of the given size showing the icon or flag.
QImage render_icon(IconKind kind, QSize size);

// The application's own icon: a small value stream on a rounded tile.
QImage render_window_icon(int size);

}  // namespace zv::resources
