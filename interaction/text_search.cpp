#include "interaction/text_search.h"

#include "core/constants.h"
#include "elements/box_types.h"
#include "elements/registry.h"
#include "interaction/interaction_context.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace zv {
namespace {

// Where a searchable text is read: a document text from its record, the
// canvas only for the texts it derives, box field texts (laid out from values
// and formulas) and meander texts (the display text of what was typed); the
// item of a record text only shows the colour. Box field texts are never
// edited in place: every change of a box lays its fields out anew, which
// makes new items. So an item of a box that is still listed shows the text it
// showed when it was made, and only the other texts have to be read again to
// see whether they changed.
enum class TextKind { box_field, shown, record };

// Calls visit(item, kind, role, element number, record text) for every
// searchable text item of one record; the record text is null for the texts
// read from the canvas.
template <class Visit>
void visit_box(int id, const BoxRecord& box, Visit& visit) {
    if (is_round_element_type(box.dict_box_type)) return;
    for (const auto& [label, value] : box.dict_box_field_item_ids) {
        visit(label, TextKind::box_field, ItemRole::box_field_label, id, nullptr);
        visit(value, TextKind::box_field, ItemRole::box_field_value, id, nullptr);
    }
}

template <class Visit>
void visit_connector(int id, const ConnectorRecord& c, Visit& visit) {
    const std::pair<const std::optional<ItemId>*, const QString*> labels[] = {
        {&c.dict_connector_text_top_id, &c.dict_connector_text_top},
        {&c.dict_connector_text_fifo_id, &c.dict_connector_text_fifo},
        {&c.dict_connector_text_quantity_id, &c.dict_connector_text_quantity},
        {&c.dict_connector_text_frequency_id, &c.dict_connector_text_frequency}};
    for (const auto& [item, text] : labels)
        if (*item) visit(**item, TextKind::record, ItemRole::connector_label, id, text);
}

template <class Visit>
void visit_rhomb(int id, const RhombRecord& r, Visit& visit) {
    visit(r.dict_rhomb_label_text_id, TextKind::record, ItemRole::rhomb_label, id, &r.dict_rhomb_label_text);
}

template <class Visit>
void visit_frame(int id, const FrameRecord& f, Visit& visit) {
    visit(f.dict_frame_text_id, TextKind::record, ItemRole::frame_text, id, &f.dict_frame_text);
}

template <class Visit>
void visit_meander(int id, const MeanderRecord& m, Visit& visit) {
    visit(m.dict_meander_text_id, TextKind::shown, ItemRole::meander_text, id, nullptr);
}

// Every searchable text item in collection order. An item may come twice
// when records share items; callers that care skip it.
template <class Visit>
void for_each_searchable_item(const Registries& registries, Visit&& visit) {
    for (const auto& [id, box] : registries.boxes) visit_box(id, box, visit);
    for (const auto& [id, c] : registries.connectors) visit_connector(id, c, visit);
    for (const auto& [id, r] : registries.rhombs) visit_rhomb(id, r, visit);
    for (const auto& [id, f] : registries.frames) visit_frame(id, f, visit);
    for (const auto& [id, m] : registries.meanders) visit_meander(id, m, visit);
}

// The searchable text items of one element; none for kinds without any.
template <class Visit>
void for_each_searchable_item_of(const Registries& registries, ElementKind kind, int id, Visit&& visit) {
    switch (kind) {
        case ElementKind::box:
            if (const BoxRecord* box = registries.boxes.find(id)) visit_box(id, *box, visit);
            return;
        case ElementKind::connector:
            if (const ConnectorRecord* c = registries.connectors.find(id)) visit_connector(id, *c, visit);
            return;
        case ElementKind::rhomb:
            if (const RhombRecord* r = registries.rhombs.find(id)) visit_rhomb(id, *r, visit);
            return;
        case ElementKind::frame:
            if (const FrameRecord* f = registries.frames.find(id)) visit_frame(id, *f, visit);
            return;
        case ElementKind::meander:
            if (const MeanderRecord* m = registries.meanders.find(id)) visit_meander(id, *m, visit);
            return;
        case ElementKind::node:
        case ElementKind::marker:
        case ElementKind::swimlane:
        case ElementKind::meander_sum:
            return;
    }
}

// The kind of element whose searchable text has this role.
std::optional<ElementKind> kind_of_role(ItemRole role) {
    switch (role) {
        case ItemRole::box_field_label:
        case ItemRole::box_field_value:
            return ElementKind::box;
        case ItemRole::connector_label:
            return ElementKind::connector;
        case ItemRole::rhomb_label:
            return ElementKind::rhomb;
        case ItemRole::frame_text:
            return ElementKind::frame;
        case ItemRole::meander_text:
            return ElementKind::meander;
        case ItemRole::meander_line:
        case ItemRole::meander_arc:
        case ItemRole::connector_circle:
            return std::nullopt;
    }
    return std::nullopt;
}

std::uint64_t element_key(ElementKind kind, int id) {
    return (std::uint64_t(static_cast<unsigned>(kind)) << 32) | static_cast<std::uint32_t>(id);
}

const canvas::Item* text_item(const canvas::ItemCanvas& canvas, ItemId id) {
    const canvas::Item* item = canvas.item(id);
    return item && item->type == canvas::ItemType::Text ? item : nullptr;
}

char16_t lower(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    return QChar::toLower(c);
}

// The bit of a character other than a lower-case letter or a digit.
constexpr unsigned shared_bit(char16_t c) { return 36 + unsigned(c) % 28; }

// The bits of the ASCII characters, looked up: a branch per character costs
// more than the rest of the lowering when the texts are read afresh.
constexpr std::array<std::uint8_t, 128> kAsciiBits = [] {
    std::array<std::uint8_t, 128> bits{};
    for (unsigned c = 0; c < 128; ++c)
        bits[c] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z'   ? c - 'a'
                                            : c >= '0' && c <= '9' ? 26 + (c - '0')
                                                                   : shared_bit(char16_t(c)));
    return bits;
}();

// The bit of a lowered character in a text's character bits.
std::uint64_t char_bit(char16_t c) {
    return std::uint64_t{1} << (c < 128 ? kAsciiBits[c] : shared_bit(c));
}

// Appends the text lowered; returns its character bits.
std::uint64_t append_lowered(std::u16string& to, QStringView text) {
    const std::size_t start = to.size();
    to.resize(start + static_cast<std::size_t>(text.size()));
    std::uint64_t mask = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = lower(text[i].unicode());
        to[start + static_cast<std::size_t>(i)] = c;
        mask |= char_bit(c);
    }
    return mask;
}

// Asks for memory that is read a little later, so that reading it overlaps
// with the work on the texts before it.
void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// The same string, not merely an equal one: the cache holds a reference to
// it, so its storage cannot have been reused for another text.
bool same_string(const QString& a, QStringView b) { return a.constData() == b.data() && a.size() == b.size(); }

// Drops the search flag of the chosen matches and repaints those texts.
template <class Chosen>
void unflag(InteractionContext& ctx, Chosen&& chosen) {
    ++ctx.session.search.matches_generation;
    ++ctx.session.search.matches_changes;
    auto& matches = ctx.session.search.search_highlight_matches;
    std::vector<ColoredItem> leaving;
    for (const auto& [id, match] : matches)
        if (chosen(match)) leaving.push_back({id, match.role, match.element_id});
    if (leaving.size() == matches.size())
        matches.clear();
    else
        for (const ColoredItem& item : leaving) matches.erase(item.item);
    _repaint_search_texts(ctx, leaving, false);
}

bool contains(std::u16string_view text, std::u16string_view term) {
    return !text.empty() && text.find(term) != std::u16string_view::npos;
}

// A term's character bits and whether they alone answer the test: a single
// letter or digit has a bit of its own.
struct TermBits {
    std::uint64_t mask = 0;
    bool decisive = false;
};

TermBits term_bits(std::u16string_view term) {
    const bool own_bit =
        term.size() == 1 && ((term[0] >= u'a' && term[0] <= u'z') || (term[0] >= u'0' && term[0] <= u'9'));
    return {_search_char_mask(term), own_bit};
}

// Whether the lowered text with these character bits contains the term.
bool contains(std::u16string_view text, std::uint64_t text_mask, std::u16string_view term, const TermBits& bits) {
    if ((text_mask & bits.mask) != bits.mask) return false;
    return bits.decisive || contains(text, term);
}

std::u16string_view lowered_text(const SearchTextCache& cache, std::size_t i) {
    return std::u16string_view(cache.lowered).substr(cache.lowered_starts[i],
                                                      cache.lowered_starts[i + 1] - cache.lowered_starts[i]);
}

// Whether every searchable text is still the item at the place the cache has
// it, saying what it said then; reads nothing but what can change in place.
bool texts_as_cached(const InteractionContext& ctx, const SearchTextCache& cache) {
    if (!cache.complete) return false;
    const canvas::ItemCanvas& canvas = ctx.elements.canvas;
    std::size_t i = 0;
    bool same = true;
    for_each_searchable_item(ctx.elements.registries, [&](ItemId id, TextKind kind, ItemRole, int, const QString* text) {
        if (!same) return;
        if (i >= cache.items.size() || cache.items[i] != id) {
            same = false;
            return;
        }
        if (kind == TextKind::shown) {
            const canvas::Item* item = text_item(canvas, id);
            same = item && same_string(cache.texts[i], item->options.text);
        } else if (kind == TextKind::record) {
            same = text && same_string(cache.texts[i], *text);
        }
        ++i;
    });
    return same && i == cache.items.size();
}

// The keystroke when no text changed since the last apply: only the texts
// whose answer the new term can change are tested (a longer term can only
// drop matches, a shorter one only add them), and only the texts whose flag
// changes are touched. False when it cannot tell, for the full apply.
bool apply_to_cached_texts(InteractionContext& ctx, const std::u16string& term) {
    SearchState& state = ctx.session.search;
    SearchTextCache& cache = state.text_cache;
    auto& matches = state.search_highlight_matches;
    const bool flags_current = cache.matches_stamp == state.matches_changes && cache.match_count == matches.size();
    if (!flags_current && !matches.empty()) return false;
    if (!texts_as_cached(ctx, cache)) return false;
    if (!flags_current) {
        // Nothing matches now, whatever the flags said.
        std::fill(cache.matched.begin(), cache.matched.end(), std::uint8_t{0});
        cache.term.clear();
    }
    const TermBits bits = term_bits(term);
    const std::u16string_view before = cache.term;
    const bool only_matches_can_change = !before.empty() && term.find(before) != std::u16string::npos;
    const bool only_others_can_change = before.empty() || before.find(term) != std::u16string_view::npos;

    // Kept between keystrokes: large buffers made and freed at every one
    // cost more than the work they hold (the program has one thread).
    static std::vector<std::size_t> tested, gained, lost;
    tested.clear();
    gained.clear();
    lost.clear();
    for (std::size_t i = 0; i < cache.items.size(); ++i) {
        const bool was = cache.matched[i] != 0;
        if (!((was && only_others_can_change) || (!was && only_matches_can_change))) tested.push_back(i);
    }
    // The texts tested lie scattered through the lowered texts: each is asked
    // for a few tests ahead, where its characters will be read.
    constexpr std::size_t kTestsAhead = 8;
    const bool reads_texts = !bits.decisive;
    for (std::size_t t = 0; t < tested.size(); ++t) {
        if (reads_texts && t + kTestsAhead < tested.size())
            prefetch(cache.lowered.data() + cache.lowered_starts[tested[t + kTestsAhead]]);
        const std::size_t i = tested[t];
        const bool was = cache.matched[i] != 0;
        if (contains(lowered_text(cache, i), cache.char_masks[i], term, bits) != was)
            (was ? lost : gained).push_back(i);
    }
    const std::uint32_t apply = ++state.apply_count;
    if (!gained.empty() || !lost.empty()) ++state.matches_generation;
    // The flags change first, then the texts whose flag changed are painted
    // in two batches: a text's look depends on its own flags only.
    static std::vector<ColoredItem> painted;
    painted.clear();
    for (const std::size_t i : lost) {
        matches.erase(cache.items[i]);
        cache.matched[i] = 0;
        painted.push_back({cache.items[i], cache.owners[i].first, cache.owners[i].second});
    }
    _repaint_search_texts(ctx, painted, false);
    painted.clear();
    const canvas::ItemCanvas& canvas = ctx.elements.canvas;
    matches.reserve(matches.size() + gained.size());
    constexpr std::size_t kAhead = 12;
    for (std::size_t g = 0; g < gained.size(); ++g) {
        if (g + kAhead < gained.size()) prefetch(canvas.item(cache.items[gained[g + kAhead]]));
        const std::size_t i = gained[g];
        // Only an item that shows a text is coloured, whatever its record holds.
        if (!text_item(canvas, cache.items[i])) continue;
        const auto [role, element] = cache.owners[i];
        matches.try_emplace(cache.items[i], SearchMatch{role, element, apply});
        cache.matched[i] = 1;
        painted.push_back({cache.items[i], role, element});
    }
    _repaint_search_texts(ctx, painted, true);
    cache.term = term;
    cache.matches_stamp = ++state.matches_changes;
    cache.match_count = matches.size();
    return true;
}

// Highlighting off: the flag down and every colour back.
void switch_off(InteractionContext& ctx) {
    ctx.session.search.search_highlight_active = false;
    _clear_search_highlights(ctx);
}

}  // namespace

std::uint64_t _search_char_mask(std::u16string_view lowered) {
    std::uint64_t mask = 0;
    for (const char16_t c : lowered) mask |= char_bit(c);
    return mask;
}

std::pmr::memory_resource* _search_match_memory() {
    // Never destroyed: a match list may outlive any other static. The pool
    // hands out a chunk's blocks in address order, so the entries of one
    // keystroke lie side by side. The program has one thread.
    static auto* const pool = new std::pmr::unsynchronized_pool_resource();
    return pool;
}

QString _search_term(const SearchState& state) { return state.search_text.trimmed(); }

bool _search_ui_running(const SearchState& state) {
    return state.search_highlight_active && !_search_term(state).isEmpty();
}

std::vector<ItemId> _collect_searchable_canvas_text_items(const Registries& registries,
                                                          const canvas::ItemCanvas& canvas) {
    std::vector<ItemId> items;
    std::unordered_set<ItemId> taken;
    for_each_searchable_item(registries, [&](ItemId id, TextKind, ItemRole, int, const QString*) {
        if (text_item(canvas, id) && taken.insert(id).second) items.push_back(id);
    });
    return items;
}

void _clear_search_highlights(InteractionContext& ctx) {
    unflag(ctx, [](const SearchMatch&) { return true; });
}

void _apply_search_highlights(InteractionContext& ctx) {
    SearchState& state = ctx.session.search;
    const QString term = state.search_highlight_text.trimmed();
    if (term.isEmpty() || !state.search_highlight_active) {
        _clear_search_highlights(ctx);
        return;
    }
    std::u16string lowered_term;
    append_lowered(lowered_term, term);
    if (apply_to_cached_texts(ctx, lowered_term)) return;

    // Equivalent to clearing and flagging afresh, but a text that stays a
    // match keeps its flag: a keystroke repaints only the texts whose flag
    // changes (and any whose colour something else changed meanwhile).
    canvas::ItemCanvas& canvas = ctx.elements.canvas;
    auto& matches_now = state.search_highlight_matches;
    const std::uint32_t apply = ++state.apply_count;
    ++state.matches_generation;
    SearchTextCache& last = state.text_cache;
    SearchTextCache next;
    next.items.reserve(last.items.size());
    next.lowered_starts.reserve(last.items.size() + 1);
    next.lowered.reserve(last.lowered.size());
    next.char_masks.reserve(last.items.size());
    const TermBits bits = term_bits(lowered_term);

    // The searchable items in order; the cache is compared place by place.
    std::vector<TextKind> kinds;
    std::vector<std::pair<ItemRole, int>> owners;
    // Each text: the record's string, or the canvas item's once it is read.
    std::vector<const QString*> texts;
    kinds.reserve(last.items.size());
    owners.reserve(last.items.size());
    texts.reserve(last.items.size());
    for_each_searchable_item(ctx.elements.registries,
                             [&](ItemId id, TextKind kind, ItemRole role, int element, const QString* text) {
                                 next.items.push_back(id);
                                 kinds.push_back(kind);
                                 owners.emplace_back(role, element);
                                 texts.push_back(text);
                             });
    const std::size_t count = next.items.size();
    next.kinds.reserve(count);
    for (const TextKind kind : kinds) next.kinds.push_back(static_cast<std::uint8_t>(kind));
    next.matched.assign(count, 0);
    const auto same_place = [&](std::size_t i) { return i < last.items.size() && last.items[i] == next.items[i]; };

    // Reading a text from the canvas is what a keystroke costs most: a box
    // text listed before at the same place is known without it. The other
    // canvas texts are looked up first, all at once, so that the memory reads
    // overlap.
    std::vector<const canvas::Item*> read(count, nullptr);
    for (std::size_t i = 0; i < count; ++i)
        if (kinds[i] == TextKind::shown || (kinds[i] == TextKind::box_field && !same_place(i)))
            if ((read[i] = text_item(canvas, next.items[i]))) texts[i] = &read[i]->options.text;

    next.texts.resize(count);
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < count; ++i) {
        const QString* text = texts[i];
        const bool known =
            same_place(i) && (kinds[i] == TextKind::box_field || (text && same_string(last.texts[i], *text)));
        const std::size_t start = next.lowered.size();
        next.lowered_starts.push_back(static_cast<std::uint32_t>(start));
        std::uint64_t mask = 0;
        if (known) {
            next.texts[i] = std::move(last.texts[i]);
            next.lowered.append(last.lowered, last.lowered_starts[i], last.lowered_starts[i + 1] - last.lowered_starts[i]);
            mask = last.char_masks[i];
        } else if (text) {
            if (i + 8 < count && texts[i + 8]) prefetch(texts[i + 8]->constData());
            // A shared copy: it keeps the string alive, so the same storage
            // seen next time is still this text.
            if (kinds[i] != TextKind::box_field) next.texts[i] = *text;
            mask = append_lowered(next.lowered, *text);
        }
        next.char_masks.push_back(mask);
        const std::u16string_view lowered(next.lowered.data() + start, next.lowered.size() - start);
        if (contains(lowered, mask, lowered_term, bits)) matches.push_back(i);
    }
    std::vector<ColoredItem> painted;
    painted.reserve(matches.size());
    for (const std::size_t i : matches) {
        const ItemId id = next.items[i];
        // Only an item that shows a text is coloured, whatever its record holds.
        if (!read[i] && !text_item(canvas, id)) continue;
        next.matched[i] = 1;
        const auto [role, element] = owners[i];
        matches_now.try_emplace(id, SearchMatch{role, element, apply}).first->second.seen_in_apply = apply;
        painted.push_back({id, role, element});
    }
    _repaint_search_texts(ctx, painted, true);
    next.lowered_starts.push_back(static_cast<std::uint32_t>(next.lowered.size()));
    next.owners = std::move(owners);
    next.term = std::move(lowered_term);
    // The quick path keeps one flag per place: an item listed twice needs this one.
    ItemId highest = 0;
    for (const ItemId id : next.items) highest = std::max(highest, id);
    std::vector<bool> listed(static_cast<std::size_t>(highest) + 1, false);
    next.complete = true;
    for (const ItemId id : next.items) {
        if (id < 0 || listed[static_cast<std::size_t>(id)]) {
            next.complete = false;
            break;
        }
        listed[static_cast<std::size_t>(id)] = true;
    }
    last = std::move(next);

    unflag(ctx, [apply](const SearchMatch& m) { return m.seen_in_apply != apply; });
    last.matches_stamp = state.matches_changes;
    last.match_count = matches_now.size();
}

void _start_text_search(InteractionContext& ctx) {
    SearchState& state = ctx.session.search;
    state.search_highlight_text = _search_term(state);
    state.search_highlight_active = !state.search_highlight_text.isEmpty();
    _apply_search_highlights(ctx);
}

void _stop_text_search(InteractionContext& ctx) {
    SearchState& state = ctx.session.search;
    state.search_highlight_text = _search_term(state);
    switch_off(ctx);
}

void _toggle_text_search(InteractionContext& ctx) {
    SearchState& state = ctx.session.search;
    if (_search_term(state).isEmpty()) {
        state.search_highlight_text.clear();
        switch_off(ctx);
    } else if (state.search_highlight_active) {
        _stop_text_search(ctx);
    } else {
        _start_text_search(ctx);
    }
}

void _on_search_text_changed(InteractionContext& ctx, const QString& text) {
    SearchState& state = ctx.session.search;
    state.search_text = text;
    state.search_highlight_text = _search_term(state);
    if (state.search_highlight_text.isEmpty()) {
        switch_off(ctx);
        return;
    }
    state.search_highlight_active = true;
    _apply_search_highlights(ctx);
}

void _refresh_search_highlights(InteractionContext& ctx) {
    SearchState& state = ctx.session.search;
    state.search_highlight_text = _search_term(state);
    if (state.search_highlight_text.isEmpty()) {
        switch_off(ctx);
        return;
    }
    if (state.search_highlight_active) _apply_search_highlights(ctx);
}

void _refresh_search_after_geometry_update(InteractionContext& ctx) {
    const SearchState& state = ctx.session.search;
    if (state.search_highlight_active && !_search_term(state).isEmpty()) _refresh_search_highlights(ctx);
}

void _refresh_search_for_elements(InteractionContext& ctx, std::span<const SearchElement> elements) {
    SearchState& state = ctx.session.search;
    if (elements.empty() || !state.search_highlight_active) return;
    const QString term = _search_term(state);
    if (term.isEmpty()) return;
    // A term the last apply did not see: only a full apply can tell.
    if (term != state.search_highlight_text) {
        _refresh_search_highlights(ctx);
        return;
    }
    std::u16string lowered_term;
    append_lowered(lowered_term, term);

    std::vector<std::uint64_t> keys;
    keys.reserve(elements.size());
    for (const SearchElement& e : elements) keys.push_back(element_key(e.kind, e.id));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    // The earlier matches of these elements are taken out; those that match
    // again go back below, the others are repainted without the flag (a gone
    // item is not painted at all).
    auto& matches = state.search_highlight_matches;
    auto& by_element = state.matches_by_element;
    if (state.matches_by_element_of != state.matches_generation || state.matches_by_element_count != matches.size()) {
        by_element.clear();
        for (const auto& [item, m] : matches)
            if (const std::optional<ElementKind> kind = kind_of_role(m.role))
                by_element[element_key(*kind, m.element_id)].push_back(item);
        state.matches_by_element_of = state.matches_generation;
    }
    std::vector<ColoredItem> earlier;
    for (const std::uint64_t key : keys) {
        const auto listed = by_element.find(key);
        if (listed == by_element.end()) continue;
        for (const ItemId item : listed->second)
            if (const auto it = matches.find(item); it != matches.end()) {
                earlier.push_back({item, it->second.role, it->second.element_id});
                matches.erase(it);
            }
        by_element.erase(listed);
    }

    // The same test as a full apply: the record's text where it has one, else
    // the text the item shows; only items that show a text.
    const canvas::ItemCanvas& canvas = ctx.elements.canvas;
    const std::uint32_t apply = state.apply_count;
    std::u16string lowered;
    std::vector<ColoredItem> found;
    for (const std::uint64_t key : keys) {
        const auto kind = static_cast<ElementKind>(key >> 32);
        const int id = static_cast<int>(static_cast<std::uint32_t>(key));
        for_each_searchable_item_of(ctx.elements.registries, kind, id,
                                    [&](ItemId item, TextKind, ItemRole role, int element, const QString* text) {
                                        const canvas::Item* shown = text_item(canvas, item);
                                        if (!shown) return;
                                        if (!text) text = &shown->options.text;
                                        lowered.clear();
                                        append_lowered(lowered, *text);
                                        if (lowered.empty() || lowered.find(lowered_term) == std::u16string::npos) return;
                                        if (matches.try_emplace(item, SearchMatch{role, element, apply}).second) {
                                            found.push_back({item, role, element});
                                            by_element[key].push_back(item);
                                        }
                                    });
    }
    state.matches_by_element_count = matches.size();
    ++state.matches_changes;
    _repaint_search_texts(ctx, found, true);
    std::erase_if(earlier, [&](const ColoredItem& item) { return matches.count(item.item) != 0; });
    _repaint_search_texts(ctx, earlier, false);
    // The text cache needs nothing: the next apply compares it place by place
    // and reads again every place whose item is new.
}

std::vector<SearchElement> _connectors_following_ports(const Registries& registries, const canvas::ItemCanvas& canvas,
                                                       std::span<const ItemId> ports) {
    std::vector<SearchElement> found;
    std::vector<ItemId> wave(ports.begin(), ports.end());
    std::unordered_set<ItemId> visited;
    std::unordered_set<int> taken;
    while (!wave.empty()) {
        std::vector<ItemId> next;
        for (const ItemId port : wave) {
            if (!visited.insert(port).second) continue;
            const PortRecord* record = registries.port_links.find(port);
            if (!record) continue;
            for (const DockedEnd& end : record->connectors) {
                if (!taken.insert(end.connector_id).second) continue;
                const ConnectorRecord* c = registries.connectors.find(end.connector_id);
                if (!c) continue;
                // A riding connector keeps its items and colours.
                if (!canvas.is_lifted(c->dict_connector_line_id))
                    found.push_back({ElementKind::connector, end.connector_id});
                for (const ItemId own : c->dict_connector_ports)
                    if (!visited.count(own)) next.push_back(own);
            }
        }
        wave = std::move(next);
    }
    return found;
}

void _reset_text_search(InteractionContext& ctx) {
    ctx.session.search.search_highlight_text.clear();
    switch_off(ctx);
    // The texts of the next document are all new.
    ctx.session.search.text_cache = SearchTextCache{};
}

}  // namespace zv
