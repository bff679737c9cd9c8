// Long thin items (grid lines, long flows) and items made many at a time.
#include "canvas/item_canvas.h"
#include "canvas/layering.h"
#include "canvas/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

namespace zv::canvas {
namespace {

using Ids = std::vector<ItemId>;

// Edges count as part of both rectangles, so touching is meeting, and a query of no size can still
// hit. QRectF::intersects wants an overlap with some area and would answer differently for the
// point queries below.
bool meets(const QRectF& a, const QRectF& q) {
    return a.left() <= q.right() && q.left() <= a.right() && a.top() <= q.bottom() && q.top() <= a.bottom();
}

// Keeps a plain list of what is on the canvas and, after each stage of changes, compares overlap
// queries with a scan of that list. Every change must be made to both, or the comparison loses its
// meaning.
TEST(LongItemsTest, OverlapQueriesFindLongThinItemsExactlyWhereTheyLie) {
    // Filled rectangles without outline are hit exactly within their corners:
    // thin ones across the world (as grid lines lie), a few thick but long,
    // and boxes between them; moved between long and short, deleted singly
    // and by tag.
    struct Placed {
        // The reference entry for one item. line records which tag it was made with, not its
        // present shape, which may change later.
        ItemId id;
        QRectF rect;
        bool line;
    };
    constexpr double kWorld = 6000;
    std::mt19937 random(7);
    ItemOptions solid;
    solid.fill = Qt::red;
    ItemCanvas canvas;
    std::vector<Placed> placed;
    const auto add = [&](const QRectF& r, bool line) {
        placed.push_back({canvas.create_rectangle(r.left(), r.top(), r.right(), r.bottom(), solid,
                                                  {line ? "line" : "box"}),
                          r, line});
    };
    // 301 positions from 0 to 6000 inclusive give 602 lines. The last ones cover 6000 to 6001, so
    // the query starting at 6000.5, just beyond the bottom edge, still meets one.
    for (double at = 0; at <= kWorld; at += 20) {
        add(QRectF(at, 0, 1, kWorld), true);
        add(QRectF(0, at, kWorld, 1), true);
    }
    // Which random draw becomes x and which y is left to the compiler, but placed records the
    // rectangle actually used, so the check holds either way.
    for (int k = 0; k < 40; ++k) add(QRectF(random() % 6000, random() % 6000, 3000, 400), false);  // long, 4 rows
    for (int k = 0; k < 300; ++k)
        add(QRectF(random() % 6000, random() % 6000, 20 + random() % 300, 20 + random() % 300), false);

    // Reads placed by reference, so each call sees the current state. The generator runs on
    // between calls, so each stage gets 60 new random queries besides the 8 fixed ones.
    const auto check = [&](const char* when) {
        std::vector<QRectF> queries = {
            QRectF(-1e9, -1e9, 2e9, 2e9),           // everything
            QRectF(0, 0, kWorld, kWorld),            // the world
            QRectF(0, 0, 0, 0),                      // its corner
            QRectF(kWorld, kWorld, 0, 0),            // the far corner
            QRectF(kWorld - 0.5, 100, 10, 3),        // across the right edge
            QRectF(100, kWorld + 0.5, 3, 10),        // just beyond the bottom edge
            QRectF(-50, 2559, kWorld + 100, 0.5),    // along a row at a cell boundary
            QRectF(2560.5, -10, 0.2, kWorld + 20),   // along a column between lines
        };
        // The draw is converted before 500 is subtracted, since it is unsigned and would wrap for
        // values below 500. About a third of the queries are made up to 4000 wide, so that they
        // cross many columns.
        for (int q = 0; q < 60; ++q)
            queries.emplace_back(double(int(random() % 7000)) - 500, double(int(random() % 7000)) - 500,
                                 random() % 3 == 0 ? random() % 4000 : random() % 50, random() % 50);
        for (const QRectF& query : queries) {
            Ids expected;
            for (const Placed& p : placed)
                if (meets(p.rect, query)) expected.push_back(p.id);
            std::sort(expected.begin(), expected.end());  // made in id order, never raised
            EXPECT_EQ(canvas.find_overlapping(query.left(), query.top(), query.right(), query.bottom()), expected)
                << when << ": " << query.x() << "," << query.y() << " " << query.width() << "x" << query.height();
        }
    };
    check("made");

    // Lines become boxes and boxes lines; some go one by one.
    for (int k = 0; k < 60; ++k) {
        // A reference, so the new rectangle lands in the list as well as on the canvas. The same
        // item may be drawn more than once.
        Placed& p = placed[random() % placed.size()];
        // Odd k gives a 30 by 30 box. Even k gives a line: k = 2 leaves a remainder of 2 by 4 and
        // is 1 wide and 5000 tall, k = 4 leaves 0 and is 5000 wide and 1 tall.
        p.rect = k % 2 ? QRectF(random() % 6000, random() % 6000, 30, 30)
                       : QRectF(random() % 6000, random() % 6000, k % 4 ? 1 : 5000, k % 4 ? 5000 : 1);
        canvas.set_coords(p.id, {p.rect.left(), p.rect.top(), p.rect.right(), p.rect.bottom()});
    }
    for (int k = 0; k < 40; ++k) {
        const std::size_t victim = random() % placed.size();
        // Deleted from the canvas first, because the id is gone once the entry is erased.
        canvas.delete_item(placed[victim].id);
        placed.erase(placed.begin() + static_cast<std::ptrdiff_t>(victim));
    }
    check("moved");

    canvas.delete_tag("line");
    // Goes by the tag recorded at creation, as delete_tag does: a line that was turned into a
    // small box goes too, and a box stretched into a line stays.
    std::erase_if(placed, [](const Placed& p) { return p.line; });
    EXPECT_TRUE(canvas.find_withtag("line").empty());
    check("lines deleted");
}

// Makes the same lines singly on one canvas and in one call on the other, then compares ids,
// order, properties and queries. Only the number of repaint requests may differ.
TEST(LongItemsTest, LinesMadeTogetherAreTheLinesMadeOneByOne) {
    const std::vector<std::array<double, 4>> segments = {
        {0, 0, 0, 4000}, {20, 0, 20, 4000}, {0, 0, 4000, 0}, {0, 3000, 4000, 3000}, {5, 5, 60, 90}};
    ItemOptions look;
    look.fill = QColor("#dddddd");
    look.width = 1;
    ItemCanvas single, together;
    std::vector<QRectF> reported_single, reported_together;
    // The rectangle takes id 1 on both canvases, which is why the lines are expected as 2 to 6. It
    // is made before the listeners are set, so it is not among the reports. Pointers are used
    // because a braced list would copy the canvases.
    for (ItemCanvas* canvas : {&single, &together}) canvas->create_rectangle(10, 10, 50, 50, look, {"box"});
    single.set_change_listener([&](const QRectF& area) { reported_single.push_back(area); });
    together.set_change_listener([&](const QRectF& area) { reported_together.push_back(area); });
    Ids one_by_one;
    for (const auto& s : segments)
        one_by_one.push_back(single.create_line({s[0], s[1], s[2], s[3]}, look, {"grid", "x"}));
    const Ids made = together.create_lines(segments, look, {"grid", "x"});

    EXPECT_EQ(made, one_by_one);
    EXPECT_EQ(made, (Ids{2, 3, 4, 5, 6}));
    EXPECT_EQ(together.find_all(), single.find_all());  // each on top, in turn
    for (const ItemId id : made) {
        EXPECT_EQ(together.coords(id), single.coords(id));
        EXPECT_EQ(together.gettags(id), (std::vector<std::string>{"grid", "x"}));
        EXPECT_EQ(together.bbox(id), single.bbox(id));
        EXPECT_EQ(together.item(id)->options.fill, QColor("#dddddd"));
        EXPECT_EQ(together.item(id)->type, ItemType::Line);
    }
    EXPECT_EQ(together.find_withtag("grid"), made);
    for (const QRectF& q : {QRectF(19, 100, 2, 2), QRectF(0, 2999, 4000, 2), QRectF(-10, -10, 5000, 5000)})
        EXPECT_EQ(together.find_overlapping(q.left(), q.top(), q.right(), q.bottom()),
                  single.find_overlapping(q.left(), q.top(), q.right(), q.bottom()));
    // One repaint request covering what the single requests covered.
    ASSERT_EQ(reported_together.size(), 1u);
    // Starts as a null rectangle, which united() ignores, so the origin isn't drawn into the
    // result.
    QRectF united;
    for (const QRectF& r : reported_single) united = united.united(r);
    EXPECT_EQ(reported_together.front(), united);
    EXPECT_TRUE(together.create_lines({}, look, {"grid"}).empty());
}

TEST(LongItemsTest, TheGridIsDrawnAsBeforeAndFoundAtTheWorldsEdges) {
    canvas::ItemCanvas canvas;
    canvas.set_layer_rule(layering_rule());
    // Made before the grid, yet expected on top of it at the end: the layer rule decides the
    // stacking here, not the order of creation.
    const ItemId box = canvas.create_rectangle(100, 100, 300, 200, {}, {"box", "box_1"});
    WorldState world;
    world.zoom_level = 0.5;
    _draw_grid(canvas, world);
    const Ids lines = canvas.find_withtag("grid");
    const double width = world.canvas_width_log * 0.5, height = world.canvas_height_log * 0.5;
    ASSERT_FALSE(lines.empty());
    // Vertical lines first, left to right, then horizontal ones, every 10 px.
    EXPECT_EQ(canvas.coords(lines.front()), (std::vector<double>{0, 0, 0, height}));
    EXPECT_EQ(canvas.coords(lines[1]), (std::vector<double>{10, 0, 10, height}));
    // The last multiple of 10 that still fits: a height of 1234 would give 1230.
    const double last_row = std::floor(height / 10) * 10;
    EXPECT_EQ(canvas.coords(lines.back()), (std::vector<double>{0, last_row, width, last_row}));
    EXPECT_EQ(canvas.item(lines.front())->options.fill, QColor("#f2f2f2"));
    EXPECT_EQ(canvas.gettags(lines.back()), (std::vector<std::string>{"grid"}));
    EXPECT_EQ(canvas.find_all().back(), box);

    // The top left corner meets the first line of each kind; the far edge
    // meets the lines that run along it.
    const Ids corner = canvas.find_overlapping(0, 0, 0, 0);
    // Skips the vertical lines, one more than the number of steps because x = 0 has a line too. A
    // width of 100 would give 11 of them at indices 0 to 10, with the first row at index 11.
    const ItemId first_row = lines[static_cast<std::size_t>(std::floor(width / 10)) + 1];
    EXPECT_EQ(corner, (Ids{lines.front(), first_row}));
    const Ids everything = canvas.find_overlapping(-1e6, -1e6, 1e6, 1e6);
    Ids expected = lines;
    expected.push_back(box);
    EXPECT_EQ(everything, expected);
    _draw_grid(canvas, world);
    // An unchanged count after the second drawing means that the old lines were replaced, not
    // added to. Only the count is compared, as the new lines need not have the old ids.
    EXPECT_EQ(canvas.find_overlapping(-1e6, -1e6, 1e6, 1e6).size(), expected.size());
    EXPECT_EQ(canvas.find_overlapping(-1e6, -1e6, 1e6, 1e6).back(), box);
}

TEST(LongItemsTest, ATextMadeWithTheTagsOfAnotherCarriesThemAsItsOwn) {
    ItemCanvas canvas, other;
    ItemOptions text;
    text.text = "Zykluszeit";
    const ItemId first = canvas.create_text(10, 10, text, {"box", "box_3", "box_id=3", "field"});
    // Passes the first item's own tag list instead of names. Deleting the first item afterwards
    // must leave the second with the full list and still findable by it.
    const ItemId second = canvas.create_text_sharing(10, 40, text, canvas.item(first)->tags);
    EXPECT_EQ(canvas.gettags(second), (std::vector<std::string>{"box", "box_3", "box_id=3", "field"}));
    EXPECT_EQ(canvas.find_withtag("box_3"), (Ids{first, second}));
    canvas.delete_item(first);
    EXPECT_EQ(canvas.gettags(second), (std::vector<std::string>{"box", "box_3", "box_id=3", "field"}));
    EXPECT_EQ(canvas.find_withtag("box_id=3"), Ids{second});
    // A list of another canvas comes by its names.
    const ItemId copied = other.create_text_sharing(0, 0, text, canvas.item(second)->tags);
    EXPECT_EQ(other.gettags(copied), (std::vector<std::string>{"box", "box_3", "box_id=3", "field"}));
    EXPECT_EQ(other.find_withtag("field"), Ids{copied});
    // An empty list is valid and makes an item without tags.
    const ItemId bare = canvas.create_text_sharing(0, 0, text, TagList());
    EXPECT_TRUE(canvas.gettags(bare).empty());
}

TEST(LongItemsTest, ReconfiguringInPlaceRepaintsAColourAndMeasuresAWidth) {
    ItemCanvas canvas;
    ItemOptions look;
    look.outline = Qt::black;
    const ItemId oval = canvas.create_oval(10, 10, 30, 30, look, {});
    std::vector<QRectF> reported;
    canvas.set_change_listener([&](const QRectF& area) { reported.push_back(area); });
    // Handed to each reconfigure call, so the coordinates stay the same and only the options
    // differ.
    const double at[] = {10, 10, 30, 30};
    canvas.reconfigure(oval, at, [](ItemOptions& o) { o.outline = Qt::blue; });
    ASSERT_EQ(reported.size(), 1u);  // a colour: repainted where it is
    EXPECT_EQ(reported.back(), *canvas.bbox(oval));
    EXPECT_EQ(canvas.item(oval)->options.outline, QColor(Qt::blue));
    canvas.reconfigure(oval, at, [](ItemOptions& o) { o.width = 9; });
    // The box grows by 5 on each side, from 10 to 30 up to 5 to 35; half of the width 9 is 4.5.
    // The probe at x = 6 lies outside the old coordinates but on the widened outline.
    EXPECT_EQ(*canvas.bbox(oval), QRectF(5, 5, 30, 30));  // a width: measured again
    EXPECT_EQ(canvas.find_overlapping(6, 20, 6, 20), Ids{oval});
    canvas.lift(std::to_string(oval));
    canvas.move_lift(100, 0);
    // The edit changes nothing, but the lift has moved the oval by 100, so the call must still
    // apply the coordinates and not return early because the options are equal.
    canvas.reconfigure(oval, at, [](ItemOptions&) {});  // the lifted item goes back to where it was told
    EXPECT_EQ(canvas.coords(oval), (std::vector<double>{10, 10, 30, 30}));
    EXPECT_EQ(canvas.find_overlapping(6, 20, 6, 20), Ids{oval});
}

}  // namespace
}  // namespace zv::canvas
