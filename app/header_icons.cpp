#include "app/header_icons.h"

#include "elements/lanczos.h"
#include "elements/resource_image.h"

#include <QDir>

#include <algorithm>

namespace zv {

QImage _crop_to_alpha_box(const QImage& image) {
    if (image.isNull()) return image;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    int left = rgba.width(), top = rgba.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            if (row[4 * x + 3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return rgba;
    return rgba.copy(left, top, right - left + 1, bottom - top + 1);
}

QImage _prepare_flag_image(const QImage& image) {
    const QImage resized = lanczos_resize(_crop_to_alpha_box(image), FLAG_WIDTH, FLAG_HEIGHT);
    if (!resized.isNull()) return resized;
    QImage blank(FLAG_WIDTH, FLAG_HEIGHT, QImage::Format_RGBA8888);
    blank.fill(Qt::transparent);
    return blank;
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

}  // namespace

HeaderIcons _load_header_icons(const QString& icons_folder, std::ostream& console) {
    const QDir folder(icons_folder);
    HeaderIcons icons;
    icons.menu = load_rgba(folder, "Icon_Menu_small.png", console);
    icons.save = load_rgba(folder, "Icon_Save_small.png", console);
    icons.zoom_in = load_rgba(folder, "Icon_Plus_small.png", console);
    icons.zoom_out = load_rgba(folder, "Icon_Minus_small.png", console);
    icons.search_start = load_rgba(folder, "Icon_Play_small.png", console);
    icons.search_stop = load_rgba(folder, "Icon_Pause_small.png", console);
    icons.align = load_rgba(folder, "Icon_AlignTop_small.png", console);
    icons.move_row = load_rgba(folder, "Icon_MoveRow_64x64.png", console);
    const std::pair<const char*, const char*> flag_files[] = {
        {"de", "Icon_Flag_German_48x48.png"},
        {"en", "Icon_Flag_British_48x48.png"},
        {"es", "Icon_Flag_Spain_48x48.png"},
    };
    for (const auto& [code, file] : flag_files)
        icons.flags[code] = _prepare_flag_image(load_rgba(folder, file, console));
    return icons;
}

}  // namespace zv
