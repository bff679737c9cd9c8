#include "canvas/item_canvas.h"

#include "canvas/display_layers.h"
#include "canvas/display_list.h"
#include "canvas/display_paint.h"
#include "canvas/display_tags.h"
#include "canvas/spatial_grid.h"
#include "canvas/spatial_shapes.h"
#include "canvas/text_state.h"

#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iostream>
#include <limits>
#include <span>
#include <utility>

namespace zv::canvas {

bool Item::has_tag(std::string_view tag) const { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

namespace {

constexpr std::uint32_t kNoEntry = std::numeric_limits<std::uint32_t>::max();

// One stored item with what is derived from it. Entries are reused after a
// deletion; ids are not. A deleted entry keeps its buffers (coordinates, text
// layout) so that the next item made in it allocates nothing:
// field layouts delete and recreate tens of thousands of texts at a time.
// What a move reads comes first, so that shifting an item touches the first
// two cache lines of its entry and not the options behind them: the extent,
// the text layout, and copies of the two options a move needs (kept by
// refresh_extent, through which every change of options passes).
struct Entry {
    QRectF bbox;  // drawn extent, whole pixels
    std::unique_ptr<detail::TextLines> text;  // made for the first text item in this entry
    bool live = false;
    bool lifted = false;              // coordinates and bbox relative to the lift
    bool hidden = false;              // options.hidden
    Anchor anchor = Anchor::Center;   // options.anchor
    Item item;
};

// Entries in blocks of a fixed number: an entry keeps its address as the
// store grows (Item pointers handed out stay valid), and neighbouring entries
// lie side by side instead of in an allocation each.
class EntryStore {
public:
    Entry& operator[](std::uint32_t e) { return blocks_[e >> kShift][e & kMask]; }
    const Entry& operator[](std::uint32_t e) const { return blocks_[e >> kShift][e & kMask]; }
    std::size_t size() const { return size_; }
    void emplace_back() {
        if ((size_ & kMask) == 0) blocks_.push_back(std::make_unique<Entry[]>(kBlock));
        ++size_;
    }

private:
    static constexpr unsigned kShift = 8;
    static constexpr std::size_t kBlock = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kBlock - 1;
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    std::size_t size_ = 0;
};

// Whether two colours are the same. Most comparisons meet a colour stored
// from the same value, whose bytes are the same: that answers without the
// library's comparison. Same bytes are the same colour in any case, so the
// answer is the library's (and a store of it would change nothing).
bool same_colour(const QColor& a, const QColor& b) {
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(QColor)) == 0 || a == b;
}

bool same_text(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// What an item's extent depends on besides its coordinates, taken before a
// change of options, so that a change of colours alone (the search recolours
// thousands of texts) is neither measured nor indexed again. The text is
// held, so that an edit of it in place makes a copy and shows as a change.
class ExtentInputs {
public:
    ExtentInputs(ItemType type, const ItemOptions& o)
        : type_(type), hidden_(o.hidden), anchor_(o.anchor), cap_(o.cap), outlined_(o.outline.isValid()),
          width_(o.width), start_(o.start), extent_(o.extent), wrap_width_(o.wrap_width) {
        if (type == ItemType::Text) {
            text_ = o.text;
            font_ = o.font;
        } else if (type == ItemType::Image) {
            image_size_ = o.image.deviceIndependentSize();
        }
    }
    // Whether the text's lines stay as they are.
    bool same_layout(const ItemOptions& o) const {
        return type_ != ItemType::Text || (o.wrap_width == wrap_width_ && o.font == font_ && same_text(o.text, text_));
    }
    bool same(const ItemOptions& o) const {
        if (o.hidden != hidden_) return false;
        switch (type_) {
        case ItemType::Text:
            return o.anchor == anchor_ && o.wrap_width == wrap_width_ && o.font == font_ && same_text(o.text, text_);
        case ItemType::Image: return o.anchor == anchor_ && o.image.deviceIndependentSize() == image_size_;
        case ItemType::Line: return o.width == width_ && o.cap == cap_;
        case ItemType::Arc:
            return o.width == width_ && o.outline.isValid() == outlined_ && o.start == start_ && o.extent == extent_;
        case ItemType::Rectangle:
        case ItemType::Oval:
        case ItemType::Polygon: break;
        }
        return o.width == width_ && o.outline.isValid() == outlined_;
    }

private:
    ItemType type_;
    bool hidden_;
    Anchor anchor_;
    Qt::PenCapStyle cap_;
    bool outlined_;
    double width_, start_, extent_, wrap_width_;
    QString text_;
    Font font_;
    QSizeF image_size_;
};

// Asks the processor to fetch memory that will be read soon.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

bool is_decimal_id(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const char* type_name(ItemType type) {
    switch (type) {
    case ItemType::Rectangle: return "rectangle";
    case ItemType::Oval: return "oval";
    case ItemType::Polygon: return "polygon";
    case ItemType::Line: return "line";
    case ItemType::Arc: return "arc";
    case ItemType::Text: return "text";
    case ItemType::Image: break;
    }
    return "image";
}

// Creating and moving items runs inside event handlers, where nothing may
// throw: a count that does not fit the type is refused with a console line.
bool check_coords(ItemType type, std::span<const double> coords) {
    const std::size_t n = coords.size();
    bool ok = n % 2 == 0;
    switch (type) {
    case ItemType::Rectangle:
    case ItemType::Oval:
    case ItemType::Arc: ok = n == 4; break;
    case ItemType::Polygon: ok = ok && n >= 6; break;
    case ItemType::Line: ok = ok && n >= 4; break;
    case ItemType::Text:
    case ItemType::Image: ok = n == 2; break;
    }
    if (!ok)
        std::cout << "⚠️ Falsche Anzahl Koordinaten für ein Canvas-Element: " << type_name(type) << ' ' << n
                  << std::endl;
    return ok;
}

// Both rectangles normalised; closed, so touching counts.
bool meets(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// Extents in the store are normalised, so they unite and clip without the
// general helpers' normalising, which shows in passes over many items.
QRectF unite_extents(const QRectF& a, const QRectF& b) {
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

// Shifts every point of a coordinate list.
void translate_coords(std::vector<double>& c, double dx, double dy) {
    for (std::size_t i = 0; i + 1 < c.size(); i += 2) {
        c[i] += dx;
        c[i + 1] += dy;
    }
}

QRectF clip_extent(const QRectF& a, const QRectF& b) {
    return QRectF(QPointF(std::max(a.left(), b.left()), std::max(a.top(), b.top())),
                  QPointF(std::min(a.right(), b.right()), std::min(a.bottom(), b.bottom())));
}

}  // namespace

struct ItemCanvas::Impl {
    EntryStore entries;
    std::vector<std::uint32_t> free_entries;
    std::vector<std::uint32_t> entry_of_id{kNoEntry};  // by id; id 0 is never given
    detail::TagIndex tags;
    std::vector<detail::TagLayers> tag_layers;  // by tag id
    detail::LayerKeys layers;
    detail::DisplayList display;
    detail::SpatialGrid grid;
    bool layering_requested = false;
    std::function<void(const QRectF&)> listener;
    // While changes are held, their areas are united and reported once.
    int held_changes = 0;
    mutable std::optional<QRectF> held_area;
    std::vector<const detail::TagLayers*> layers_scratch;
    std::vector<detail::TagIndex::TagId> last_tags;  // of the item made last, by place
    std::vector<detail::TagIndex::TagId> tags_scratch;

    // The lifted items (see ItemCanvas::lift) keep coordinates and extents
    // relative to the lift's offset, in a grid of their own, so that moving
    // the lift moves none of them. An entry deleted or reused since it was
    // lifted stays listed with its flag cleared.
    struct Lift {
        std::vector<std::uint32_t> entries;
        QPointF offset;
        detail::SpatialGrid grid;
        std::optional<QRectF> extent;  // of its visible items, relative; only grows
    } lift;

    detail::SpatialGrid& grid_of(const Entry& entry) { return entry.lifted ? lift.grid : grid; }
    // Where an entry is drawn.
    QRectF extent(const Entry& entry) const { return entry.lifted ? entry.bbox.translated(lift.offset) : entry.bbox; }
    // Calls visit(e) for every entry whose cells may meet `area`, lifted or not.
    template <class Visit>
    void visit(const QRectF& area, Visit&& visit) const {
        grid.visit(area, visit);
        if (!lift.entries.empty()) lift.grid.visit(area.translated(-lift.offset), visit);
    }
    void lift_entry(std::uint32_t e);
    void set_lift_down();
    void grow_lift_extent(const Entry& entry) {
        if (entry.lifted && !entry.hidden) lift.extent = lift.extent ? unite_extents(*lift.extent, entry.bbox) : entry.bbox;
    }

    Entry* find(ItemId id) {
        if (id <= 0 || static_cast<std::size_t>(id) >= entry_of_id.size()) return nullptr;
        const std::uint32_t e = entry_of_id[id];
        return e == kNoEntry ? nullptr : &entries[e];
    }
    std::uint32_t entry_index(ItemId id) const {
        return id > 0 && static_cast<std::size_t>(id) < entry_of_id.size() ? entry_of_id[id] : kNoEntry;
    }

    ItemId create(ItemType type, std::span<const double> coords, ItemOptions&& options,
                  std::vector<std::string>&& tag_list);
    ItemId create(ItemType type, std::span<const double> coords, ItemOptions&& options, detail::TagSet* set);
    std::uint32_t place_new(ItemType type, std::span<const double> coords, ItemOptions&& options);
    ItemId show_new(std::uint32_t e);
    void share_tags(std::uint32_t e, detail::TagSet* set);
    std::uint32_t take_entry();
    void set_tags(std::uint32_t e, std::vector<std::string>&& tag_list);
    void erase(std::uint32_t e);
    void erase_unindexed(std::uint32_t e);
    void erase_many(const std::vector<std::uint32_t>& list);
    void erase_all();
    void release_item(Entry& entry);
    detail::TagSet* tag_set(const Entry& entry) const {
        // Every list an entry holds comes from the index, as a set.
        return const_cast<detail::TagSet*>(static_cast<const detail::TagSet*>(entry.item.tags.data()));
    }
    void set_tag_set(std::uint32_t e, detail::TagSet* set, bool made);
    void change_options(std::uint32_t e, const std::function<void(ItemOptions&)>& change);

    // `relayout`: the text's lines are made again from its options.
    void refresh_extent(Entry& entry, bool relayout);
    void changed(std::uint32_t e, const QRectF& old_bbox, bool was_visible, bool relayout);
    void shift_extent(Entry& entry);
    void shift(std::uint32_t e, double dx, double dy, std::optional<QRectF>& dirty);
    void prefetch_entry(std::uint32_t e) const {
        // The two cache lines a move reads (see Entry).
        const char* entry = reinterpret_cast<const char*>(&entries[e]);
        prefetch(entry);
        prefetch(entry + 64);
        grid.prefetch(e);
    }
    void notify(const QRectF& area) const {
        if (!listener) return;
        if (held_changes > 0) {
            held_area = held_area ? unite_extents(*held_area, area) : area;
            return;
        }
        listener(area);
    }

    void add_tag(std::uint32_t e, const std::string& tag);
    detail::TagIndex::TagId intern_tag(std::string_view tag,
                                       detail::TagIndex::TagId guess = detail::TagIndex::kNoTag);
    std::uint32_t layer_key_of(std::uint32_t e);
    void refresh_layer_key(std::uint32_t e) { display.set_layer_key(e, layer_key_of(e)); }

    std::vector<std::uint32_t> resolve(std::string_view tag_or_id) const;
    std::vector<std::uint32_t> in_stacking_order(std::vector<std::uint32_t> list) const;
    std::vector<std::uint32_t> visible_in(const QRectF& area) const;
    std::vector<ItemId> ids_of(const std::vector<std::uint32_t>& list) const;

    void flush_layering();
    std::optional<QRectF> visible_extent(const std::vector<std::uint32_t>& list) const;
};

ItemId ItemCanvas::Impl::create(ItemType type, std::span<const double> coords, ItemOptions&& options,
                                std::vector<std::string>&& tag_list) {
    if (!check_coords(type, coords)) return 0;
    const std::uint32_t e = place_new(type, coords, std::move(options));
    set_tags(e, std::move(tag_list));
    return show_new(e);
}

ItemId ItemCanvas::Impl::create(ItemType type, std::span<const double> coords, ItemOptions&& options,
                                detail::TagSet* set) {
    if (!check_coords(type, coords)) return 0;
    const std::uint32_t e = place_new(type, coords, std::move(options));
    share_tags(e, set);
    return show_new(e);
}

// A new item in an entry of its own, measured; not yet stacked or indexed.
std::uint32_t ItemCanvas::Impl::place_new(ItemType type, std::span<const double> coords, ItemOptions&& options) {
    const std::uint32_t e = take_entry();
    const ItemId id = static_cast<ItemId>(entry_of_id.size());
    entry_of_id.push_back(e);

    Entry& entry = entries[e];
    entry.live = true;
    entry.item.id = id;
    entry.item.type = type;
    entry.item.coords.assign(coords.begin(), coords.end());
    entry.item.options = std::move(options);
    refresh_extent(entry, true);
    return e;
}

// The new item goes on top and into the index.
ItemId ItemCanvas::Impl::show_new(std::uint32_t e) {
    const Entry& entry = entries[e];
    display.push_top(e, layer_key_of(e));
    grid.insert(e, entry.bbox);
    if (!entry.item.options.hidden) notify(entry.bbox);
    return entry.item.id;
}

// The new item carries a set another item holds: its layer key is known and
// only the tags' member lists learn of the item.
void ItemCanvas::Impl::share_tags(std::uint32_t e, detail::TagSet* set) {
    if (!set) return;
    tags.share(set);
    set_tag_set(e, set, false);
    const ItemId id = entries[e].item.id;
    for (const auto tag : set->ids) tags.add(tag, id, [this](ItemId other) { return entry_index(other) != kNoEntry; });
}

std::uint32_t ItemCanvas::Impl::take_entry() {
    if (free_entries.empty()) {
        entries.emplace_back();
        return static_cast<std::uint32_t>(entries.size() - 1);
    }
    const std::uint32_t e = free_entries.back();
    free_entries.pop_back();
    return e;
}

// The tags of a new item, without repeats, as the shared list of them. The
// previous item's tags are the guesses for the interning.
void ItemCanvas::Impl::set_tags(std::uint32_t e, std::vector<std::string>&& tag_list) {
    std::vector<detail::TagIndex::TagId>& ids = tags_scratch;
    ids.clear();
    for (std::size_t i = 0; i < tag_list.size(); ++i) {
        if (i >= last_tags.size()) last_tags.resize(i + 1, detail::TagIndex::kNoTag);
        const auto id = intern_tag(tag_list[i], last_tags[i]);
        last_tags[i] = id;
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    bool made = false;
    detail::TagSet* set = tags.acquire(ids, &made);
    set_tag_set(e, set, made);
    const ItemId id = entries[e].item.id;
    for (const auto tag : ids) tags.add(tag, id, [this](ItemId other) { return entry_index(other) != kNoEntry; });
}

// The entry carries `set` from now on; a new set gets its layer key.
void ItemCanvas::Impl::set_tag_set(std::uint32_t e, detail::TagSet* set, bool made) {
    if (set && made) {
        layers_scratch.clear();
        for (const auto tag : set->ids) layers_scratch.push_back(&tag_layers[tag]);
        set->layer_key = layers.key_of(layers_scratch);
    }
    entries[e].item.tags = TagList(set);
}

void ItemCanvas::Impl::erase(std::uint32_t e) {
    Entry& entry = entries[e];
    if (!entry.item.options.hidden) notify(extent(entry));
    grid_of(entry).remove(e);
    erase_unindexed(e);
}

// Everything of erase but the spatial index and the repaint request. The
// tags' lists keep the id until they are swept.
void ItemCanvas::Impl::erase_unindexed(std::uint32_t e) {
    Entry& entry = entries[e];
    if (detail::TagSet* set = tag_set(entry)) {
        for (const auto tag : set->ids) tags.forget(tag);
        tags.release(set);
    }
    display.remove(e);
    release_item(entry);
    free_entries.push_back(e);
}

// The entry no longer holds an item.
void ItemCanvas::Impl::release_item(Entry& entry) {
    entry.lifted = false;
    entry_of_id[entry.item.id] = kNoEntry;
    entry.live = false;
    entry.item.tags = TagList();
    entry.item.options = ItemOptions{};  // lets go of its text and image
    if (entry.text) detail::release(*entry.text);
}

// Every item goes (a diagram replaced by another): one sweep over the
// entries and the indexes are emptied whole, not item by item.
void ItemCanvas::Impl::erase_all() {
    std::optional<QRectF> dirty;
    free_entries.clear();
    for (std::uint32_t e = static_cast<std::uint32_t>(entries.size()); e-- > 0;) {
        Entry& entry = entries[e];
        free_entries.push_back(e);  // the lowest entry is taken first
        if (!entry.live) continue;
        if (!entry.hidden) {
            const QRectF area = extent(entry);
            dirty = dirty ? unite_extents(*dirty, area) : area;
        }
        release_item(entry);
    }
    tags.clear_items();
    display.clear();
    grid.clear();
    lift.grid.clear();
    lift.entries.clear();
    lift.offset = QPointF();
    lift.extent.reset();
    if (dirty) notify(*dirty);
}

// Many items at once (the grid's lines): one sweep of each spatial index and
// one repaint request for all of them.
void ItemCanvas::Impl::erase_many(const std::vector<std::uint32_t>& list) {
    std::vector<std::uint32_t> ground, lifted;
    std::optional<QRectF> dirty;
    for (std::uint32_t e : list) {
        const Entry& entry = entries[e];
        (entry.lifted ? lifted : ground).push_back(e);
        if (entry.item.options.hidden) continue;
        const QRectF area = extent(entry);
        dirty = dirty ? unite_extents(*dirty, area) : area;
    }
    grid.remove_many(ground);
    lift.grid.remove_many(lifted);
    for (std::uint32_t e : list) erase_unindexed(e);
    if (dirty) notify(*dirty);
}

void ItemCanvas::Impl::refresh_extent(Entry& entry, bool relayout) {
    const Item& item = entry.item;
    const ItemOptions& o = item.options;
    entry.hidden = o.hidden;
    entry.anchor = o.anchor;
    const QPointF at = item.coords.size() >= 2 ? QPointF(item.coords[0], item.coords[1]) : QPointF();
    switch (item.type) {
    case ItemType::Text: {
        if (!entry.text) {
            entry.text = std::make_unique<detail::TextLines>();
            relayout = true;
        }
        detail::TextLines& text = *entry.text;
        if (relayout) detail::lay_out_text(text, o);
        const QSizeF size(text.width, text.height);
        text.top_left = detail::anchor_top_left(o.anchor, at, size);
        entry.bbox = detail::round_outward(QRectF(text.top_left, size));
        break;
    }
    case ItemType::Image:
        entry.bbox = QRectF(detail::image_top_left(item), o.image.deviceIndependentSize());
        break;
    default: entry.bbox = detail::shape_bbox(item); break;
    }
}

// After a move only: a text keeps its lines, so only its place is computed
// again; shapes and images take the cheap way of refresh_extent anyway.
void ItemCanvas::Impl::shift_extent(Entry& entry) {
    if (entry.item.type != ItemType::Text || !entry.text) {
        refresh_extent(entry, false);
        return;
    }
    detail::TextLines& text = *entry.text;
    const auto& c = entry.item.coords;
    const QPointF at = c.size() >= 2 ? QPointF(c[0], c[1]) : QPointF();
    const QSizeF size(text.width, text.height);
    text.top_left = detail::anchor_top_left(entry.anchor, at, size);
    entry.bbox = detail::round_outward(QRectF(text.top_left, size));
}

// After a change of coordinates or options: re-index and report the area.
void ItemCanvas::Impl::changed(std::uint32_t e, const QRectF& old_bbox, bool was_visible, bool relayout) {
    Entry& entry = entries[e];
    refresh_extent(entry, relayout);
    grid_of(entry).update(e, entry.bbox);
    grow_lift_extent(entry);
    const bool visible = !entry.item.options.hidden;
    const QRectF now = extent(entry);
    if (was_visible && visible) notify(unite_extents(old_bbox, now));
    else if (was_visible) notify(old_bbox);
    else if (visible) notify(now);
}

detail::TagIndex::TagId ItemCanvas::Impl::intern_tag(std::string_view tag, detail::TagIndex::TagId guess) {
    bool added = false;
    const auto id = tags.intern(tag, &added, guess);
    if (added) tag_layers.push_back(layers.layers_of(tag));
    return id;
}

void ItemCanvas::Impl::add_tag(std::uint32_t e, const std::string& tag) {
    Entry& entry = entries[e];
    if (entry.item.has_tag(tag)) return;
    const auto id = intern_tag(tag);
    bool made = false;
    detail::TagSet* set = tags.with_tag(tag_set(entry), id, &made);
    set_tag_set(e, set, made);
    tags.add(id, entry.item.id, [this](ItemId other) { return entry_index(other) != kNoEntry; });
}

std::uint32_t ItemCanvas::Impl::layer_key_of(std::uint32_t e) {
    const detail::TagSet* set = tag_set(entries[e]);
    return set ? set->layer_key : 0;
}

std::vector<std::uint32_t> ItemCanvas::Impl::resolve(std::string_view tag_or_id) const {
    if (tag_or_id == "all") {
        std::vector<std::uint32_t> all;
        all.reserve(display.size());
        display.for_each([&](std::uint32_t e) { all.push_back(e); });
        return all;
    }
    if (is_decimal_id(tag_or_id)) {
        ItemId id = 0;
        const auto [end, error] = std::from_chars(tag_or_id.data(), tag_or_id.data() + tag_or_id.size(), id);
        if (error != std::errc() || end != tag_or_id.data() + tag_or_id.size()) return {};
        const std::uint32_t e = entry_index(id);
        return e == kNoEntry ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{e};
    }
    const auto tag = tags.find(tag_or_id);
    if (!tag) return {};
    std::vector<std::uint32_t> found;
    found.reserve(tags.live_count(*tag));
    for (const ItemId id : tags.members(*tag))
        if (const std::uint32_t e = entry_index(id); e != kNoEntry) found.push_back(e);
    return found;
}

std::vector<std::uint32_t> ItemCanvas::Impl::in_stacking_order(std::vector<std::uint32_t> list) const {
    std::sort(list.begin(), list.end(),
              [this](std::uint32_t a, std::uint32_t b) { return display.position(a) < display.position(b); });
    return list;
}

std::vector<std::uint32_t> ItemCanvas::Impl::visible_in(const QRectF& area) const {
    const QRectF q = area.normalized();
    std::vector<std::uint32_t> found;
    visit(q, [&](std::uint32_t e) {
        const Entry& entry = entries[e];
        if (!entry.item.options.hidden && meets(extent(entry), q)) found.push_back(e);
    });
    return in_stacking_order(std::move(found));
}

std::vector<ItemId> ItemCanvas::Impl::ids_of(const std::vector<std::uint32_t>& list) const {
    std::vector<ItemId> ids;
    ids.reserve(list.size());
    for (std::uint32_t e : list) ids.push_back(entries[e].item.id);
    return ids;
}

std::optional<QRectF> ItemCanvas::Impl::visible_extent(const std::vector<std::uint32_t>& list) const {
    std::optional<QRectF> extent;
    for (std::uint32_t e : list) {
        const Entry& entry = entries[e];
        if (entry.item.options.hidden) continue;
        const QRectF drawn = this->extent(entry);
        extent = extent ? unite_extents(*extent, drawn) : drawn;
    }
    return extent;
}

// The pass reports only where something can look different: where an item
// it moved meets an item the two changed places with. Every such pair holds
// a moved item, and after a drag those are a box's few new texts, so the
// pairs are found through the spatial index around them. When very many
// items move (a re-layout of everything), their extent is reported instead.
void ItemCanvas::Impl::flush_layering() {
    if (!layering_requested) return;
    layering_requested = false;
    const std::vector<std::uint32_t>& moving = display.collect_out_of_place();
    if (moving.empty()) return;
    if (!listener) {
        display.place_out_of_place(layers.ranks());
        return;
    }
    constexpr std::size_t kFewMoved = 256;
    std::optional<QRectF> area;
    if (moving.size() > kFewMoved) {
        area = visible_extent(moving);
        display.place_out_of_place(layers.ranks());
    } else {
        struct Pair {
            std::uint32_t moved, other;
            bool below;  // the moved item below the other before the pass
        };
        std::vector<Pair> pairs;
        for (const std::uint32_t m : moving) {
            const Entry& entry = entries[m];
            if (entry.item.options.hidden) continue;
            const QRectF at = extent(entry);
            visit(at, [&](std::uint32_t e) {
                const Entry& other = entries[e];
                if (e == m || other.item.options.hidden || !meets(extent(other), at)) return;
                pairs.push_back({m, e, display.position(m) < display.position(e)});
            });
        }
        display.place_out_of_place(layers.ranks());
        for (const Pair& p : pairs) {
            if ((display.position(p.moved) < display.position(p.other)) == p.below) continue;
            const QRectF part = clip_extent(extent(entries[p.moved]), extent(entries[p.other]));
            area = area ? unite_extents(*area, part) : part;
        }
    }
    if (area) notify(*area);
}

ItemCanvas::ItemCanvas() : d(std::make_unique<Impl>()) {}
ItemCanvas::~ItemCanvas() = default;

ItemId ItemCanvas::create_rectangle(double x1, double y1, double x2, double y2, ItemOptions options,
                                    std::vector<std::string> tags) {
    const double c[] = {x1, y1, x2, y2};
    return d->create(ItemType::Rectangle, c, std::move(options), std::move(tags));
}

ItemId ItemCanvas::create_oval(double x1, double y1, double x2, double y2, ItemOptions options,
                               std::vector<std::string> tags) {
    const double c[] = {x1, y1, x2, y2};
    return d->create(ItemType::Oval, c, std::move(options), std::move(tags));
}

ItemId ItemCanvas::create_polygon(std::vector<double> coords, ItemOptions options, std::vector<std::string> tags) {
    return d->create(ItemType::Polygon, coords, std::move(options), std::move(tags));
}

ItemId ItemCanvas::create_line(std::vector<double> coords, ItemOptions options, std::vector<std::string> tags) {
    return d->create(ItemType::Line, coords, std::move(options), std::move(tags));
}

std::vector<ItemId> ItemCanvas::create_lines(std::span<const std::array<double, 4>> segments,
                                             const ItemOptions& options, std::vector<std::string> tags) {
    std::vector<ItemId> ids;
    if (segments.empty()) return ids;
    ids.reserve(segments.size());
    const HeldChanges held(*this);
    ids.push_back(d->create(ItemType::Line, segments.front(), ItemOptions(options), std::move(tags)));
    detail::TagSet* set = d->tag_set(d->entries[d->entry_index(ids.front())]);
    for (const auto& segment : segments.subspan(1))
        ids.push_back(d->create(ItemType::Line, segment, ItemOptions(options), set));
    return ids;
}

ItemId ItemCanvas::create_arc(double x1, double y1, double x2, double y2, ItemOptions options,
                              std::vector<std::string> tags) {
    const double c[] = {x1, y1, x2, y2};
    return d->create(ItemType::Arc, c, std::move(options), std::move(tags));
}

ItemId ItemCanvas::create_text(double x, double y, ItemOptions options, std::vector<std::string> tags) {
    const double c[] = {x, y};
    return d->create(ItemType::Text, c, std::move(options), std::move(tags));
}

ItemId ItemCanvas::create_text_sharing(double x, double y, ItemOptions options, const TagList& tags) {
    const double c[] = {x, y};
    if (!d->tags.owns(tags.data()))
        return d->create(ItemType::Text, c, std::move(options), std::vector<std::string>(tags.names()));
    auto* set = const_cast<detail::TagSet*>(static_cast<const detail::TagSet*>(tags.data()));
    return d->create(ItemType::Text, c, std::move(options), set);
}

ItemId ItemCanvas::create_image(double x, double y, ItemOptions options, std::vector<std::string> tags) {
    const double c[] = {x, y};
    return d->create(ItemType::Image, c, std::move(options), std::move(tags));
}

bool ItemCanvas::exists(ItemId id) const { return d->find(id) != nullptr; }

const Item* ItemCanvas::item(ItemId id) const {
    const Entry* entry = d->find(id);
    return entry ? &entry->item : nullptr;
}

std::vector<ItemId> ItemCanvas::find_withtag(std::string_view tag_or_id) const {
    d->flush_layering();
    return d->ids_of(d->in_stacking_order(d->resolve(tag_or_id)));
}

std::vector<ItemId> ItemCanvas::find_all() const { return find_withtag("all"); }

std::vector<ItemId> ItemCanvas::find_overlapping(double x1, double y1, double x2, double y2) const {
    d->flush_layering();
    const QRectF q = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    std::vector<std::pair<std::uint64_t, ItemId>> hits;
    // A lifted item's shape is relative to the lift: so is the query it meets.
    const QRectF lifted_q = q.translated(-d->lift.offset);
    d->visit(q, [&](std::uint32_t e) {
        const Entry& entry = d->entries[e];
        const Item& item = entry.item;
        const QRectF& own_q = entry.lifted ? lifted_q : q;
        if (item.options.hidden || !meets(entry.bbox, own_q)) return;
        const bool boxed = item.type == ItemType::Text || item.type == ItemType::Image;
        if (boxed || detail::shape_meets(item, own_q)) hits.emplace_back(d->display.position(e), item.id);
    });
    std::sort(hits.begin(), hits.end());
    std::vector<ItemId> ids;
    ids.reserve(hits.size());
    for (const auto& hit : hits) ids.push_back(hit.second);
    return ids;
}

const std::vector<std::string>& ItemCanvas::gettags(ItemId id) const {
    static const std::vector<std::string> none;
    const Entry* entry = d->find(id);
    return entry ? entry->item.tags.names() : none;
}

std::optional<QRectF> ItemCanvas::bbox(ItemId id) const {
    const Entry* entry = d->find(id);
    if (!entry || entry->item.options.hidden) return std::nullopt;
    return d->extent(*entry);
}

std::optional<QRectF> ItemCanvas::bbox(std::string_view tag_or_id) const {
    return d->visible_extent(d->resolve(tag_or_id));
}

std::vector<double> ItemCanvas::coords(ItemId id) const {
    const Entry* entry = d->find(id);
    if (!entry) return {};
    std::vector<double> c = entry->item.coords;
    if (entry->lifted) translate_coords(c, d->lift.offset.x(), d->lift.offset.y());
    return c;
}

void ItemCanvas::set_coords(ItemId id, std::vector<double> coords) {
    const std::uint32_t e = d->entry_index(id);
    if (e == kNoEntry) return;
    Entry& entry = d->entries[e];
    if (!check_coords(entry.item.type, coords)) return;
    const QRectF old = d->extent(entry);
    if (entry.lifted) translate_coords(coords, -d->lift.offset.x(), -d->lift.offset.y());
    entry.item.coords = std::move(coords);
    d->changed(e, old, !entry.item.options.hidden, false);
}

void ItemCanvas::reconfigure(ItemId id, std::span<const double> coords,
                             const std::function<void(ItemOptions&)>& change) {
    const std::uint32_t e = d->entry_index(id);
    if (e == kNoEntry) return;
    Entry& entry = d->entries[e];
    if (!check_coords(entry.item.type, coords)) return;
    const QRectF old = d->extent(entry);
    const bool was_visible = !entry.item.options.hidden;
    const ExtentInputs before(entry.item.type, entry.item.options);
    entry.item.coords.assign(coords.begin(), coords.end());
    if (entry.lifted) translate_coords(entry.item.coords, -d->lift.offset.x(), -d->lift.offset.y());
    change(entry.item.options);
    d->changed(e, old, was_visible, !before.same_layout(entry.item.options));
}

void ItemCanvas::itemconfigure(ItemId id, const std::function<void(ItemOptions&)>& change) {
    const std::uint32_t e = d->entry_index(id);
    if (e != kNoEntry) d->change_options(e, change);
}

// A change that leaves what the extent depends on as it was (colours) is
// only reported; any other is measured and indexed again.
void ItemCanvas::Impl::change_options(std::uint32_t e, const std::function<void(ItemOptions&)>& change) {
    Entry& entry = entries[e];
    const QRectF old = extent(entry);
    const bool was_visible = !entry.item.options.hidden;
    const ExtentInputs before(entry.item.type, entry.item.options);
    change(entry.item.options);
    if (!before.same(entry.item.options)) {
        changed(e, old, was_visible, !before.same_layout(entry.item.options));
        return;
    }
    if (was_visible) notify(old);
}

void ItemCanvas::set_fill(ItemId id, const QColor& fill) {
    Entry* entry = d->find(id);
    if (!entry || same_colour(entry->item.options.fill, fill)) return;
    entry->item.options.fill = fill;
    if (!entry->item.options.hidden) d->notify(d->extent(*entry));
}

void ItemCanvas::itemconfigure(std::string_view tag_or_id, const std::function<void(ItemOptions&)>& change) {
    for (std::uint32_t e : d->resolve(tag_or_id)) d->change_options(e, change);
}

void ItemCanvas::add_tag(ItemId id, const std::string& tag) {
    const std::uint32_t e = d->entry_index(id);
    if (e == kNoEntry) return;
    d->add_tag(e, tag);
    d->refresh_layer_key(e);
}

void ItemCanvas::remove_tag(ItemId id, const std::string& tag) {
    const std::uint32_t e = d->entry_index(id);
    if (e == kNoEntry) return;
    Entry& entry = d->entries[e];
    if (!entry.item.has_tag(tag)) return;
    const auto tag_id = d->tags.find(tag);
    if (!tag_id) return;
    bool made = false;
    detail::TagSet* set = d->tags.without_tag(d->tag_set(entry), *tag_id, &made);
    d->set_tag_set(e, set, made);
    d->tags.remove(*tag_id, entry.item.id);
    d->refresh_layer_key(e);
}

// Shifts one entry and re-indexes it; the area to repaint (old and new
// place) is added to `dirty` when the item is visible.
void ItemCanvas::Impl::shift(std::uint32_t e, double dx, double dy, std::optional<QRectF>& dirty) {
    Entry& entry = entries[e];
    const QRectF old = entry.bbox;
    translate_coords(entry.item.coords, dx, dy);
    shift_extent(entry);
    grid_of(entry).update(e, entry.bbox);
    grow_lift_extent(entry);
    if (entry.hidden) return;
    QRectF area = unite_extents(old, entry.bbox);
    if (entry.lifted) area.translate(lift.offset);
    dirty = dirty ? unite_extents(*dirty, area) : area;
}

void ItemCanvas::move(ItemId id, double dx, double dy) {
    const std::uint32_t e = d->entry_index(id);
    if (e == kNoEntry) return;
    std::optional<QRectF> dirty;
    d->shift(e, dx, dy, dirty);
    if (dirty) d->notify(*dirty);
}

// An element's items move together: one repaint request for all of them.
void ItemCanvas::move(std::string_view tag_or_id, double dx, double dy) {
    std::optional<QRectF> dirty;
    const std::vector<std::uint32_t> members = d->resolve(tag_or_id);
    // An element's items lie scattered in the store (field texts are made
    // again on every layout), so a group drag waits on memory more than it
    // computes. Fetching the entries a few items ahead, and their coordinates
    // once the entries are in, lets those waits overlap.
    constexpr std::size_t entries_ahead = 8;
    constexpr std::size_t coords_ahead = 4;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + entries_ahead < members.size()) d->prefetch_entry(members[i + entries_ahead]);
        if (i + coords_ahead < members.size()) {
            const Entry& soon = d->entries[members[i + coords_ahead]];
            prefetch(soon.item.coords.data());
            prefetch(soon.text.get());
        }
        d->shift(members[i], dx, dy, dirty);
    }
    if (dirty) d->notify(*dirty);
}

void ItemCanvas::delete_item(ItemId id) {
    const std::uint32_t e = d->entry_index(id);
    if (e != kNoEntry) d->erase(e);
}

void ItemCanvas::delete_tag(std::string_view tag_or_id) {
    if (tag_or_id == "all") {
        d->erase_all();
        return;
    }
    const std::vector<std::uint32_t> list = d->resolve(tag_or_id);
    if (!list.empty() && list.size() == d->display.size()) {
        d->erase_all();
        return;
    }
    // Below this a sweep of the cells costs more than the searches it saves.
    constexpr std::size_t bulk = 64;
    if (list.size() >= bulk) {
        d->erase_many(list);
        return;
    }
    for (std::uint32_t e : list) d->erase(e);
}

void ItemCanvas::tag_raise(std::string_view tag_or_id) {
    d->flush_layering();
    const auto list = d->in_stacking_order(d->resolve(tag_or_id));
    if (list.empty()) return;
    d->display.raise(list);
    if (const auto area = d->visible_extent(list)) d->notify(*area);
}

void ItemCanvas::tag_lower(std::string_view tag_or_id) {
    d->flush_layering();
    const auto list = d->in_stacking_order(d->resolve(tag_or_id));
    if (list.empty()) return;
    d->display.lower(list);
    if (const auto area = d->visible_extent(list)) d->notify(*area);
}

void ItemCanvas::restack_as_new(ItemId id) {
    const std::uint32_t e = d->entry_index(id);
    if (e == kNoEntry) return;
    d->display.raise_one(e);
    const Entry& entry = d->entries[e];
    if (!entry.item.options.hidden) d->notify(d->extent(entry));
}

void ItemCanvas::set_layer_rule(LayerRule rule) {
    d->layers.set_rule(rule);
    d->display.forget_order();
    d->tag_layers.clear();
    for (detail::TagIndex::TagId tag = 0; tag < d->tags.tag_count(); ++tag)
        d->tag_layers.push_back(d->layers.layers_of(d->tags.name(tag)));
    d->tags.for_each_set([&](detail::TagSet& set) {
        d->layers_scratch.clear();
        for (const auto tag : set.ids) d->layers_scratch.push_back(&d->tag_layers[tag]);
        set.layer_key = d->layers.key_of(d->layers_scratch);
    });
    for (std::uint32_t e = 0; e < d->entries.size(); ++e)
        if (d->entries[e].live) d->refresh_layer_key(e);
}

void ItemCanvas::request_layering() { d->layering_requested = true; }

void ItemCanvas::apply_layering_now() { d->flush_layering(); }

std::vector<const Item*> ItemCanvas::visible_items(const QRectF& area) const {
    // Its callers read the items' coordinates, which are true only on the ground.
    d->set_lift_down();
    d->flush_layering();
    std::vector<const Item*> items;
    for (std::uint32_t e : d->visible_in(area)) items.push_back(&d->entries[e].item);
    return items;
}

void ItemCanvas::paint(QPainter& painter, const QRectF& area) const {
    d->flush_layering();
    painter.save();
    detail::ItemPainter items(painter);
    const QPointF lift = d->lift.offset;
    for (std::uint32_t e : d->visible_in(area)) {
        const Entry& entry = d->entries[e];
        if (!entry.lifted) {
            items.paint(entry.item, entry.text.get());
            continue;
        }
        painter.translate(lift);
        items.paint(entry.item, entry.text.get());
        painter.translate(-lift);
    }
    painter.restore();
}

void ItemCanvas::hold_changes() { ++d->held_changes; }

void ItemCanvas::release_changes() {
    if (d->held_changes == 0 || --d->held_changes > 0) return;
    if (const std::optional<QRectF> area = std::exchange(d->held_area, std::nullopt)) d->notify(*area);
}

void ItemCanvas::set_change_listener(std::function<void(const QRectF& area)> listener) {
    d->listener = std::move(listener);
}

std::size_t ItemCanvas::item_count() const { return d->display.size(); }

// Takes the entry out of the ground grid into the lift's, relative to the
// offset; it is drawn where it was.
void ItemCanvas::Impl::lift_entry(std::uint32_t e) {
    Entry& entry = entries[e];
    if (!entry.live || entry.lifted) return;
    grid.remove(e);
    if (!lift.offset.isNull()) {
        translate_coords(entry.item.coords, -lift.offset.x(), -lift.offset.y());
        shift_extent(entry);
    }
    entry.lifted = true;
    lift.grid.insert(e, entry.bbox);
    lift.entries.push_back(e);
    grow_lift_extent(entry);
}

void ItemCanvas::Impl::set_lift_down() {
    if (lift.entries.empty()) return;
    const QPointF offset = lift.offset;
    for (std::uint32_t e : lift.entries) {
        Entry& entry = entries[e];
        if (!entry.live || !entry.lifted) continue;  // deleted, or listed twice after a reuse
        entry.lifted = false;
        lift.grid.remove(e);
        translate_coords(entry.item.coords, offset.x(), offset.y());
        shift_extent(entry);
        grid.insert(e, entry.bbox);
    }
    lift.entries.clear();
    lift.offset = QPointF();
    lift.extent.reset();
}

void ItemCanvas::lift(std::string_view tag_or_id) {
    for (std::uint32_t e : d->resolve(tag_or_id)) d->lift_entry(e);
}

bool ItemCanvas::is_lifted(ItemId id) const {
    const Entry* entry = d->find(id);
    return entry && entry->lifted;
}

void ItemCanvas::move_lift(double dx, double dy) {
    if (d->lift.entries.empty() || (dx == 0 && dy == 0)) return;
    const std::optional<QRectF> before =
        d->lift.extent ? std::optional(d->lift.extent->translated(d->lift.offset)) : std::nullopt;
    d->lift.offset += QPointF(dx, dy);
    if (before) d->notify(unite_extents(*before, d->lift.extent->translated(d->lift.offset)));
}

void ItemCanvas::set_lift_down() { d->set_lift_down(); }

}  // namespace zv::canvas
