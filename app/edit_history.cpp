// Undo and redo of the main window. Every way a user changes the diagram ends
// in `commit_edit`: the window's input handlers, its key commands, menus and
// dialogs. The commit compares the diagram with the state committed last and
// records the difference as one step, so a whole gesture, a paste of many
// elements or a dialog's OK is one step however many records it wrote.

#include "app/value_stream_tool.h"

#include "canvas/layering.h"
#include "canvas/world.h"
#include "documents/document_capture.h"
#include "documents/document_loader.h"
#include "documents/document_reader.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/relayout.h"
#include "elements/swimlanes.h"
#include "interaction/connector_interaction.h"
#include "interaction/element_deletion.h"
#include "interaction/fixation.h"
#include "interaction/gesture_cancel.h"
#include "interaction/meander_sum_pick.h"
#include "interaction/selection.h"
#include "interaction/text_search.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>
#include <unordered_set>

namespace zv {

namespace {

// The records of one kind that differ from their committed copies, or are
// new or gone: in the registry's order, then those gone in the copy's order.
template <class Record>
void add_changed_records(const Registry<Record>& now, const Registry<Record>& committed,
                         std::vector<ElementKey>& changed) {
    if (!now.writes().all) {
        // Only what a writer reached can differ.
        std::vector<int> ids = now.writes().ids;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        std::erase_if(ids, [&](int id) {
            const Record* record = now.find(id);
            const Record* before = committed.find(id);
            return record ? before && *before == *record : !before;
        });
        const auto place = [&](int id) {
            const std::size_t at = now.index_of(id);
            return at < now.size() ? std::pair{0, at} : std::pair{1, committed.index_of(id)};
        };
        std::sort(ids.begin(), ids.end(), [&](int a, int b) { return place(a) < place(b); });
        for (const int id : ids) changed.push_back({Record::KIND, id});
        return;
    }
    std::size_t kept = 0;
    for (const auto& [id, record] : now) {
        const Record* before = committed.find(id);
        if (before) ++kept;
        if (!before || !(*before == record)) changed.push_back({Record::KIND, id});
    }
    if (kept == committed.size()) return;
    for (const auto& [id, record] : committed)
        if (!now.find(id)) changed.push_back({Record::KIND, id});
}

// An element restored by undo is drawn anew, with new port items: the
// connectors docked at it are restored with it, so that its ports list them
// again. A fixed marker's document entry names the connector it is fixed
// to, so it goes with a changed connector.
void add_dependents(const Registries& now, std::vector<ElementKey>& changed) {
    if (changed.empty()) return;
    std::set<std::pair<ElementKind, int>> owners;
    std::unordered_set<int> connectors;
    for (const ElementKey& key : changed) {
        owners.emplace(key.kind, key.id);
        if (key.kind == ElementKind::connector) connectors.insert(key.id);
    }
    const std::size_t own = changed.size();
    const auto named = [&](ElementKind kind, int id) {
        return std::find(changed.begin(), changed.begin() + std::ptrdiff_t(own), ElementKey{kind, id}) !=
               changed.begin() + std::ptrdiff_t(own);
    };
    const auto at_changed_owner = [&](const std::optional<PortRef>& port) {
        return port && owners.count({port->kind, port->id});
    };
    for (const auto& [id, c] : now.connectors)
        if ((at_changed_owner(c.dict_connector_start_port_id) || at_changed_owner(c.dict_connector_end_port_id)) &&
            !connectors.count(id))
            changed.push_back({ElementKind::connector, id});
    if (!connectors.empty())
        for (const auto& [id, m] : now.markers)
            if (m.dict_marker_fix_target_type == "connector" && m.dict_marker_fix_target_id &&
                connectors.count(*m.dict_marker_fix_target_id) && !named(ElementKind::marker, id))
                changed.push_back({ElementKind::marker, id});
}

}  // namespace

void ValueStreamTool::reset_history() {
    // The committed records are the start's: the history takes an element's
    // state from them when a step first names it.
    committed_records_ = diagram_.registries;
    forget_record_writes();
    _reset_history_to_diagram(history_, diagram_, committed_records_);
    update_history_ui();
}

// Only the records that differ from the committed ones are captured, as in
// a commit: an amend after a save's field settling costs what it changed.
void ValueStreamTool::amend_history() {
    const std::vector<ElementKey> changed = elements_changed_since_commit();
    history_.amend(_get_history_entries(diagram_), element_states_of(changed));
    for (const ElementKey& key : changed) keep_committed_record(key);
    forget_record_writes();
}

// The committed copy equals every record written since the last time: the
// next comparison starts from nothing written. The copy's own notes (its
// records are written only to keep it in step) are of no use to anyone.
void ValueStreamTool::forget_record_writes() {
    const auto forget = [](auto& registry) { registry.forget_writes(); };
    diagram_.registries.for_each_registry(forget);
    committed_records_.for_each_registry(forget);
}

std::vector<ElementState> ValueStreamTool::element_states_of(const std::vector<ElementKey>& keys) const {
    const auto states = _get_element_states(diagram_.registries, keys);
    std::vector<ElementState> elements;
    elements.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        elements.push_back({_document_list_key(keys[i].kind), keys[i].id, states[i]});
    return elements;
}

std::vector<ElementKey> ValueStreamTool::elements_changed_since_commit() const {
    std::vector<ElementKey> changed;
    diagram_.registries.for_each_registry([&](const auto& registry) {
        using Record = typename std::decay_t<decltype(registry)>::mapped_type;
        add_changed_records(registry, committed_records_.of<Record>(), changed);
    });
    add_dependents(diagram_.registries, changed);
    return changed;
}

bool ValueStreamTool::commit_edit(std::string_view name) {
    // A gesture commits at its release; the popup's picks when it closes.
    if (!interaction_ctx_ || gesture_in_progress(session_) ||
        _meander_sum_pick_active(session_.meander_sum_pick))
        return false;
    // Only the records that changed are captured, so a step costs what it
    // changed, not what the diagram holds.
    const std::vector<ElementKey> changed = elements_changed_since_commit();
    const bool recorded = history_.commit(std::string(name), _get_history_entries(diagram_), element_states_of(changed));
    for (const ElementKey& key : changed) keep_committed_record(key);
    forget_record_writes();
    if (recorded) update_history_ui();
    return recorded;
}

void ValueStreamTool::keep_committed_record(const ElementKey& key) {
    diagram_.registries.for_each_registry([&](const auto& registry) {
        using Record = typename std::decay_t<decltype(registry)>::mapped_type;
        if (Record::KIND != key.kind) return;
        auto& committed = committed_records_.of<Record>();
        if (const Record* now = registry.find(key.id))
            committed.insert_or_assign(key.id, *now);
        else
            committed.erase(key.id);
    });
}

bool ValueStreamTool::history_available() const {
    return !_meander_sum_pick_active(session_.meander_sum_pick);
}

void ValueStreamTool::_undo() {
    if (!history_available()) return;
    cancel_interrupted_gesture();
    commit_edit("pending");  // a change no handler committed yet is undone first
    if (!history_.undo()) return;
    show_restored_state();
    update_history_ui();
}

void ValueStreamTool::_redo() {
    if (!history_available()) return;
    cancel_interrupted_gesture();
    // A change since the last step would be lost by a redo; it becomes the
    // newest step instead, and there is nothing left to redo.
    if (commit_edit("pending")) return;
    if (!history_.redo()) return;
    show_restored_state();
    update_history_ui();
}

void ValueStreamTool::cancel_interrupted_gesture() {
    if (!interaction_ctx_ || !gesture_in_progress(session_)) return;
    // Called back from within the handler of the gesture's own input (a
    // dialog it opened took the focus): the handler ends it.
    if (input_depth_ > 0) return;
    cancel_gesture(*interaction_ctx_);
    // The gesture wrote its records as it went; what it changed goes back to
    // where it was at its press.
    DocumentHistory::Moved changed;
    for (const ElementKey& key : elements_changed_since_commit())
        changed.elements.emplace_back(_document_list_key(key.kind), key.id);
    if (!restore_elements(changed)) restore_document_state(history_.state());
    update_history_ui();
}

namespace {

std::optional<ElementKind> kind_of_list(const std::string& list) {
    for (const ElementKind kind : ELEMENT_KINDS)
        if (list == _document_list_key(kind)) return kind;
    return std::nullopt;
}

// The elements a restore of `changed` has to make anew with them: the
// connectors docked at their ports (and at those connectors' ports), the
// markers fixed to any of them, the sums that add up a changed meander.
std::vector<ElementKey> with_dependents(const Registries& r, std::vector<ElementKey> set) {
    std::set<std::pair<int, int>> seen;
    for (const ElementKey& key : set) seen.insert({int(key.kind), key.id});
    const auto add = [&](ElementKind kind, int id) {
        if (seen.insert({int(kind), id}).second) set.push_back({kind, id});
    };
    // Until nothing joins: a fixed marker has ports of its own.
    for (std::size_t walked = 0, size = 0; size != set.size();) {
        size = set.size();
        for (; walked < set.size(); ++walked)
            for (const ItemId port : _get_element_ports(r, set[walked].kind, set[walked].id))
                if (const PortRecord* link = r.port_links.find(port))
                    for (const DockedEnd& end : link->connectors) add(ElementKind::connector, end.connector_id);
        for (const auto& [id, marker] : r.markers) {
            if (!marker.dict_marker_fix_target_type || !marker.dict_marker_fix_target_id) continue;
            const auto target = kind_from_name(*marker.dict_marker_fix_target_type);
            if (target && seen.count({int(*target), *marker.dict_marker_fix_target_id})) add(ElementKind::marker, id);
        }
        for (const auto& [id, sum] : r.meander_sums)
            for (const auto* list :
                 {&sum.dict_meander_sum_auto_top_meander_ids, &sum.dict_meander_sum_auto_bottom_meander_ids})
                for (const int meander : *list)
                    if (seen.count({int(ElementKind::meander), meander})) add(ElementKind::meander_sum, id);
    }
    return set;
}

}  // namespace

void ValueStreamTool::show_restored_state() {
    const DocumentHistory::Moved& moved = history_.last_moved();
    if (moved.entries || !restore_elements(moved)) restore_document_state(history_.state());
}

// Only the elements the step changed, and those that hang on them, are made
// anew from the restored state: an undo costs what the step changed.
bool ValueStreamTool::restore_elements(const DocumentHistory::Moved& moved) {
    std::vector<ElementKey> changed;
    for (const auto& [list, id] : moved.elements) {
        const auto kind = kind_of_list(list);
        if (!kind) return false;
        changed.push_back({*kind, int(id)});
    }
    const std::vector<ElementKey> remade = with_dependents(diagram_.registries, changed);

    _clear_selection(*interaction_ctx_);
    _connector_reset_state(*interaction_ctx_);
    _hide_fixation_point_debug_overlay(*interaction_ctx_);
    for (const ElementKey& key : remade) delete_element(*interaction_ctx_, key.kind, key.id);

    // The restored records, read and checked as a document of their own.
    nlohmann::ordered_json document = history_.entries();
    document["version"] = DOCUMENT_FORMAT_VERSION;
    for (const ElementKind kind : ELEMENT_KINDS) document[_document_list_key(kind)] = nlohmann::ordered_json::array();
    for (const ElementKey& key : remade)
        if (auto state = history_.element_state(_document_list_key(key.kind), key.id))
            document[_document_list_key(key.kind)].push_back(std::move(*state));
    std::ostringstream console;
    const DocumentReadResult read =
        _read_document(document, [this](std::string_view k) { return _translate(k); }, console);
    if (!read.document) return false;
    _create_elements_from_state(*element_ctx_, *read.document);

    // Registries append what is made; the state's order is the document's.
    diagram_.registries.for_each_registry([&](auto& registry) {
        using Record = typename std::decay_t<decltype(registry)>::mapped_type;
        const auto order = history_.list_order(_document_list_key(Record::KIND));
        if (!order) return;
        const std::vector<int> ids(order->begin(), order->end());
        if (registry.keys() != ids) registry.reorder(ids);
    });

    // Laid out as loading lays out: the connectors after what they dock at,
    // then every end docked at a remade port put onto it.
    std::vector<ItemId> remade_ports;
    for (const bool connectors : {false, true})
        for (const ElementKey& key : remade) {
            if (key.kind == ElementKind::box || (key.kind == ElementKind::connector) != connectors) continue;
            if (!diagram_.registries.contains(make_element_tag(key.kind, key.id))) continue;
            _update_element_canvas_geometry(*element_ctx_, key.kind, key.id);
        }
    for (const ElementKey& key : remade)
        for (const ItemId port : _get_element_ports(diagram_.registries, key.kind, key.id)) remade_ports.push_back(port);
    _update_all_connected_connectors(*element_ctx_, remade_ports);
    restore_fixations(remade);
    update_all_swimlanes();
    _refresh_search_after_geometry_update(*interaction_ctx_);
    _ensure_layering_order(canvas_);

    // What loading normalised joins the step, as after a whole restore.
    std::vector<ElementState> shown;
    const auto states = _get_element_states(diagram_.registries, remade);
    for (std::size_t i = 0; i < remade.size(); ++i)
        shown.push_back({_document_list_key(remade[i].kind), remade[i].id, states[i]});
    history_.amend(_get_history_entries(diagram_), shown);
    for (const ElementKey& key : remade) keep_committed_record(key);
    return true;
}

// The fixation points of the remade targets, and the remade fixed markers
// on their points; fixations elsewhere stay as they are.
void ValueStreamTool::restore_fixations(const std::vector<ElementKey>& remade) {
    Registries& r = diagram_.registries;
    for (const ElementKey& key : remade) {
        if (!r.contains(make_element_tag(key.kind, key.id))) continue;
        switch (key.kind) {
            case ElementKind::box: _rebuild_box_fixation_points(*element_ctx_, make_element_tag(key.kind, key.id)); break;
            case ElementKind::rhomb: _rebuild_rhomb_fixation_points(*element_ctx_, key.id); break;
            case ElementKind::connector: _rebuild_connector_fixation_points(*element_ctx_, key.id); break;
            case ElementKind::node:
            case ElementKind::marker:
            case ElementKind::frame:
            case ElementKind::swimlane:
            case ElementKind::meander:
            case ElementKind::meander_sum:
                break;
        }
    }
    // A marker occupies its point again where the state has it: a marker
    // fixed to a flow docked at the marker itself is not exactly on its point,
    // and the restore shows what was, not a new settling of the two.
    for (const ElementKey& key : remade) {
        if (key.kind != ElementKind::marker) continue;
        MarkerRecord* marker = r.markers.find(key.id);
        if (!marker) continue;
        const auto fixation = _marker_fixation_key(*marker);
        const double x = marker->dict_marker_log_x;
        const double y = marker->dict_marker_log_y;
        if (!fixation || !_fix_marker_to_point(*element_ctx_, key.id, *fixation)) continue;
        marker = r.markers.find(key.id);
        marker->dict_marker_log_x = x;
        marker->dict_marker_log_y = y;
        _update_element_canvas_geometry(*element_ctx_, ElementKind::marker, key.id);
    }
}

void ValueStreamTool::restore_document_state(const nlohmann::ordered_json& state) {
    std::ostringstream console;  // a state the capture wrote needs no migration
    const DocumentReadResult read =
        _read_document(state, [this](std::string_view key) { return _translate(key); }, console);
    if (!read.document) {
        // Never expected: the history holds captures. The diagram stays as it is.
        std::cout << "Zustand nicht wiederherstellbar: "
                  << (read.refusal ? read.refusal->console_line : std::string()) << std::endl;
        return;
    }
    // The view stays where it is: the world and zoom (the window's, which no
    // step holds), the scroll position, the file name, the search.
    const int scroll_x = view_->horizontalScrollBar()->value();
    const int scroll_y = view_->verticalScrollBar()->value();
    const QString filename = diagram_.document.current_filename;
    const SearchState search = session_.search;

    _clear_canvas_and_state();
    diagram_.document.current_filename = filename;
    show_current_filename();
    _apply_loaded_document(*element_ctx_, *read.document, user_box_field_definitions());
    view_->set_scroll_region(world_scroll_region(world_));
    view_->horizontalScrollBar()->setValue(scroll_x);
    view_->verticalScrollBar()->setValue(scroll_y);
    update_all_swimlanes();
    session_.search.search_text = search.search_text;
    if (search.search_highlight_active) {
        session_.search.search_highlight_active = true;
        session_.search.search_highlight_text = search.search_highlight_text;
        _apply_search_highlights(*interaction_ctx_);
    }
    _update_search_ui_state();
    _ensure_layering_order(canvas_);
    // Loading normalises what an edit left unnormalised (the field setup);
    // the history keeps what is shown, so that the next commit sees no change.
    amend_history();
}

void ValueStreamTool::update_history_ui() {
    const HistoryStatus status = history_.status();
    const bool available = history_available();
    if (undo_action_) undo_action_->setEnabled(available && status.can_undo);
    if (redo_action_) redo_action_->setEnabled(available && status.can_redo);
    if (main_menu_) {
        if (auto* undo = main_menu_->findChild<QAction*>(menu_action_name(MenuCommand::undo)))
            undo->setEnabled(available && status.can_undo);
        if (auto* redo = main_menu_->findChild<QAction*>(menu_action_name(MenuCommand::redo)))
            redo->setEnabled(available && status.can_redo);
    }
    setWindowModified(!status.clean);
}

bool ValueStreamTool::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // The canvas commits its own inputs; a modal dialog's changes are
            // committed by the command that opened it.
            if (view_ && watched != view_->viewport() && !QApplication::activeModalWidget())
                QTimer::singleShot(0, this, [this] {
                    commit_edit("input");
                    update_history_ui();  // the meander sum popup may have closed
                });
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Files dropped anywhere on the window are the window's, the
            // search field included.
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == this)
                if (handle_file_drag(event)) return true;
            break;
        case QEvent::WindowDeactivate:
            if (watched == this) QTimer::singleShot(0, this, [this] { cancel_interrupted_gesture(); });
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void ValueStreamTool::install_history_shortcuts() {
    qApp->installEventFilter(this);
    const auto bind = [this](QList<QKeySequence> keys, void (ValueStreamTool::*run)()) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, run] {
            // In a text entry the keys are the entry's own (it takes them
            // before the window does); this covers an entry that does not.
            if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) return;
            (this->*run)();
        });
        addAction(action);
        return action;
    };
    undo_action_ = bind({shortcut_of(KeyCommand::undo)}, &ValueStreamTool::_undo);
    redo_action_ = bind({shortcut_of(KeyCommand::redo), QKeySequence(Qt::CTRL | Qt::Key_Y)}, &ValueStreamTool::_redo);
}

}  // namespace zv
