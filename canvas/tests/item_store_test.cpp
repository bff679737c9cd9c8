// The item store's bookkeeping: clearing it whole, tag lists shared between
// items, tag lists that keep deleted ids for a while, and option changes
// that are measured again only when the extent can change.

#include "canvas/item_canvas.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

namespace zv::canvas {
namespace {

using Ids = std::vector<ItemId>;
using Tags = std::vector<std::string>;

// The 2-wide black outline counts toward an item's extent, so the later cases that set the width
// to 9 or remove the outline have something to change. Making this look plainer would make those
// cases fail.
ItemOptions box_look() {
    ItemOptions o;
    o.fill = Qt::white;
    o.outline = Qt::black;
    o.width = 2;
    return o;
}

// The NW anchor puts the given point at the text's top left corner. The anchor case further down
// switches to Center and expects a different extent, so the start must not be centred.
ItemOptions text_look(const QString& text) {
    ItemOptions o;
    o.text = text;
    o.font = Font{"Open Sans", 10, false, false};
    o.fill = Qt::black;
    o.anchor = Anchor::NW;
    return o;
}

// A small diagram: grid lines, boxes with texts, a hidden item and two
// lifted ones, stacked by a rule.
void draw_diagram(ItemCanvas& canvas) {
    canvas.set_layer_rule(LayerRule{{"grid"}, {{"box"}, {"field"}}});
    for (int i = 0; i < 12; ++i) canvas.create_line({i * 50.0, 0, i * 50.0, 600}, {}, {"grid"});
    // Boxes are 80 wide and 90 apart, which leaves a gap of 10: box_0 covers x 0 to 80, box_1
    // covers 90 to 170. Each text also carries its box's own tag, so "box_1" names four items, the
    // rectangle and its three texts.
    for (int b = 0; b < 6; ++b) {
        const std::string tag = "box_" + std::to_string(b);
        canvas.create_rectangle(b * 90.0, 40, b * 90.0 + 80, 120, box_look(), {"box", tag});
        for (int f = 0; f < 3; ++f)
            canvas.create_text(b * 90.0 + 4, 44 + f * 20.0, text_look(QString("Feld %1").arg(f)), {"field", tag});
    }
    // Placed far from everything else, so that counting it by mistake would stretch a bounding box
    // out to 2100.
    ItemOptions hidden = box_look();
    hidden.hidden = true;
    canvas.create_rectangle(2000, 2000, 2100, 2100, hidden, {"box"});
    // The lift is still in force when this function returns, so callers work on a canvas with
    // lifted items. Moved by (30, 5), box_1 is drawn from (120, 45) instead of (90, 40).
    canvas.lift("box_1");
    canvas.move_lift(30, 5);
    canvas.request_layering();
}

// Draws the same diagram on two canvases, clears one by the tag "all" and empties the other id by
// id, then draws again on both and compares them. The second canvas serves as the reference for
// the first.
TEST(ItemStoreTest, ClearingEverythingLeavesTheStoreAsDeletingItemByItem) {
    ItemCanvas cleared, emptied;
    draw_diagram(cleared);
    draw_diagram(emptied);
    // Taken while the items still exist, since bbox answers with an empty optional once the canvas
    // is cleared. The listener is set after the drawing, so reports from creating the items don't
    // count.
    std::optional<QRectF> drawn = cleared.bbox("all");
    ASSERT_TRUE(drawn);
    std::vector<QRectF> reported;
    cleared.set_change_listener([&](const QRectF& area) { reported.push_back(area); });
    const Ids before = cleared.find_all();

    cleared.delete_tag("all");
    for (const ItemId id : emptied.find_all()) emptied.delete_item(id);

    // One repaint of where the visible items were drawn (the lifted ones
    // where the lift had them), the hidden one not in it.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], *drawn);
    EXPECT_EQ(cleared.item_count(), 0u);
    for (const ItemId id : before) EXPECT_FALSE(cleared.exists(id)) << id;
    // "box_1" is in the list because its items were lifted at the moment of clearing, so the lift
    // must not keep them findable.
    for (const char* tag : {"all", "box", "box_1", "field", "grid"}) EXPECT_EQ(cleared.find_withtag(tag), Ids{}) << tag;
    EXPECT_EQ(cleared.find_overlapping(-1e6, -1e6, 1e6, 1e6), Ids{});
    EXPECT_FALSE(cleared.bbox("all"));

    // Both take the next diagram alike: ids go on, tags, overlaps, the lift
    // and the stacking answer as on the store emptied item by item.
    draw_diagram(cleared);
    draw_diagram(emptied);
    // Ids from before the clearing must not come back, or a caller still holding an old id would
    // reach a new item.
    EXPECT_GT(cleared.find_all().front(), before.back());
    for (const char* tag : {"all", "box", "box_1", "field", "grid"}) {
        const Ids a = cleared.find_withtag(tag), b = emptied.find_withtag(tag);
        // Must stop the test when the sizes differ, because the loop below indexes b by a's size.
        // Items are paired by position in the result, not by id.
        ASSERT_EQ(a.size(), b.size()) << tag;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(cleared.gettags(a[i]), emptied.gettags(b[i])) << tag << " " << i;
            EXPECT_EQ(cleared.coords(a[i]), emptied.coords(b[i])) << tag << " " << i;
        }
    }
    // The queries are corners, hence right() and bottom() of rectangles given by width and height.
    // The second covers x 100 to 130, where box_1 stood before its lift and where its lifted left
    // edge now is; the third starts exactly at the lifted corner (120, 45).
    for (const QRectF& q : {QRectF(0, 0, 600, 600), QRectF(100, 40, 30, 10), QRectF(120, 45, 5, 5)})
        EXPECT_EQ(cleared.find_overlapping(q.left(), q.top(), q.right(), q.bottom()).size(),
                  emptied.find_overlapping(q.left(), q.top(), q.right(), q.bottom()).size());
    EXPECT_EQ(cleared.bbox("box_1"), emptied.bbox("box_1"));
    // The first diagram was cleared with its lift in force, so this shows that a later lift takes
    // hold again.
    EXPECT_TRUE(cleared.is_lifted(cleared.find_withtag("box_1").front()));
}

TEST(ItemStoreTest, ItemsWithTheSameTagsKeepTheirOwnTagsWhenOneChanges) {
    ItemCanvas canvas;
    const ItemId a = canvas.create_text(0, 0, text_look("a"), {"box", "box_1", "field"});
    const ItemId b = canvas.create_text(0, 20, text_look("b"), {"box", "box_1", "field"});
    const ItemId c = canvas.create_text(0, 40, text_look("c"), {"box", "box_1", "field"});
    // A reference, not a copy: it is read again after a and b have changed and b is deleted, so
    // the list behind it must neither move nor be edited on their behalf.
    const Tags& read_before = canvas.gettags(c);

    canvas.add_tag(a, "selected");
    canvas.remove_tag(b, "box_1");
    canvas.delete_item(b);  // c's list is the one b had: it stays

    EXPECT_EQ(canvas.gettags(a), (Tags{"box", "box_1", "field", "selected"}));
    EXPECT_EQ(canvas.item(c)->tags, (Tags{"box", "box_1", "field"}));
    EXPECT_EQ(read_before, (Tags{"box", "box_1", "field"}));
    EXPECT_TRUE(canvas.item(a)->has_tag("selected"));
    EXPECT_FALSE(canvas.item(c)->has_tag("selected"));
    EXPECT_EQ(canvas.find_withtag("selected"), Ids{a});
    // b is missing here because its tag was removed, and from "field" below because the item was
    // deleted; the two go different ways through the tag bookkeeping.
    EXPECT_EQ(canvas.find_withtag("box_1"), (Ids{a, c}));
    EXPECT_EQ(canvas.find_withtag("field"), (Ids{a, c}));
    EXPECT_EQ(canvas.gettags(b), Tags{});

    // A tag taken off and given again is listed once.
    canvas.remove_tag(c, "field");
    // "field" was the last tag, so adding it at the end restores the old order. If the lookup kept
    // its earlier entry as well, the query would answer a, c, c.
    canvas.add_tag(c, "field");
    EXPECT_EQ(canvas.find_withtag("field"), (Ids{a, c}));
    EXPECT_EQ(canvas.gettags(c), (Tags{"box", "box_1", "field"}));
}

// Every round makes 120 texts and deletes nine tenths of all that exist, then compares the tag
// queries with plain sets. After round 0, 12 of 120 remain; then 132 lose 118 and leave 14, and
// the count stays at 14, so the lists see far more deleted ids than live ones.
TEST(ItemStoreTest, TagQueriesFollowItemsMadeAndDeletedInGreatNumbers) {
    ItemCanvas canvas;
    std::mt19937 random(7);
    // Sets keep ids ascending, which is also the expected query order, as ids grow and nothing
    // here is raised.
    std::set<ItemId> fields, odd;
    for (int round = 0; round < 60; ++round) {
        for (int i = 0; i < 120; ++i) {
            const bool is_odd = (round + i) % 2 == 1;
            const ItemId id = canvas.create_text(i * 3.0, round * 3.0, text_look("x"),
                                                 is_odd ? Tags{"field", "odd"} : Tags{"field"});
            fields.insert(id);
            if (is_odd) odd.insert(id);
        }
        // Most of them go again, as a re-layout deletes its texts.
        std::vector<ItemId> all(fields.begin(), fields.end());
        std::shuffle(all.begin(), all.end(), random);
        for (std::size_t k = 0; k < all.size() * 9 / 10; ++k) {
            // Alternates between the two ways to delete: by id, and by the id written in decimal,
            // which delete_tag accepts in place of a tag.
            if (k % 2) canvas.delete_item(all[k]);
            else canvas.delete_tag(std::to_string(all[k]));
            fields.erase(all[k]);
            odd.erase(all[k]);
        }
        ASSERT_EQ(canvas.find_withtag("field"), Ids(fields.begin(), fields.end())) << round;
        ASSERT_EQ(canvas.find_withtag("odd"), Ids(odd.begin(), odd.end())) << round;
    }
    canvas.delete_tag("odd");
    // The odd items carried "field" too, so deleting them by one tag has to take them out of the
    // other tag's list.
    for (const ItemId id : odd) fields.erase(id);
    EXPECT_EQ(canvas.find_withtag("odd"), Ids{});
    EXPECT_EQ(canvas.find_withtag("field"), Ids(fields.begin(), fields.end()));
    EXPECT_EQ(canvas.item_count(), fields.size());
}

// One edit of the options, with whether the item's bounding box is expected to differ afterwards;
// what labels the case in a failure message.
struct OptionChange {
    const char* what;
    std::function<void(ItemOptions&)> change;
    bool extent_changes;
};

TEST(ItemStoreTest, AChangeOfOptionsIsMeasuredAgainWhenTheExtentCanChange) {
    // The text starts as "iiii" because i is narrow, so replacing one letter by W is sure to widen
    // it. The third case builds an equal string anew: it must count as unchanged by its content.
    const OptionChange text_changes[] = {
        {"fill", [](ItemOptions& o) { o.fill = Qt::red; }, false},
        {"outline of a text", [](ItemOptions& o) { o.outline = Qt::red; }, false},
        {"the same text again", [](ItemOptions& o) { o.text = QString("ii") + "ii"; }, false},
        {"text edited in place", [](ItemOptions& o) { o.text[0] = u'W'; }, true},
        {"text appended to", [](ItemOptions& o) { o.text.append(" Werkstatt"); }, true},
        {"font size", [](ItemOptions& o) { o.font.size_pt = 20; }, true},
        {"bold", [](ItemOptions& o) { o.font.bold = true; }, true},
        {"wrap width", [](ItemOptions& o) { o.wrap_width = 5; }, true},
        {"anchor", [](ItemOptions& o) { o.anchor = Anchor::Center; }, true},
    };
    for (const OptionChange& c : text_changes) {
        ItemCanvas canvas;
        const ItemId id = canvas.create_text(100, 100, text_look("iiii"), {"field"});
        const QRectF before = *canvas.bbox(id);
        std::vector<QRectF> reported;
        canvas.set_change_listener([&](const QRectF& area) { reported.push_back(area); });
        canvas.itemconfigure(id, c.change);

        // The same edit is applied to a separate set of options, and a text made from them on a
        // fresh canvas gives the extent to expect. A stale measurement on the edited item would
        // differ from it.
        ItemOptions expected = text_look("iiii");
        c.change(expected);
        ItemCanvas fresh;
        const QRectF made = *fresh.bbox(fresh.create_text(100, 100, expected, {}));
        EXPECT_EQ(*canvas.bbox(id), made) << c.what;
        EXPECT_EQ(*canvas.bbox(id) != before, c.extent_changes) << c.what;
        ASSERT_EQ(reported.size(), 1u) << c.what;
        // A single report has to cover both the old and the new place; without the old one, a
        // shrunken or moved text would leave its former pixels on screen.
        EXPECT_TRUE(reported[0].contains(before) && reported[0].contains(made)) << c.what;
        // A half-unit probe at the centre of the new extent, to show that overlap queries look
        // where the item now is.
        EXPECT_EQ(canvas.find_overlapping(made.center().x(), made.center().y(), made.center().x() + 0.5,
                                          made.center().y() + 0.5),
                  Ids{id})
            << c.what;
    }

    // QImage allocates its pixels uninitialised, so both are filled before use. Only their sizes
    // matter to the extent.
    QImage small(10, 10, QImage::Format_ARGB32_Premultiplied), large(30, 20, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::red);
    large.fill(Qt::blue);
    struct ShapeCase {
        const char* what;
        std::function<ItemId(ItemCanvas&)> make;
        std::function<void(ItemOptions&)> change;
        bool extent_changes;
    };
    // The coordinates in these makers are repeated below where each item is made anew, so the two
    // must be changed together.
    const auto rectangle = [](ItemCanvas& c) { return c.create_rectangle(0, 0, 40, 30, box_look(), {}); };
    // The box follows the swept part, not the whole oval, which is why both a new start and a new
    // extent are expected to change it.
    const auto arc = [](ItemCanvas& c) {
        ItemOptions o = box_look();
        o.start = 0;
        o.extent = 90;
        return c.create_arc(0, 0, 40, 40, o, {});
    };
    const auto line = [](ItemCanvas& c) { return c.create_line({0, 0, 40, 0}, box_look(), {}); };
    const auto image = [&](ItemCanvas& c) {
        ItemOptions o;
        o.image = small;
        return c.create_image(50, 50, o, {});
    };
    const ShapeCase shape_changes[] = {
        {"rectangle fill", rectangle, [](ItemOptions& o) { o.fill = Qt::red; }, false},
        {"rectangle dash", rectangle, [](ItemOptions& o) { o.dash = {4, 2}; }, false},
        {"rectangle width", rectangle, [](ItemOptions& o) { o.width = 9; }, true},
        {"rectangle without outline", rectangle, [](ItemOptions& o) { o.outline = QColor(); }, true},
        {"arc extent", arc, [](ItemOptions& o) { o.extent = 180; }, true},
        {"arc start", arc, [](ItemOptions& o) { o.start = 45; }, true},
        {"line cap", line, [](ItemOptions& o) { o.cap = Qt::SquareCap; }, true},
        {"line colour", line, [](ItemOptions& o) { o.fill = Qt::red; }, false},
        {"image replaced by a larger one", image, [&](ItemOptions& o) { o.image = large; }, true},
        {"image anchor", image, [](ItemOptions& o) { o.anchor = Anchor::NW; }, true},
    };
    for (const ShapeCase& c : shape_changes) {
        ItemCanvas canvas;
        const ItemId id = c.make(canvas);
        const QRectF before = *canvas.bbox(id);
        canvas.itemconfigure(id, c.change);
        // The extent is what the changed options give an item made with them.
        const ItemOptions expected = canvas.item(id)->options;
        ItemCanvas made_anew;
        const Item& shown = *canvas.item(id);
        // Picks the maker by the item's type, with the rectangle as the fallback: a case with
        // another kind of shape needs its own branch, or it would be compared with a rectangle.
        const ItemId anew = shown.type == ItemType::Image ? made_anew.create_image(50, 50, expected, {})
                            : shown.type == ItemType::Arc ? made_anew.create_arc(0, 0, 40, 40, expected, {})
                            : shown.type == ItemType::Line
                                ? made_anew.create_line({0, 0, 40, 0}, expected, {})
                                : made_anew.create_rectangle(0, 0, 40, 30, expected, {});
        EXPECT_EQ(*canvas.bbox(id), *made_anew.bbox(anew)) << c.what;
        EXPECT_EQ(*canvas.bbox(id) != before, c.extent_changes) << c.what;
    }
}

TEST(ItemStoreTest, HidingAndShowingByOptionsTakesTheItemOutOfQueriesAndBack) {
    ItemCanvas canvas;
    const ItemId id = canvas.create_rectangle(0, 0, 40, 30, box_look(), {"box"});
    std::vector<QRectF> reported;
    canvas.set_change_listener([&](const QRectF& area) { reported.push_back(area); });
    canvas.itemconfigure("box", [](ItemOptions& o) { o.hidden = true; });
    EXPECT_EQ(canvas.find_overlapping(10, 10, 11, 11), Ids{});
    EXPECT_FALSE(canvas.bbox(id));
    canvas.itemconfigure("box", [](ItemOptions& o) { o.fill = Qt::red; });  // hidden: nothing to repaint
    canvas.itemconfigure("box", [](ItemOptions& o) { o.hidden = false; });
    EXPECT_EQ(canvas.find_overlapping(10, 10, 11, 11), Ids{id});
    // One report for hiding and one for showing; the colour change in between adds none. Both
    // cover the same area, as the geometry never changed.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], reported[1]);
}

}  // namespace
}  // namespace zv::canvas
