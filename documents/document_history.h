#pragma once
// The undo history of a document: the captured state after each committed
// edit, kept as the changes between one state and the next. Pure: it sees
// documents as JSON, the way the capture writes them, and knows no kind.
//
// A state is the capture of the diagram without its view and display entries
// (`_get_history_state`). Its lists of objects (boxes, connectors, ...) are
// kept element by element, keyed by each element's first member (its
// number), so a step holds only the elements it changed; every other entry
// (field setup, ...) is kept whole. Each element's state is kept packed (a
// few hundred bytes where its JSON tree keeps kilobytes alive) and expanded
// only when it is asked for, undone, redone or compared.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zv {

struct Diagram;

// The capture the history keeps: what a document file holds apart from the
// capture time, the file name, the window title, the display settings and
// the zoom, which are no edits.
nlohmann::ordered_json _get_history_state(const Diagram& diagram);
// The same state's entries without the element lists.
nlohmann::ordered_json _get_history_entries(const Diagram& diagram);

class DocumentHistory;
struct Registries;
// history.reset(_get_history_state(diagram)), with each element's state
// captured from `start_records` only when the history first needs it: a
// reset costs the diagram's entries and numbers, not its states.
// `start_records` are the diagram's records as at the reset; the caller
// keeps them so until a commit or amend has named the element (the window's
// committed records).
void _reset_history_to_diagram(DocumentHistory& history, const Diagram& diagram, const Registries& start_records);

// One element of a list as the state holds it; none: it is not there.
struct ElementState {
    std::string list;  // "boxes", "connectors", ...
    long long id = 0;
    std::optional<nlohmann::ordered_json> state;
};

// Where the history stands, for the menu and the window title.
struct HistoryStatus {
    bool can_undo = false;
    bool can_redo = false;
    bool clean = true;  // the state the document was opened or last saved in
};

class DocumentHistory {
public:
    // About 256 MB of kept changes; beyond it the oldest steps go.
    static constexpr std::size_t DEFAULT_MEMORY_LIMIT = std::size_t(256) << 20;

    DocumentHistory();

    // A new history at `state`: nothing to undo or redo, clean. New, Open and
    // start-up run it.
    void reset(const nlohmann::ordered_json& state);
    void reset(nlohmann::ordered_json&& state);
    // Answers elements of the start state as they were at the reset: each
    // of `ids` of `list` in turn, none for one that is not there.
    using StartCapture = std::function<std::vector<std::optional<nlohmann::ordered_json>>(
        const std::string& list, const std::vector<long long>& ids)>;
    // A new history at the state of `entries` followed by the lists
    // `lists` (name and numbers in order), whose elements' states are taken
    // through `capture` when first needed (a commit or amend naming them, a
    // look at them); `capture` must answer them until then.
    void reset(nlohmann::ordered_json entries, std::vector<std::pair<std::string, std::vector<long long>>> lists,
               StartCapture capture);

    // Records the step from the committed state to `state` under `name` and
    // drops whatever could be redone. Nothing is recorded (false) when
    // `state` equals the committed state.
    bool commit(const std::string& name, const nlohmann::ordered_json& state);
    // The same for a caller that knows what may have changed: every plain
    // entry of the state, and the elements that may differ from the
    // committed state (an element not named stays as it is). What is new
    // joins the end of its list.
    bool commit(const std::string& name, const nlohmann::ordered_json& entries,
                const std::vector<ElementState>& elements);

    // Takes `state` as the committed one without a step of its own: what
    // changed joins the step that led here (or the start). For changes no
    // user made, such as the field setup a save normalises.
    void amend(const nlohmann::ordered_json& state);

    // The world grew at its top or left edge and every element moved by
    // (dx, dy): each kept state moves with them, so that an undo brings
    // elements back to their earlier places in the grown world.
    void shift_positions(double dx, double dy);

    // The same for a caller that knows what may differ, as the partial commit.
    void amend(const nlohmann::ordered_json& entries, const std::vector<ElementState>& elements);

    // What the last undo or redo changed, for a view that brings only that
    // up to date: the elements it named, and whether it changed any plain
    // entry or the order of a list.
    struct Moved {
        std::vector<std::pair<std::string, long long>> elements;  // list, number
        bool entries = false;
        bool orders = false;
    };
    const Moved& last_moved() const { return last_moved_; }

    // One element of the committed state; none when it is not there.
    std::optional<nlohmann::ordered_json> element_state(const std::string& list, long long id) const;
    // The numbers of a list in their order; none for a list the state lacks.
    std::optional<std::vector<long long>> list_order(const std::string& list) const;
    // The committed state's plain entries, in their order.
    nlohmann::ordered_json entries() const;

    // Moves one step back or forward and answers the name of the step taken
    // back or redone; none when there is nothing to move. `state()` is then
    // the state to show.
    std::optional<std::string> undo();
    std::optional<std::string> redo();

    // The committed state as a whole document, lists in their order.
    nlohmann::ordered_json state() const;

    // The state just committed, undone or redone is the saved one.
    void mark_clean();
    // No state of this history is saved anywhere: a diagram recovered from a
    // copy the user never saved.
    void mark_unsaved();
    HistoryStatus status() const;
    std::optional<std::string> undo_name() const;
    std::optional<std::string> redo_name() const;

    std::size_t step_count() const { return steps_.size(); }
    std::size_t position() const { return position_; }  // steps applied
    std::size_t memory_bytes() const { return memory_bytes_; }
    // Changes whenever the committed state does (a step, an amend, an undo,
    // a redo, a reset, a shift), so that a reader can tell whether what it
    // kept is still current.
    std::uint64_t revision() const { return revision_; }
    void set_memory_limit(std::size_t bytes);

private:
    // An element's state as the history keeps it: its JSON value in a small
    // binary form, member names as numbers into names_ (see pack()). Empty:
    // an element of the start not taken yet (a packed value never is).
    using Packed = std::string;
    // The member names of packed states, each kept once; they only grow
    // until a reset, as packed states of every step refer to them.
    struct Names {
        std::vector<std::string> names;
        std::unordered_map<std::string, std::uint32_t> numbers;
    };

    // One list of the document: elements in order, each under its number.
    struct ElementList {
        std::vector<long long> order;
        std::unordered_map<long long, Packed> elements;
    };
    struct ElementChange {
        std::size_t list = 0;  // index into lists_
        long long id = 0;
        std::optional<Packed> before, after;  // none: absent
    };
    struct OrderChange {
        std::size_t list = 0;
        std::vector<long long> before, after;
    };
    struct EntryChange {
        std::string key;
        std::optional<nlohmann::ordered_json> before, after;
    };
    struct Step {
        std::string name;
        std::vector<ElementChange> elements;
        std::vector<OrderChange> orders;
        std::vector<EntryChange> entries;
        std::size_t bytes = 0;
    };

    // The document's keys in order; a key is either a list (index into
    // lists_) or a plain entry.
    struct Key {
        std::string name;
        std::optional<std::size_t> list;
    };

    static bool is_element_list(const nlohmann::ordered_json& value);
    Packed pack(const nlohmann::ordered_json& value, bool* has_nan = nullptr) const;
    nlohmann::ordered_json unpack(const Packed& packed) const;
    bool same(const Packed& kept, const nlohmann::ordered_json& value, const Packed& packed, bool has_nan) const;
    void load(nlohmann::ordered_json state);
    void take_start(std::size_t list, const std::vector<long long>& ids) const;
    void take_whole_start() const;
    Step diff(const nlohmann::ordered_json& state) const;
    void apply(const Step& step, bool forward);
    void drop_oldest_beyond_limit();
    static std::size_t step_bytes(const Step& step);
    bool record(const std::string& name, Step step);
    nlohmann::ordered_json merged_state(const nlohmann::ordered_json& entries,
                                        const std::vector<ElementState>& elements) const;

    std::vector<Key> keys_;
    // Packing adds the names it meets: a cache of spellings, not state.
    mutable Names names_;
    mutable std::string scratch_;  // reused while packing, so each state is allocated once at its size
    // The start's elements are taken when first read, from const readers too.
    mutable std::vector<ElementList> lists_;
    StartCapture start_capture_;
    std::unordered_map<std::string, nlohmann::ordered_json> entries_;

    std::optional<Step> partial_diff(const nlohmann::ordered_json& entries,
                                     const std::vector<ElementState>& elements) const;
    void note_moved(const Step& step);
    const std::string& keys_name_of_list(std::size_t list) const;
    const Key* find_key(const std::string& name) const;
    void fold_into_last_step(Step change);

    Moved last_moved_;
    std::vector<Step> steps_;
    std::size_t position_ = 0;                 // steps applied
    std::uint64_t revision_ = 0;
    std::optional<std::size_t> clean_position_ = 0;  // none: the saved state is gone
    std::size_t memory_bytes_ = 0;
    std::size_t memory_limit_ = DEFAULT_MEMORY_LIMIT;
};

}  // namespace zv
