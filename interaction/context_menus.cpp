/*
 * Finds the element under a right click, remembers it and runs the chosen menu entry on it.
 * _on_canvas_right_click asks _context_target_at for the target, stores it in the shared context
 * fields and opens the menu for that kind. An entry later calls run, which hands its action to
 * run_context_action; that reads the target back from the fields, so nothing is passed through the
 * menu itself. _build_context_menus has to run before the first right click, because until then
 * every menu slot is null and the click is declined.
 */
#include "interaction/context_menus.h"
#include "interaction/text_search.h"

#include "canvas/element_tags.h"
#include "core/constants.h"
#include "elements/box_types.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "interaction/element_copy.h"
#include "interaction/element_deletion.h"
#include "interaction/interaction_context.h"

#include <QAction>
#include <QFont>
#include <QMenu>

#include <exception>
#include <iostream>

namespace zv {

namespace {

// One line of a menu. For a separator the action is only a filler that happens to equal box_copy;
// the builder skips on the null key before it reads it.
struct Entry {
    const char* key;  // translation key; null: a separator
    ContextAction action;
};

// One menu as data: kind selects the slot in menus_, name becomes the Qt object name, and the
// entries appear in the order listed.
struct MenuLayout {
    ContextMenuKind kind;
    const char* name;
    std::vector<Entry> entries;
};

// The table is built once, on the first call, and holds translation keys instead of texts. That is
// why rebuilding the menus is enough to change their language.
const std::vector<MenuLayout>& menu_layouts() {
    using A = ContextAction;
    using K = ContextMenuKind;
    static const std::vector<MenuLayout> layouts = {
        {K::box, "box_menu",
         {{"language_contextmenu_box_copy", A::box_copy},
          {"language_contextmenu_box_cleartext", A::box_clear_text},
          {nullptr, {}},
          {"language_contextmenu_box_delete", A::box_delete}}},
        {K::node, "node_menu",
         {{"language_contextmenu_node_copy", A::node_copy}, {nullptr, {}},
          {"language_contextmenu_node_delete", A::node_delete}}},
        {K::marker, "marker_menu",
         {{"language_contextmenu_marker_copy", A::marker_copy}, {nullptr, {}},
          {"language_contextmenu_marker_delete", A::marker_delete}}},
        {K::rhomb, "rhomb_menu",
         {{"language_contextmenu_rhomb_copy", A::rhomb_copy}, {nullptr, {}},
          {"language_contextmenu_rhomb_delete", A::rhomb_delete}}},
        {K::connector, "connector_menu",
         {{"language_contextmenu_connector_copy", A::connector_copy},
          {"language_contextmenu_connector_pushpull", A::connector_push_pull},
          {"language_contextmenu_connector_detach", A::connector_detach},
          {nullptr, {}},
          {"language_contextmenu_connector_delete", A::connector_delete}}},
        {K::frame, "frame_menu",
         {{"language_contextmenu_frame_copy", A::frame_copy}, {nullptr, {}},
          {"language_contextmenu_frame_delete", A::frame_delete}}},
        {K::swimlane, "swimlane_menu",
         {{"language_contextmenu_swimlane_copy", A::swimlane_copy}, {nullptr, {}},
          {"language_contextmenu_swimlane_delete", A::swimlane_delete}}},
        {K::meander, "meander_menu",
         {{"language_contextmenu_meander_copy", A::meander_copy}, {nullptr, {}},
          {"language_contextmenu_meander_delete", A::meander_delete}}},
        {K::meander_sum, "meander_sum_menu",
         {{"language_contextmenu_meandersum_copy", A::meander_sum_copy}, {nullptr, {}},
          {"language_contextmenu_meandersum_delete", A::meander_sum_delete}}},
    };
    return layouts;
}

// The number of the element of this kind named by the tags, or nothing when no tag of the kind is
// there or its record is gone. Callers may look the number up without a null check. The split is
// dereferenced unchecked because a tag the registry contains must have a kind and a number.
std::optional<int> existing_id(const Registries& reg, const std::vector<std::string>& tags, ElementKind kind) {
    const ElementKind allowed[] = {kind};
    const auto tag = _get_element_tag_from_tags(tags, allowed);
    if (!tag || !reg.contains(*tag)) return std::nullopt;
    return _split_element_tag(*tag)->id;
}

// The lane whose label rectangle carries the item's swimlane tag.
std::optional<int> swimlane_of_item(const ElementContext& ctx, const std::vector<std::string>& tags) {
    const auto id = existing_id(ctx.registries, tags, ElementKind::swimlane);
    if (!id) return std::nullopt;
    const SwimlaneRecord* lane = ctx.registries.swimlanes.find(*id);
    // existing_id has just confirmed the record, so lane is not null here. The rectangle item is
    // still checked, since a record can name an item that is no longer on the canvas.
    const canvas::Item* rect = ctx.canvas.item(lane->dict_swimlane_rect_id);
    if (!rect || !rect->has_tag(make_element_tag(ElementKind::swimlane, *id))) return std::nullopt;
    return id;
}

// Points into the context field itself without copying it, so the result must not be used once
// that field has been reset.
const std::string* tag_field(const std::optional<std::string>& field) { return field ? &*field : nullptr; }

// Calls f with the stored number, or does nothing for an empty field, which spares the actions
// below a check of their own.
template <class F>
void with_id(const std::optional<int>& field, F&& f) {
    if (field) f(*field);
}

}  // namespace

std::optional<ContextTarget> _context_target_at(ElementContext& ctx, double x, double y) {
    const canvas::ItemCanvas& canvas = ctx.canvas;
    const double r = SNAP_PICK_RADIUS;
    const std::vector<ItemId> hits = canvas.find_overlapping(x - r, y - r, x + r, y + r);
    if (hits.empty()) return std::nullopt;
    // Hits run from bottom to top, so the last one is topmost. Only this item is examined: if it
    // leads to no element, the ones beneath it are not tried. Unlike _press_top_item, no
    // preference is given to end dots or middle circles.
    const ItemId top = hits.back();
    const std::vector<std::string> tags = canvas.gettags(top);
    Registries& reg = ctx.registries;

    // A tag of one of these kinds settles the matter: when its record is missing the answer is
    // nothing, and the kinds further down are not asked.
    if (const auto tag = _get_element_tag_from_tags(tags, ALL_4_PORT_ELEMENT_KINDS)) {
        const auto type = _get_all_4_port_elements_type(reg, *tag);
        if (!type) return std::nullopt;
        // Box, node and marker share one tag lookup, so the element's type picks the menu.
        // Whatever is neither the node type nor a marker type gets the box menu.
        const ContextMenuKind menu = *type == NODE_TYPE       ? ContextMenuKind::node
                                     : is_marker_type(*type) ? ContextMenuKind::marker
                                                             : ContextMenuKind::box;
        return ContextTarget{menu, *tag, _split_element_tag(*tag)->id};
    }
    const auto target = [](ContextMenuKind menu, ElementKind kind, int id) {
        return ContextTarget{menu, make_element_tag(kind, id), id};
    };
    if (const auto id = existing_id(reg, tags, ElementKind::rhomb))
        return target(ContextMenuKind::rhomb, ElementKind::rhomb, *id);
    if (const auto id = existing_id(reg, tags, ElementKind::connector))
        return target(ContextMenuKind::connector, ElementKind::connector, *id);
    if (const auto id = existing_id(reg, tags, ElementKind::frame))
        return target(ContextMenuKind::frame, ElementKind::frame, *id);
    if (const auto id = swimlane_of_item(ctx, tags))
        return target(ContextMenuKind::swimlane, ElementKind::swimlane, *id);
    // Sums and meanders are found through the item and not through its tags, since only certain
    // items of theirs count as a hit.
    if (const auto id = meander_sum_of_item(ctx, top))
        return target(ContextMenuKind::meander_sum, ElementKind::meander_sum, *id);
    if (const auto id = meander_of_item(ctx, top)) return target(ContextMenuKind::meander, ElementKind::meander, *id);
    return std::nullopt;
}

// Writes one field and leaves the others as they were. After a right click on rhomb 3 and then on
// frame 5, the rhomb field still holds 3; this does no harm, as the frame menu's actions read only
// the frame field. Box, node and marker share a field because their tag already tells the kind.
void _store_context_target(ContextMenuFields& fields, const ContextTarget& target) {
    switch (target.menu) {
        case ContextMenuKind::box:
        case ContextMenuKind::node:
        case ContextMenuKind::marker: fields._context_all_4_port_elements_tag = target.element_tag; return;
        case ContextMenuKind::rhomb: fields._context_rhomb_id = target.id; return;
        case ContextMenuKind::connector: fields._context_connector_id = target.id; return;
        case ContextMenuKind::frame: fields._context_frame_id = target.id; return;
        case ContextMenuKind::swimlane: fields._context_swimlane_id = target.id; return;
        case ContextMenuKind::meander: fields._context_meander_id = target.id; return;
        case ContextMenuKind::meander_sum: fields._context_meander_sum_id = target.id; return;
    }
}

// Copy, switch and detach keep the context field, since their element lives on. Each delete
// empties its field afterwards, so running the same delete again without a new right click does
// nothing. If a delete throws, the reset is skipped and the field keeps its target.
void run_context_action(InteractionContext& ctx, ContextMenuFields& f, ContextAction action) {
    using A = ContextAction;
    // The actions run from the event loop: nothing may leave them.
    try {
        const std::string* four_port = tag_field(f._context_all_4_port_elements_tag);
        switch (action) {
            case A::box_copy:
                if (four_port) _box_copy(ctx, *four_port);
                return;
            case A::box_clear_text:
                if (four_port) _box_clear_text(ctx, *four_port);
                return;
            case A::node_copy:
                if (four_port) _node_copy(ctx, *four_port);
                return;
            case A::marker_copy:
                if (four_port) _marker_copy(ctx, *four_port);
                return;
            case A::box_delete:
            case A::node_delete:
            case A::marker_delete:
                // One deletion serves all three kinds because the tag carries the kind. The field
                // may be reset only after the call, as four_port points into it.
                if (four_port) _all_4_port_elements_delete(ctx, *four_port);
                f._context_all_4_port_elements_tag.reset();
                return;
            case A::rhomb_copy: with_id(f._context_rhomb_id, [&](int id) { _rhomb_copy(ctx, id); }); return;
            case A::rhomb_delete:
                with_id(f._context_rhomb_id, [&](int id) { _rhomb_delete(ctx, id); });
                f._context_rhomb_id.reset();
                return;
            case A::connector_copy:
                with_id(f._context_connector_id, [&](int id) { _connector_copy(ctx, id); });
                return;
            case A::connector_push_pull:
                with_id(f._context_connector_id, [&](int id) { _change_push_pull(ctx, id); });
                return;
            case A::connector_detach:
                with_id(f._context_connector_id, [&](int id) { _connector_detach_placeholder(ctx, id); });
                return;
            case A::connector_delete:
                with_id(f._context_connector_id, [&](int id) { _connector_delete(ctx, id); });
                f._context_connector_id.reset();
                return;
            case A::frame_copy: with_id(f._context_frame_id, [&](int id) { _frame_copy(ctx, id); }); return;
            case A::frame_delete:
                with_id(f._context_frame_id, [&](int id) { _frame_delete(ctx, id); });
                f._context_frame_id.reset();
                return;
            case A::swimlane_copy: with_id(f._context_swimlane_id, [&](int id) { _swimlane_copy(ctx, id); }); return;
            case A::swimlane_delete:
                with_id(f._context_swimlane_id, [&](int id) { _swimlane_delete(ctx, id); });
                f._context_swimlane_id.reset();
                return;
            case A::meander_copy: with_id(f._context_meander_id, [&](int id) { _meander_copy(ctx, id); }); return;
            case A::meander_delete:
                with_id(f._context_meander_id, [&](int id) { _meander_delete(ctx, id); });
                f._context_meander_id.reset();
                return;
            case A::meander_sum_copy:
                with_id(f._context_meander_sum_id, [&](int id) { _meander_sum_copy(ctx, id); });
                return;
            case A::meander_sum_delete:
                with_id(f._context_meander_sum_id, [&](int id) { _meander_sum_delete(ctx, id); });
                f._context_meander_sum_id.reset();
                return;
        }
    } catch (const std::exception& e) {
        // The failure ends here with a message on the console; the caller carries on as after a
        // successful action.
        std::cout << "❌ Kontextmenü-Aktion fehlgeschlagen: " << e.what() << std::endl;
    } catch (...) {
        // Catches whatever is not derived from std::exception, so that nothing can escape into the
        // event loop.
        std::cout << "❌ Kontextmenü-Aktion fehlgeschlagen" << std::endl;
    }
}

// popup returns at once instead of waiting for a choice, so the action runs later, from the event
// loop. The menus are not built here.
ContextMenus::ContextMenus(InteractionContext& ctx)
    : ctx_(ctx), opener_([](QMenu& menu, QPoint at) { menu.popup(at); }) {}

// Defined here because the header only forward declares QMenu, and destroying the menus needs the
// complete type.
ContextMenus::~ContextMenus() = default;

void ContextMenus::_build_context_menus() {
    const ElementContext& elements = ctx_.elements;
    QFont font(elements.font_family);
    // Read anew at each build, so a changed size reaches the menus only when they are built again.
    font.setPointSize(elements.settings.UI_FONT_SIZE);
    for (const MenuLayout& layout : menu_layouts()) {
        auto menu = std::make_unique<QMenu>();
        menu->setObjectName(layout.name);
        menu->setTearOffEnabled(false);
        menu->setFont(font);
        for (const Entry& entry : layout.entries) {
            if (!entry.key) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(elements.texts.translate(entry.key));
            // The key stays the same in every language, so an entry can be found by it whatever
            // its label says.
            action->setObjectName(entry.key);
            const ContextAction what = entry.action;
            // The menu is the connection's context object, so the connection ends with the menu.
            // The action is captured by value; capturing this is sound because a ContextMenus can
            // be neither copied nor moved.
            QObject::connect(action, &QAction::triggered, menu.get(), [this, what] { run(what); });
        }
        // A menu being rebuilt while shown is closed with it.
        menus_[static_cast<std::size_t>(layout.kind)] = std::move(menu);
    }
}

bool ContextMenus::_on_canvas_right_click(const PointerEvent& event) {
    const auto target = _context_target_at(ctx_.elements, event.canvas.x(), event.canvas.y());
    if (!target) return false;
    QMenu* shown = menu(target->menu);
    if (!shown) return false;
    // Stored only once a menu is known to exist, and before it opens: an opener that chose an
    // entry immediately would already find the target.
    _store_context_target(fields_, *target);
    if (opener_) opener_(*shown, event.screen);
    return true;
}

void ContextMenus::run(ContextAction action) {
    run_context_action(ctx_, fields_, action);
    // Copies bring new texts, cleared boxes new items: the search follows.
    _refresh_search_after_geometry_update(ctx_);
    // Reached after failed actions and after those that found an empty field too, because
    // run_context_action does not throw. Without a hook nothing is called.
    if (after_action_) after_action_();
}

// Null until the menus have been built. The kind's position in the enum is the index, box being 0
// and meander_sum 8, so the enum and CONTEXT_MENU_COUNT must change together.
QMenu* ContextMenus::menu(ContextMenuKind kind) const { return menus_[static_cast<std::size_t>(kind)].get(); }

}  // namespace zv
