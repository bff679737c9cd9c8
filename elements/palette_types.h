#pragma once
// The palette type table: every type the element palette offers, in palette
// order, with what the palette, the insert preview and the insert need of it.
// The palette buttons, the preview and the creators all read this one table.

#include "core/element_kind.h"
#include "elements/boxes.h"
#include "elements/element_context.h"

#include <span>
#include <string_view>

namespace zv {

// What the dashed insert preview draws.
enum class PreviewShape { rectangle, circle, rhomb, connector, frame, swimlane, meander_up, meander_down };

// Makes an element of the palette type at a canvas point; an empty tag when
// nothing was made.
using PaletteCreator = CreatedElement (*)(ElementContext& ctx, std::string_view palette_type, double canvas_x,
                                          double canvas_y);

struct PaletteType {
    std::string_view type;         // "production", "rahmen", "meandersum", ...
    ElementKind kind;              // the kind an insert makes
    std::string_view section_key;  // translation key of the palette section
    const char* button_color;      // button face; nullptr: the box type's fill
    PreviewShape preview;
    double preview_width_log;
    double preview_height_log;
    PaletteCreator create;
};

// The 27 palette types in palette order.
std::span<const PaletteType> palette_types();

// The entry of a palette type; nullptr for anything else.
const PaletteType* palette_type(std::string_view type);

}  // namespace zv
