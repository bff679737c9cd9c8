#pragma once
// The look of the canvas items that more than one feature colours, as one
// function of what the item is in its element's record, the colour mode and
// its flags. No feature remembers another's colour: each sets or clears its
// flag and repaints the item from here, so the look never depends on the
// order in which features came and went.
//
// Where flags meet on one item:
// - A text is red (#FF0000) while it is a search match or its meander is
//   picked for the meander sum popup's active list; the pick also makes it
//   bold, the search never changes the weight. Failing both, a selected text
//   is black (#000000); otherwise it shows its own colour: box field labels,
//   connector labels and rhomb labels grey (#555555), box field values, frame
//   texts and meander texts black. The two reds mark what the user is looking
//   for right now; the selection's black is no mark of its own (a selected
//   meander shows its selection in its strokes), so it never hides them.
// - A meander's strokes and arcs are red while the meander is selected or
//   picked, else #333333; 2 wide in every state.
// - A connector's middle circle is outlined red, 2 wide, while its connector
//   is active, else #969696, 1 wide; its fill is its type's colour.
// - The white colour mode whitens fills only: a text or a stroke keeps the
//   colour above in either mode.
//
// Box field values keep the weight their layout gives them (headings and top
// fields are bold); only a meander's text takes its weight from here.

#include "core/display_settings.h"
#include "core/item_id.h"

#include <QColor>

#include <optional>
#include <span>
#include <string_view>

namespace zv {

struct InteractionContext;

// What an item is in its element's record.
enum class ItemRole {
    box_field_label,
    box_field_value,
    connector_label,  // top, FIFO, quantity or frequency
    rhomb_label,
    frame_text,
    meander_text,
    meander_line,  // the horizontal stroke or a leg
    meander_arc,
    connector_circle,  // the middle circle
};

struct ItemFlags {
    bool selected = false;
    bool search_match = false;
    bool picked = false;  // its meander is in the meander sum popup's active list
    bool active = false;  // its connector is the connector interaction's active one
};

// The options the flags decide; what is not given the item keeps.
struct ItemLook {
    std::optional<QColor> fill;
    std::optional<QColor> outline;
    std::optional<double> width;
    std::optional<bool> bold;
    bool operator==(const ItemLook&) const = default;
};

// The look of an item of `role` with `flags`. `element_type` is the record's
// type where the look depends on it (a connector's type for its circle).
ItemLook _item_look(ItemRole role, const DisplaySettings& settings, const ItemFlags& flags,
                    std::string_view element_type = {});

// An item whose look is derived here: the item, what it is and the number of
// the element it belongs to.
struct ColoredItem {
    ItemId item = 0;
    ItemRole role = ItemRole::box_field_value;
    int element_id = 0;
};

// What a canvas item is, found from its element tag and its record; none
// for an item whose look is not derived here (a box title, a port, ...) or
// whose element is gone. For modules that meet bare items, as the selection
// does.
std::optional<ColoredItem> _colored_item_of(const InteractionContext& ctx, ItemId item);

// The flags the session gives the item now: the selection, the search's
// matches, the meander sum pick and the active connector.
ItemFlags _item_flags(const InteractionContext& ctx, const ColoredItem& item);

// Paints the item as its flags say; nothing for a deleted item. Writes only
// what differs from what the item shows.
void _repaint_item(InteractionContext& ctx, const ColoredItem& item);

// Paints texts whose search flag is now `search_match` (the caller has set
// it), each as _repaint_item would, with the canvas's change reports held
// and given once: what a keystroke does to thousands of texts at a time.
void _repaint_search_texts(InteractionContext& ctx, std::span<const ColoredItem> texts, bool search_match);

// Whether the meander is in the open popup's active list.
bool _is_meander_picked(const InteractionContext& ctx, int meander_id);

// Every stroke, arc and the text of a meander, repainted.
void _repaint_meander(InteractionContext& ctx, int meander_id);
// Every meander repainted: after the pick changed.
void _repaint_all_meanders(InteractionContext& ctx);

}  // namespace zv
