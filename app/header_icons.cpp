/*
 * Reads PNG pictures from one folder into RGBA images and hands them back in one HeaderIcons
 * value. An icon goes through load_icon, which may swap in a denser file; a flag goes through
 * load_rgba and then _prepare_flag_image, which crops and resamples it. A picture that can't be
 * read is reported on the console stream and travels on as a null image, so one bad file doesn't
 * stop the rest.
 */
#include "app/header_icons.h"

#include "elements/lanczos.h"
#include "elements/resource_image.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

namespace zv {

// Scans every pixel for the smallest box around those with non-zero alpha. A null image comes back
// as it is; a fully transparent one comes back whole, converted to RGBA8888.
QImage _crop_to_alpha_box(const QImage& image) {
    if (image.isNull()) return image;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // The box starts inside out, so the first visible pixel sets all four edges, and right stays
    // -1 when there is none.
    int left = rgba.width(), top = rgba.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            // RGBA8888 stores four bytes per pixel in the order R, G, B, A on any byte order, so
            // alpha is the fourth.
            if (row[4 * x + 3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return rgba;
    // Both edges are inclusive: visible columns 3 to 10 make a width of 10 - 3 + 1 = 8.
    return rgba.copy(left, top, right - left + 1, bottom - top + 1);
}

qreal interface_device_pixel_ratio() { return qGuiApp ? std::max(1.0, qGuiApp->devicePixelRatio()) : 1.0; }

QImage _prepare_flag_image(const QImage& image, qreal device_pixel_ratio) {
    const qreal ratio = std::max(1.0, device_pixel_ratio);
    // At a ratio of 1.5 this gives 36 × 24 device pixels.
    const int width = qRound(FLAG_WIDTH * ratio), height = qRound(FLAG_HEIGHT * ratio);
    QImage flag = lanczos_resize(_crop_to_alpha_box(image), width, height);
    if (flag.isNull()) {
        flag = QImage(width, height, QImage::Format_RGBA8888);
        flag.fill(Qt::transparent);
    }
    // Only marks the image: 48 × 32 pixels with ratio 2 are drawn as 24 × 16 logical ones.
    flag.setDevicePixelRatio(ratio);
    return flag;
}

namespace {

QImage load_rgba(const QDir& folder, const char* file_name, std::ostream& console) {
    const QString path = folder.filePath(QString::fromLatin1(file_name));
    const ResourceImage read = read_resource_image(path);
    if (read.image.isNull()) {
        console << "⚠️ Header-Icon nicht geladen: " << path.toStdString() << " (" << read.problem.toStdString() << ")"
                << std::endl;
        return {};
    }
    return read.image.convertToFormat(QImage::Format_RGBA8888);
}

// On a high-density screen a header icon comes from its double-size file
// "<name>@2x.png" beside it, where there is one of twice the size: the
// 24-pixel picture would only be enlarged. Without one the icon stays as it is.
QImage load_icon(const QDir& folder, const char* file_name, std::ostream& console, qreal device_pixel_ratio) {
    QImage icon = load_rgba(folder, file_name, console);
    if (icon.isNull() || device_pixel_ratio <= 1.0) return icon;
    QString dense = QString::fromLatin1(file_name);
    dense.insert(dense.lastIndexOf('.'), QStringLiteral("@2x"));
    // The dense file is optional; checking first keeps load_rgba from reporting its absence.
    if (!QFileInfo::exists(folder.filePath(dense))) return icon;
    QImage twice = load_rgba(folder, dense.toLatin1().constData(), console);
    // An unreadable dense file gives a null image of size 0 × 0, which fails this test too, and
    // the plain icon is used.
    if (twice.size() != icon.size() * 2) return icon;
    // The ratio is 2 even on a 1.5 screen, because it describes the file; the logical size stays
    // that of the plain icon.
    twice.setDevicePixelRatio(2.0);
    return twice;
}

}  // namespace

HeaderIcons _load_header_icons(const QString& icons_folder, std::ostream& console, qreal device_pixel_ratio) {
    const QDir folder(icons_folder);
    HeaderIcons icons;
    icons.menu = load_icon(folder, "Icon_Menu_small.png", console, device_pixel_ratio);
    icons.save = load_icon(folder, "Icon_Save_small.png", console, device_pixel_ratio);
    icons.zoom_in = load_icon(folder, "Icon_Plus_small.png", console, device_pixel_ratio);
    icons.zoom_out = load_icon(folder, "Icon_Minus_small.png", console, device_pixel_ratio);
    icons.search_start = load_icon(folder, "Icon_Play_small.png", console, device_pixel_ratio);
    icons.search_stop = load_icon(folder, "Icon_Pause_small.png", console, device_pixel_ratio);
    icons.align = load_icon(folder, "Icon_AlignTop_small.png", console, device_pixel_ratio);
    icons.move_row = load_rgba(folder, "Icon_MoveRow_64x64.png", console);
    const std::pair<const char*, const char*> flag_files[] = {
        {"de", "Icon_Flag_German_48x48.png"},
        {"en", "Icon_Flag_British_48x48.png"},
        {"es", "Icon_Flag_Spain_48x48.png"},
    };
    for (const auto& [code, file] : flag_files)
        icons.flags[code] = _prepare_flag_image(load_rgba(folder, file, console), device_pixel_ratio);
    return icons;
}

}  // namespace zv
