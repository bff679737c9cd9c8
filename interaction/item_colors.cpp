/*
 * Works out how canvas items are coloured and paints them accordingly. An item id is turned into a
 * role and an element id through its tag and the registries, the flags are read from the session's
 * selection, search, connector and meander pick state, and role and flags together give a look. A
 * look is a set of optional values, where an unset one means that the item keeps what it has.
 * Painting compares the look with the item's current options and writes only on a difference. The
 * session state is only read here, so callers change it first and repaint afterwards.
 */
#include "interaction/item_colors.h"

#include "canvas/element_tags.h"
#include "core/constants.h"
#include "elements/box_types.h"
#include "elements/connectors.h"
#include "interaction/interaction_context.h"

#include <algorithm>
#include <unordered_set>

namespace zv {
namespace {

constexpr double MEANDER_STROKE_WIDTH = 2;
constexpr double ACTIVE_CIRCLE_WIDTH = 2;
constexpr double IDLE_CIRCLE_WIDTH = 1;

// The colours used here, parsed once each: the search repaints thousands of
// texts per keystroke.
const QColor& red() {
    // Built at the first call and kept until the program ends, so the functions below can hand out
    // references to these colours without copying.
    static const QColor c(COLOR_SELECTION);
    return c;
}
const QColor& black_text() {
    static const QColor c(COLOR_TEXT_1);
    return c;
}
const QColor& grey_text() {
    static const QColor c(COLOR_TEXT_2);
    return c;
}
const QColor& meander_stroke() {
    static const QColor c(COLOR_MEANDER_LINES);
    return c;
}
const QColor& circle_ring() {
    static const QColor c(COLOR_CONNECTOR_CIRCLES);
    return c;
}

// The colour of a text that is neither found, picked nor selected. The switch has no default, so a
// compiler that checks enum switches points here when a role is added.
const QColor& own_text_color(ItemRole role) {
    switch (role) {
        case ItemRole::box_field_label:
        case ItemRole::connector_label:
        case ItemRole::rhomb_label:
            return grey_text();
        case ItemRole::box_field_value:
        case ItemRole::frame_text:
        case ItemRole::meander_text:
        case ItemRole::meander_line:
        case ItemRole::meander_arc:
        case ItemRole::connector_circle:
            break;
    }
    return black_text();
}

// The order of the tests is the precedence: a search match or a pick wins over the selection, and
// the selection over the role's own colour. A selected connector label turns from grey to black,
// and to red once the search matches it as well. A box value is black anyway, so selecting it does
// not change its fill.
const QColor& text_fill(ItemRole role, const ItemFlags& flags) {
    if (flags.search_match || flags.picked) return red();
    if (flags.selected) return black_text();
    return own_text_color(role);
}

ItemLook text_look(ItemRole role, const ItemFlags& flags) {
    ItemLook look;
    look.fill = text_fill(role, flags);
    // Bold is set to false as well as to true, so that a meander text loses it when its pick ends.
    // For other roles it stays unset and the item's font is left alone.
    if (role == ItemRole::meander_text) look.bold = flags.picked;
    return look;
}

// The texts whose whole look is their fill and that no pick colours: for
// them the look needs only the selection and the search flag.
bool fill_only_text(ItemRole role) {
    switch (role) {
        case ItemRole::box_field_label:
        case ItemRole::box_field_value:
        case ItemRole::connector_label:
        case ItemRole::rhomb_label:
        case ItemRole::frame_text:
            return true;
        case ItemRole::meander_text:
        case ItemRole::meander_line:
        case ItemRole::meander_arc:
        case ItemRole::connector_circle:
            return false;
    }
    return false;
}

// Asks for what painting the item reads (its type and options), so that
// fetching the items of a long list overlaps.
void prefetch_item(const canvas::ItemCanvas& canvas, ItemId id) {
#if defined(__GNUC__)
    // The lookup itself is made at once; only the item's contents are fetched ahead. An id without
    // an item is passed over.
    if (const canvas::Item* item = canvas.item(id)) {
        __builtin_prefetch(item);
        __builtin_prefetch(&item->options.fill);
        __builtin_prefetch(&item->options.hidden);
    }
#else
    (void)canvas;
    (void)id;
#endif
}

// The sum whose meanders are being picked; null when no pick is active or its record is gone. The
// active check comes first because the id is dereferenced after it.
const MeanderSumRecord* picking_sum(const InteractionContext& ctx) {
    const MeanderSumPickState& pick = ctx.session.meander_sum_pick;
    if (!_meander_sum_pick_active(pick)) return nullptr;
    return ctx.elements.registries.meander_sums.find(*pick.active_meander_sum_id);
}

// Call only after picking_sum has returned a sum: the target field is dereferenced unchecked. The
// result refers into the sum's record, so it is good only while that record stays unchanged.
const std::vector<int>& picked_list(const InteractionContext& ctx, const MeanderSumRecord& sum) {
    return *ctx.session.meander_sum_pick.active_meander_sum_target_field == MeanderSumTarget::auto_top
               ? sum.dict_meander_sum_auto_top_meander_ids
               : sum.dict_meander_sum_auto_bottom_meander_ids;
}

bool is_meander_role(ItemRole role) {
    return role == ItemRole::meander_text || role == ItemRole::meander_line || role == ItemRole::meander_arc;
}

// The meander's items that take their look from here, with what each is.
std::vector<ColoredItem> meander_items(const MeanderRecord& m) {
    // This list serves both directions: repainting a meander walks it, and _colored_item_of
    // searches it for an item's role. An item left out would be neither repainted with its meander
    // nor recognised on its own.
    const int id = m.dict_meander_id;
    return {{m.dict_meander_horizontal_line_id, ItemRole::meander_line, id},
            {m.dict_meander_vertical_line_left_id, ItemRole::meander_line, id},
            {m.dict_meander_vertical_line_right_id, ItemRole::meander_line, id},
            {m.dict_meander_arc_left_id, ItemRole::meander_arc, id},
            {m.dict_meander_arc_right_id, ItemRole::meander_arc, id},
            {m.dict_meander_text_id, ItemRole::meander_text, id}};
}

std::string_view element_type_of(const InteractionContext& ctx, const ColoredItem& item) {
    // Only a circle's look depends on the element type, so the connector lookup is spared for the
    // other roles. They get an empty type, as does a circle whose connector is gone.
    if (item.role != ItemRole::connector_circle) return {};
    if (const ConnectorRecord* c = ctx.elements.registries.connectors.find(item.element_id))
        return c->dict_connector_type;
    return {};
}

// Paints `look` onto the item, touching it only when something differs. A
// change of the fill alone goes through the setter that measures nothing
// again: that is what the search changes, thousands of texts at a time.
void paint(canvas::ItemCanvas& canvas, ItemId id, const canvas::ItemOptions& now, const ItemLook& look) {
    // A value the look leaves unset counts as equal, so it can neither cause a write nor be
    // overwritten.
    const bool same_fill = !look.fill || now.fill == *look.fill;
    const bool same_rest = (!look.outline || now.outline == *look.outline) &&
                           (!look.width || now.width == *look.width) && (!look.bold || now.font.bold == *look.bold);
    // Example: a grey label becomes a search match. Its look holds only a red fill, so the rest is
    // the same and set_fill is enough. A connector circle that turns active changes its outline
    // and goes from width 1 to 2, so it takes itemconfigure below.
    if (same_rest) {
        if (!same_fill) canvas.set_fill(id, *look.fill);
        return;
    }
    canvas.itemconfigure(id, [&](canvas::ItemOptions& o) {
        if (look.fill) o.fill = *look.fill;
        if (look.outline) o.outline = *look.outline;
        if (look.width) o.width = *look.width;
        if (look.bold) o.font.bold = *look.bold;
    });
}

// Every flag but the pick, which callers repainting many items of one
// meander look up once.
ItemFlags flags_but_pick(const InteractionContext& ctx, const ColoredItem& item) {
    ItemFlags flags;
    flags.selected = ctx.session.selection.selected_items.contains(item.item);
    flags.search_match = ctx.session.search.search_highlight_matches.count(item.item) != 0;
    const ConnectorUiState& ui = ctx.session.connector_ui;
    // Only the circle of the connector being worked on is active; the connector's labels do not
    // get the flag.
    flags.active = item.role == ItemRole::connector_circle && ui.mode != ConnectorUiState::Mode::idle &&
                   ui.connector_id == item.element_id;
    return flags;
}

void repaint_with(InteractionContext& ctx, const ColoredItem& item, const ItemFlags& flags) {
    canvas::ItemCanvas& canvas = ctx.elements.canvas;
    const canvas::Item* found = canvas.item(item.item);
    // An id may have outlived its item; there is then nothing to paint.
    if (!found) return;
    paint(canvas, item.item, found->options,
          _item_look(item.role, ctx.elements.settings, flags, element_type_of(ctx, item)));
}

void repaint_meander_items(InteractionContext& ctx, const MeanderRecord& m, bool picked) {
    for (const ColoredItem& item : meander_items(m)) {
        // Selection and search are looked up for each item by its own id, while the pick holds for
        // the meander as a whole and comes from the caller.
        ItemFlags flags = flags_but_pick(ctx, item);
        flags.picked = picked;
        repaint_with(ctx, item, flags);
    }
}

}  // namespace

ItemLook _item_look(ItemRole role, const DisplaySettings& settings, const ItemFlags& flags,
                    std::string_view element_type) {
    switch (role) {
        case ItemRole::box_field_label:
        case ItemRole::box_field_value:
        case ItemRole::connector_label:
        case ItemRole::rhomb_label:
        case ItemRole::frame_text:
        case ItemRole::meander_text:
            return text_look(role, flags);
        case ItemRole::meander_line:
        case ItemRole::meander_arc: {
            ItemLook look;
            // Selection and pick both turn the strokes red, whereas a search match does not reach
            // them. In a meander that is only selected, the strokes are therefore red and its text
            // black.
            const QColor& stroke = flags.selected || flags.picked ? red() : meander_stroke();
            // A line is drawn in its fill, an arc in its outline.
            (role == ItemRole::meander_line ? look.fill : look.outline) = stroke;
            look.width = MEANDER_STROKE_WIDTH;
            return look;
        }
        case ItemRole::connector_circle: {
            ItemLook look;
            // The fill follows the connector's type and the display settings alone. Only the ring
            // shows the active state; selection and search leave the circle as it is.
            look.fill = QColor(_resolve_fill_color(settings, connector_type_info(element_type).circle_fill));
            look.outline = flags.active ? red() : circle_ring();
            look.width = flags.active ? ACTIVE_CIRCLE_WIDTH : IDLE_CIRCLE_WIDTH;
            return look;
        }
    }
    // Reached only with a value outside the enum; the empty look changes nothing when painted.
    return {};
}

// The tag gives only the element, so the role is found by comparing the item with the ids in the
// element's record. The result is empty when the item is gone, has no element tag, belongs to an
// element without a record, or is a part not coloured here, such as a box's outline.
std::optional<ColoredItem> _colored_item_of(const InteractionContext& ctx, ItemId item) {
    const canvas::Item* found = ctx.elements.canvas.item(item);
    if (!found) return std::nullopt;
    const auto tag = _get_element_tag_from_tags(found->tags);
    const auto parts = tag ? _split_element_tag(*tag) : std::nullopt;
    if (!parts) return std::nullopt;
    const Registries& reg = ctx.elements.registries;
    const int id = parts->id;
    const auto as = [&](ItemRole role) { return std::optional<ColoredItem>(ColoredItem{item, role, id}); };
    switch (parts->kind) {
        case ElementKind::box:
            if (const BoxRecord* b = reg.boxes.find(id))
                for (const auto& [label, value] : b->dict_box_field_item_ids) {
                    if (label == item) return as(ItemRole::box_field_label);
                    if (value == item) return as(ItemRole::box_field_value);
                }
            return std::nullopt;
        case ElementKind::connector:
            if (const ConnectorRecord* c = reg.connectors.find(id)) {
                if (c->dict_connector_circle_id == item) return as(ItemRole::connector_circle);
                for (const auto* label : {&c->dict_connector_text_top_id, &c->dict_connector_text_fifo_id,
                                          &c->dict_connector_text_quantity_id, &c->dict_connector_text_frequency_id})
                    if (*label == item) return as(ItemRole::connector_label);
            }
            return std::nullopt;
        case ElementKind::rhomb:
            if (const RhombRecord* r = reg.rhombs.find(id); r && r->dict_rhomb_label_text_id == item)
                return as(ItemRole::rhomb_label);
            return std::nullopt;
        case ElementKind::frame:
            if (const FrameRecord* f = reg.frames.find(id); f && f->dict_frame_text_id == item)
                return as(ItemRole::frame_text);
            return std::nullopt;
        case ElementKind::meander:
            if (const MeanderRecord* m = reg.meanders.find(id))
                for (const ColoredItem& c : meander_items(*m))
                    if (c.item == item) return c;
            return std::nullopt;
        // No item of these kinds has a role here.
        case ElementKind::node:
        case ElementKind::marker:
        case ElementKind::swimlane:
        case ElementKind::meander_sum:
            return std::nullopt;
    }
    return std::nullopt;
}

ItemFlags _item_flags(const InteractionContext& ctx, const ColoredItem& item) {
    ItemFlags flags = flags_but_pick(ctx, item);
    // The role is tested first, so that the search through the picked ids is made only for meander
    // items.
    flags.picked = is_meander_role(item.role) && _is_meander_picked(ctx, item.element_id);
    return flags;
}

void _repaint_item(InteractionContext& ctx, const ColoredItem& item) { repaint_with(ctx, item, _item_flags(ctx, item)); }

// Fill-only texts take the search flag from `search_match`, but the others go through
// _repaint_item, which reads the session's matches. Both agree only if the session's matches are
// brought up to date before the call, and if all texts passed share the same flag.
void _repaint_search_texts(InteractionContext& ctx, std::span<const ColoredItem> texts, bool search_match) {
    canvas::ItemCanvas& canvas = ctx.elements.canvas;
    // Lives until the function returns, so it spans every change the loop makes.
    const canvas::ItemCanvas::HeldChanges held(canvas);
    const SelectedItems& selection = ctx.session.selection.selected_items;
    const bool any_selected = !selection.items.empty();
    // Far enough ahead that an item's memory has arrived when it is painted.
    constexpr std::size_t kAhead = 12;
    // The first twelve are asked for here and the loop asks for the rest. With 20 texts this
    // covers 0 to 11; the loop then asks for 12 at i = 0 and for 19 at i = 7, and for nothing
    // after that.
    for (std::size_t i = 0; i < std::min(kAhead, texts.size()); ++i) prefetch_item(canvas, texts[i].item);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i + kAhead < texts.size()) prefetch_item(canvas, texts[i + kAhead].item);
        const ColoredItem& text = texts[i];
        if (!fill_only_text(text.role)) {
            _repaint_item(ctx, text);
            continue;
        }
        // What _repaint_item paints, without looking up what is known: the
        // search flag is the caller's, and a fill-only text has no pick.
        ItemFlags flags;
        flags.search_match = search_match;
        // The selection is looked up only where it can matter: a match is red whether selected or
        // not, and an empty selection contains nothing.
        flags.selected = !search_match && any_selected && selection.contains(text.item);
        canvas.set_fill(text.item, text_fill(text.role, flags));
    }
}

bool _is_meander_picked(const InteractionContext& ctx, int meander_id) {
    const MeanderSumRecord* sum = picking_sum(ctx);
    // Without an active pick no meander counts as picked, whatever lists the sums hold.
    if (!sum) return false;
    const std::vector<int>& ids = picked_list(ctx, *sum);
    return std::find(ids.begin(), ids.end(), meander_id) != ids.end();
}

void _repaint_meander(InteractionContext& ctx, int meander_id) {
    if (const MeanderRecord* m = ctx.elements.registries.meanders.find(meander_id))
        repaint_meander_items(ctx, *m, _is_meander_picked(ctx, meander_id));
}

void _repaint_all_meanders(InteractionContext& ctx) {
    // The list is read once, not once per meander.
    std::unordered_set<int> picked;
    // With no pick active the set stays empty and all meanders are painted as not picked, which
    // takes the red and the bold off again after a pick has ended.
    if (const MeanderSumRecord* sum = picking_sum(ctx)) {
        const std::vector<int>& ids = picked_list(ctx, *sum);
        picked.insert(ids.begin(), ids.end());
    }
    for (const auto& [id, m] : ctx.elements.registries.meanders) repaint_meander_items(ctx, m, picked.count(id) != 0);
}

}  // namespace zv
