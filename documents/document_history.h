#pragma once
// The undo history of a document: the captured state after each committed
// edit, kept as the changes between one state and the next. Pure: it sees
// documents as JSON, the way the capture writes them, and knows no kind.
//
// A state is the capture of the diagram without its view and display entries
// (`_get_history_state`). Its lists of objects (boxes, connectors, ...) are
// kept element by element, keyed by each element's first member (its
// number), so a step holds only the elements it changed; every other entry
// (field setup, ...) is kept whole.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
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
    // One list of the document: elements in order, each under its number.
    struct ElementList {
        std::vector<long long> order;
        std::unordered_map<long long, nlohmann::ordered_json> elements;
    };
    struct ElementChange {
        std::size_t list = 0;  // index into lists_
        long long id = 0;
        std::optional<nlohmann::ordered_json> before, after;  // none: absent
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
    void load(nlohmann::ordered_json state);
    Step diff(const nlohmann::ordered_json& state) const;
    void apply(const Step& step, bool forward);
    void drop_oldest_beyond_limit();
    static std::size_t step_bytes(const Step& step);
    bool record(const std::string& name, Step step);
    nlohmann::ordered_json merged_state(const nlohmann::ordered_json& entries,
                                        const std::vector<ElementState>& elements) const;

    std::vector<Key> keys_;
    std::vector<ElementList> lists_;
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
