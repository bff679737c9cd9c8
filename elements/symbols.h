#pragma once
// The connector and rhomb symbol images: the masters loaded from the resource
// folder of the current language and colour mode, the cache of scaled copies
// the drawing canvas shows, and which keys each element type may show.

#include "core/element_kind.h"
#include "elements/symbol_catalogue.h"

#include <QImage>
#include <QString>

#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Held once by the main window. Loading replaces both maps, so pointers
// answered by _get_scaled_symbol_image stay valid only until the next load
// (which is followed by a re-layout of every element anyway).
struct SymbolImages {
    // key -> master image as loaded, Format_RGBA8888
    std::map<std::string, QImage, std::less<>> connector_symbol_master;
    // key -> bucket width -> scaled image; every loaded key has an entry
    std::map<std::string, std::map<int, QImage>, std::less<>> connector_symbol_images;
    // Device pixels per logical pixel of the pictures the cache makes. Above
    // 1 (a high-density screen) a scaled picture holds that many more pixels
    // and carries the ratio, so that whoever draws it at its logical size
    // (QImage::deviceIndependentSize) shows it sharp. Set before a load; a
    // change of ratio needs a new load, which empties the cache.
    qreal device_pixel_ratio = 1.0;
};

// "white" is the white mode; any other setting draws in colour.
ColorMode symbol_color_mode(std::string_view element_color_mode);

// The folder the masters of a language ("de", "EN", …) and mode come from:
// symbol_root / language in upper case / "color" or "white".
QString symbol_folder(const QString& symbol_root, const QString& language, ColorMode mode);

// Empties both maps and loads every catalogue key from symbol_folder(...)
// (in white mode the three unclear keys share the white file). A missing or
// unreadable file, or one over MAX_RESOURCE_IMAGE_SIDE pixels wide or tall
// (refused before decoding, its line naming the size), leaves its keys
// without a master: every user of the images copes with that, so one console
// line per file is all the loader does about it.
void _load_connector_symbols(SymbolImages& images, const QString& symbol_root, const QString& language,
                             ColorMode mode, std::ostream& console = std::cout);

// The bucket a target width falls into: max(4, 4 × floor(target / 4)). The
// buckets bound the scaled copies per symbol while the zoom moves continuously.
int symbol_bucket_width(double target_width_px);

// The master scaled (Lanczos) to the bucket of `target_width_px`, height in
// proportion, in logical pixels (see device_pixel_ratio); made once per key
// and bucket and answered as the same object after that. Null when the key has no master, the master is 0 wide or the
// scaled image cannot be made.
const QImage* _get_scaled_symbol_image(SymbolImages& images, std::string_view symbol_key, double target_width_px);

// The picture _get_scaled_symbol_image answers, for a screen of
// `device_pixel_ratio` device pixels per logical one: the cached one where
// the cache is made for that ratio, else scaled from the master to that many
// pixels per logical one and carrying the ratio, so that a widget shows it at
// the same logical size, sharp (not cached: for dialogs, which make each
// picture once). Null where the look-up would answer null.
QImage _symbol_image_for_screen(SymbolImages& images, std::string_view symbol_key, double target_width_px,
                                qreal device_pixel_ratio);

// The keys an element of the type may show, in the order its symbol dialog
// offers them. `kind` tells a connector from a rhomb for the types the table
// does not name; kinds other than those two have no symbols.
std::vector<std::string> symbol_keys_for_element_type(ElementKind kind, std::string_view element_type);

// Those of `keys` that have a master image, in their order.
std::vector<std::string> keys_with_master_image(const SymbolImages& images, const std::vector<std::string>& keys);

// The key with the same number in the other family of its kind when a
// connector switches between push and pull (push_material_NN <-> pull_material_NN,
// push_info_NN <-> pull_info_NN); any other key is answered unchanged.
std::string push_pull_switched_symbol_key(std::string_view symbol_key);

}  // namespace zv
