#pragma once
// The images of the header bar and the flags of the language selector,
// loaded once at start-up from the "Icons" folder.

#include <QImage>
#include <QString>

#include <iostream>
#include <map>
#include <string>

namespace zv {

struct HeaderIcons {
    QImage menu, save, zoom_in, zoom_out, search_start, search_stop, align, move_row;
    std::map<std::string, QImage> flags;  // "de", "en", "es", each 24 × 16
};

inline constexpr int FLAG_WIDTH = 24;
inline constexpr int FLAG_HEIGHT = 16;

// The part of `image` inside the bounding box of its pixels with alpha above
// zero; the image unchanged when it has none (nothing to crop to).
QImage _crop_to_alpha_box(const QImage& image);

// The device pixels per logical pixel of the screens the program shows on:
// 2 on a high-density screen (or with QT_SCALE_FACTOR=2), 1 without an
// application object.
qreal interface_device_pixel_ratio();

// A flag as the selector shows it: cropped to its visible pixels, then
// resampled (Lanczos) to 24 × 16 logical pixels, RGBA. With a ratio above 1
// it holds that many device pixels per logical one (48 × 32 at 2, which the
// 48-pixel source files hold), so that it stays sharp on such a screen.
QImage _prepare_flag_image(const QImage& image, qreal device_pixel_ratio = 1.0);

// Every header icon and flag from `icons_folder`, as RGBA. A missing or
// unreadable file, or one over MAX_RESOURCE_IMAGE_SIDE pixels wide or tall
// (refused before decoding, its line naming the size), is reported on
// `console` and leaves a null image (a flag: a transparent 24 × 16 one, so
// the selector keeps its size).
// The flags are prepared at `device_pixel_ratio`; above 1, a header icon
// whose folder also holds "<name>@2x.png" of twice its size is that picture,
// carrying the ratio 2.
HeaderIcons _load_header_icons(const QString& icons_folder, std::ostream& console = std::cout,
                               qreal device_pixel_ratio = interface_device_pixel_ratio());

}  // namespace zv
