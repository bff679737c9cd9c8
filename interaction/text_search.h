#pragma once
// The header's text search: every searchable text on the canvas that contains
// the search term, ignoring case, is drawn red; stopping gives each its colour
// back. The search only colours texts: it selects nothing, scrolls nowhere and
// changes no data. It remembers which texts match, never their colours: a
// text's colour follows from its flags (see item_colors.h), so a colour
// another feature gave it for a while is never brought back later.
//
// The controls (the play/pause button and the field's text colour) belong to
// the window: after each operation here it shows `_search_ui_running`.

#include "core/element_kind.h"
#include "core/item_id.h"
#include "interaction/item_colors.h"

#include <QString>

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv {

struct InteractionContext;
struct Registries;
namespace canvas {
class ItemCanvas;
}

// A text the search found matching: what it is, to repaint it when it stops
// matching, and the apply that last found it.
struct SearchMatch {
    ItemRole role = ItemRole::box_field_value;
    int element_id = 0;
    std::uint32_t seen_in_apply = 0;
};

// What the last apply read of the searchable texts, in collection order: each
// item, the text of those that can change in place (held as a shared copy,
// so a record or item still holding the very same string holds the same
// text), and every text lower-cased, all side by side. The next keystroke
// compares the term against these instead of reading every text again.
//
// It also keeps what each text is and whether it matched the term of that
// apply, so that a keystroke that finds every text as it was (the common
// case: typing) only tests the texts whose answer can change and touches
// only the texts whose flag changes.
struct SearchTextCache {
    std::vector<ItemId> items;
    std::vector<QString> texts;  // empty for box field texts
    std::vector<std::uint32_t> lowered_starts;  // one more than items: the end of the last
    std::u16string lowered;
    // Per text, which characters its lowered form holds, folded onto 64 bits
    // (see `_search_char_mask`): a text that lacks one of the term's cannot
    // contain it, and most texts are answered by this alone.
    std::vector<std::uint64_t> char_masks;
    std::vector<std::uint8_t> kinds;  // how each text is read
    std::vector<std::pair<ItemRole, int>> owners;
    std::vector<std::uint8_t> matched;  // flagged by that apply
    std::u16string term;                // lower-cased
    // The matches as that apply left them: `matches_changes` and the count.
    std::uint64_t matches_stamp = 0;
    std::size_t match_count = 0;
    bool complete = false;  // filled by a full apply, each item listed once
};

// Where the matches are kept: a first character can flag a hundred thousand
// texts and taking it back unflag them all, and a pool that keeps the freed
// entries for the next keystroke costs far less than the heap at each.
std::pmr::memory_resource* _search_match_memory();

struct SearchState {
    bool search_highlight_active = false;
    QString search_highlight_text;  // the term last taken from the field, trimmed
    // The matching texts: the search flag of each, never a colour.
    std::pmr::unordered_map<ItemId, SearchMatch> search_highlight_matches{_search_match_memory()};
    QString search_text;  // the search field's current text
    std::uint32_t apply_count = 0;
    // Counts every change of the matches made here, so that the text cache
    // can tell whether its flags still describe them.
    std::uint64_t matches_changes = 0;
    // Kept while the search is off too: it checks itself at every apply, and
    // the first character typed after a pause is then as quick as the others.
    SearchTextCache text_cache;
    // The matches by element (kind and number as one key), for the refresh
    // of a few elements during a drag. Built from the matches at its first
    // use after they changed as a whole (`matches_generation`, or a count
    // that no longer agrees), then kept up by that refresh.
    std::unordered_map<std::uint64_t, std::vector<ItemId>> matches_by_element;
    std::uint32_t matches_generation = 1;
    std::uint32_t matches_by_element_of = 0;
    std::size_t matches_by_element_count = 0;
};

// The characters of a lowered text, each as one of 64 bits: every letter
// a–z and digit its own bit, the other characters sharing the rest. A text
// contains a term only if its bits hold all of the term's.
std::uint64_t _search_char_mask(std::u16string_view lowered);

// The term: the field's text without white space at both ends.
QString _search_term(const SearchState& state);

// What the controls show: true (pause icon, red field text) while the search
// is on with a non-empty term, else false (play icon, black text).
bool _search_ui_running(const SearchState& state);

// The searchable texts in their order, each once: per box the label and value
// of every shown field; per connector its top, FIFO, quantity and frequency
// labels; per rhomb its label; per frame its text; per meander its text. Only
// items that exist and are texts. Box titles, node and marker letters, number
// labels, swimlanes and meander sums are never searched.
std::vector<ItemId> _collect_searchable_canvas_text_items(const Registries& registries,
                                                          const canvas::ItemCanvas& canvas);

// Forgets every match and repaints each text that still exists without the
// search flag.
void _clear_search_highlights(InteractionContext& ctx);

// Flags and repaints the matches of `search_highlight_text` while the search
// is on; texts that no longer match lose the flag and are repainted. A text
// that keeps its look is not touched, so a keystroke changes only the texts
// whose colour changes.
void _apply_search_highlights(InteractionContext& ctx);

// Return in the field: the search goes on for a non-empty term.
void _start_text_search(InteractionContext& ctx);
// Escape in the field: the search goes off and every colour comes back.
void _stop_text_search(InteractionContext& ctx);
// The play/pause button.
void _toggle_text_search(InteractionContext& ctx);
// Every change of the field's text; a non-empty term switches the search on.
void _on_search_text_changed(InteractionContext& ctx, const QString& text);
// After a text was edited.
void _refresh_search_highlights(InteractionContext& ctx);
// After moves and re-layouts that re-create texts: only while the search is on.
void _refresh_search_after_geometry_update(InteractionContext& ctx);
// An element whose texts a motion step may have re-created.
struct SearchElement {
    ElementKind kind = ElementKind::box;
    int id = 0;
};

// After a motion step that re-laid only these elements: while the search is
// on, their searchable texts (looked up again, since the step may have made
// new items) are flagged and repainted as the full apply would, and their
// matches on items that are gone are forgotten. Costs what the elements
// hold, not what the diagram holds. Off, it does nothing.
void _refresh_search_for_elements(InteractionContext& ctx, std::span<const SearchElement> elements);

// The connectors whose docked ends follow `ports`, also through the ports of
// those connectors, that are not riding the canvas lift: what a step re-lays
// when the ports moved.
std::vector<SearchElement> _connectors_following_ports(const Registries& registries, const canvas::ItemCanvas& canvas,
                                                       std::span<const ItemId> ports);

// A new or opened document: the search goes off and forgets its term; the
// field keeps its text.
void _reset_text_search(InteractionContext& ctx);

}  // namespace zv
