// A number of coordinates that does not fit the item type is refused without
// an exception (the calls run inside event handlers): no item is made, or the
// item keeps its coordinates, and one diagnostic line goes to the console.

#include "canvas/item_canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zv::canvas {
namespace {

using Coords = std::vector<double>;

std::string diagnostic(const char* type, int count) {
    return "⚠️ Falsche Anzahl Koordinaten für ein Canvas-Element: " + std::string(type) + " " +
           std::to_string(count) + "\n";
}

// What `call` prints to standard output; the capture ends even if it throws.
template <typename Call>
std::string console_of(Call&& call) {
    // GoogleTest allows one stdout capture at a time, so `call` must not start another and calls
    // to this helper cannot be nested.
    testing::internal::CaptureStdout();
    try {
        call();
    } catch (...) {
        // Ends the capture before the exception travels on. Otherwise later output would stay
        // redirected and the next capture would abort. The captured text itself is dropped.
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

TEST(ItemCoordsTest, WrongCountsMakeNoItem) {
    struct Case {
        // Serves as the label in failure messages and as the type word expected in the diagnostic,
        // so it must match what the canvas prints.
        const char* type;
        Coords coords;
        std::function<ItemId(ItemCanvas&, Coords)> create;
    };
    // Both creators attach the tag "t", so the tag lookup below can show that a refused item
    // leaves no tag entry either.
    const auto line = [](ItemCanvas& c, Coords xy) { return c.create_line(std::move(xy), {}, {"t"}); };
    const auto polygon = [](ItemCanvas& c, Coords xy) { return c.create_polygon(std::move(xy), {}, {"t"}); };
    // A line is refused with no point, with one point, and with an odd count above or below its
    // minimum of four numbers. A polygon is refused with two points, and with seven numbers, where
    // the last x has no y.
    const Case cases[] = {
        {"line", {}, line},
        {"line", {5, 5}, line},
        {"line", {0, 0, 10}, line},
        {"line", {0, 0, 10, 10, 20}, line},
        {"polygon", {0, 0, 10, 0}, polygon},
        {"polygon", {0, 0, 10, 0, 5, 10, 7}, polygon},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.type) + " with " + std::to_string(c.coords.size()) + " coordinates";
        ItemCanvas canvas;
        int changes = 0;
        canvas.set_change_listener([&](const QRectF&) { ++changes; });
        // Starts at a value other than the expected 0, so the check below passes only if the call
        // really returned 0.
        ItemId id = -1;
        // The creator takes its coordinates by value, so `c.coords` keeps its size for the
        // expected text whichever argument is evaluated first.
        EXPECT_EQ(console_of([&] { id = c.create(canvas, c.coords); }),
                  diagnostic(c.type, static_cast<int>(c.coords.size())))
            << what;
        EXPECT_EQ(id, 0) << what;
        EXPECT_EQ(canvas.item_count(), 0u) << what;
        EXPECT_EQ(canvas.find_withtag("t"), std::vector<ItemId>{}) << what;
        EXPECT_EQ(changes, 0) << what;
        // The canvas goes on as before.
        const ItemId next = c.create(canvas, {0, 0, 10, 0, 5, 10});
        EXPECT_NE(next, 0) << what;
        // The list must hold exactly the new id; a leftover from the refused call would show up
        // here.
        EXPECT_EQ(canvas.find_all(), std::vector<ItemId>{next}) << what;
    }
}

TEST(ItemCoordsTest, WrongCountsLeaveTheItemWhereItIs) {
    struct Case {
        const char* type;
        std::function<ItemId(ItemCanvas&)> create;
        Coords wrong;
    };
    // The wrong counts are both too small and too large, and several are even, so a check for odd
    // counts alone would not pass. Text and image take a single point, hence four numbers and none
    // at all are wrong for them.
    const Case cases[] = {
        {"rectangle", [](ItemCanvas& c) { return c.create_rectangle(10, 10, 50, 40, {}, {}); }, {0, 0, 5, 5, 9, 9}},
        {"oval", [](ItemCanvas& c) { return c.create_oval(10, 10, 50, 40, {}, {}); }, {0, 0}},
        {"arc", [](ItemCanvas& c) { return c.create_arc(10, 10, 50, 40, {}, {}); }, {0, 0, 5, 5, 9}},
        {"polygon", [](ItemCanvas& c) { return c.create_polygon({10, 10, 50, 10, 30, 40}, {}, {}); }, {0, 0, 5, 5}},
        {"line", [](ItemCanvas& c) { return c.create_line({10, 10, 50, 40}, {}, {}); }, {0, 0}},
        {"line", [](ItemCanvas& c) { return c.create_line({10, 10, 50, 40}, {}, {}); }, {0, 0, 5, 5, 9}},
        {"text", [](ItemCanvas& c) { return c.create_text(30, 25, {}, {}); }, {0, 0, 5, 5}},
        {"image", [](ItemCanvas& c) { return c.create_image(30, 25, {}, {}); }, {}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.type) + " given " + std::to_string(c.wrong.size()) + " coordinates";
        ItemCanvas canvas;
        const ItemId id = c.create(canvas);
        // Without an item the comparisons below would mean nothing, so this ends the whole test,
        // not just the current case.
        ASSERT_NE(id, 0) << what;
        const Coords before = canvas.coords(id);
        const auto bbox = canvas.bbox(id);
        int changes = 0;
        // Set after creation, so that only notifications from `set_coords` are counted.
        canvas.set_change_listener([&](const QRectF&) { ++changes; });
        EXPECT_EQ(console_of([&] { canvas.set_coords(id, c.wrong); }),
                  diagnostic(c.type, static_cast<int>(c.wrong.size())))
            << what;
        EXPECT_EQ(canvas.coords(id), before) << what;
        EXPECT_EQ(canvas.bbox(id), bbox) << what;
        EXPECT_EQ(changes, 0) << what;
    }
}

// The new counts differ from those at creation: the line goes from six numbers to four and the
// polygon from six to eight. An item may thus change its number of points, as long as the count
// fits its type.
TEST(ItemCoordsTest, FittingCountsAreTakenSilently) {
    ItemCanvas canvas;
    ItemId line = 0, polygon = 0;
    EXPECT_EQ(console_of([&] {
                  line = canvas.create_line({0, 0, 10, 0, 10, 10}, {}, {});
                  polygon = canvas.create_polygon({0, 0, 10, 0, 5, 10}, {}, {});
                  canvas.set_coords(line, {100, 100, 110, 100});
                  canvas.set_coords(polygon, {100, 100, 120, 100, 110, 120, 100, 120});
              }),
              "");
    EXPECT_EQ(canvas.coords(line), (Coords{100, 100, 110, 100}));
    EXPECT_EQ(canvas.coords(polygon), (Coords{100, 100, 120, 100, 110, 120, 100, 120}));
}

}  // namespace
}  // namespace zv::canvas
