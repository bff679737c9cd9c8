#pragma once
// The context menus of the canvas: a right click finds the element under the
// pointer, remembers it in the context fields and opens its kind's menu; the
// menu entries copy, delete, clear a box's texts, and switch or detach a
// connector. The main window holds one ContextMenus and builds its menus
// again after a change of language or font size.

#include "interaction/pointer_event.h"

#include <QPoint>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;

namespace zv {

struct ElementContext;
struct InteractionContext;

// The element the last right click found; each action reads its own field.
struct ContextMenuFields {
    std::optional<std::string> _context_all_4_port_elements_tag;
    std::optional<int> _context_rhomb_id;
    std::optional<int> _context_connector_id;
    std::optional<int> _context_frame_id;
    std::optional<int> _context_swimlane_id;
    std::optional<int> _context_meander_id;
    std::optional<int> _context_meander_sum_id;
};

enum class ContextMenuKind { box, node, marker, rhomb, connector, frame, swimlane, meander, meander_sum };
inline constexpr std::size_t CONTEXT_MENU_COUNT = 9;

// What a right click found: the menu to open and the element it is for.
struct ContextTarget {
    ContextMenuKind menu = ContextMenuKind::box;
    std::string element_tag;
    int id = 0;
    bool operator==(const ContextTarget&) const = default;
};

// The target under a canvas point: the topmost item of the square of
// ±SNAP_PICK_RADIUS around it, its element tag looked for kind by kind (box,
// node or marker; rhomb; connector; frame; swimlane by its label rectangle;
// meander sum by its frame; meander by its horizontal line). Ports, texts,
// end dots and labels lead to their element. None over empty canvas, the
// grid, or an element whose record is missing. Changes nothing.
std::optional<ContextTarget> _context_target_at(ElementContext& ctx, double canvas_x, double canvas_y);

// Remembers the target in its context field.
void _store_context_target(ContextMenuFields& fields, const ContextTarget& target);

// Every entry of the nine menus.
enum class ContextAction {
    box_copy,
    box_clear_text,
    box_delete,
    node_copy,
    node_delete,
    marker_copy,
    marker_delete,
    rhomb_copy,
    rhomb_delete,
    connector_copy,
    connector_push_pull,
    connector_detach,
    connector_delete,
    frame_copy,
    frame_delete,
    swimlane_copy,
    swimlane_delete,
    meander_copy,
    meander_delete,
    meander_sum_copy,
    meander_sum_delete,
};

// Runs an action on the element its context field names; nothing when the
// field is empty or names a missing element or one of another kind. Never
// throws.
void run_context_action(InteractionContext& ctx, ContextMenuFields& fields, ContextAction action);

class ContextMenus {
public:
    // How a menu is shown at a screen position; a popup by default, tests
    // record instead.
    using MenuOpener = std::function<void(QMenu& menu, QPoint screen_position)>;

    explicit ContextMenus(InteractionContext& ctx);
    ~ContextMenus();
    ContextMenus(const ContextMenus&) = delete;
    ContextMenus& operator=(const ContextMenus&) = delete;

    // Builds the nine menus anew: labels in the language in force, the
    // interface font at the interface font size in force.
    void _build_context_menus();

    // The canvas's button-3 press: finds the target, stores it and opens its
    // menu at the pointer's screen position. Touches neither the selection,
    // the connector interaction nor the drag. True when a menu opened.
    bool _on_canvas_right_click(const PointerEvent& event);

    // An entry's action, as choosing it in its menu does.
    void run(ContextAction action);

    QMenu* menu(ContextMenuKind kind) const;
    ContextMenuFields& fields() { return fields_; }
    void set_menu_opener(MenuOpener opener) { opener_ = std::move(opener); }
    // Runs after every entry's action (the window records it as one step).
    void set_after_action(std::function<void()> after) { after_action_ = std::move(after); }

private:
    InteractionContext& ctx_;
    ContextMenuFields fields_;
    std::array<std::unique_ptr<QMenu>, CONTEXT_MENU_COUNT> menus_;
    MenuOpener opener_;
    std::function<void()> after_action_;
};

}  // namespace zv
