/*
 * Holds an undo and redo history as one current state plus a row of steps, each with the before
 * and after of what it changed. The state is split into ordinary entries and element lists;
 * elements are packed to bytes whose key names are numbers into a table shared by the whole
 * history. A commit compares the new state with the current one, drops what could be redone,
 * applies the step and trims the oldest steps past the memory limit; undo and redo apply a step
 * backward or forward. After a reset from a diagram the elements are empty placeholders, captured
 * from the start records when first needed. Steps name lists by index, so they fit only the layout
 * they were made for.
 */
#include "documents/document_history.h"

#include "documents/document_capture.h"
#include "elements/diagram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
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
    // Numbers, booleans and null count as the bare value. The 32 is a flat allowance per object
    // member: with a 16-byte value type, {"id": 5} comes to 16 + 2 + 32 + 16 = 66.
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

// A packed state: its bytes and the string that holds them.
std::size_t approximate_bytes(const std::optional<std::string>& packed) {
    // Capacity rather than size, since the whole buffer stays allocated. An absent side, such as
    // the "before" of a new element, costs nothing here; the optional itself is counted in
    // step_bytes().
    return packed ? sizeof(std::string) + packed->capacity() : 0;
}

// An element's number: its first member, when that is a whole number.
std::optional<long long> element_number(const ordered_json& element) {
    // The first member means the first in insertion order, which ordered_json keeps, so an element
    // must carry its number ahead of its other members. Unsigned values count as whole numbers
    // too; 5.0 or "5" gives none.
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
    // Looks at the element's own members only, not at nested objects. The suffix decides, whatever
    // stands before it.
    if (!element.is_object()) return;
    for (auto& [key, value] : element.items()) {
        if (!value.is_number()) continue;
        const std::string_view name = key;
        const auto ends_with = [&](std::string_view end) {
            return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
        };
        // A delta of 0 leaves the value alone, so a whole number keeps its type and its packed
        // bytes. Any other delta turns it into a double: 100 moved by 50 becomes 150.0.
        double delta = 0;
        if (ends_with("_log_x") || ends_with("_log_x1") || ends_with("_log_x2"))
            delta = name == "dict_swimlane_log_x" ? 0 : dx;
        else if (ends_with("_log_y") || ends_with("_log_y1") || ends_with("_log_y2"))
            delta = dy;
        if (delta != 0) value = value.get<double>() + delta;
    }
}

// The packed form: one tag byte per value, then its payload. Whole numbers
// and lengths are written in 7-bit groups (signed ones zigzagged), doubles
// as their 8 bytes. Every JSON type keeps a tag of its own, so a state
// unpacks to exactly the value packed: an unsigned 5 stays unsigned, 1.0
// stays a double.
enum PackedTag : unsigned char {
    // The tags need to agree only between pack_value() and unpack_value(). Because even null takes
    // a tag byte, a packed value is never empty, which leaves the empty string free to mark an
    // element that has not been captured yet.
    TAG_NULL,
    TAG_FALSE,
    TAG_TRUE,
    TAG_INTEGER,
    TAG_UNSIGNED,
    TAG_FLOAT,
    TAG_STRING,
    TAG_ARRAY,
    TAG_OBJECT,
    TAG_BINARY,
    TAG_DISCARDED,
};

// Writes the low 7 bits first and sets the top bit on each byte that has a successor. 300 gives
// 0xAC (44 with the top bit set) and then 0x02.
void put_number(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(char(value | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

// The length goes first, so the payload may contain zero bytes and the reader needs no terminator.
void put_bytes(std::string& out, const void* bytes, std::size_t size) {
    put_number(out, size);
    out.append(static_cast<const char*>(bytes), size);
}

// Reads what the packing wrote; packed states are the history's own, so it
// trusts their form.
struct PackedReader {
    // The read position. Each read moves it just past what was taken, so values must be read in
    // exactly the order they were packed; there is no end to check against.
    const unsigned char* at;

    // The reverse of put_number(): 0xAC 0x02 gives 44 + (2 << 7) = 300.
    std::uint64_t number() {
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned char byte = *at++;
            value |= std::uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return value;
        }
    }
    // The view points into the packed string itself and lives no longer than that string, so
    // callers copy the bytes out.
    std::string_view bytes() {
        const std::size_t size = std::size_t(number());
        const std::string_view view(reinterpret_cast<const char*>(at), size);
        at += size;
        return view;
    }
};

}  // namespace

namespace {

// What a capture's entries become in the history: without the view entries,
// and a box type without fields of the document's own is the same listed
// with an empty list (as loading lists every type) or not listed (as a new
// diagram has it).
void keep_document_entries(ordered_json& state) {
    // Erasing a key that is absent does nothing, so the same function serves whole states and the
    // entries alone. Both must pass through here, or a state from one path would differ from the
    // other without any edit.
    for (const char* key : VIEW_ENTRIES) state.erase(key);
    // {"a": [], "b": [1]} becomes {"b": [1]}. The iterator comes from erase() after a removal,
    // because erasing invalidates the old one.
    if (auto found = state.find("state_box_field_definitions"); found != state.end() && found->is_object()) {
        ordered_json& definitions = *found;
        for (auto it = definitions.begin(); it != definitions.end();)
            it = it->is_array() && it->empty() ? definitions.erase(it) : std::next(it);
    }
}

}  // namespace

ordered_json _get_history_state(const Diagram& diagram) {
    // Default metadata is enough, as the view entries are thrown away in the next step.
    ordered_json state = _get_state(diagram, CaptureMetadata{});
    keep_document_entries(state);
    return state;
}

// The counterpart of _get_history_state() for a start whose elements are captured later: no
// element tree is built here.
ordered_json _get_history_entries(const Diagram& diagram) {
    ordered_json entries = _get_state_entries(diagram, CaptureMetadata{});
    keep_document_entries(entries);
    return entries;
}

namespace {

// The lists in the order a document holds them, after its entries.
constexpr ElementKind DOCUMENT_LIST_ORDER[] = {
    ElementKind::box,   ElementKind::node,     ElementKind::marker,  ElementKind::rhomb,      ElementKind::connector,
    ElementKind::frame, ElementKind::swimlane, ElementKind::meander, ElementKind::meander_sum};

// Start elements a capture takes at most at a time when many are needed
// at once: their trees stay small and their memory is reused.
constexpr std::size_t START_CAPTURE_BATCH = 1024;

// The numbers come in the registry's own iteration order, and that order becomes the list order
// the history starts with. A kind that matches no registry gives an empty result.
std::vector<int> element_numbers(const Registries& registries, ElementKind kind) {
    std::vector<int> numbers;
    registries.for_each_registry([&](const auto& registry) {
        if (registry.kind != kind) return;
        numbers.reserve(registry.size());
        for (const auto& [id, record] : registry) numbers.push_back(id);
    });
    return numbers;
}

}  // namespace

// The numbers come from the diagram now, the element contents from start_records later. Both must
// therefore describe the same elements at the time of the call.
void _reset_history_to_diagram(DocumentHistory& history, const Diagram& diagram, const Registries& start_records) {
    std::vector<std::pair<std::string, std::vector<long long>>> lists;
    for (const ElementKind kind : DOCUMENT_LIST_ORDER) {
        const std::vector<int> numbers = element_numbers(diagram.registries, kind);
        lists.emplace_back(_document_list_key(kind), std::vector<long long>(numbers.begin(), numbers.end()));
    }
    // The history keeps this function, and it holds start_records by reference. The records have
    // to stay alive and unchanged until the history is reset again, since an element may be asked
    // for at a much later edit.
    const auto capture = [&start_records](const std::string& list, const std::vector<long long>& ids) {
        // The history knows lists by name, so the name is turned back into its kind here.
        const auto kind = std::find_if(std::begin(DOCUMENT_LIST_ORDER), std::end(DOCUMENT_LIST_ORDER),
                                       [&](ElementKind k) { return list == _document_list_key(k); });
        std::vector<ElementKey> keys;
        keys.reserve(ids.size());
        if (kind != std::end(DOCUMENT_LIST_ORDER))
            for (const long long id : ids) keys.push_back({*kind, int(id)});
        std::vector<std::optional<ordered_json>> states = _get_element_states(start_records, keys);
        // The caller matches answers to numbers by position. For a list name of no known kind no
        // keys were asked for, and the resize then answers "not there" for every number.
        states.resize(ids.size());
        return states;
    };
    // If the lists cannot be kept by element, reset() calls the capture at once and does not store
    // it.
    history.reset(_get_history_entries(diagram), std::move(lists), capture);
}

// Going through reset() gives a new history the same footing as any other: no steps, position 0,
// and that position marked clean.
DocumentHistory::DocumentHistory() { reset(ordered_json::object()); }

// A list is kept element by element when every element is an object with its
// own number; anything else is an ordinary entry.
bool DocumentHistory::is_element_list(const ordered_json& value) {
    // An empty array passes, as nothing in it breaks the rule; [1, 2] or two elements numbered 7
    // do not. Numbers must be unique because the elements are stored in a map under them.
    if (!value.is_array()) return false;
    std::unordered_map<long long, bool> seen;
    for (const auto& element : value) {
        const auto number = element_number(element);
        if (!number || !seen.emplace(*number, true).second) return false;
    }
    return true;
}

namespace {

// Appends one value to `out`, going down into arrays and objects. Key names not met before are
// added to `names`, and `numbers` finds them again; the table only grows, so numbers already
// packed keep their meaning. `has_nan` is set but never cleared, so one NaN anywhere inside marks
// the whole value.
void pack_value(std::string& out, const ordered_json& value, std::unordered_map<std::string, std::uint32_t>& numbers,
                std::vector<std::string>& names, bool& has_nan) {
    using value_t = ordered_json::value_t;
    switch (value.type()) {
        case value_t::null: out.push_back(char(TAG_NULL)); return;
        case value_t::boolean: out.push_back(char(value.get<bool>() ? TAG_TRUE : TAG_FALSE)); return;
        case value_t::number_integer: {
            // Zigzag puts the sign in the lowest bit, so small negative numbers stay short: 3
            // becomes 6 and -3 becomes 5. n >> 63 is all ones for a negative n and zero otherwise.
            const auto n = value.get<std::int64_t>();
            out.push_back(char(TAG_INTEGER));
            put_number(out, (std::uint64_t(n) << 1) ^ std::uint64_t(n >> 63));
            return;
        }
        case value_t::number_unsigned:
            out.push_back(char(TAG_UNSIGNED));
            put_number(out, value.get<std::uint64_t>());
            return;
        case value_t::number_float: {
            const double d = value.get<double>();
            // Must be noted here: the bytes of a NaN equal themselves, while the value does not,
            // so same() cannot rely on the bytes alone.
            if (std::isnan(d)) has_nan = true;
            out.push_back(char(TAG_FLOAT));
            char bytes[sizeof d];
            std::memcpy(bytes, &d, sizeof d);
            out.append(bytes, sizeof d);
            return;
        }
        case value_t::string: {
            const std::string& text = value.get_ref<const std::string&>();
            out.push_back(char(TAG_STRING));
            put_bytes(out, text.data(), text.size());
            return;
        }
        case value_t::array:
            out.push_back(char(TAG_ARRAY));
            put_number(out, value.size());
            for (const ordered_json& member : value) pack_value(out, member, numbers, names, has_nan);
            return;
        case value_t::object:
            out.push_back(char(TAG_OBJECT));
            put_number(out, value.size());
            for (const auto& [key, member] : value.get_ref<const ordered_json::object_t&>()) {
                // The candidate number is the current table size, which is exactly where the name
                // lands if it is new. For a known name the stored number is used and nothing is
                // added.
                const auto [known, added] = numbers.try_emplace(key, std::uint32_t(names.size()));
                if (added) names.push_back(key);
                put_number(out, known->second);
                pack_value(out, member, numbers, names, has_nan);
            }
            return;
        case value_t::binary: {
            const ordered_json::binary_t& binary = value.get_binary();
            out.push_back(char(TAG_BINARY));
            out.push_back(char(binary.has_subtype()));
            // Written even when there is no subtype, so that the reader can take a number at this
            // place in either case.
            put_number(out, std::uint64_t(binary.subtype()));
            put_bytes(out, binary.data(), binary.size());
            return;
        }
        case value_t::discarded: out.push_back(char(TAG_DISCARDED)); return;
    }
}

// Mirrors pack_value() case by case; a change to the layout of one needs the same change in the
// other. On return `in` stands right behind the value, where the next member begins.
ordered_json unpack_value(PackedReader& in, const std::vector<std::string>& names) {
    switch (PackedTag(*in.at++)) {
        case TAG_NULL: return nullptr;
        case TAG_FALSE: return false;
        case TAG_TRUE: return true;
        case TAG_INTEGER: {
            const std::uint64_t z = in.number();
            // Undoes the zigzag: for z = 5 the shift gives 2 and the second half is all ones,
            // which makes -3. For an even z the second half is 0 and z / 2 remains.
            return std::int64_t((z >> 1) ^ (~(z & 1) + 1));
        }
        case TAG_UNSIGNED: return std::uint64_t(in.number());
        case TAG_FLOAT: {
            double d = 0;
            // Copied byte by byte because a double may start at any address within the packed
            // string.
            std::memcpy(&d, in.at, sizeof d);
            in.at += sizeof d;
            return d;
        }
        case TAG_STRING: return std::string(in.bytes());
        case TAG_ARRAY: {
            ordered_json array = ordered_json::array();
            // Filling the underlying vector directly allows the size to be reserved up front.
            auto& members = array.get_ref<ordered_json::array_t&>();
            const std::size_t size = std::size_t(in.number());
            members.reserve(size);
            for (std::size_t i = 0; i < size; ++i) members.push_back(unpack_value(in, names));
            return array;
        }
        case TAG_OBJECT: {
            ordered_json object = ordered_json::object();
            auto& members = object.get_ref<ordered_json::object_t&>();
            const std::size_t size = std::size_t(in.number());
            // Reserved in full (a member's key is const, so growing would copy
            // each one); names were unique when packed, so appending skips the
            // object's key search.
            members.reserve(size);
            for (std::size_t i = 0; i < size; ++i) {
                const std::string& name = names[std::size_t(in.number())];
                members.emplace_back(name, unpack_value(in, names));
            }
            return object;
        }
        case TAG_BINARY: {
            const bool has_subtype = *in.at++ != 0;
            const std::uint64_t subtype = in.number();
            const std::string_view bytes = in.bytes();
            ordered_json::binary_t binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            if (has_subtype) binary.set_subtype(static_cast<ordered_json::binary_t::subtype_type>(subtype));
            return ordered_json(std::move(binary));
        }
        case TAG_DISCARDED: return ordered_json(ordered_json::value_t::discarded);
    }
    return nullptr;
}

}  // namespace

// Packs into a buffer reused between calls and returns a copy, so the result does not keep the
// spare room the buffer has grown. Although const, it writes to the buffer and to the name table;
// const calls on one history must therefore not run at the same time.
DocumentHistory::Packed DocumentHistory::pack(const ordered_json& value, bool* has_nan) const {
    scratch_.clear();
    bool nan = false;
    pack_value(scratch_, value, names_.numbers, names_.names, nan);
    if (has_nan) *has_nan = nan;
    return Packed(scratch_);
}

// The bytes make sense only with the name table they were packed with. reset() starts a new table,
// so a packed value must not be carried across one.
ordered_json DocumentHistory::unpack(const Packed& packed) const {
    PackedReader in{reinterpret_cast<const unsigned char*>(packed.data())};
    return unpack_value(in, names_.names);
}

// Whether a kept state equals `value` (packed as `packed`) as JSON compares:
// equal bytes are equal values, unless a NaN, which equals nothing; other
// bytes may still be equal values (1 and 1.0, 0.0 and -0.0).
bool DocumentHistory::same(const Packed& kept, const ordered_json& value, const Packed& packed, bool has_nan) const {
    // The cheap test settles unchanged elements without building a tree. When it fails, the kept
    // state is unpacked and compared as JSON, so 1 against 1.0 does not become a change. `kept`
    // must be captured by then; callers take it from the start first.
    if (kept == packed && !has_nan) return true;
    return unpack(kept) == value;
}

// Takes the state by value: a capture handed over whole (reset after an
// open) moves its elements in instead of copying each one.
void DocumentHistory::load(ordered_json state) {
    // Replaces the current state only; the steps, the position and the name table are left alone,
    // because apply() and amend() load in the middle of the history. List indexes are given out
    // afresh in document order.
    keys_.clear();
    lists_.clear();
    entries_.clear();
    // A state that is not an object leaves the history with no keys at all.
    if (!state.is_object()) return;
    for (auto& [key, value] : state.get_ref<ordered_json::object_t&>()) {
        if (is_element_list(value)) {
            ElementList list;
            list.order.reserve(value.size());
            list.elements.reserve(value.size());
            for (auto& element : value) {
                // Can be read without a check, since is_element_list() has found a number in each
                // element. The order and the map receive the same numbers, a rule state() depends
                // on.
                const long long number = *element_number(element);
                list.order.push_back(number);
                list.elements.emplace(number, pack(element));
                element = nullptr;  // its tree goes as soon as it is packed
            }
            keys_.push_back({key, lists_.size()});
            lists_.push_back(std::move(list));
        } else {
            keys_.push_back({key, std::nullopt});
            entries_.emplace(key, std::move(value));
        }
    }
}

// Copies first, because loading takes apart the tree it is given.
void DocumentHistory::reset(const ordered_json& state) { reset(ordered_json(state)); }

void DocumentHistory::reset(ordered_json&& state) {
    // The table has to be fresh before load() packs into it. Older packed bytes lose their meaning
    // at this point; they go with the old state and the steps below.
    names_ = Names{};
    start_capture_ = nullptr;
    load(std::move(state));
    steps_.clear();
    position_ = 0;
    // A fresh start counts as saved until the caller says otherwise with mark_unsaved().
    clean_position_ = 0;
    memory_bytes_ = 0;
    ++revision_;
}

void DocumentHistory::reset(ordered_json entries, std::vector<std::pair<std::string, std::vector<long long>>> lists,
                            StartCapture capture) {
    // Lists that could not be kept element by element (a name twice, a
    // number twice in a list): the start is taken whole, as reset() takes it.
    if (!entries.is_object()) entries = ordered_json::object();
    // Each list needs a name used neither by an entry nor by another list, and no number twice.
    // The first violation ends the check.
    bool by_element = true;
    std::unordered_map<std::string, bool> names;
    for (const auto& [name, ids] : lists) {
        if (!by_element) break;
        std::unordered_map<long long, bool> seen;
        by_element = !entries.contains(name) && names.emplace(name, true).second;
        for (const long long id : ids)
            if (!(by_element = by_element && seen.emplace(id, true).second)) break;
    }
    // Here the contents are captured at once and placed among the entries as ordinary arrays.
    // Elements the capture does not know are left out, and load() then decides for each array how
    // it is kept.
    if (!by_element) {
        for (const auto& [name, ids] : lists) {
            ordered_json& list = entries[name] = ordered_json::array();
            for (auto& state : capture(name, ids))
                if (state) list.push_back(std::move(*state));
        }
        reset(std::move(entries));
        return;
    }
    // Clears the old history and loads the entries first, so the lists follow them in keys_ and
    // state() gives them back in that order.
    reset(std::move(entries));
    for (auto& [name, ids] : lists) {
        ElementList list;
        list.elements.reserve(ids.size());
        // The empty value is the placeholder that take_start() looks for.
        for (const long long id : ids) list.elements.emplace(id, Packed());
        list.order = std::move(ids);
        keys_.push_back({name, lists_.size()});
        lists_.push_back(std::move(list));
    }
    // Has to come after the reset() above, which clears the stored capture.
    start_capture_ = std::move(capture);
}

// Takes those of `ids` that are still to be taken from the start capture.
// One the capture no longer knows is not there.
void DocumentHistory::take_start(std::size_t list, const std::vector<long long>& ids) const {
    ElementList& kept = lists_[list];
    // The numbers still missing are copied out first. `ids` may be the list's own order, which the
    // removal below shortens while the batches are being worked through.
    std::vector<long long> wanted;
    for (const long long id : ids)
        if (const auto found = kept.elements.find(id); found != kept.elements.end() && found->second.empty())
            wanted.push_back(id);
    if (wanted.empty()) return;
    const std::string& name = keys_name_of_list(list);
    std::vector<long long> batch;
    // 2500 wanted numbers are asked for in batches of 1024, 1024 and 452, so no more than one
    // batch of trees exists at a time.
    for (std::size_t first = 0; first < wanted.size(); first += START_CAPTURE_BATCH) {
        batch.assign(wanted.begin() + std::ptrdiff_t(first),
                     wanted.begin() + std::ptrdiff_t(std::min(wanted.size(), first + START_CAPTURE_BATCH)));
        std::vector<std::optional<ordered_json>> states;
        if (start_capture_) states = start_capture_(name, batch);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // An answer counts only if it carries the number asked for. Filling the placeholder is
            // no edit: neither the steps nor the revision change.
            if (i < states.size() && states[i] && element_number(*states[i]) == batch[i]) {
                kept.elements[batch[i]] = pack(*states[i]);
                continue;
            }
            // Number and place in the order go together; a number left in the order alone would
            // make the at() in state() throw.
            kept.elements.erase(batch[i]);
            kept.order.erase(std::remove(kept.order.begin(), kept.order.end(), batch[i]), kept.order.end());
        }
    }
}

// Needed before anything that reads or compares all elements. Once the placeholders are filled, a
// further call finds nothing to capture.
void DocumentHistory::take_whole_start() const {
    for (std::size_t list = 0; list < lists_.size(); ++list) take_start(list, lists_[list].order);
}

DocumentHistory::Step DocumentHistory::diff(const ordered_json& state) const {
    // Placeholders must be filled before the comparison, or they would be read as packed values.
    take_whole_start();
    Step step;
    // A state of another shape (other keys, a list become an entry) is kept
    // whole, under the empty key.
    bool same_layout = state.is_object() && state.size() == keys_.size();
    // The layout is the same when the keys have the same names in the same order and each is still
    // a list or still an entry. A plain entry that becomes an empty array changes it, since an
    // empty array counts as a list.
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
        // Such a step holds this one entry and nothing else, which is what lets apply() stop after
        // loading it.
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
        // The numbers found in the new state; kept ones that are not among them were removed.
        std::unordered_map<long long, bool> present;
        for (const auto& element : value) {
            const long long number = *element_number(element);
            order.push_back(number);
            present.emplace(number, true);
            const auto found = list.elements.find(number);
            bool nan = false;
            Packed packed = pack(element, &nan);
            if (found == list.elements.end())
                step.elements.push_back({*known.list, number, std::nullopt, std::move(packed)});
            else if (!same(found->second, element, packed, nan))
                step.elements.push_back({*known.list, number, found->second, std::move(packed)});
        }
        // [1, 2, 3] becoming [1, 3, 4] gives a removal of 2, an addition of 4 and the order change
        // below.
        for (const long long number : list.order)
            if (!present.count(number)) step.elements.push_back({*known.list, number, list.elements.at(number), std::nullopt});
        // The order is kept whole on both sides. Moving an element within its list is thus a step
        // of its own kind, without any element change.
        if (order != list.order) step.orders.push_back({*known.list, list.order, std::move(order)});
    }
    return step;
}

// The current state must be the one the step starts from in that direction: the "before" side when
// going forward, the "after" side when going back. Nothing here checks this.
void DocumentHistory::apply(const Step& step, bool forward) {
    for (const EntryChange& change : step.entries) {
        const auto& value = forward ? change.after : change.before;
        if (change.key.empty()) {
            // Replaces everything, including the list indexes, so no other change of the step
            // could follow.
            load(value.value_or(ordered_json::object()));
            return;
        }
        if (value) entries_[change.key] = *value;
    }
    // Touches the map only. A step that adds or removes an element therefore has to bring an order
    // change as well, or map and order would drift apart.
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

// Includes the name, so it has to be set before. Whoever changes a step must take its old size off
// memory_bytes_ and add the new one, otherwise the limit works with a wrong total.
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

// The pointer leads into keys_ and is good until the next load or reset.
const DocumentHistory::Key* DocumentHistory::find_key(const std::string& name) const {
    const auto key = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.name == name; });
    return key == keys_.end() ? nullptr : &*key;
}

// The step from the committed state to the one with these entries and
// elements; none when they name an entry or a list the state lacks.
std::optional<DocumentHistory::Step> DocumentHistory::partial_diff(const ordered_json& entries,
                                                                   const std::vector<ElementState>& elements) const {
    // Compares what the caller names and takes the rest as unchanged. This spares a small edit the
    // capture and comparison of the whole document.
    Step step;
    for (const auto& [key, value] : entries.items()) {
        // Lists are not in entries_, so an entry carrying the name of a list gives none as well,
        // and the caller falls back to the merged state.
        const auto stored = entries_.find(key);
        if (stored == entries_.end()) return std::nullopt;
        if (stored->second != value) step.entries.push_back({key, stored->second, value});
    }
    // Numbers are gathered per list first, so the start capture is asked list by list instead of
    // once per element.
    std::vector<std::vector<long long>> named(lists_.size());
    for (const ElementState& element : elements)
        if (const Key* key = find_key(element.list); key && key->list) named[*key->list].push_back(element.id);
    for (std::size_t list = 0; list < named.size(); ++list) take_start(list, named[list]);
    std::vector<std::optional<std::vector<long long>>> orders(lists_.size());
    for (const ElementState& element : elements) {
        const Key* key = find_key(element.list);
        if (!key || !key->list) return std::nullopt;
        const std::size_t list = *key->list;
        const ElementList& kept = lists_[list];
        const auto found = kept.elements.find(element.id);
        const bool present = found != kept.elements.end();
        // Removing what is not there is no change. In the test further down, an element equal to
        // the kept one is passed over in the same way.
        if (!present && !element.state) continue;
        bool nan = false;
        std::optional<Packed> packed;
        if (element.state) packed = pack(*element.state, &nan);
        if (present && packed && same(found->second, *element.state, *packed, nan)) continue;
        step.elements.push_back(
            {list, element.id, present ? std::optional(found->second) : std::nullopt, std::move(packed)});
        // New elements join the end of their list, as registries append them.
        if (present != element.state.has_value()) {
            // The order is copied when the first element of a list is added or removed, and later
            // ones work on that copy. With [1, 2, 3], removing 2 and adding 4 leaves [1, 3, 4] as
            // a single order change.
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
    // When the parts do not fit the known layout, the full state is put together and compared
    // instead. Either way the result is false if nothing changed.
    std::optional<Step> step = partial_diff(entries, elements);
    if (!step) return commit(name, merged_state(entries, elements));
    return record(name, std::move(*step));
}

void DocumentHistory::amend(const ordered_json& entries, const std::vector<ElementState>& elements) {
    std::optional<Step> change = partial_diff(entries, elements);
    // An added or removed element changes the order, which fold_into_last_step() does not merge;
    // that case goes through the whole state.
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
    // Brings the current state up to date first. What follows only rewrites the step, so that a
    // later redo arrives at this same state.
    apply(change, true);
    if (position_ == 0) return;  // the start itself changed
    Step& step = steps_[position_ - 1];
    // The old size is taken off before the step changes; the new one is added at the end.
    memory_bytes_ -= step.bytes;
    for (ElementChange& element : change.elements) {
        // An element the step already holds gets just a new "after", so one undo takes back both
        // changes. If the step does not hold it, the step never touched it, and the change's own
        // "before" is also its state before the step.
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

// Captures just this one element if it is still a placeholder. The result is a fresh tree;
// changing it leaves the history as it is.
std::optional<ordered_json> DocumentHistory::element_state(const std::string& list, long long id) const {
    const Key* key = find_key(list);
    if (!key || !key->list) return std::nullopt;
    take_start(*key->list, {id});
    const ElementList& kept = lists_[*key->list];
    const auto found = kept.elements.find(id);
    if (found == kept.elements.end()) return std::nullopt;
    return unpack(found->second);
}

// Read from the order alone, so asking for it captures nothing.
std::optional<std::vector<long long>> DocumentHistory::list_order(const std::string& list) const {
    const Key* key = find_key(list);
    if (!key || !key->list) return std::nullopt;
    return lists_[*key->list].order;
}

ordered_json DocumentHistory::entries() const {
    ordered_json entries = ordered_json::object();
    // Follows keys_, so the entries keep their document order with the lists left out.
    for (const Key& key : keys_)
        if (!key.list) entries[key.name] = entries_.at(key.name);
    return entries;
}

// The whole state after a partial commit, for a layout the history has not
// seen: the kept state with the given entries and elements applied.
ordered_json DocumentHistory::merged_state(const ordered_json& entries, const std::vector<ElementState>& elements) const {
    ordered_json state = this->state();
    // A known key keeps its place in the document; a new one is appended at the end.
    for (const auto& [key, value] : entries.items()) state[key] = value;
    for (const ElementState& element : elements) {
        // A list the state lacks is created by the access, so even a removal from an unknown list
        // leaves an empty array under that name.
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
            // Added at the end, as partial_diff() does, so both ways of committing give the same
            // order.
            list.push_back(*element.state);
        }
    }
    return state;
}

bool DocumentHistory::commit(const std::string& name, const ordered_json& state) { return record(name, diff(state)); }

bool DocumentHistory::record(const std::string& name, Step step) {
    // Returns before the redo steps are dropped: a commit without changes leaves them available.
    if (step.elements.empty() && step.orders.empty() && step.entries.empty()) return false;
    step.name = name;
    step.bytes = step_bytes(step);

    // What could be redone is gone, and with it a saved state among it.
    while (steps_.size() > position_) {
        memory_bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    // With the position at 2, a clean mark at 4 is lost, because that state can no longer be
    // reached; a mark at 2 or below stays.
    if (clean_position_ && *clean_position_ > position_) clean_position_.reset();

    // The step is applied and counted before it is moved into the row, as it is empty afterwards.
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
    // There is no step to carry the change at the start, so the start itself is replaced.
    if (position_ == 0) {
        load(state);
        return;
    }
    // The step keeps its own "before"; its "after" becomes the amended state.
    Step& step = steps_[position_ - 1];
    memory_bytes_ -= step.bytes;
    // Stepping back rebuilds the state before the step, which is held as a tree while the amended
    // state is loaded. The steps themselves are not stored as full states, so this is how the old
    // one is obtained.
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

// Moves the current state and both sides of all steps, so an undo after the world has grown puts
// elements back in the moved coordinates. It adds no step and cannot itself be undone.
void DocumentHistory::shift_positions(double dx, double dy) {
    ++revision_;
    // Anything captured from the start later would come in unmoved, so the placeholders are filled
    // before the shift.
    take_whole_start();  // the start's records stay where they were
    // Positions cannot be changed within the packed bytes, because a new value may take another
    // tag and length; the element is unpacked, moved and packed again.
    const auto shift = [&](Packed& packed) {
        ordered_json element = unpack(packed);
        shift_captured_position(element, dx, dy);
        packed = pack(element);
    };
    for (ElementList& list : lists_)
        for (auto& [number, element] : list.elements) shift(element);
    for (Step& step : steps_) {
        for (ElementChange& change : step.elements) {
            if (change.before) shift(*change.before);
            if (change.after) shift(*change.after);
        }
        // A state kept whole moves element by element too.
        for (EntryChange& change : step.entries) {
            // Only whole states, kept under the empty key, contain elements; ordinary entries stay
            // as they are.
            if (!change.key.empty()) continue;
            for (auto* whole : {&change.before, &change.after}) {
                if (!*whole || !(*whole)->is_object()) continue;
                for (auto& [key, value] : (*whole)->items())
                    if (is_element_list(value))
                        for (auto& element : value) shift_captured_position(element, dx, dy);
            }
        }
        // A whole number moved becomes a double: the packed sizes change.
        memory_bytes_ -= step.bytes;
        step.bytes = step_bytes(step);
        memory_bytes_ += step.bytes;
    }
}

void DocumentHistory::drop_oldest_beyond_limit() {
    // The newest step stays whatever its size: the last edit can always be undone.
    std::size_t dropped = 0;
    // Steps are counted first and erased together below. With a limit of 100 and steps of 60, 50
    // and 40 bytes, dropping the first leaves 90 and the loop ends. Steps at or past the position
    // are kept, since redo still needs them.
    while (memory_bytes_ > memory_limit_ && steps_.size() - dropped > 1 && dropped < position_) {
        memory_bytes_ -= steps_[dropped].bytes;
        ++dropped;
    }
    if (dropped == 0) return;
    steps_.erase(steps_.begin(), steps_.begin() + std::ptrdiff_t(dropped));
    // Position and clean mark count from the oldest step, so both move down with it. With one step
    // dropped, a mark at 0 is lost, as that state is gone, while a mark at 1 becomes 0, the new
    // start.
    position_ -= dropped;
    if (clean_position_) {
        if (*clean_position_ < dropped)
            clean_position_.reset();
        else
            *clean_position_ -= dropped;
    }
}

void DocumentHistory::set_memory_limit(std::size_t bytes) {
    // A lower limit takes effect at once, not at the next commit.
    memory_limit_ = bytes;
    drop_oldest_beyond_limit();
}

// Records what the last undo or redo touched. List indexes become names through keys_ as it stands
// after the step was applied; a whole-state step names no elements and shows only as changed
// entries.
void DocumentHistory::note_moved(const Step& step) {
    last_moved_ = Moved{};
    for (const ElementChange& change : step.elements)
        last_moved_.elements.emplace_back(keys_name_of_list(change.list), change.id);
    last_moved_.entries = !step.entries.empty();
    last_moved_.orders = !step.orders.empty();
}

const std::string& DocumentHistory::keys_name_of_list(std::size_t list) const {
    // A static string, so that the returned reference stays valid when no list has this index.
    // Keys of ordinary entries hold no index and never match.
    static const std::string none;
    for (const Key& key : keys_)
        if (key.list == list) return key.name;
    return none;
}

std::optional<std::string> DocumentHistory::undo() {
    if (position_ == 0) return std::nullopt;
    // Steps below the position are applied, those from it upward can be redone. Lowering it first
    // selects the newest applied step, which stays in the row and becomes the next one to redo.
    const Step& step = steps_[--position_];
    apply(step, false);
    ++revision_;
    note_moved(step);
    return step.name;
}

std::optional<std::string> DocumentHistory::redo() {
    if (position_ == steps_.size()) return std::nullopt;
    // Takes the step at the position and then moves past it, the reverse of undo().
    const Step& step = steps_[position_++];
    apply(step, true);
    ++revision_;
    note_moved(step);
    return step.name;
}

ordered_json DocumentHistory::state() const {
    // The loop below unpacks every element, so no placeholder may be left.
    take_whole_start();
    ordered_json state = ordered_json::object();
    for (const Key& key : keys_) {
        if (!key.list) {
            state[key.name] = entries_.at(key.name);
            continue;
        }
        const ElementList& list = lists_[*key.list];
        ordered_json elements = ordered_json::array();
        elements.get_ref<ordered_json::array_t&>().reserve(list.order.size());
        // The order decides which elements appear and where; at() relies on each of its numbers
        // having an entry in the map.
        for (const long long number : list.order) elements.push_back(unpack(list.elements.at(number)));
        state[key.name] = std::move(elements);
    }
    return state;
}

// Remembers the position, not the content: undoing away from it and returning makes the status
// clean again.
void DocumentHistory::mark_clean() { clean_position_ = position_; }

void DocumentHistory::mark_unsaved() { clean_position_.reset(); }

HistoryStatus DocumentHistory::status() const {
    // In order: can undo, can redo, is clean. A cleared mark equals no position, so after
    // mark_unsaved() the status stays unclean until the next mark_clean() or reset.
    return {position_ > 0, position_ < steps_.size(), clean_position_ == position_};
}

std::optional<std::string> DocumentHistory::undo_name() const {
    if (position_ == 0) return std::nullopt;
    // The same name undo() would return, without moving the position.
    return steps_[position_ - 1].name;
}

std::optional<std::string> DocumentHistory::redo_name() const {
    if (position_ == steps_.size()) return std::nullopt;
    // The step at the position is the next to redo, as redo() takes it.
    return steps_[position_].name;
}

}  // namespace zv
