#pragma once
// What the element operations need from the rest of the program, passed in
// rather than reached for: the canvas, the diagram, the view's world and zoom,
// the display settings, the texts of the language table and the selection
// that their highlighting reads.

#include "canvas/item_canvas.h"
#include "canvas/world.h"
#include "core/display_settings.h"
#include "elements/diagram.h"

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zv {

struct SymbolImages;

// box type -> fill colour for the colour mode in force
using BoxTypeColors = std::map<std::string, QString, std::less<>>;

// The language table as the element layouts use it; the main window gives
// the table in force, tests a small stand-in.
class ElementTexts {
public:
    virtual ~ElementTexts() = default;
    virtual QString translate(std::string_view key) const = 0;
    // The label of a box field, with the field's own name as last fallback.
    virtual QString translate_field_label(std::string_view box_type, std::string_view field_id,
                                          const QString& field_name) const = 0;
    // "de", "en" or "es": decides the decimal separator of formula results.
    virtual QString language() const = 0;
};

// The core items of the selected elements. The selection module changes it;
// geometry updates read it to keep a selected element highlighted.
struct SelectedItems {
    std::unordered_set<ItemId> items;
    bool contains(ItemId item) const { return items.count(item) != 0; }
};

struct ElementContext {
    ElementContext(canvas::ItemCanvas& canvas, Diagram& diagram, WorldState& world, const DisplaySettings& settings,
                   const BoxTypeColors& box_type_colors, const ElementTexts& texts, const SelectedItems& selection,
                   QString font_family)
        : canvas(canvas),
          diagram(diagram),
          registries(diagram.registries),
          fields(diagram.fields),
          world(world),
          zoom_level(world.zoom_level),
          settings(settings),
          box_type_colors(box_type_colors),
          texts(texts),
          selection(selection),
          font_family(std::move(font_family)) {}

    canvas::ItemCanvas& canvas;
    Diagram& diagram;
    Registries& registries;    // diagram.registries
    const FieldSetup& fields;  // diagram.fields
    // The view's world: the items are drawn at logical coordinates x zoom.
    // It belongs to the window, not to the diagram: no document edit
    // changes it, and undo leaves it where it is.
    WorldState& world;
    const double& zoom_level;  // world.zoom_level
    const DisplaySettings& settings;
    const BoxTypeColors& box_type_colors;
    const ElementTexts& texts;
    const SelectedItems& selection;
    QString font_family;  // "Segoe UI" or its fallback
    // The symbol images of the language and colour mode in force; none: the
    // symbols stay empty.
    SymbolImages* symbols = nullptr;
    // Canvas x of the visible area's left edge, where swimlane labels keep;
    // the main window answers from its view, tests leave it at 0.
    std::function<double()> visible_left_edge = [] { return 0.0; };
};

}  // namespace zv
