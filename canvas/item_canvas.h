#pragma once
// The item canvas: a display list of drawing items with integer ids and ordered
// string tags. It decides drawing order and hit order, answers overlap queries
// in stacking order and keeps a spatial index so that queries and painting cost
// what lies in the queried area, not what the diagram holds.
//
// Pure store: no widgets. Text metrics come from Qt fonts at a fixed 96 dpi
// (1 pt = 4/3 px) so layouts are the same on every screen.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace zv::canvas {

using ItemId = int;  // counted from 1, never reused by one canvas

enum class ItemType { Rectangle, Oval, Polygon, Line, Arc, Text, Image };

enum class Anchor { Center, N, NE, E, SE, S, SW, W, NW };

enum class TextJustify { Left, Center, Right };

struct Font {
    QString family;
    int size_pt = 10;  // points; drawn at 96 dpi
    bool bold = false;
    bool italic = false;
    bool operator==(const Font&) const = default;
};

// Options of one item. Which fields an item type uses:
//   rectangle, oval, polygon: fill (invalid = no fill), outline (invalid = none), width, dash
//   line: fill is the line colour, width, dash, cap
//   arc: outline, width, dash, start and extent (degrees, counter-clockwise, 0 = right)
//   text: fill is the text colour, text, font, anchor, wrap_width (0 = no wrap), justify
//   image: image, anchor
// `hidden` items are neither drawn nor found by find_overlapping.
// (The small fields come last, where they share one word: every item holds
// a full set of options.)
struct ItemOptions {
    QColor fill;
    QColor outline;
    double width = 1.0;
    std::vector<double> dash;  // dash pattern in pixels, empty = solid
    double start = 0.0;
    double extent = 90.0;
    QString text;
    Font font;
    double wrap_width = 0.0;
    QImage image;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Anchor anchor = Anchor::Center;
    TextJustify justify = TextJustify::Left;
    bool hidden = false;
};

// A tag list shared by every item that carries the same tags: the numbers
// of its tags in the canvas's table of names, and the names, written out
// when first read (most lists are never read as strings).
struct TagListData {
    const std::vector<std::string>* table = nullptr;  // names by number
    const std::uint32_t* numbers = nullptr;
    std::uint32_t count = 0;
    mutable std::vector<std::string> names;  // written out on first read

    const std::vector<std::string>& written_out() const {
        if (names.size() != count) {
            names.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) names.push_back((*table)[numbers[i]]);
        }
        return names;
    }
};

// The tags of an item, in the order they were given, read as a list of
// strings. Items carry lists shared among all items with the same tags (an
// element's field texts carry the same four), so a list costs one pointer
// per item. It is valid while its item keeps these tags.
class TagList {
public:
    using value_type = std::string;
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = const_iterator;

    TagList() = default;
    explicit TagList(const TagListData* data) : data_(data) {}

    const std::vector<std::string>& names() const { return data_ ? data_->written_out() : no_names(); }
    operator const std::vector<std::string>&() const { return names(); }
    const_iterator begin() const { return names().begin(); }
    const_iterator end() const { return names().end(); }
    std::size_t size() const { return names().size(); }
    bool empty() const { return names().empty(); }
    const std::string& operator[](std::size_t i) const { return names()[i]; }
    const std::string& front() const { return names().front(); }
    const std::string& back() const { return names().back(); }
    const TagListData* data() const { return data_; }

    friend bool operator==(const TagList& a, const TagList& b) { return a.names() == b.names(); }
    friend bool operator==(const TagList& a, const std::vector<std::string>& b) { return a.names() == b; }

private:
    static const std::vector<std::string>& no_names() {
        static const std::vector<std::string> none;
        return none;
    }
    const TagListData* data_ = nullptr;
};

struct Item {
    ItemId id = 0;
    ItemType type = ItemType::Rectangle;
    std::vector<double> coords;  // x0, y0, x1, y1, ...
    TagList tags;
    ItemOptions options;
    bool has_tag(std::string_view tag) const;
};

// One layout of a text item: its lines after wrapping and its extent.
struct TextLayout {
    std::vector<QString> lines;
    double line_height = 0.0;
    double ascent = 0.0;
    double width = 0.0;   // widest line, pixels
    double height = 0.0;  // lines * line_height
};

// Text metrics at 96 dpi, wrapping at word boundaries; a word longer than the
// width is broken.
TextLayout layout_text(const QString& text, const Font& font, double wrap_width);

// Layer groups for the stacking pass: `lowered` tags go to the bottom, then
// each raised group in turn goes to the top. The pass ends in exactly the order
// the successive lower and raises would give.
struct LayerRule {
    std::vector<std::string> lowered;                    // e.g. {"grid"}
    std::vector<std::vector<std::string>> raised;        // each group: any of these tags
};

class ItemCanvas {
public:
    // Holds the canvas's change reports for its lifetime (see hold_changes).
    class HeldChanges {
    public:
        explicit HeldChanges(ItemCanvas& canvas) : canvas_(canvas) { canvas_.hold_changes(); }
        ~HeldChanges() { canvas_.release_changes(); }
        HeldChanges(const HeldChanges&) = delete;
        HeldChanges& operator=(const HeldChanges&) = delete;

    private:
        ItemCanvas& canvas_;
    };

    ItemCanvas();
    ~ItemCanvas();
    ItemCanvas(const ItemCanvas&) = delete;
    ItemCanvas& operator=(const ItemCanvas&) = delete;

    // Creation. New items go to the top of the display list. A number of
    // coordinates that does not fit the type (other than 4 for rectangles,
    // ovals and arcs, 2 for texts and images, an odd number or fewer than 4
    // for lines, fewer than 6 for polygons) makes no item: the result is 0
    // and a diagnostic line goes to standard output.
    ItemId create_rectangle(double x1, double y1, double x2, double y2, ItemOptions options,
                            std::vector<std::string> tags);
    ItemId create_oval(double x1, double y1, double x2, double y2, ItemOptions options,
                       std::vector<std::string> tags);
    ItemId create_polygon(std::vector<double> coords, ItemOptions options, std::vector<std::string> tags);
    ItemId create_line(std::vector<double> coords, ItemOptions options, std::vector<std::string> tags);
    // Many lines alike (the grid): what create_line gives for each segment in
    // turn (ids ascending, each on top), with the tags interned once and one
    // repaint request for all.
    std::vector<ItemId> create_lines(std::span<const std::array<double, 4>> segments, const ItemOptions& options,
                                     std::vector<std::string> tags);
    ItemId create_arc(double x1, double y1, double x2, double y2, ItemOptions options,
                      std::vector<std::string> tags);
    ItemId create_text(double x, double y, ItemOptions options, std::vector<std::string> tags);
    // A text carrying `tags`, the list of an item of this canvas that carries
    // it now: the list is shared as it stands, nothing is interned again (a
    // box's field texts all carry the same tags). A list of another canvas
    // is taken by its names.
    ItemId create_text_sharing(double x, double y, ItemOptions options, const TagList& tags);
    ItemId create_image(double x, double y, ItemOptions options, std::vector<std::string> tags);

    bool exists(ItemId id) const;
    const Item* item(ItemId id) const;  // nullptr when deleted or never made

    // Queries, bottom to top. A tag query also accepts the decimal id of an item
    // ("12") and "all", as a tag-or-id lookup does.
    std::vector<ItemId> find_withtag(std::string_view tag_or_id) const;
    std::vector<ItemId> find_all() const;
    std::vector<ItemId> find_overlapping(double x1, double y1, double x2, double y2) const;
    const std::vector<std::string>& gettags(ItemId id) const;

    // Drawn extent including the outline; nullopt for a missing item or tag
    // without visible items.
    std::optional<QRectF> bbox(ItemId id) const;
    std::optional<QRectF> bbox(std::string_view tag_or_id) const;

    std::vector<double> coords(ItemId id) const;
    // A number of coordinates that does not fit the item's type leaves the
    // item unchanged, with a diagnostic line on standard output.
    void set_coords(ItemId id, std::vector<double> coords);

    // Coordinates and options at once, as set_coords and itemconfigure would
    // leave them, measured, indexed and reported once: what a re-layout that
    // keeps its items does to each.
    void reconfigure(ItemId id, std::span<const double> coords, const std::function<void(ItemOptions&)>& change);

    // Change options in place: `change` edits them, the canvas then updates the
    // item's extent and index once.
    void itemconfigure(ItemId id, const std::function<void(ItemOptions&)>& change);
    void itemconfigure(std::string_view tag_or_id, const std::function<void(ItemOptions&)>& change);
    // Only the fill colour: nothing is measured or indexed again, so the
    // search can recolour many texts at once.
    void set_fill(ItemId id, const QColor& fill);

    void add_tag(ItemId id, const std::string& tag);
    void remove_tag(ItemId id, const std::string& tag);

    void move(ItemId id, double dx, double dy);
    void move(std::string_view tag_or_id, double dx, double dy);

    // The lift: items that move together while the pointer drags them. Moving
    // the lift costs the same however many items it holds, since only its
    // offset changes. Queries, extents, coordinates and painting see a lifted
    // item where it is drawn; a lifted item can be changed, moved on its own
    // and deleted like any other and stays lifted. Setting the lift down
    // writes the offset into the items' coordinates. `Item::coords` of a
    // lifted item are relative to the lift: read coords() instead.
    void lift(std::string_view tag_or_id);
    bool is_lifted(ItemId id) const;
    void move_lift(double dx, double dy);
    void set_lift_down();

    void delete_item(ItemId id);
    void delete_tag(std::string_view tag_or_id);

    // All items with the tag move above (below) all others, keeping their order
    // among themselves.
    void tag_raise(std::string_view tag_or_id);
    void tag_lower(std::string_view tag_or_id);

    // The item goes to the top of the display list, where an item made now
    // would go, without a pending layering pass being applied first: a layout
    // that keeps an item instead of making it anew stacks it as the new one.
    void restack_as_new(ItemId id);

    // Lazy stacking pass: request it as often as you like; it is applied once,
    // before anything that depends on the order (queries, raise/lower, paint).
    void set_layer_rule(LayerRule rule);
    void request_layering();
    void apply_layering_now();  // flush a pending pass

    // Items in the rectangle in drawing order (for drawing them elsewhere).
    // Sets the lift down first, so that their coordinates are where they lie.
    std::vector<const Item*> visible_items(const QRectF& area) const;

    // Paints every item meeting `area` with `painter` in canvas coordinates.
    void paint(QPainter& painter, const QRectF& area) const;

    // Called after every change that needs a repaint of `area` (canvas coords).
    void set_change_listener(std::function<void(const QRectF& area)> listener);
    // Between these (they nest), the areas of all changes are united and the
    // listener hears of them once, at the last release: a re-layout of
    // everything changes hundreds of thousands of items.
    void hold_changes();
    void release_changes();

    std::size_t item_count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace zv::canvas
