/*
 * Loads the symbol masters, scales them on demand and decides which symbol keys an element may
 * carry. A load fills the master map and opens an empty bucket map for each key that got an image;
 * the look-up then rounds the wanted width to a bucket and answers the cached copy or makes it.
 * Pictures for a screen of another pixel ratio are scaled from the same master but stay out of the
 * cache. Until a load has run, the look-ups find no master and answer null. The key functions at
 * the end use only the catalogue, the type names and the presence of a master.
 */
#include "elements/symbols.h"

#include "elements/lanczos.h"
#include "elements/resource_image.h"

#include <QDir>

#include <cmath>
#include <optional>

namespace zv {

namespace {

// The keys of one numbered family behind the family's default key.
std::vector<std::string> default_and_family(const char* default_key, SymbolFamily family) {
    // The default key comes first, so a dialog built from this list offers it ahead of the
    // numbered ones, which follow in catalogue order.
    std::vector<std::string> keys{default_key};
    for (const SymbolEntry& entry : symbol_catalogue()) {
        if (entry.family == family) keys.push_back(entry.key.toStdString());
    }
    return keys;
}

std::optional<SymbolFamily> numbered_family_of_type(std::string_view type) {
    if (type == "push_material_connector") return SymbolFamily::push_material;
    if (type == "pull_material_connector") return SymbolFamily::pull_material;
    if (type == "push_info_connector") return SymbolFamily::push_info;
    if (type == "pull_info_connector") return SymbolFamily::pull_info;
    if (type == "rhomb_material") return SymbolFamily::rhomb_material;
    if (type == "rhomb_information") return SymbolFamily::rhomb_information;
    return std::nullopt;
}

// The two info families and the information rhomb take the default branch, and a family added
// later would silently get the yellow key too.
const char* default_key_of(SymbolFamily family) {
    switch (family) {
    case SymbolFamily::push_material:
    case SymbolFamily::pull_material:
    case SymbolFamily::rhomb_material: return "unklar_blau";
    default: return "unklar_gelb";
    }
}

// The master resampled to a logical width × height, at `ratio` device pixels
// per logical one (at most 8, far beyond any screen); the picture carries the
// ratio that makes its logical width exactly `width`.
QImage scaled_for_ratio(const QImage& master, qint64 width, qint64 height, qreal ratio) {
    // Written as a negation so that a NaN ratio also ends here; the result then has the plain
    // logical size.
    if (!(ratio > 1.0)) return lanczos_resize(master, int(width), int(height));
    ratio = std::min<qreal>(ratio, 8.0);
    // Checked in floating point, before the products are rounded and narrowed to int.
    if (height * ratio > (1 << 24) || width * ratio > (1 << 24)) return {};
    QImage scaled = lanczos_resize(master, int(std::lround(width * ratio)), int(std::lround(height * ratio)));
    // The ratio is taken from the rounded pixel width, not from the one asked for: width 4 at
    // ratio 1.3 gives 5 pixels, and 5 / 4 = 1.25 makes the logical width exactly 4 again.
    if (!scaled.isNull()) scaled.setDevicePixelRatio(double(scaled.width()) / double(width));
    return scaled;
}

}  // namespace

ColorMode symbol_color_mode(std::string_view element_color_mode) {
    return element_color_mode == "white" ? ColorMode::white : ColorMode::color;
}

QString symbol_folder(const QString& symbol_root, const QString& language, ColorMode mode) {
    return QDir(symbol_root).filePath(language.toUpper() + "/" + color_mode_folder(mode));
}

void _load_connector_symbols(SymbolImages& images, const QString& symbol_root, const QString& language,
                             ColorMode mode, std::ostream& console) {
    // Both maps are emptied before any file is read, so a key whose file fails now does not keep
    // the picture of the former language or mode.
    images.connector_symbol_master.clear();
    images.connector_symbol_images.clear();
    const QDir folder(symbol_folder(symbol_root, language, mode));
    // Each file is read once: in white mode the three unclear keys then share
    // one image, and a broken file is reported once.
    std::map<QString, QImage> read_files;
    for (const SymbolEntry& entry : symbol_catalogue()) {
        const QString& file = mode == ColorMode::white ? entry.white_file : entry.color_file;
        auto found = read_files.find(file);
        if (found == read_files.end()) {
            const QString path = folder.filePath(file);
            ResourceImage read = read_resource_image(path);
            QImage image = read.image.isNull() ? QImage() : read.image.convertToFormat(QImage::Format_RGBA8888);
            if (image.isNull()) {
                console << "⚠️ Symbolbild nicht geladen: " << path.toStdString();
                if (read.too_large) console << " (" << read.problem.toStdString() << ")";
                console << std::endl;
            }
            // A failed read is stored as a null image too; without that, each further key of the
            // file would read and report it again.
            found = read_files.emplace(file, image).first;
        }
        if (found->second.isNull()) continue;
        const std::string key = entry.key.toStdString();
        images.connector_symbol_master[key] = found->second;
        // The bare index is there for its side effect: it creates the key's empty bucket map.
        images.connector_symbol_images[key];
    }
}

int symbol_bucket_width(double target_width_px) {
    // Far beyond any zoom; keeps the integer conversion defined.
    constexpr double LARGEST = 1 << 20;
    // Widths from 4 up to 8 fall into bucket 4 anyway; smaller and negative ones are raised to it,
    // so a bucket is at least 4.
    if (!(target_width_px >= 8)) return 4;  // also NaN
    // 63.9 gives 4 × 15 = 60 and 64 gives 64; an infinite width is cut to 1048576, itself a
    // multiple of 4.
    return 4 * int(std::floor(std::min(target_width_px, LARGEST) / 4));
}

// A 200 × 100 master asked for at width 67 falls into bucket 64 and is made 64 × 32 logical
// pixels.
const QImage* _get_scaled_symbol_image(SymbolImages& images, std::string_view symbol_key, double target_width_px) {
    const auto master = images.connector_symbol_master.find(symbol_key);
    if (master == images.connector_symbol_master.end()) return nullptr;
    const QImage& image = master->second;
    if (image.width() <= 0) return nullptr;
    const int bucket = symbol_bucket_width(target_width_px);
    std::map<int, QImage>& cache = images.connector_symbol_images[master->first];
    if (const auto cached = cache.find(bucket); cached != cache.end()) return &cached->second;
    const qint64 width = std::max<qint64>(1, qint64(image.width()) * bucket / image.width());
    // The integer division rounds down, so a flat master of 1000 × 10 at bucket 64 would get
    // height 0; the lower bound makes it 1.
    const qint64 height = std::max<qint64>(1, qint64(image.height()) * bucket / image.width());
    if (height > (1 << 24)) return nullptr;
    QImage scaled = scaled_for_ratio(image, width, height, images.device_pixel_ratio);
    // Not cached when it failed, so a later call with more memory may succeed.
    if (scaled.isNull()) return nullptr;
    // Map nodes stay in place, so pointers answered earlier remain valid when another bucket is
    // added.
    return &cache.emplace(bucket, std::move(scaled)).first->second;
}

QImage _symbol_image_for_screen(SymbolImages& images, std::string_view symbol_key, double target_width_px,
                                qreal device_pixel_ratio) {
    // Ratios up to 1, and NaN, count as 1 on both sides, as in the scaling itself; 0.75 and 1
    // therefore share the cached picture.
    const qreal wanted = device_pixel_ratio > 1.0 ? device_pixel_ratio : 1.0;
    const qreal cached = images.device_pixel_ratio > 1.0 ? images.device_pixel_ratio : 1.0;
    if (wanted == cached) {
        const QImage* image = _get_scaled_symbol_image(images, symbol_key, target_width_px);
        return image ? *image : QImage();
    }
    const auto master = images.connector_symbol_master.find(symbol_key);
    if (master == images.connector_symbol_master.end()) return {};
    const QImage& image = master->second;
    if (image.width() <= 0) return {};
    const int bucket = symbol_bucket_width(target_width_px);
    const qint64 width = std::max<qint64>(1, qint64(image.width()) * bucket / image.width());
    const qint64 height = std::max<qint64>(1, qint64(image.height()) * bucket / image.width());
    if (height > (1 << 24)) return {};
    // Not put into the cache, whose buckets do not record a ratio: the canvas would otherwise be
    // handed a picture made for another screen.
    return scaled_for_ratio(image, width, height, wanted);
}

std::vector<std::string> symbol_keys_for_element_type(ElementKind kind, std::string_view element_type) {
    if (kind != ElementKind::connector && kind != ElementKind::rhomb) return {};
    if (const auto family = numbered_family_of_type(element_type)) {
        // A connector type names a connector family, a rhomb type a rhomb one.
        const bool rhomb_family = *family == SymbolFamily::rhomb_material || *family == SymbolFamily::rhomb_information;
        // When kind and type disagree, as for a rhomb with the type "push_info_connector", the
        // family is dropped and the general keys of the kind are answered below.
        if (rhomb_family == (kind == ElementKind::rhomb)) return default_and_family(default_key_of(*family), *family);
    }
    if (kind == ElementKind::connector) return {"unklar_grau", "verbinder"};
    return {"unklar_blau", "unklar_gelb"};
}

std::vector<std::string> keys_with_master_image(const SymbolImages& images, const std::vector<std::string>& keys) {
    std::vector<std::string> present;
    for (const std::string& key : keys) {
        if (images.connector_symbol_master.count(key) != 0) present.push_back(key);
    }
    return present;
}

std::string push_pull_switched_symbol_key(std::string_view symbol_key) {
    static constexpr std::pair<std::string_view, std::string_view> PAIRS[] = {
        {"push_material_", "pull_material_"}, {"pull_material_", "push_material_"},
        {"push_info_", "pull_info_"},         {"pull_info_", "push_info_"},
    };
    for (const auto& [from, to] : PAIRS) {
        if (!symbol_key.starts_with(from)) continue;
        // Only the prefix is exchanged, the rest of the key is kept: "push_info_" plus a number
        // becomes "pull_info_" plus the same number.
        const std::string switched = std::string(to) + std::string(symbol_key.substr(from.size()));
        // Only catalogue keys have a partner; an unknown key stays as it is.
        if (find_symbol_entry(QString::fromStdString(std::string(symbol_key))) &&
            find_symbol_entry(QString::fromStdString(switched))) {
            return switched;
        }
        // No prefix in the table begins another, so once one has matched, the remaining pairs
        // cannot.
        break;
    }
    return std::string(symbol_key);
}

}  // namespace zv
