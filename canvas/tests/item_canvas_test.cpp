/*
 * Builds small scenes on the item canvas and compares the ids, boxes, coordinates, repaint reports
 * and painted pixels it gives back with known answers. Items are created with option sets from a
 * few small helpers and changed by id or by tag, and the find calls then show what lies where and
 * in which stacking order. The fixed cases use numbers that can be worked out by hand, while the
 * random ones keep a plain second model beside the canvas: a list of rectangles, a naive layering
 * pass, or a twin canvas whose items are moved one by one. The order of calls matters in the
 * layering tests, because a requested pass waits until something needs the order. It matters in
 * the repaint tests too, where the listener's list has to hold only the reports of the step being
 * checked.
 */
#include "canvas/item_canvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

namespace zv::canvas {
namespace {

using Ids = std::vector<ItemId>;

// Leaves the fill unset, so the shape draws nothing in its middle and a query there has to miss.
ItemOptions outline_only(double width = 1.0) {
    ItemOptions o;
    o.outline = Qt::black;
    o.width = width;
    return o;
}

// Starts from outline_only so that both kinds of shape have the same outline band and differ only
// in whether the inside counts.
ItemOptions filled(double width = 1.0) {
    ItemOptions o = outline_only(width);
    o.fill = Qt::red;
    return o;
}

Font test_font(int size_pt = 10) { return Font{"Open Sans", size_pt, false, false}; }

// One query and whether the rectangle must answer it. The query is written as x, y, width and
// height, so {96, 130, 2, 2} ends at x = 98, exactly on the outer edge of the band.
struct HitCase {
    const char* what;
    bool fill;
    QRectF query;
    bool hit;
};

// At the left edge, x = 100, the band runs from 98 to 102. A query from 102.5 to 103.5 is
// therefore already in the empty middle, one ending at 98 touches and counts, and one ending at 95
// + 2.9 = 97.9 misses.
TEST(ItemCanvasTest, RectangleIsHitByItsOutlineBandAndByItsInsideOnlyWhenFilled) {
    // Rectangle (100,100)-(200,160) with a 4 px outline: the band is 2 px to either side of the edge.
    const HitCase cases[] = {
        {"middle, unfilled", false, {140, 120, 10, 10}, false},
        {"middle, filled", true, {140, 120, 10, 10}, true},
        {"inside the band", false, {101, 130, 0.5, 0.5}, true},
        {"just inside the band", false, {102.5, 130, 1, 1}, false},
        {"outer edge of the band, touching", false, {96, 130, 2, 2}, true},
        {"outside the band", false, {95, 130, 2.9, 2}, false},
        {"query covering the whole rectangle", false, {50, 50, 300, 300}, true},
    };
    for (const HitCase& c : cases) {
        ItemCanvas canvas;
        const ItemId id = canvas.create_rectangle(100, 100, 200, 160, c.fill ? filled(4) : outline_only(4), {});
        // The cases hold a width and a height but find_overlapping takes two corners, so the
        // rectangle does the conversion.
        const QRectF q = c.query;
        const Ids found = canvas.find_overlapping(q.left(), q.top(), q.right(), q.bottom());
        // The canvas holds one item, so a hit is exactly the list {id}. Comparing that with c.hit
        // lets hits and misses share one check.
        EXPECT_EQ(found == Ids{id}, c.hit) << c.what;
    }
}

// All shapes share one canvas, and each probe is compared with the whole result list. A probe that
// finds its own shape therefore also shows that no other shape claims the spot, for example
// through its bounding box alone.
TEST(ItemCanvasTest, OtherShapesAreHitByWhatTheyDraw) {
    ItemCanvas canvas;
    const ItemId ring = canvas.create_oval(0, 0, 100, 50, outline_only(2), {"ring"});
    const ItemId disc = canvas.create_oval(200, 0, 300, 50, filled(), {"disc"});
    ItemOptions line_options;
    line_options.width = 10;
    const ItemId line = canvas.create_line({0, 200, 100, 200}, line_options, {"line"});
    const ItemId triangle = canvas.create_polygon({200, 200, 300, 200, 250, 300}, filled(), {"triangle"});
    // The arc lies on a circle with centre (450, 50) and radius 50. At 45 degrees it passes 450 +
    // 35.36 = 485.36 and 50 - 35.36 = 14.64, since y grows downward, and the half-pixel probe at
    // (485.1, 14.4) encloses that point. The opposite point at 225 degrees, (414.64, 85.36), lies
    // outside the sweep of 0 to 90 degrees.
    ItemOptions arc_options = outline_only(2);
    arc_options.start = 0;
    arc_options.extent = 90;
    const ItemId arc = canvas.create_arc(400, 0, 500, 100, arc_options, {"arc"});

    // Probes a half-pixel square whose top-left corner is (x, y), small enough to fall on one side
    // of an edge. For the 10 px line at y = 200, which covers 195 to 205, the probe from 204 hits
    // and the one from 206 misses.
    const auto at = [&](double x, double y) { return canvas.find_overlapping(x, y, x + 0.5, y + 0.5); };
    EXPECT_EQ(at(50, 24), Ids{});            // middle of the unfilled oval
    EXPECT_EQ(at(-0.5, 24.8), Ids{ring});    // its leftmost outline
    EXPECT_EQ(at(250, 24), Ids{disc});       // middle of the filled oval
    // The probe's corner nearest the ellipse is (202.5, 2.5). Measured in radii of 50 and 25 from
    // the centre (250, 25) that is 0.95 and 0.9, and 0.95² + 0.9² = 1.71 is well above 1, so the
    // corner lies outside.
    EXPECT_EQ(at(202, 2), Ids{});            // bounding-box corner outside the ellipse
    EXPECT_EQ(at(50, 204), Ids{line});       // within half the line width
    EXPECT_EQ(at(50, 206), Ids{});           // beyond it
    EXPECT_EQ(at(250, 250), Ids{triangle});  // inside the filled polygon
    // At y = 280 the triangle's left edge has reached x = 240, far to the right of the probe,
    // which ends at 210.5.
    EXPECT_EQ(at(210, 280), Ids{});          // inside its bounding box only
    EXPECT_EQ(at(485.1, 14.4), Ids{arc});    // on the curve, at 45 degrees
    EXPECT_EQ(at(450, 50), Ids{});           // the arc's centre
    EXPECT_EQ(at(414.4, 85.1), Ids{});       // where the oval would be, outside the sweep
}

TEST(ItemCanvasTest, FoundItemsComeBottomToTopAndFollowRaiseAndLower) {
    ItemCanvas canvas;
    const ItemId a = canvas.create_rectangle(0, 0, 100, 100, filled(), {"a"});
    const ItemId b = canvas.create_rectangle(50, 50, 150, 150, filled(), {"b"});
    // The text is empty, yet the item still has a place at (60, 60) and takes part in queries that
    // cover that point.
    const ItemId c = canvas.create_text(60, 60, {}, {"c"});
    EXPECT_EQ(canvas.find_overlapping(55, 55, 70, 70), (Ids{a, b, c}));
    canvas.tag_raise("a");
    EXPECT_EQ(canvas.find_overlapping(55, 55, 70, 70), (Ids{b, c, a}));
    canvas.tag_lower("c");
    EXPECT_EQ(canvas.find_overlapping(55, 55, 70, 70), (Ids{c, b, a}));
    EXPECT_EQ(canvas.find_all(), (Ids{c, b, a}));
}

// A move by tag takes all items with the tag to one end of the stacking but keeps their order
// among themselves. "even" and "odd" refer to the index in `ids`, not to the id.
TEST(ItemCanvasTest, RaiseAndLowerByTagKeepTheOrderOfTheMovedItems) {
    ItemCanvas canvas;
    Ids ids;
    for (int i = 0; i < 6; ++i) ids.push_back(canvas.create_rectangle(0, 0, 10, 10, filled(), {i % 2 ? "odd" : "even"}));
    canvas.tag_raise("even");
    EXPECT_EQ(canvas.find_all(), (Ids{ids[1], ids[3], ids[5], ids[0], ids[2], ids[4]}));
    // The odd items are already at the bottom in this order, so lowering them again must change
    // nothing.
    canvas.tag_lower("odd");
    EXPECT_EQ(canvas.find_all(), (Ids{ids[1], ids[3], ids[5], ids[0], ids[2], ids[4]}));
    canvas.tag_lower("even");
    EXPECT_EQ(canvas.find_all(), (Ids{ids[0], ids[2], ids[4], ids[1], ids[3], ids[5]}));
    // An id written as text works as a tag, so this raises a single item. ids[0] ends above ids[2]
    // and ids[4], which shows that find_withtag answers in stacking order and not in id order.
    canvas.tag_raise(std::to_string(ids[0]));
    EXPECT_EQ(canvas.find_withtag("even"), (Ids{ids[2], ids[4], ids[0]}));
}

// A repeated tag is dropped and the first one keeps its place, both at creation and in add_tag. A
// number that belongs to no item, here "99", gives an empty list.
TEST(ItemCanvasTest, TagsAreOrderedWithoutDuplicatesAndIdsAndAllAreTagQueries) {
    ItemCanvas canvas;
    const ItemId a = canvas.create_line({0, 0, 10, 10}, {}, {"box", "box_1", "box"});
    const ItemId b = canvas.create_line({0, 0, 10, 10}, {}, {"box"});
    canvas.add_tag(a, "box_1");
    canvas.add_tag(a, "box_port");
    EXPECT_EQ(canvas.gettags(a), (std::vector<std::string>{"box", "box_1", "box_port"}));
    canvas.remove_tag(a, "box_1");
    EXPECT_EQ(canvas.gettags(a), (std::vector<std::string>{"box", "box_port"}));
    EXPECT_EQ(canvas.find_withtag("box_1"), Ids{});
    EXPECT_EQ(canvas.find_withtag("box"), (Ids{a, b}));
    EXPECT_EQ(canvas.find_withtag(std::to_string(b)), Ids{b});
    EXPECT_EQ(canvas.find_withtag("all"), (Ids{a, b}));
    EXPECT_EQ(canvas.find_withtag("99"), Ids{});
}

// Half the outline is added on each side before rounding. With width 5 the left edge is 10 - 2.5 =
// 7.5, rounded out to 7, and the right edge is 110 + 2.5 = 112.5, rounded out to 113. Without an
// outline nothing is added, and whole coordinates stay as they are.
TEST(ItemCanvasTest, BboxIncludesHalfTheOutlineRoundedOutward) {
    ItemCanvas canvas;
    const ItemId thin = canvas.create_rectangle(10, 10, 110, 60, outline_only(1), {});
    const ItemId thick = canvas.create_rectangle(10, 10, 110, 60, outline_only(5), {});
    ItemOptions no_outline;
    no_outline.fill = Qt::red;
    const ItemId bare = canvas.create_rectangle(10, 10, 110, 60, no_outline, {});
    ItemOptions wide;
    wide.width = 6;
    // The line's box is the box of its points grown by half the width, 3, in both directions, so x
    // runs from -3 to 103 although the line is slanted.
    const ItemId line = canvas.create_line({0, 0, 100, 50}, wide, {});
    EXPECT_EQ(canvas.bbox(thin), QRectF(QPointF(9, 9), QPointF(111, 61)));
    EXPECT_EQ(canvas.bbox(thick), QRectF(QPointF(7, 7), QPointF(113, 63)));
    EXPECT_EQ(canvas.bbox(bare), QRectF(QPointF(10, 10), QPointF(110, 60)));
    EXPECT_EQ(canvas.bbox(line), QRectF(QPointF(-3, -3), QPointF(103, 53)));
}

// A hidden item gives no box and is not found by queries. It also drops out of the box of its tag,
// which shrinks back to the remaining rectangle. A tag without items has no box rather than an
// empty one.
TEST(ItemCanvasTest, BboxOfATagUnitesItsVisibleItems) {
    ItemCanvas canvas;
    canvas.create_rectangle(0, 0, 10, 10, filled(), {"t"});
    const ItemId far = canvas.create_rectangle(100, 100, 110, 120, filled(), {"t"});
    EXPECT_EQ(canvas.bbox("t"), QRectF(QPointF(-1, -1), QPointF(111, 121)));
    canvas.itemconfigure(far, [](ItemOptions& o) { o.hidden = true; });
    EXPECT_EQ(canvas.bbox("t"), QRectF(QPointF(-1, -1), QPointF(11, 11)));
    EXPECT_EQ(canvas.bbox(far), std::nullopt);
    EXPECT_EQ(canvas.find_overlapping(105, 105, 106, 106), Ids{});
    EXPECT_EQ(canvas.bbox("nothing"), std::nullopt);
}

TEST(ItemCanvasTest, WrappedTextGrowsInHeight) {
    const QString text = "Manual assembly of the front housing";
    // A wrap width of 0 means no wrapping, so the text stays on one line and serves as the measure
    // for the wrapped layout.
    const TextLayout one_line = layout_text(text, test_font(), 0);
    const TextLayout wrapped = layout_text(text, test_font(), 80);
    ASSERT_EQ(one_line.lines.size(), 1u);
    EXPECT_GT(wrapped.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(wrapped.height, wrapped.lines.size() * wrapped.line_height);
    EXPECT_LE(wrapped.width, 80.0);
    // The space at which a line is broken belongs to neither line. If it were kept, it would shift
    // lines that are centred or set to the right.
    for (const QString& line : wrapped.lines) EXPECT_FALSE(line.startsWith(' ') || line.endsWith(' ')) << line.toStdString();

    ItemCanvas canvas;
    ItemOptions o;
    o.text = text;
    o.font = test_font();
    o.anchor = Anchor::NW;
    const ItemId item = canvas.create_text(10, 20, o, {});
    // Taken before the wrap width is set, because the item's box changes with its options and the
    // old height could not be read afterwards.
    const double unwrapped_height = canvas.bbox(item)->height();
    canvas.itemconfigure(item, [](ItemOptions& opt) { opt.wrap_width = 80; });
    // With the anchor at the top left the text may grow only downward, so the top stays at y = 20.
    EXPECT_EQ(canvas.bbox(item)->top(), 20);
    // Two lines would be about twice as high as one; the factor 1.5 leaves room for rounding to
    // whole pixels.
    EXPECT_GT(canvas.bbox(item)->height(), unwrapped_height * 1.5);
}

// The long word does not start behind "ab" but on a line of its own, and only then is it broken.
// At least three lines are therefore needed: "ab" and two or more pieces.
TEST(ItemCanvasTest, AWordLongerThanTheWidthIsBrokenBetweenCharacters) {
    const QString word = "Durchlaufzeitberechnungsgrundlage";
    const TextLayout layout = layout_text("ab " + word, test_font(), 60);
    ASSERT_GT(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines.front(), "ab");
    // Joining the pieces must give back the word exactly, so breaking it may neither lose a
    // character nor add a hyphen.
    QString joined;
    for (std::size_t i = 1; i < layout.lines.size(); ++i) joined += layout.lines[i];
    EXPECT_EQ(joined, word);
    EXPECT_LE(layout.width, 60.0);
}

TEST(ItemCanvasTest, ExplicitNewlinesMakeLinesAndFontsUseNinetySixDpi) {
    // Each newline ends a line, even an empty one. Three newlines thus make four lines, the last
    // of them empty because the text ends with a newline.
    const TextLayout layout = layout_text("a\n\nb\n", test_font(), 0);
    EXPECT_EQ(layout.lines, (std::vector<QString>{"a", "", "b", ""}));
    // 10 pt at 96 dpi is 13 px; the line height follows the pixel size, not the screen.
    EXPECT_NEAR(layout_text("x", test_font(10), 0).line_height, 13 * 1.36, 13 * 0.3);
    // 20 pt is 26.7 px, or 27 when rounded, against 13 px for 10 pt. The factor stays a little
    // below 2 to allow for rounding in the font's own metrics.
    EXPECT_GT(layout_text("x", test_font(20), 0).line_height, 1.9 * layout_text("x", test_font(10), 0).line_height);
}

// The same point (100, 100) is the middle of the first text and the bottom right corner of the
// second. The centred box is checked to within a pixel because rounding outward can move its
// middle.
TEST(ItemCanvasTest, TextAndImageExtentsFollowTheAnchor) {
    ItemCanvas canvas;
    ItemOptions o;
    o.text = "Takt";
    o.font = test_font();
    const TextLayout layout = layout_text(o.text, o.font, 0);
    const ItemId centred = canvas.create_text(100, 100, o, {});
    o.anchor = Anchor::SE;
    const ItemId se = canvas.create_text(100, 100, o, {});
    EXPECT_NEAR(canvas.bbox(centred)->center().x(), 100, 1);
    EXPECT_NEAR(canvas.bbox(centred)->center().y(), 100, 1);
    EXPECT_EQ(canvas.bbox(se)->bottomRight(), QPointF(100, 100));
    EXPECT_NEAR(canvas.bbox(se)->width(), layout.width, 1);

    ItemOptions image;
    // Only the image's size matters here. 20 by 10 around (50, 50) gives a box from (40, 45) to
    // (60, 55), and the query below is a single point inside it, so zero-size queries have to work
    // as well.
    image.image = QImage(20, 10, QImage::Format_ARGB32);
    const ItemId picture = canvas.create_image(50, 50, image, {});
    EXPECT_EQ(canvas.bbox(picture), QRectF(40, 45, 20, 10));
    EXPECT_EQ(canvas.find_overlapping(59, 54, 59, 54), Ids{picture});
}

// Items are deleted by id and by a tag that is an id, and the rest must keep their order. Ids are
// not handed out again: the new item's id is greater than the last one, although two items are
// gone.
TEST(ItemCanvasTest, DeletingItemsKeepsFindResultsRight) {
    ItemCanvas canvas;
    Ids ids;
    for (int i = 0; i < 8; ++i) ids.push_back(canvas.create_rectangle(i * 5, 0, i * 5 + 20, 20, filled(), {"r"}));
    canvas.delete_item(ids[2]);
    canvas.delete_tag(std::to_string(ids[5]));
    const ItemId newer = canvas.create_rectangle(0, 0, 100, 20, filled(), {"r"});
    EXPECT_GT(newer, ids.back());
    EXPECT_FALSE(canvas.exists(ids[2]));
    EXPECT_EQ(canvas.item(ids[5]), nullptr);
    EXPECT_EQ(canvas.find_withtag("r"), (Ids{ids[0], ids[1], ids[3], ids[4], ids[6], ids[7], newer}));
    // Rectangle i covers x from 5i to 5i + 20, plus half a pixel of outline. At x = 26 to 27 that
    // leaves 3 and 4. Items 2 and 5 would also be hit but are deleted, 1 ends at 25.5 and 6 begins
    // at 29.5.
    EXPECT_EQ(canvas.find_overlapping(26, 5, 27, 6), (Ids{ids[3], ids[4], newer}));
    EXPECT_EQ(canvas.item_count(), 7u);
    canvas.delete_tag("r");
    EXPECT_EQ(canvas.find_all(), Ids{});
    EXPECT_EQ(canvas.find_overlapping(-100, -100, 200, 200), Ids{});
}

// After a move or new coordinates, an item must be gone from its old place and found at the new
// one. The jumps are long, and one goes to negative coordinates, so that a stale entry could not
// be hit by chance.
TEST(ItemCanvasTest, MovedItemsAreFoundWhereTheyAreNow) {
    ItemCanvas canvas;
    const ItemId a = canvas.create_rectangle(0, 0, 10, 10, filled(), {"t"});
    const ItemId b = canvas.create_polygon({0, 0, 10, 0, 5, 10}, filled(), {"t"});
    canvas.move("t", 1000, 500);
    EXPECT_EQ(canvas.find_overlapping(2, 2, 4, 4), Ids{});
    EXPECT_EQ(canvas.find_overlapping(1004, 502, 1005, 503), (Ids{a, b}));
    canvas.set_coords(a, {-300, -300, -290, -290});
    EXPECT_EQ(canvas.find_overlapping(-295, -295, -295, -295), Ids{a});
    EXPECT_EQ(canvas.coords(b), (std::vector<double>{1000, 500, 1010, 500, 1005, 510}));
    canvas.set_coords(b, {1, 2, 3, 4});  // refused: a polygon needs three points
    EXPECT_EQ(canvas.coords(b), (std::vector<double>{1000, 500, 1010, 500, 1005, 510}));
}

TEST(ItemCanvasTest, OverlapQueriesFindWhatLiesThereWhereverItLies) {
    // Filled rectangles without outline on whole pixels are hit exactly within
    // their corners, so every query has a plain answer to compare with.
    struct Placed {
        ItemId id;
        QRectF rect;
    };
    // The seed is fixed and the numbers are taken straight from the generator, whose sequence the
    // standard defines, so a failing round can be repeated.
    std::mt19937 random(99);
    // Mixes positions near the origin with very distant ones, so that crowded and sparse regions
    // and those beyond the cells are met in one canvas. The cast to int comes before the
    // subtraction so that negative values are formed from a signed number.
    const auto coordinate = [&] {
        switch (random() % 4) {
        case 0: return double(int(random() % 2000)) - 300;          // the diagram
        case 1: return double(int(random() % 40000)) - 20000;       // far out
        case 2: return double(int(random() % 20000000)) - 1e7;      // beyond what cells cover
        default: return double(int(random() % 200));
        }
    };
    // One width in five can reach 99999, which gives items that span a great many cells. Width and
    // height can also be 0, so degenerate rectangles are covered as items and as queries.
    const auto random_rect = [&] {
        const double x = coordinate(), y = coordinate();
        const double w = random() % 5 == 0 ? double(random() % 100000) : double(random() % 300);
        return QRectF(x, y, w, double(random() % 300));
    };
    // Uses <= on all four sides because the canvas treats rectangles as closed. With < the model
    // would miss rectangles that only touch.
    const auto meets = [](const QRectF& a, const QRectF& q) {
        return a.left() <= q.right() && q.left() <= a.right() && a.top() <= q.bottom() && q.top() <= a.bottom();
    };
    ItemOptions solid;
    solid.fill = Qt::red;

    ItemCanvas canvas;
    std::vector<Placed> placed;
    for (int round = 0; round < 30; ++round) {
        for (int k = 0; k < 40; ++k) {
            const QRectF r = random_rect();
            placed.push_back({canvas.create_rectangle(r.left(), r.top(), r.right(), r.bottom(), solid, {}), r});
        }
        // `p` is a reference, so the model's copy changes together with the item. Each round adds
        // 40 items, moves 15 and deletes 10, which leaves 30 more than before.
        for (int k = 0; k < 15 && !placed.empty(); ++k) {
            Placed& p = placed[random() % placed.size()];
            p.rect = random_rect();
            canvas.set_coords(p.id, {p.rect.left(), p.rect.top(), p.rect.right(), p.rect.bottom()});
        }
        for (int k = 0; k < 10; ++k) {
            const std::size_t victim = random() % placed.size();
            canvas.delete_item(placed[victim].id);
            placed.erase(placed.begin() + static_cast<std::ptrdiff_t>(victim));
        }
        for (int q = 0; q < 20; ++q) {
            // The first query of a round reaches far beyond the outermost coordinate, about 1e7,
            // and so must return every item that is left.
            const QRectF query = q == 0 ? QRectF(-1e9, -1e9, 2e9, 2e9) : random_rect();
            Ids expected;
            for (const Placed& p : placed)
                if (meets(p.rect, query)) expected.push_back(p.id);
            std::sort(expected.begin(), expected.end());  // made in id order, never raised
            EXPECT_EQ(canvas.find_overlapping(query.left(), query.top(), query.right(), query.bottom()), expected)
                << "round " << round << ", query " << q;
        }
    }
}

// Creates items one after another with the previous one deleted, so that anything left over, such
// as tags, options or the text's layout, would show in the next one.
TEST(ItemCanvasTest, ADeletedItemLeavesNothingToTheItemMadeAfterIt) {
    ItemCanvas canvas;
    ItemOptions o;
    o.text = "Manual assembly of the front housing";
    o.font = test_font();
    o.anchor = Anchor::NW;
    o.wrap_width = 80;
    const ItemId text = canvas.create_text(10, 20, o, {"box", "box_1", "box_id=1", "field_items"});
    const QRectF wrapped = *canvas.bbox(text);
    canvas.delete_item(text);

    const ItemId rect = canvas.create_rectangle(0, 0, 10, 10, filled(), {"frame"});
    EXPECT_EQ(canvas.gettags(rect), (std::vector<std::string>{"frame"}));
    EXPECT_EQ(canvas.find_withtag("box_1"), Ids{});
    EXPECT_EQ(canvas.bbox(rect), QRectF(QPointF(-1, -1), QPointF(11, 11)));
    canvas.delete_item(rect);

    // The same words and font as before, but unwrapped. If the earlier wrapped layout were used
    // again, the box would be too high and too narrow.
    ItemOptions single = o;
    single.wrap_width = 0;
    const ItemId again = canvas.create_text(10, 20, single, {"box"});
    EXPECT_EQ(canvas.item(again)->options.text, o.text);
    EXPECT_LT(canvas.bbox(again)->height(), wrapped.height());
    EXPECT_GT(canvas.bbox(again)->width(), wrapped.width());
    canvas.delete_item(again);
    // Now the reverse: the layout just made was unwrapped, and the original options must still
    // give the original box.
    EXPECT_EQ(canvas.bbox(canvas.create_text(10, 20, o, {})), wrapped);
}

// Creating reports the new box and deleting reports the last one. A move reports the union of
// both: from -1 to 11 before and from 99 to 111 after, together from -1 to 111, so the old drawing
// is erased too.
TEST(ItemCanvasTest, ChangesReportTheAreaToRepaint) {
    ItemCanvas canvas;
    std::vector<QRectF> reported;
    canvas.set_change_listener([&](const QRectF& area) { reported.push_back(area); });
    const ItemId a = canvas.create_rectangle(0, 0, 10, 10, filled(), {});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.back(), QRectF(QPointF(-1, -1), QPointF(11, 11)));
    canvas.move(a, 100, 0);
    EXPECT_EQ(reported.back(), QRectF(QPointF(-1, -1), QPointF(111, 11)));
    canvas.delete_item(a);
    EXPECT_EQ(reported.back(), QRectF(QPointF(99, -1), QPointF(111, 11)));
}

TEST(ItemCanvasTest, LayeringPassIsLazyAndReportsOnlyWhereItemsSwapped) {
    ItemCanvas canvas;
    // The rule holds the lowered tags first and then the raised groups from bottom to top, so
    // connectors end above boxes.
    canvas.set_layer_rule({{"grid"}, {{"box"}, {"connector"}}});
    const ItemId rect = canvas.create_rectangle(0, 0, 100, 100, filled(), {"box"});
    const ItemId line = canvas.create_line({0, 25, 600, 25}, {}, {"connector"});
    const ItemId far = canvas.create_rectangle(500, 500, 550, 550, filled(), {"connector"});
    canvas.request_layering();
    // Settles the starting order before a listener is set, so that only the later pass can report.
    canvas.apply_layering_now();

    std::vector<QRectF> reported;
    canvas.set_change_listener([&](const QRectF& area) { reported.push_back(area); });
    ItemOptions o;
    o.text = "Takt";
    o.font = test_font();
    o.anchor = Anchor::NW;
    const ItemId text = canvas.create_text(10, 15, o, {"box"});  // a recreated field text, on top for now
    // Drops the report made by creating the text; what follows must come from the layering pass
    // alone.
    reported.clear();
    canvas.request_layering();
    canvas.request_layering();
    // Asking for a pass, even twice, does nothing yet. The find_all below needs the order and so
    // runs one pass for both requests.
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(canvas.find_all(), (Ids{rect, text, line, far}));
    // The text sank under the connector items; only where it meets them can pixels change.
    ASSERT_EQ(reported.size(), 1u);
    // The text crosses the line at y = 25 but not the rectangle at (500, 500), so the reported
    // area has to lie within the text's box.
    EXPECT_TRUE(canvas.bbox(text)->contains(reported[0]));
    canvas.request_layering();
    canvas.apply_layering_now();
    EXPECT_EQ(reported.size(), 1u);  // already in order: nothing to report
}

// The naive pass: lower, then raise every group in turn, each as a tag move.
Ids naive_layering(const ItemCanvas& canvas, Ids order, const LayerRule& rule) {
    // Reads the tags from the canvas at the time of the call, so every id in `order` must still
    // exist there. One matching tag is enough to belong to a group.
    const auto in_group = [&](ItemId id, const std::vector<std::string>& group) {
        return std::any_of(group.begin(), group.end(), [&](const std::string& t) { return canvas.item(id)->has_tag(t); });
    };
    // The lowered items go to the front, then each raised group goes to the end in turn, with the
    // order inside both parts kept. An item in several groups therefore ends where the last of
    // them puts it. With "grid" lowered and "a" then "b" raised, the order b, grid, a, a+b becomes
    // grid, b, a, a+b and finally grid, a, b, a+b.
    std::stable_partition(order.begin(), order.end(), [&](ItemId id) { return in_group(id, rule.lowered); });
    for (const auto& group : rule.raised)
        std::stable_partition(order.begin(), order.end(), [&](ItemId id) { return !in_group(id, group); });
    return order;
}

TEST(ItemCanvasTest, LayeringPassEqualsTheSuccessiveLowerAndRaises) {
    const std::vector<std::string> pool = {"grid", "a", "b", "c", "d", "e", "f", "plain"};
    // The groups overlap on purpose: "a" and "c" are raised twice, and items can carry both
    // lowered and raised tags, so a single position for each tag would not be enough.
    LayerRule rule{{"grid", "f"}, {{"a"}, {"b", "c"}, {"d"}, {"a", "e"}, {"c"}}};
    const LayerRule other_rule{{"b"}, {{"e"}, {"plain", "a"}, {"grid"}}};
    std::mt19937 random(12345);
    const auto random_tags = [&] {
        std::vector<std::string> tags;
        for (const std::string& t : pool)
            if (random() % 3 == 0) tags.push_back(t);
        // The tags are shuffled so that an item's place cannot depend on the order of its tags.
        // std::shuffle may use the generator differently in different standard libraries, so the
        // scene can vary between platforms despite the seed.
        std::shuffle(tags.begin(), tags.end(), random);
        return tags;
    };

    // Enough items, and rounds that replace most of them, for the store to
    // compact its stacking between passes.
    ItemCanvas canvas;
    canvas.set_layer_rule(rule);
    Ids live;
    for (int i = 0; i < 1200; ++i) live.push_back(canvas.create_rectangle(0, 0, 10, 10, filled(), random_tags()));
    for (int round = 0; round < 24; ++round) {
        // Shuffle the stacking and the tags a little between passes.
        for (int k = 0; k < 10; ++k) canvas.tag_raise(std::to_string(live[random() % live.size()]));
        if (round % 6 == 3) canvas.tag_lower(pool[random() % pool.size()]);
        for (int k = 0; k < 10; ++k) {
            const ItemId id = live[random() % live.size()];
            canvas.add_tag(id, pool[random() % pool.size()]);
            canvas.remove_tag(id, pool[random() % pool.size()]);
        }
        // Most rounds replace a few items; some delete most of them first.
        const int replaced = round % 4 == 1 ? 800 : 5;
        for (int k = 0; k < replaced; ++k) {
            const std::size_t victim = random() % live.size();
            canvas.delete_item(live[victim]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(victim));
        }
        for (int k = 0; k < replaced; ++k)
            live.push_back(canvas.create_rectangle(0, 0, 10, 10, filled(), random_tags()));
        // Changes the rule between passes: "b" is now lowered and "grid" raised. Positions worked
        // out for the old rule must no longer be used.
        if (round == 15) {
            rule = other_rule;
            canvas.set_layer_rule(rule);
        }
        // Has to come before request_layering: find_all would otherwise run the requested pass,
        // and the naive result would start from an order already layered.
        const Ids expected = naive_layering(canvas, canvas.find_all(), rule);
        canvas.request_layering();
        ASSERT_EQ(canvas.find_all(), expected) << "round " << round;
    }
}

// A pass moves only what is out of place (new, raised, lowered, re-tagged or
// restacked items): after any mix of edits between passes, the order must be
// the one the naive pass gives from the order before it, and with nothing
// requested the order is the one the edits alone make.
TEST(ItemCanvasTest, PassesAfterRandomEditsEqualTheNaivePass) {
    const std::vector<std::string> pool = {"grid", "a", "b", "c", "d", "plain"};
    // "a" is raised first and again last, so items with it end on top. Among themselves they keep
    // what the steps between have done: those with only "a" lowest, then those also in "b" or "c",
    // then those with "d".
    const LayerRule rule{{"grid"}, {{"a"}, {"b", "c"}, {"d"}, {"a"}}};
    std::mt19937 random(777);
    const auto random_tags = [&] {
        std::vector<std::string> tags;
        for (const std::string& t : pool)
            if (random() % 3 == 0) tags.push_back(t);
        return tags;
    };
    ItemCanvas canvas;
    canvas.set_layer_rule(rule);
    Ids live;
    for (int i = 0; i < 300; ++i) live.push_back(canvas.create_rectangle(0, 0, 10, 10, filled(), random_tags()));
    canvas.request_layering();
    // find_all already carries out the pass requested above. Running the naive pass over its
    // result changes nothing if it was right, because a layered order stays as it is when layered
    // again.
    Ids expected = naive_layering(canvas, canvas.find_all(), rule);
    // The pass is lazy: it runs on the order and tags in force when
    // something depends on the order.
    bool requested = false;
    // Does in the model what the canvas does once the order is needed: the postponed pass runs on
    // the order and tags of that moment. Several requests before it count as one.
    const auto flush = [&] {
        if (requested) expected = naive_layering(canvas, expected, rule);
        requested = false;
    };
    // Relies on the id being in `expected`; erasing what std::find returns would otherwise fail at
    // the end of the list.
    const auto to_top = [&](ItemId id) {
        expected.erase(std::find(expected.begin(), expected.end(), id));
        expected.push_back(id);
    };
    for (int step = 0; step < 3000; ++step) {
        const ItemId some = live[random() % live.size()];
        switch (random() % 8) {
        case 0:
            // A new item goes on top without a flush, since creating it does not carry out a
            // pending pass. That pass will later sort the item in with the others.
            live.push_back(canvas.create_rectangle(0, 0, 10, 10, filled(), random_tags()));
            expected.push_back(live.back());
            break;
        case 1:
            canvas.delete_item(some);
            live.erase(std::find(live.begin(), live.end(), some));
            expected.erase(std::find(expected.begin(), expected.end(), some));
            break;
        // Changing tags does not run a pending pass either, so the pass sees the new tags when it
        // comes.
        case 2: canvas.add_tag(some, pool[random() % pool.size()]); break;
        case 3: canvas.remove_tag(some, pool[random() % pool.size()]); break;
        case 4:
            // Puts the item on top as if newly made but leaves a requested pass waiting, so there
            // is no flush and the pass can still move the item back into its layer.
            canvas.restack_as_new(some);
            to_top(some);
            break;
        case 5:
            // Unlike restacking, an explicit raise runs the pending pass first and then puts the
            // item on top, above its layer. The model must flush before to_top, or the later pass
            // would undo the raise.
            canvas.tag_raise(std::to_string(some));
            flush();
            to_top(some);
            break;
        case 6:
            // Lowering a whole tag changes the order of many items at once, so it is done in only
            // one of ten such steps.
            if (random() % 10 == 0) {
                const std::string& tag = pool[random() % pool.size()];
                canvas.tag_lower(tag);
                flush();
                std::stable_partition(expected.begin(), expected.end(),
                                      [&](ItemId id) { return canvas.item(id)->has_tag(tag); });
            }
            break;
        default:
            canvas.request_layering();
            requested = true;
            break;
        }
        // Keeps at least 50 items, so the random index above is never taken modulo zero.
        if (live.size() < 50) {
            live.push_back(canvas.create_rectangle(0, 0, 10, 10, filled(), random_tags()));
            expected.push_back(live.back());
        }
        // find_all makes the canvas run a pending pass, so comparing after each step would leave
        // no pass waiting. Comparing every seventh step lets several edits gather before one.
        if (step % 7 == 0) {
            flush();
            ASSERT_EQ(canvas.find_all(), expected) << "step " << step;
        }
    }
}

// The rule wins over earlier raises and lowers once a pass is requested, while the order inside
// each layer is kept: a1 below a2 and b1 below b2 throughout.
TEST(ItemCanvasTest, APassUndoesExplicitRaisesAndLowers) {
    ItemCanvas canvas;
    canvas.set_layer_rule({{}, {{"a"}, {"b"}}});
    const ItemId a1 = canvas.create_rectangle(0, 0, 10, 10, filled(), {"a"});
    const ItemId b1 = canvas.create_rectangle(0, 0, 10, 10, filled(), {"b"});
    const ItemId a2 = canvas.create_rectangle(0, 0, 10, 10, filled(), {"a"});
    const ItemId b2 = canvas.create_rectangle(0, 0, 10, 10, filled(), {"b"});
    canvas.request_layering();
    EXPECT_EQ(canvas.find_all(), (Ids{a1, a2, b1, b2}));
    canvas.tag_lower("b");
    EXPECT_EQ(canvas.find_all(), (Ids{b1, b2, a1, a2}));
    canvas.request_layering();
    EXPECT_EQ(canvas.find_all(), (Ids{a1, a2, b1, b2}));
    // Nothing reads the order between this raise and the request, so the pass has to undo a raise
    // that has not been seen yet.
    canvas.tag_raise("a");
    canvas.request_layering();
    EXPECT_EQ(canvas.find_all(), (Ids{a1, a2, b1, b2}));
}

TEST(ItemCanvasTest, APassWithManyRisersReportsOnlyWhereTheyMeetTheSinkers) {
    ItemCanvas canvas;
    canvas.set_layer_rule({{}, {{"box"}, {"box_port"}}});
    // Ports all over the place, one of them on the box.
    for (int i = 0; i < 400; ++i)
        canvas.create_rectangle(1000 + i * 20, 1000, 1010 + i * 20, 1010, filled(), {"box_port"});
    // The port's outlined box is (94, 44) to (106, 56). It is the only one of the 401 ports that
    // the text created below can meet.
    const ItemId port = canvas.create_rectangle(95, 45, 105, 55, filled(), {"box_port"});
    canvas.request_layering();
    canvas.apply_layering_now();

    std::vector<QRectF> reported;
    canvas.set_change_listener([&](const QRectF& area) { reported.push_back(area); });
    ItemOptions o;
    o.text = "Zykluszeit";
    o.font = test_font();
    o.anchor = Anchor::NW;
    const ItemId text = canvas.create_text(60, 40, o, {"box"});  // above every port until the pass
    reported.clear();
    canvas.request_layering();
    // The query needs the order, so it runs the pass first and then finds the text already below
    // the port.
    EXPECT_EQ(canvas.find_overlapping(100, 50, 100, 50), (Ids{text, port}));
    ASSERT_EQ(reported.size(), 1u);
    // The text sinks under every port, but pixels can change only where the two boxes overlap.
    // Reporting its whole box, or the union with all ports, would repaint far too much.
    const QRectF overlap = canvas.bbox(text)->intersected(*canvas.bbox(port));
    EXPECT_EQ(reported[0], overlap);

    // Sinking under ports it does not meet changes no pixel.
    reported.clear();
    canvas.create_text(60, 400, o, {"box"});
    reported.clear();
    canvas.request_layering();
    canvas.apply_layering_now();
    EXPECT_TRUE(reported.empty());
}

// At (40, 40) both squares overlap, so the colour shows which one is painted last; (20, 20) lies
// in the red one alone. At (90, 90) the white stays, as painting does not fill the background.
TEST(ItemCanvasTest, PaintDrawsItemsInStackingOrder) {
    ItemCanvas canvas;
    ItemOptions red;
    red.fill = Qt::red;
    ItemOptions blue;
    blue.fill = Qt::blue;
    canvas.create_rectangle(10, 10, 50, 50, red, {"red"});
    canvas.create_rectangle(30, 30, 70, 70, blue, {"blue"});
    const auto render = [&] {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        canvas.paint(painter, QRectF(0, 0, 100, 100));
        return image;
    };
    EXPECT_EQ(render().pixelColor(40, 40), QColor(Qt::blue));
    EXPECT_EQ(render().pixelColor(20, 20), QColor(Qt::red));
    canvas.tag_raise("red");
    EXPECT_EQ(render().pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(render().pixelColor(90, 90), QColor(Qt::white));
}

TEST(ItemCanvasTest, PaintedTextsShowWhatTheySayNow) {
    const auto render = [](ItemCanvas& canvas) {
        QImage image(160, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        canvas.paint(painter, QRectF(0, 0, 160, 60));
        return image;
    };
    const auto text = [](const QString& s, int size) {
        ItemOptions o;
        o.text = s;
        o.font = test_font(size);
        o.anchor = Anchor::NW;
        return o;
    };
    // Paints the text on a canvas that has shown nothing else, which gives the picture an edited
    // item has to match exactly.
    const auto alone = [&](const ItemOptions& o) {
        ItemCanvas canvas;
        canvas.create_text(5, 5, o, {});
        return render(canvas);
    };

    ItemCanvas canvas;
    const ItemId item = canvas.create_text(5, 5, text("Takt 30 s", 10), {});
    EXPECT_EQ(render(canvas), alone(text("Takt 30 s", 10)));
    canvas.itemconfigure(item, [](ItemOptions& o) { o.text = "Rüstzeit"; });
    EXPECT_EQ(render(canvas), alone(text("Rüstzeit", 10)));
    // The same words in another font are not the same drawing.
    canvas.itemconfigure(item, [](ItemOptions& o) { o.font.size_pt = 14; });
    EXPECT_EQ(render(canvas), alone(text("Rüstzeit", 14)));
    // Makes sure that the two sizes differ at all; otherwise the comparison after the font change
    // would prove nothing.
    EXPECT_NE(alone(text("Rüstzeit", 14)), alone(text("Rüstzeit", 10)));
}

// One-pixel lines and outlines are compared pixel by pixel with the same figure drawn directly by
// a QPainter pen, so any other way of drawing them has to cover exactly the pen's pixels.
TEST(ItemCanvasTest, ThinLinesAndOutlinesCoverTheSamePixelsAsThePen) {
    struct Case {
        const char* what;
        std::function<void(ItemCanvas&)> create;
        std::function<void(QPainter&)> reference;
    };
    ItemOptions rect_options = filled(1);
    // A line takes its colour from the fill, not from the outline. The cap is left at its default,
    // which has to match the flat cap of the reference pen.
    ItemOptions flat;
    flat.fill = Qt::black;
    ItemOptions round = flat;
    round.cap = Qt::RoundCap;
    const Case cases[] = {
        {"filled rectangle", [&](ItemCanvas& c) { c.create_rectangle(3, 4, 20, 15, rect_options, {}); },
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
             p.setBrush(Qt::red);
             p.drawRect(QRectF(QPointF(3, 4), QPointF(20, 15)));
         }},
        {"flat vertical line", [&](ItemCanvas& c) { c.create_line({5, 20, 5, 2}, flat, {}); },
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
             p.drawLine(QPointF(5, 20), QPointF(5, 2));
         }},
        {"round horizontal line", [&](ItemCanvas& c) { c.create_line({2, 7, 22, 7}, round, {}); },
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawLine(QPointF(2, 7), QPointF(22, 7));
         }},
    };
    for (const Case& c : cases) {
        QImage drawn(30, 30, QImage::Format_RGB32), expected(30, 30, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        expected.fill(Qt::white);
        ItemCanvas canvas;
        c.create(canvas);
        {
            QPainter painter(&drawn);
            // Both painters are moved by the same offset, so the canvas must respect the painter's
            // transform and not assume that its coordinates are the image's pixels.
            painter.translate(4, 3);
            canvas.paint(painter, QRectF(-10, -10, 50, 50));
            QPainter reference(&expected);
            reference.translate(4, 3);
            c.reference(reference);
        }
        EXPECT_EQ(drawn, expected) << c.what;
    }
}

}  // namespace
}  // namespace zv::canvas

namespace zv::canvas {
namespace {

// A fill change repaints where the item is, and only when the colour changes.
TEST(ItemCanvasTest, SetFillRecoloursInPlaceAndReportsTheItemsArea) {
    ItemCanvas canvas;
    ItemOptions o;
    o.text = "Drehen";
    o.fill = QColor("#000000");
    const ItemId text = canvas.create_text(100, 100, o, {"field"});
    const QRectF box = *canvas.bbox(text);
    std::vector<QRectF> reported;
    canvas.set_change_listener([&](const QRectF& area) { reported.push_back(area); });

    canvas.set_fill(text, QColor("#FF0000"));
    EXPECT_EQ(canvas.item(text)->options.fill, QColor("#FF0000"));
    EXPECT_EQ(*canvas.bbox(text), box);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported.front().contains(box));
    canvas.set_fill(text, QColor("#FF0000"));  // the same colour: nothing to repaint
    EXPECT_EQ(reported.size(), 1u);
    canvas.set_fill(9999, QColor("#FF0000"));  // no such item: nothing happens
    EXPECT_EQ(reported.size(), 1u);
    // Recolouring must not take the item out of the index: a query over its unchanged box still
    // finds it.
    EXPECT_EQ(canvas.find_overlapping(box.left(), box.top(), box.right(), box.bottom()), std::vector<ItemId>{text});
}

}  // namespace
}  // namespace zv::canvas

namespace zv::canvas {
namespace {

// The same items on two canvases: on one the tagged items ride the lift, on
// the other they are moved item by item. Whatever is asked of them, both must
// answer alike, before and after the lift is set down.
struct LiftTwin {
    ItemCanvas lifted, moved;
    std::vector<ItemId> ids;  // the same on both canvases

    // Each position is drawn once and used on both canvases, so the twins start out identical.
    // Items whose index is a multiple of 3 ride, 40 of 120, and the index modulo 4 picks the
    // shape, so all four kinds occur among the riders and among those that stay.
    LiftTwin() {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> at(0, 900);
        for (int i = 0; i < 120; ++i) {
            const double x = std::round(at(random)), y = std::round(at(random));
            const std::vector<std::string> tags{i % 3 == 0 ? "ride" : "stay"};
            for (ItemCanvas* c : {&lifted, &moved}) {
                ItemId id = 0;
                switch (i % 4) {
                case 0: id = c->create_rectangle(x, y, x + 40, y + 25, filled(), tags); break;
                case 1: id = c->create_line({x, y, x + 60, y + 10}, outline_only(2), tags); break;
                case 2: id = c->create_oval(x, y, x + 30, y + 30, filled(), tags); break;
                default: {
                    ItemOptions o;
                    o.text = "Montage";
                    o.font = test_font();
                    o.fill = Qt::black;
                    id = c->create_text(x, y, o, tags);
                }
                }
                // The ids are recorded from one canvas only. This relies on both giving the same
                // ids for the same sequence of creations, so later changes to items also go
                // through on_both.
                if (c == &lifted) ids.push_back(id);
            }
        }
        lifted.lift("ride");
    }
    // Shifts the lift as a whole on one canvas and each rider by itself on the other. Both moves
    // have to be made together, or the twins no longer describe the same scene.
    void move_riders(double dx, double dy) {
        lifted.move_lift(dx, dy);
        moved.move("ride", dx, dy);
    }
    template <class Change>
    void on_both(Change change) {
        // Runs the same change on both canvases, so it must take everything canvas-specific from
        // its argument.
        change(lifted);
        change(moved);
    }
    QImage render(ItemCanvas& canvas) {
        QImage image(1100, 1100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        canvas.paint(painter, QRectF(0, 0, 1100, 1100));
        return image;
    }
    // Compares coordinates, boxes, queries and pixels. Ids deleted in the meantime stay in `ids`,
    // so both canvases must also answer alike for items that no longer exist.
    void expect_alike(const char* when) {
        for (const ItemId id : ids) {
            EXPECT_EQ(lifted.coords(id), moved.coords(id)) << when << ", item " << id;
            EXPECT_EQ(lifted.bbox(id), moved.bbox(id)) << when << ", item " << id;
        }
        EXPECT_EQ(lifted.bbox("ride"), moved.bbox("ride")) << when;
        // Starts from the same seed at each call, so the 200 queries are the same before and after
        // the lift is set down.
        std::mt19937 random(3);
        std::uniform_real_distribution<double> at(-50, 1050), size(0, 200);
        for (int q = 0; q < 200; ++q) {
            const double x = at(random), y = at(random), w = size(random), h = size(random);
            EXPECT_EQ(lifted.find_overlapping(x, y, x + w, y + h), moved.find_overlapping(x, y, x + w, y + h))
                << when << ", query " << q;
        }
        EXPECT_EQ(render(lifted), render(moved)) << when;
    }
};

TEST(ItemCanvasLiftTest, LiftedItemsAnswerAsItemsMovedOneByOne) {
    LiftTwin twin;
    twin.move_riders(130, -40);
    twin.expect_alike("lifted");
    // Lifted items can still be changed, moved alone, deleted; new items join
    // the ground.
    const ItemId rider_rect = twin.ids[0], rider_line = twin.ids[9], rider_oval = twin.ids[6];
    // The coordinates are meant as places on the canvas, not relative to the lift: although the
    // lift has already moved by (130, -40), the item has to lie at (500, 500).
    twin.on_both([&](ItemCanvas& c) { c.set_coords(rider_rect, {500, 500, 520, 540}); });
    twin.on_both([&](ItemCanvas& c) { c.move(rider_line, -7, 3); });
    twin.on_both([&](ItemCanvas& c) { c.itemconfigure(rider_oval, [](ItemOptions& o) { o.fill = Qt::blue; }); });
    twin.on_both([&](ItemCanvas& c) { c.delete_item(twin.ids[3]); });
    twin.on_both([&](ItemCanvas& c) { c.create_rectangle(5, 5, 50, 50, filled(), {"later"}); });
    // The changed riders must still go along with the lift, while the new rectangle "later" stays
    // where it was made.
    twin.move_riders(-31, 77);
    twin.expect_alike("changed while lifted");
    EXPECT_TRUE(twin.lifted.is_lifted(rider_rect));
    EXPECT_FALSE(twin.lifted.is_lifted(twin.ids[1]));

    twin.lifted.set_lift_down();
    EXPECT_FALSE(twin.lifted.is_lifted(rider_rect));
    twin.expect_alike("set down");
    twin.lifted.move_lift(500, 500);  // nothing lifted: nothing moves
    twin.expect_alike("nothing lifted");
}

// The whole lift makes one report, not one for each item. The riders span -1 to 111 across and
// move from y = -1 to 11 down to y = 49 to 61, so the union ends at 61.
TEST(ItemCanvasLiftTest, MovingTheLiftRepaintsWhereItWasAndWhereItIs) {
    ItemCanvas canvas;
    canvas.create_rectangle(0, 0, 10, 10, filled(), {"a"});
    canvas.create_rectangle(100, 0, 110, 10, filled(), {"a"});
    canvas.lift("a");
    std::vector<QRectF> reported;
    canvas.set_change_listener([&](const QRectF& area) { reported.push_back(area); });
    canvas.move_lift(0, 50);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.back(), QRectF(QPointF(-1, -1), QPointF(111, 61)));
}

TEST(ItemCanvasLiftTest, ReadingItemsForExportSetsTheLiftDown) {
    ItemCanvas canvas;
    const ItemId a = canvas.create_rectangle(0, 0, 10, 10, filled(), {"a"});
    canvas.lift("a");
    canvas.move_lift(20, 30);
    const auto items = canvas.visible_items(QRectF(0, 0, 100, 100));
    ASSERT_EQ(items.size(), 1u);
    // The items are handed out with their stored coordinates, so the lift's offset (20, 30) must
    // have been added to them first. That is why reading them ends the lift.
    EXPECT_EQ(items.front()->coords, (std::vector<double>{20, 30, 30, 40}));
    EXPECT_FALSE(canvas.is_lifted(a));
}

// Many items deleted by one tag (the grid's lines, each in hundreds of cells)
// leave the index as deleting them one by one does: lines on the ground and
// lifted, one too long for cells, and the items around them that stay.
TEST(ItemCanvasTest, DeletingManyItemsByTagLeavesTheIndexAsDeletingOneByOne) {
    ItemCanvas bulk, single;
    std::vector<ItemId> doomed;
    for (ItemCanvas* canvas : {&bulk, &single}) {
        // The second canvas fills the list again with the same ids, since both are built by the
        // same calls; the list then serves for both.
        doomed.clear();
        for (int i = 0; i < 150; ++i) {
            canvas->create_rectangle(i * 37.0, (i % 11) * 300.0, i * 37.0 + 30, (i % 11) * 300.0 + 20, filled(), {"box"});
            // Line i adds the vertical at index 2i and the horizontal at 2i + 1. doomed[3] is thus
            // the horizontal at y = 40 and doomed[4] the vertical at x = 80, which the lift then
            // carries to x = 83.
            doomed.push_back(canvas->create_line({i * 40.0, 0.0, i * 40.0, 6000.0}, {}, {"grid"}));
            doomed.push_back(canvas->create_line({0.0, i * 40.0, 6000.0, i * 40.0}, {}, {"grid"}));
        }
        doomed.push_back(canvas->create_line({-1e12, 5.0, 1e12, 5.0}, {}, {"grid"}));
        canvas->lift(std::to_string(doomed[3]));
        canvas->lift(std::to_string(doomed[4]));
        canvas->move_lift(3, 0);
    }
    std::vector<QRectF> reported;
    bulk.set_change_listener([&](const QRectF& area) { reported.push_back(area); });
    bulk.delete_tag("grid");
    for (const ItemId id : doomed) single.delete_item(id);

    ASSERT_FALSE(reported.empty());
    for (const ItemId id : {doomed[0], doomed[3], doomed[200]}) EXPECT_FALSE(bulk.exists(id));
    EXPECT_TRUE(bulk.find_withtag("grid").empty());
    EXPECT_EQ(bulk.item_count(), 150u);
    // The deleted lines' areas are asked to be repainted.
    const auto covered = [&](const QRectF& r) {
        // One reported area must contain the rectangle by itself; several areas that only cover it
        // together do not count.
        return std::any_of(reported.begin(), reported.end(), [&](const QRectF& a) { return a.contains(r); });
    };
    EXPECT_TRUE(covered(QRectF(0, 0, 1, 6000)));
    EXPECT_TRUE(covered(QRectF(82.5, 0, 1, 6000)));  // the lifted line, where it was drawn
    // The queries lie where lines used to run, and only boxes may be left. The one from (0, 3) to
    // (10, 7) crosses the former long line at y = 5 but still meets the first box.
    for (const QRectF& q : {QRectF(0, 0, 6000, 6000), QRectF(39, 0, 3, 3), QRectF(0, 3, 10, 4), QRectF(100, 300, 50, 50),
                            QRectF(2000, 2990, 300, 40)})
        EXPECT_EQ(bulk.find_overlapping(q.left(), q.top(), q.right(), q.bottom()),
                  single.find_overlapping(q.left(), q.top(), q.right(), q.bottom()))
            << q.x() << "," << q.y();
    // The freed places take new items that are found where they lie.
    const ItemId again = bulk.create_line({80, 0, 80, 6000}, {}, {"grid"});
    EXPECT_EQ(bulk.find_overlapping(79, 4000, 81, 4001), Ids{again});
    bulk.set_lift_down();
    EXPECT_EQ(bulk.find_overlapping(79, 4000, 81, 4001), Ids{again});
}

TEST(ItemCanvasTest, HeldChangesAreReportedOnceAsTheirUnionAtTheLastRelease) {
    ItemCanvas canvas;
    std::vector<QRectF> reported;
    canvas.set_change_listener([&](const QRectF& area) { reported.push_back(area); });
    canvas.hold_changes();
    {
        // Holds a second time for the length of this block and lets go at its end. The outer hold
        // is still in force then, so nothing is reported yet.
        const ItemCanvas::HeldChanges inner(canvas);
        const ItemId a = canvas.create_rectangle(0, 0, 10, 10, filled(), {});
        canvas.move(a, 100, 0);
    }
    EXPECT_TRUE(reported.empty());
    canvas.create_rectangle(0, 200, 10, 210, filled(), {});
    canvas.release_changes();
    ASSERT_EQ(reported.size(), 1u);
    // The union covers the rectangle before and after its move, x from -1 to 111, and the one
    // created at y = 200, whose box ends at 211.
    EXPECT_EQ(reported[0], QRectF(QPointF(-1, -1), QPointF(111, 211)));
    canvas.release_changes();  // one too many: nothing held, nothing reported
    EXPECT_EQ(reported.size(), 1u);
    // The surplus release must not be counted against later holds or reports: with nothing held,
    // this change is reported at once.
    canvas.create_rectangle(0, 0, 1, 1, filled(), {});
    EXPECT_EQ(reported.size(), 2u);
}

}  // namespace
}  // namespace zv::canvas
