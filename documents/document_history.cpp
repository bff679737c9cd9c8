#include "documents/document_history.h"

#include "documents/document_capture.h"
#include "elements/diagram.h"

#include <algorithm>
#include <utility>

namespace zv {

using nlohmann::ordered_json;

namespace {

// The entries of a capture that belong to the session, not to the document.
constexpr const char* VIEW_ENTRIES[] = {"meta_created_at",    "meta_file_name",           "meta_program_title",
                                        "meta_user_email",    "meta_language",            "meta_element_color_mode",
                                        "meta_connector_circle_size", "zoom_level"};

// A rough count of the bytes a value keeps alive: enough to bound the
// history, far cheaper than writing the value out.
std::size_t approximate_bytes(const ordered_json& value) {
    std::size_t bytes = sizeof(ordered_json);
    if (value.is_string()) {
        bytes += value.get_ref<const std::string&>().size();
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) bytes += key.size() + 32 + approximate_bytes(member);
    } else if (value.is_array()) {
        for (const auto& member : value) bytes += approximate_bytes(member);
    }
    return bytes;
}

std::size_t approximate_bytes(const std::optional<ordered_json>& value) {
    return value ? approximate_bytes(*value) : 0;
}

// An element's number: its first member, when that is a whole number.
std::optional<long long> element_number(const ordered_json& element) {
    if (!element.is_object() || element.empty()) return std::nullopt;
    const ordered_json& first = element.begin().value();
    if (!first.is_number_integer()) return std::nullopt;
    return first.get<long long>();
}

// Moves one captured element as the world's growth moves its record: its
// position members ("_log_x", "_log_y", with "1" and "2" for the two ends of
// connectors and meanders). Swimlanes start at the world's left margin and
// keep their x.
void shift_captured_position(ordered_json& element, double dx, double dy) {
    if (!element.is_object()) return;
    for (auto& [key, value] : element.items()) {
        if (!value.is_number()) continue;
        const std::string_view name = key;
        const auto ends_with = [&](std::string_view end) {
            return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
        };
        double delta = 0;
        if (ends_with("_log_x") || ends_with("_log_x1") || ends_with("_log_x2"))
            delta = name == "dict_swimlane_log_x" ? 0 : dx;
        else if (ends_with("_log_y") || ends_with("_log_y1") || ends_with("_log_y2"))
            delta = dy;
        if (delta != 0) value = value.get<double>() + delta;
    }
}

void shift_captured_position(std::optional<ordered_json>& element, double dx, double dy) {
    if (element) shift_captured_position(*element, dx, dy);
}

}  // namespace

namespace {

// What a capture's entries become in the history: without the view entries,
// and a box type without fields of the document's own is the same listed
// with an empty list (as loading lists every type) or not listed (as a new
// diagram has it).
void keep_document_entries(ordered_json& state) {
    for (const char* key : VIEW_ENTRIES) state.erase(key);
    if (auto found = state.find("state_box_field_definitions"); found != state.end() && found->is_object()) {
        ordered_json& definitions = *found;
        for (auto it = definitions.begin(); it != definitions.end();)
            it = it->is_array() && it->empty() ? definitions.erase(it) : std::next(it);
    }
}

}  // namespace

ordered_json _get_history_state(const Diagram& diagram) {
    ordered_json state = _get_state(diagram, CaptureMetadata{});
    keep_document_entries(state);
    return state;
}

ordered_json _get_history_entries(const Diagram& diagram) {
    ordered_json entries = _get_state_entries(diagram, CaptureMetadata{});
    keep_document_entries(entries);
    return entries;
}

DocumentHistory::DocumentHistory() { reset(ordered_json::object()); }

// A list is kept element by element when every element is an object with its
// own number; anything else is an ordinary entry.
bool DocumentHistory::is_element_list(const ordered_json& value) {
    if (!value.is_array()) return false;
    std::unordered_map<long long, bool> seen;
    for (const auto& element : value) {
        const auto number = element_number(element);
        if (!number || !seen.emplace(*number, true).second) return false;
    }
    return true;
}

// Takes the state by value: a capture handed over whole (reset after an
// open) moves its elements in instead of copying each one.
void DocumentHistory::load(ordered_json state) {
    keys_.clear();
    lists_.clear();
    entries_.clear();
    if (!state.is_object()) return;
    for (auto& [key, value] : state.get_ref<ordered_json::object_t&>()) {
        if (is_element_list(value)) {
            ElementList list;
            list.order.reserve(value.size());
            list.elements.reserve(value.size());
            for (auto& element : value) {
                const long long number = *element_number(element);
                list.order.push_back(number);
                list.elements.emplace(number, std::move(element));
            }
            keys_.push_back({key, lists_.size()});
            lists_.push_back(std::move(list));
        } else {
            keys_.push_back({key, std::nullopt});
            entries_.emplace(key, std::move(value));
        }
    }
}

void DocumentHistory::reset(const ordered_json& state) { reset(ordered_json(state)); }

void DocumentHistory::reset(ordered_json&& state) {
    load(std::move(state));
    steps_.clear();
    position_ = 0;
    clean_position_ = 0;
    memory_bytes_ = 0;
    ++revision_;
}

DocumentHistory::Step DocumentHistory::diff(const ordered_json& state) const {
    Step step;
    // A state of another shape (other keys, a list become an entry) is kept
    // whole, under the empty key.
    bool same_layout = state.is_object() && state.size() == keys_.size();
    if (same_layout) {
        std::size_t i = 0;
        for (const auto& [key, value] : state.items()) {
            const Key& known = keys_[i++];
            if (key != known.name || is_element_list(value) != known.list.has_value()) {
                same_layout = false;
                break;
            }
        }
    }
    if (!same_layout) {
        step.entries.push_back({"", this->state(), state});
        return step;
    }

    std::size_t i = 0;
    for (const auto& [key, value] : state.items()) {
        const Key& known = keys_[i++];
        if (!known.list) {
            const ordered_json& before = entries_.at(key);
            if (before != value) step.entries.push_back({key, before, value});
            continue;
        }
        const ElementList& list = lists_[*known.list];
        std::vector<long long> order;
        order.reserve(value.size());
        std::unordered_map<long long, bool> present;
        for (const auto& element : value) {
            const long long number = *element_number(element);
            order.push_back(number);
            present.emplace(number, true);
            const auto found = list.elements.find(number);
            if (found == list.elements.end())
                step.elements.push_back({*known.list, number, std::nullopt, element});
            else if (found->second != element)
                step.elements.push_back({*known.list, number, found->second, element});
        }
        for (const long long number : list.order)
            if (!present.count(number)) step.elements.push_back({*known.list, number, list.elements.at(number), std::nullopt});
        if (order != list.order) step.orders.push_back({*known.list, list.order, std::move(order)});
    }
    return step;
}

void DocumentHistory::apply(const Step& step, bool forward) {
    for (const EntryChange& change : step.entries) {
        const auto& value = forward ? change.after : change.before;
        if (change.key.empty()) {
            load(value.value_or(ordered_json::object()));
            return;
        }
        if (value) entries_[change.key] = *value;
    }
    for (const ElementChange& change : step.elements) {
        ElementList& list = lists_[change.list];
        const auto& value = forward ? change.after : change.before;
        if (value)
            list.elements[change.id] = *value;
        else
            list.elements.erase(change.id);
    }
    for (const OrderChange& change : step.orders) lists_[change.list].order = forward ? change.after : change.before;
}

std::size_t DocumentHistory::step_bytes(const Step& step) {
    std::size_t bytes = sizeof(Step) + step.name.size();
    for (const auto& change : step.elements)
        bytes += sizeof(change) + approximate_bytes(change.before) + approximate_bytes(change.after);
    for (const auto& change : step.orders)
        bytes += sizeof(change) + (change.before.size() + change.after.size()) * sizeof(long long);
    for (const auto& change : step.entries)
        bytes += sizeof(change) + approximate_bytes(change.before) + approximate_bytes(change.after);
    return bytes;
}

const DocumentHistory::Key* DocumentHistory::find_key(const std::string& name) const {
    const auto key = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.name == name; });
    return key == keys_.end() ? nullptr : &*key;
}

// The step from the committed state to the one with these entries and
// elements; none when they name an entry or a list the state lacks.
std::optional<DocumentHistory::Step> DocumentHistory::partial_diff(const ordered_json& entries,
                                                                   const std::vector<ElementState>& elements) const {
    Step step;
    for (const auto& [key, value] : entries.items()) {
        const auto stored = entries_.find(key);
        if (stored == entries_.end()) return std::nullopt;
        if (stored->second != value) step.entries.push_back({key, stored->second, value});
    }
    std::vector<std::optional<std::vector<long long>>> orders(lists_.size());
    for (const ElementState& element : elements) {
        const Key* key = find_key(element.list);
        if (!key || !key->list) return std::nullopt;
        const std::size_t list = *key->list;
        const ElementList& kept = lists_[list];
        const auto found = kept.elements.find(element.id);
        const bool present = found != kept.elements.end();
        if (present && element.state && found->second == *element.state) continue;
        if (!present && !element.state) continue;
        step.elements.push_back({list, element.id, present ? std::optional(found->second) : std::nullopt, element.state});
        // New elements join the end of their list, as registries append them.
        if (present != element.state.has_value()) {
            auto& order = orders[list];
            if (!order) order = kept.order;
            if (element.state)
                order->push_back(element.id);
            else
                order->erase(std::remove(order->begin(), order->end(), element.id), order->end());
        }
    }
    for (std::size_t list = 0; list < orders.size(); ++list)
        if (orders[list]) step.orders.push_back({list, lists_[list].order, std::move(*orders[list])});
    return step;
}

bool DocumentHistory::commit(const std::string& name, const ordered_json& entries,
                             const std::vector<ElementState>& elements) {
    std::optional<Step> step = partial_diff(entries, elements);
    if (!step) return commit(name, merged_state(entries, elements));
    return record(name, std::move(*step));
}

void DocumentHistory::amend(const ordered_json& entries, const std::vector<ElementState>& elements) {
    std::optional<Step> change = partial_diff(entries, elements);
    if (!change || !change->orders.empty()) {
        amend(merged_state(entries, elements));
        return;
    }
    fold_into_last_step(std::move(*change));
}

// The change joins the step that led to the committed state: that step's
// "after" becomes the changed state, its "before" stays.
void DocumentHistory::fold_into_last_step(Step change) {
    if (change.elements.empty() && change.entries.empty()) return;
    ++revision_;
    apply(change, true);
    if (position_ == 0) return;  // the start itself changed
    Step& step = steps_[position_ - 1];
    memory_bytes_ -= step.bytes;
    for (ElementChange& element : change.elements) {
        auto same = std::find_if(step.elements.begin(), step.elements.end(), [&](const ElementChange& e) {
            return e.list == element.list && e.id == element.id;
        });
        if (same != step.elements.end())
            same->after = std::move(element.after);
        else
            step.elements.push_back(std::move(element));
    }
    for (EntryChange& entry : change.entries) {
        auto same = std::find_if(step.entries.begin(), step.entries.end(),
                                 [&](const EntryChange& e) { return e.key == entry.key; });
        if (same != step.entries.end())
            same->after = std::move(entry.after);
        else
            step.entries.push_back(std::move(entry));
    }
    step.bytes = step_bytes(step);
    memory_bytes_ += step.bytes;
}

std::optional<ordered_json> DocumentHistory::element_state(const std::string& list, long long id) const {
    const Key* key = find_key(list);
    if (!key || !key->list) return std::nullopt;
    const ElementList& kept = lists_[*key->list];
    const auto found = kept.elements.find(id);
    if (found == kept.elements.end()) return std::nullopt;
    return found->second;
}

std::optional<std::vector<long long>> DocumentHistory::list_order(const std::string& list) const {
    const Key* key = find_key(list);
    if (!key || !key->list) return std::nullopt;
    return lists_[*key->list].order;
}

ordered_json DocumentHistory::entries() const {
    ordered_json entries = ordered_json::object();
    for (const Key& key : keys_)
        if (!key.list) entries[key.name] = entries_.at(key.name);
    return entries;
}

// The whole state after a partial commit, for a layout the history has not
// seen: the kept state with the given entries and elements applied.
ordered_json DocumentHistory::merged_state(const ordered_json& entries, const std::vector<ElementState>& elements) const {
    ordered_json state = this->state();
    for (const auto& [key, value] : entries.items()) state[key] = value;
    for (const ElementState& element : elements) {
        ordered_json& list = state[element.list];
        if (!list.is_array()) list = ordered_json::array();
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const ordered_json& e) { return element_number(e) == element.id; });
        if (it != list.end()) {
            if (element.state)
                *it = *element.state;
            else
                list.erase(it);
        } else if (element.state) {
            list.push_back(*element.state);
        }
    }
    return state;
}

bool DocumentHistory::commit(const std::string& name, const ordered_json& state) { return record(name, diff(state)); }

bool DocumentHistory::record(const std::string& name, Step step) {
    if (step.elements.empty() && step.orders.empty() && step.entries.empty()) return false;
    step.name = name;
    step.bytes = step_bytes(step);

    // What could be redone is gone, and with it a saved state among it.
    while (steps_.size() > position_) {
        memory_bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    if (clean_position_ && *clean_position_ > position_) clean_position_.reset();

    apply(step, true);
    ++revision_;
    memory_bytes_ += step.bytes;
    steps_.push_back(std::move(step));
    ++position_;
    drop_oldest_beyond_limit();
    return true;
}

void DocumentHistory::amend(const ordered_json& state) {
    Step change = diff(state);
    if (change.elements.empty() && change.orders.empty() && change.entries.empty()) return;
    ++revision_;
    if (position_ == 0) {
        load(state);
        return;
    }
    // The step keeps its own "before"; its "after" becomes the amended state.
    Step& step = steps_[position_ - 1];
    memory_bytes_ -= step.bytes;
    apply(step, false);
    const ordered_json before = this->state();
    load(state);
    Step merged = diff(before);  // from the amended state back to the one before the step
    // diff() gives the way back; turn it round.
    for (auto& element : merged.elements) std::swap(element.before, element.after);
    for (auto& order : merged.orders) std::swap(order.before, order.after);
    for (auto& entry : merged.entries) std::swap(entry.before, entry.after);
    merged.name = step.name;
    merged.bytes = step_bytes(merged);
    step = std::move(merged);
    memory_bytes_ += step.bytes;
}

void DocumentHistory::shift_positions(double dx, double dy) {
    ++revision_;
    for (ElementList& list : lists_)
        for (auto& [number, element] : list.elements) shift_captured_position(element, dx, dy);
    for (Step& step : steps_) {
        for (ElementChange& change : step.elements) {
            shift_captured_position(change.before, dx, dy);
            shift_captured_position(change.after, dx, dy);
        }
        // A state kept whole moves element by element too.
        for (EntryChange& change : step.entries) {
            if (!change.key.empty()) continue;
            for (auto* whole : {&change.before, &change.after}) {
                if (!*whole || !(*whole)->is_object()) continue;
                for (auto& [key, value] : (*whole)->items())
                    if (is_element_list(value))
                        for (auto& element : value) shift_captured_position(element, dx, dy);
            }
        }
    }
}

void DocumentHistory::drop_oldest_beyond_limit() {
    // The newest step stays whatever its size: the last edit can always be undone.
    std::size_t dropped = 0;
    while (memory_bytes_ > memory_limit_ && steps_.size() - dropped > 1 && dropped < position_) {
        memory_bytes_ -= steps_[dropped].bytes;
        ++dropped;
    }
    if (dropped == 0) return;
    steps_.erase(steps_.begin(), steps_.begin() + std::ptrdiff_t(dropped));
    position_ -= dropped;
    if (clean_position_) {
        if (*clean_position_ < dropped)
            clean_position_.reset();
        else
            *clean_position_ -= dropped;
    }
}

void DocumentHistory::set_memory_limit(std::size_t bytes) {
    memory_limit_ = bytes;
    drop_oldest_beyond_limit();
}

void DocumentHistory::note_moved(const Step& step) {
    last_moved_ = Moved{};
    for (const ElementChange& change : step.elements)
        last_moved_.elements.emplace_back(keys_name_of_list(change.list), change.id);
    last_moved_.entries = !step.entries.empty();
    last_moved_.orders = !step.orders.empty();
}

const std::string& DocumentHistory::keys_name_of_list(std::size_t list) const {
    static const std::string none;
    for (const Key& key : keys_)
        if (key.list == list) return key.name;
    return none;
}

std::optional<std::string> DocumentHistory::undo() {
    if (position_ == 0) return std::nullopt;
    const Step& step = steps_[--position_];
    apply(step, false);
    ++revision_;
    note_moved(step);
    return step.name;
}

std::optional<std::string> DocumentHistory::redo() {
    if (position_ == steps_.size()) return std::nullopt;
    const Step& step = steps_[position_++];
    apply(step, true);
    ++revision_;
    note_moved(step);
    return step.name;
}

ordered_json DocumentHistory::state() const {
    ordered_json state = ordered_json::object();
    for (const Key& key : keys_) {
        if (!key.list) {
            state[key.name] = entries_.at(key.name);
            continue;
        }
        const ElementList& list = lists_[*key.list];
        ordered_json elements = ordered_json::array();
        for (const long long number : list.order) elements.push_back(list.elements.at(number));
        state[key.name] = std::move(elements);
    }
    return state;
}

void DocumentHistory::mark_clean() { clean_position_ = position_; }

void DocumentHistory::mark_unsaved() { clean_position_.reset(); }

HistoryStatus DocumentHistory::status() const {
    return {position_ > 0, position_ < steps_.size(), clean_position_ == position_};
}

std::optional<std::string> DocumentHistory::undo_name() const {
    if (position_ == 0) return std::nullopt;
    return steps_[position_ - 1].name;
}

std::optional<std::string> DocumentHistory::redo_name() const {
    if (position_ == steps_.size()) return std::nullopt;
    return steps_[position_].name;
}

}  // namespace zv
