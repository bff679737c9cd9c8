/*
 * Checks meander sums from creation to restore: layout, colours, stacking, and the way numbers
 * flow through them. The texts shown by listed meanders add up to an automatic value, the mode
 * picks the automatic or manual value for each left field, and the total and shares follow from
 * what the left fields show. A test that changes a record directly has to call the matching
 * recalculation or refresh before it looks at the canvas. The helpers read texts from canvas
 * items, so they report what is displayed and not what is stored.
 */
#include "elements/meander_sums.h"

#include "elements/meanders.h"
#include "elements/tests/element_fixture.h"

#include <ostream>

// Readable failures for texts.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace zv::testing {
namespace {

using Coords = std::vector<double>;
// What the mid and both right fields show as long as no total can be formed.
const QString PLACEHOLDER = "unklar";

class MeanderSumTest : public ElementFixture {
protected:
    MeanderSumTest() {
        translations["language_meandersum_placeholder_unklar"] = PLACEHOLDER;
        translations["language_meandersum_default_title"] = "Durchlaufzeit";
    }

    // The number has to be registered: the result of find is dereferenced without a check.
    MeanderSumRecord& sum(int id) { return *registries.meander_sums.find(id); }

    const MeanderSumField& field(int id, std::string_view name) {
        for (const MeanderSumField& f : sum(id).dict_meander_sum_field_items)
            if (f.name == name) return f;
        ADD_FAILURE() << "no field " << name;
        // Static, so that the reference returned after a failed search stays valid once the
        // function has ended.
        static const MeanderSumField none;
        return none;
    }
    QString shown(int id, std::string_view name) { return options(field(id, name).text_id).text; }
    // In the order total, share of the top value, share of the bottom value.
    std::vector<QString> right_side(int id) {
        return {shown(id, "mid"), shown(id, "right_top"), shown(id, "right_bottom")};
    }

    // A meander whose shown text is `text`.
    int meander_showing(const QString& text) {
        const int id = _create_meander(ctx, "meander_up", 100, 300);
        registries.meanders.find(id)->dict_meander_text = text;
        // Puts the text on the canvas item, which is where the sums read it from.
        _update_meander_canvas_geometry(ctx, id);
        return id;
    }

    // Both left fields showing manual values.
    int sum_showing(const QString& top, const QString& bottom) {
        const int id = _create_meander_sum(ctx, 0, 0);
        MeanderSumRecord& s = sum(id);
        s.dict_meander_sum_manual_top_value = top;
        s.dict_meander_sum_manual_bottom_value = bottom;
        s.dict_meander_sum_display_top_mode = "manual";
        s.dict_meander_sum_display_bottom_mode = "manual";
        // The order counts: the refresh first writes the chosen values into the left fields, then
        // the total and shares are worked out from those fields.
        _refresh_meander_sum_display_fields(ctx, id);
        _update_meander_sum_fields(ctx, id);
        return id;
    }
};

// Positions snap to a grid of 20, with ties going to the even multiple: 110 / 20 = 5.5 becomes 6,
// so 120, and 190 / 20 = 9.5 becomes 10, so 200.
TEST_F(MeanderSumTest, NewSumShowsEmptyLeftFieldsThePlaceholderAndTheTitle) {
    const int id = _create_meander_sum(ctx, 110, 190);  // ties: 110 → 120, 190 → 200
    ASSERT_EQ(id, 1);
    const MeanderSumRecord& s = sum(id);
    EXPECT_EQ(s.dict_meander_sum_log_x, 120);
    EXPECT_EQ(s.dict_meander_sum_log_y, 200);
    EXPECT_EQ(s.dict_meander_sum_log_width, 200);
    EXPECT_EQ(s.dict_meander_sum_log_height, 80);
    std::vector<std::string> names;
    for (const MeanderSumField& f : s.dict_meander_sum_field_items) names.push_back(f.name);
    // The order of the fields is fixed: the items are stacked in the same order on the canvas.
    EXPECT_EQ(names, (std::vector<std::string>{"left_top", "left_bottom", "mid", "right_top", "right_bottom"}));
    EXPECT_EQ(shown(id, "left_top"), "");
    EXPECT_EQ(shown(id, "left_bottom"), "");
    // Two empty left fields hold no numbers, so there is nothing to total and all three fields
    // fall back together.
    EXPECT_EQ(right_side(id), (std::vector<QString>{PLACEHOLDER, PLACEHOLDER, PLACEHOLDER}));

    const canvas::ItemOptions& title = options(s.dict_meander_sum_title_id);
    EXPECT_EQ(title.text, "Durchlaufzeit");
    EXPECT_TRUE(title.font.bold);
    EXPECT_EQ(title.font.size_pt, 10);
    EXPECT_EQ(title.anchor, canvas::Anchor::N);
    // Anchored at its top centre: x is 120 + 200 / 2 = 220, and y lies 5 below the upper edge at
    // 200.
    EXPECT_EQ(canvas.coords(s.dict_meander_sum_title_id), (Coords{220, 205}));
    EXPECT_EQ(s.dict_meander_sum_border_ids, (std::vector<ItemId>{s.dict_meander_sum_frame_id}));
    EXPECT_EQ(s.dict_meander_sum_display_top_mode, "auto");
}

TEST_F(MeanderSumTest, ItemsCarryTheirTagsAndNoneTheMeanderTag) {
    const int id = _create_meander_sum(ctx, 0, 0);
    const MeanderSumRecord& s = sum(id);
    // The whole list is compared, so the order counts too: the tag shared by all sums, the tag of
    // this sum, then the role of the item.
    EXPECT_EQ(tags(s.dict_meander_sum_fill_id),
              (std::vector<std::string>{"meander_sum", "meander_sum_1", "meander_sum_bg"}));
    EXPECT_EQ(tags(s.dict_meander_sum_frame_id),
              (std::vector<std::string>{"meander_sum", "meander_sum_1", "meander_sum_frame"}));
    EXPECT_EQ(tags(s.dict_meander_sum_title_id),
              (std::vector<std::string>{"meander_sum", "meander_sum_1", "meander_sum_title"}));
    // Field items carry one more tag with the field's name, which tells the five fields apart.
    EXPECT_EQ(tags(field(id, "mid").text_id),
              (std::vector<std::string>{"meander_sum", "meander_sum_1", "meander_sum_field", "field_name=mid"}));
    EXPECT_EQ(tags(field(id, "right_bottom").border_id),
              (std::vector<std::string>{"meander_sum", "meander_sum_1", "meander_sum_field_border",
                                        "field_name=right_bottom"}));
    // Tags are matched whole, so "meander_sum" does not answer to "meander". If sums carried the
    // plain tag, a search for meanders would return their items as well.
    EXPECT_TRUE(canvas.find_withtag("meander").empty());
    // Background, title and frame make 3, and five fields with a border and a text each make 10.
    EXPECT_EQ(canvas.find_withtag("meander_sum_1").size(), 13u);
}

TEST_F(MeanderSumTest, ColoursOfBackgroundBorderAndFields) {
    const int id = _create_meander_sum(ctx, 0, 0);
    const MeanderSumRecord& s = sum(id);
    EXPECT_EQ(options(s.dict_meander_sum_fill_id).fill, QColor("#E6E6E6"));
    // An invalid QColor stands for a part that is not painted. The background has only a fill and
    // the frame only an outline, so the frame can lie on top without covering the fields.
    EXPECT_FALSE(options(s.dict_meander_sum_fill_id).outline.isValid());
    EXPECT_FALSE(options(s.dict_meander_sum_frame_id).fill.isValid());
    EXPECT_EQ(options(s.dict_meander_sum_frame_id).outline, QColor("#333333"));
    EXPECT_EQ(options(s.dict_meander_sum_frame_id).width, 1);
    EXPECT_FALSE(options(field(id, "left_top").border_id).fill.isValid());
    EXPECT_EQ(options(field(id, "left_top").border_id).outline, QColor("#333333"));
    EXPECT_EQ(options(field(id, "mid").text_id).fill, QColor("#000000"));
    EXPECT_FALSE(options(field(id, "mid").text_id).font.bold);

    set_color_mode("white");
    // Items that already exist are checked after a relayout, not straight after the change of
    // mode.
    _update_meander_sum_canvas_geometry(ctx, id);
    EXPECT_EQ(options(s.dict_meander_sum_fill_id).fill, QColor("#ffffff"));
}

// The fields begin at 227: the upper edge 200, plus 5 above the title, 10 for the text size and 12
// below. The 53 units left down to 280 are halved in the outer columns, giving the line at 227 +
// 26.5 = 253.5, while mid takes the full height.
TEST_F(MeanderSumTest, AtZoomOneTheFieldsFillThreeColumnsBelowTheTitle) {
    const int id = _create_meander_sum(ctx, 100, 200);
    const MeanderSumRecord& s = sum(id);
    EXPECT_EQ(canvas.coords(s.dict_meander_sum_fill_id), (Coords{100, 200, 300, 280}));
    EXPECT_EQ(canvas.coords(s.dict_meander_sum_frame_id), (Coords{100, 200, 300, 280}));
    const double third = 200.0 / 3;
    const struct {
        const char* name;
        Coords border;
    } cases[] = {
        {"left_top", {100, 227, 100 + third, 253.5}},
        {"left_bottom", {100, 253.5, 100 + third, 280}},
        {"mid", {100 + third, 227, 100 + 2 * third, 280}},
        {"right_top", {100 + 2 * third, 227, 300, 253.5}},
        {"right_bottom", {100 + 2 * third, 253.5, 300, 280}},
    };
    for (const auto& c : cases) {
        const Coords border = canvas.coords(field(id, c.name).border_id);
        // A fatal check, because the loop below reads four elements by index.
        ASSERT_EQ(border.size(), 4u);
        // Thirds of 200 have no exact binary form, so the edges are compared with a tolerance.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(border[i], c.border[i], 1e-9) << c.name << " " << i;
        const Coords text = canvas.coords(field(id, c.name).text_id);
        // Each text stands in the centre of its field; for left_top that is y = (227 + 253.5) / 2
        // = 240.25.
        EXPECT_NEAR(text[0], (c.border[0] + c.border[2]) / 2, 1e-9) << c.name;
        EXPECT_NEAR(text[1], (c.border[1] + c.border[3]) / 2, 1e-9) << c.name;
        EXPECT_EQ(options(field(id, c.name).text_id).font.size_pt, 10);
    }
}

TEST_F(MeanderSumTest, HalfZoomScalesTheLayoutAndTheTextSize) {
    const int id = _create_meander_sum(ctx, 100, 200);  // logical (100, 200)
    // Only the zoom changes after creation. The record keeps logical units, so the relayout has to
    // scale position, size, title and fields by itself: 100 to 300 across becomes 50 to 150.
    zoom = 0.5;
    _update_meander_sum_canvas_geometry(ctx, id);
    const MeanderSumRecord& s = sum(id);
    EXPECT_EQ(canvas.coords(s.dict_meander_sum_frame_id), (Coords{50, 100, 150, 140}));
    EXPECT_EQ(canvas.coords(s.dict_meander_sum_title_id), (Coords{100, 102.5}));
    EXPECT_EQ(options(s.dict_meander_sum_title_id).font.size_pt, 5);
    // Inner area from 100 + 2.5 + 5 + 6 down to 140.
    const Coords mid = canvas.coords(field(id, "mid").border_id);
    EXPECT_NEAR(mid[1], 113.5, 1e-9);
    EXPECT_NEAR(mid[3], 140, 1e-9);
    EXPECT_NEAR(mid[2] - mid[0], 100.0 / 3, 1e-9);
    // Halfway between 113.5 and 140, the line that parts the two right fields.
    EXPECT_NEAR(canvas.coords(field(id, "right_top").border_id)[3], 126.75, 1e-9);
}

// At each zoom two sums are compared, one whose right side shows the long placeholder and one with
// short numbers. The test measures the placeholder itself to decide which outcome to expect, so it
// does not depend on the exact widths of the font in use.
TEST_F(MeanderSumTest, ATextTooWideForItsFieldIsShrunkToFitAndOneThatFitsKeepsTheTextSize) {
    // The Spanish placeholder, at some zooms wider than a third of the sum at the text size.
    const QString placeholder = QStringLiteral("por definir");
    // Has to be replaced before the sums below are created and filled, so that they pick up the
    // longer text.
    translations["language_meandersum_placeholder_unklar"] = placeholder;
    bool shrunk_somewhere = false;
    for (const double z : {0.5, 0.6, 0.8, 1.0, 1.5}) {
        zoom = z;
        const int unclear = sum_showing("", "");
        const int numbers = sum_showing("7,5", "2,5");
        // The fraction is cut off and 3 is the lower limit. The zooms used here give 5, 6, 8, 10
        // and 15.
        const int T = std::max(3, static_cast<int>(10 * z));  // the text size of a sum
        for (const char* name : {"mid", "right_top", "right_bottom"}) {
            const MeanderSumField& f = field(unclear, name);
            ASSERT_EQ(shown(unclear, name), placeholder);
            const Coords border = canvas.coords(f.border_id);
            const canvas::Font font = options(f.text_id).font;
            // A text keeps two logical units clear of its field's lines on either side.
            const double room = border[2] - border[0] - 4 * z;
            // Measured at the full text size and not at the size in use; a text already shrunk
            // would look as if it fitted.
            const bool too_wide = canvas::layout_text(placeholder, {font.family, T}, 0).width > room;
            shrunk_somewhere = shrunk_somewhere || too_wide;
            if (too_wide) {
                EXPECT_LE(canvas::layout_text(placeholder, font, 0).width, room) << name << " at zoom " << z;
                // Integer division: a text size of 5 allows shrinking to 2, one of 15 to 7.
                EXPECT_GE(font.size_pt, T / 2) << "still readable";
            } else {
                EXPECT_EQ(font.size_pt, T) << name << " at zoom " << z;
            }
            // Shrinking goes by the text, not by the zoom: short numbers in the same fields keep
            // the full size.
            EXPECT_EQ(options(field(numbers, name).text_id).font.size_pt, T) << name << " at zoom " << z;
        }
        // Once the values are numbers, the same field goes back to the text size.
        MeanderSumRecord& s = sum(unclear);
        // 3 + 1 gives the short total 4. The size has to be worked out from the text size again
        // and not from the shrunk one, or the field would stay small.
        s.dict_meander_sum_manual_top_value = "3";
        s.dict_meander_sum_manual_bottom_value = "1";
        _refresh_meander_sum_display_fields(ctx, unclear);
        _update_meander_sum_fields(ctx, unclear);
        EXPECT_EQ(options(field(unclear, "mid").text_id).font.size_pt, T) << "zoom " << z;
    }
    // Without this check the test could pass with every text fitting and the shrinking never
    // tried.
    EXPECT_TRUE(shrunk_somewhere) << "the case needs a text too wide for its field at one of the zooms";
}

TEST_F(MeanderSumTest, ATitleWiderThanTheSumIsShrunkToFitAndAShortOneKeepsTheTextSize) {
    const int id = _create_meander_sum(ctx, 100, 200);
    // The id is taken once and stays good: a new title changes the text of this item and does not
    // replace it.
    const ItemId title = sum(id).dict_meander_sum_title_id;
    EXPECT_EQ(options(title).font.size_pt, 10) << "Durchlaufzeit fits";
    const QString spanish = QStringLiteral("Sumas de meandros: tiempo de paso");
    _set_meander_sum_title(ctx, id, spanish);
    EXPECT_EQ(sum(id).dict_meander_sum_title, spanish);
    const canvas::Font font = options(title).font;
    EXPECT_EQ(options(title).text, spanish);
    // Measured in bold, as the title is drawn. The room is the width of 200 less 2 on either side,
    // so 196.
    ASSERT_GT(canvas::layout_text(spanish, {font.family, 10, true}, 0).width, 196) << "the case needs a wide title";
    EXPECT_LE(canvas::layout_text(spanish, font, 0).width, 196);
    EXPECT_TRUE(font.bold);
    // Half the text size of 10, the same lower bound as for the fields.
    EXPECT_GE(font.size_pt, 5);
}

// The meander is created first and still has to end up above the sum, so a sum cannot simply stay
// where new items land, on top of everything.
TEST_F(MeanderSumTest, StacksBetweenTheGuidesAndTheMeanders) {
    const int meander = _create_meander(ctx, "meander_up", 100, 300);
    const int id = _create_meander_sum(ctx, 100, 200);
    const MeanderSumRecord& s = sum(id);
    // Bottom to top within the sum: background, each field's border and text, title, border.
    std::vector<ItemId> expected = {s.dict_meander_sum_fill_id};
    for (const MeanderSumField& f : s.dict_meander_sum_field_items) {
        expected.push_back(f.border_id);
        expected.push_back(f.text_id);
    }
    expected.push_back(s.dict_meander_sum_title_id);
    // The frame comes last, so the outer border is drawn over the field borders that run along it.
    expected.push_back(s.dict_meander_sum_frame_id);
    // find_withtag returns items from bottom to top, so comparing the lists compares the stacking.
    EXPECT_EQ(canvas.find_withtag("meander_sum_1"), expected);

    const std::vector<ItemId> all = canvas.find_all();
    // Position in the full bottom-to-top list; a smaller number lies further down.
    const auto position = [&](ItemId item) { return std::find(all.begin(), all.end(), item) - all.begin(); };
    EXPECT_LT(position(s.dict_meander_sum_frame_id),
              position(registries.meanders.find(meander)->dict_meander_horizontal_line_id));
}

TEST_F(MeanderSumTest, AutomaticValuesAddTheShownNumbersOfTheListedMeanders) {
    const struct {
        std::vector<QString> texts;
        QString value;
    } cases[] = {
        {{"5", "2,5"}, "7,5"},
        {{"5", "abc", "???"}, "5,0"},
        {{"abc", "???", ""}, ""},
        {{"=2*3", " 1.5 "}, "7,5"},  // a formula counts with its result
        {{"=1/0"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        const int id = _create_meander_sum(ctx, 0, 0);
        for (const QString& text : c.texts)
            sum(id).dict_meander_sum_auto_top_meander_ids.push_back(meander_showing(text));
        // A leftover value that has to be overwritten even when the new result is empty.
        sum(id).dict_meander_sum_auto_top_value = "stale";
        _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_top);
        EXPECT_EQ(sum(id).dict_meander_sum_auto_top_value, c.value) << c.texts.size();
        // Only the target named in the call is worked out.
        EXPECT_EQ(sum(id).dict_meander_sum_auto_bottom_value, "");
    }
}

TEST_F(MeanderSumTest, GoneMeandersAndTextItemsAreSkippedAndTheTargetsStayApart) {
    const int five = meander_showing("5");
    const int two = meander_showing("2");
    const int lost = meander_showing("100");
    // Its record has no text item: it shows nothing to add up.
    canvas.delete_item(registries.meanders.find(lost)->dict_meander_text_id);
    registries.meanders.find(lost)->dict_meander_text_id = 0;
    const int id = _create_meander_sum(ctx, 0, 0);
    // 99 was never registered and `lost` shows nothing, so only the 5 counts and the 100 does not
    // appear in the result.
    sum(id).dict_meander_sum_auto_top_meander_ids = {five, 99, lost};
    sum(id).dict_meander_sum_auto_bottom_meander_ids = {two, five};
    // Only the bottom list is worked out here, so the top value has to stay empty until its own
    // call. `five` is in both lists and counts in both.
    _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_bottom);
    EXPECT_EQ(sum(id).dict_meander_sum_auto_top_value, "");
    EXPECT_EQ(sum(id).dict_meander_sum_auto_bottom_value, "7,0");
    _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_top);
    EXPECT_EQ(sum(id).dict_meander_sum_auto_top_value, "5,0");
}

// Only the exact text "auto" selects the automatic value. Anything else, "automatic" included,
// selects the manual one, and a missing manual value shows as an empty field.
TEST_F(MeanderSumTest, TheModeDecidesWhichValueTheLeftFieldsShow) {
    const struct {
        std::string mode;
        std::optional<QString> manual;
        QString shown;
    } cases[] = {
        {"auto", QString("3"), "7,5"},
        {"manual", QString("3"), "3"},
        {"", QString("3"), "3"},  // a record without a mode shows the manual value
        {"automatic", QString("3"), "3"},
        {"manual", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const int id = _create_meander_sum(ctx, 0, 0);
        MeanderSumRecord& s = sum(id);
        s.dict_meander_sum_auto_top_value = "7,5";
        s.dict_meander_sum_auto_bottom_value = "1,0";
        s.dict_meander_sum_manual_top_value = c.manual;
        s.dict_meander_sum_display_top_mode = c.mode;
        _refresh_meander_sum_display_fields(ctx, id);
        EXPECT_EQ(shown(id, "left_top"), c.shown) << c.mode;
        // The bottom field keeps its initial mode "auto" in every case, so the top mode must not
        // reach it.
        EXPECT_EQ(shown(id, "left_bottom"), "1,0") << c.mode;
    }
}

// The total has at most six significant digits, so 1234567 turns into 1.23457e+06. Shares are
// rounded to one decimal: 1 / 3 gives 33,3% and 2 / 3 gives 66,7%. A total of zero, the pair -5
// and 2, and an overflow as in 1e308 + 1e308 give placeholders. So does one side without a number,
// unlike in the automatic sums, where such a text is skipped.
TEST_F(MeanderSumTest, TotalAndSharesFromWhatTheLeftFieldsShow) {
    const struct {
        QString top, bottom;
        std::vector<QString> right;
    } cases[] = {
        {"7,5", "2,5", {"10", "75,0%", "25,0%"}},
        {"7,5", "5", {"12.5", "60,0%", "40,0%"}},
        {"5", "3", {"8", "62,5%", "37,5%"}},
        {"1234567", "0", {"1.23457e+06", "100,0%", "0,0%"}},
        {"1", "2", {"3", "33,3%", "66,7%"}},
        {"0", "0", {PLACEHOLDER, PLACEHOLDER, PLACEHOLDER}},
        {"-5", "2", {PLACEHOLDER, PLACEHOLDER, PLACEHOLDER}},
        {"", "5", {PLACEHOLDER, PLACEHOLDER, PLACEHOLDER}},
        {"5", "???", {PLACEHOLDER, PLACEHOLDER, PLACEHOLDER}},
        {"1e308", "1e308", {PLACEHOLDER, PLACEHOLDER, PLACEHOLDER}},
    };
    for (const auto& c : cases) {
        const int id = sum_showing(c.top, c.bottom);
        EXPECT_EQ(right_side(id), c.right) << c.top.toStdString() << " + " << c.bottom.toStdString();
    }
}

TEST_F(MeanderSumTest, AChangedMeanderTextRecomputesEverySumListingIt) {
    const int a = meander_showing("5");
    const int b = meander_showing("2,5");
    const int top_user = _create_meander_sum(ctx, 0, 0);
    const int bottom_user = _create_meander_sum(ctx, 0, 200);
    const int bystander = _create_meander_sum(ctx, 0, 400);
    sum(top_user).dict_meander_sum_auto_top_meander_ids = {a};
    sum(top_user).dict_meander_sum_auto_bottom_meander_ids = {b};
    sum(bottom_user).dict_meander_sum_auto_bottom_meander_ids = {a};
    sum(bystander).dict_meander_sum_auto_top_meander_ids = {b};

    registries.meanders.find(a)->dict_meander_text = "=2*3";
    // The relayout has to come before the refresh, which adds up the shown result 6 and not the
    // stored formula.
    _update_meander_canvas_geometry(ctx, a);
    EXPECT_EQ(_refresh_meander_sum_auto_values_for_meander(ctx, a), (std::vector<int>{top_user, bottom_user}));
    EXPECT_EQ(sum(top_user).dict_meander_sum_auto_top_value, "6,0");
    EXPECT_EQ(sum(top_user).dict_meander_sum_auto_bottom_value, "");  // only the list naming it is recomputed
    EXPECT_EQ(shown(top_user, "left_top"), "6,0");
    EXPECT_EQ(sum(bottom_user).dict_meander_sum_auto_bottom_value, "6,0");
    // It lists only `b`, so it is neither returned nor worked out, although `b` shows a number.
    EXPECT_EQ(sum(bystander).dict_meander_sum_auto_top_value, "");

    _recalculate_meander_sum_auto_value(ctx, top_user, MeanderSumTarget::auto_bottom);
    // The sums come back again although their value is still 6,0: the result names those that list
    // the meander, not those that changed.
    EXPECT_EQ(_refresh_meander_sum_auto_values_for_meander(ctx, a), (std::vector<int>{top_user, bottom_user}));
    // 6 + 2.5 = 8.5, 6 / 8.5 = 70,6% and 2.5 / 8.5 = 29,4%. The refresh updates the right side
    // too, with no further call.
    EXPECT_EQ(right_side(top_user), (std::vector<QString>{"8.5", "70,6%", "29,4%"}));

    EXPECT_TRUE(_refresh_meander_sum_auto_values_for_meander(ctx, 77).empty());
}

TEST_F(MeanderSumTest, ADeletedMeanderLeavesEveryListAndTheSumIsRecomputed) {
    const int a = meander_showing("5");
    const int b = meander_showing("2,5");
    const int id = _create_meander_sum(ctx, 0, 0);
    const int other = _create_meander_sum(ctx, 0, 200);
    sum(id).dict_meander_sum_auto_top_meander_ids = {a, b};
    sum(id).dict_meander_sum_auto_bottom_meander_ids = {b};
    sum(other).dict_meander_sum_auto_top_meander_ids = {a};
    _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_top);
    _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_bottom);
    ASSERT_EQ(sum(id).dict_meander_sum_auto_top_value, "7,5");

    // The record is gone before the lists are cleaned up, so the clean-up has to work from the
    // number alone.
    registries.meanders.erase(b);
    // Only sums that listed the meander are returned; `other` lists just `a` and stays out.
    EXPECT_EQ(_remove_meander_from_all_meander_sum_references(ctx, b), (std::vector<int>{id}));
    EXPECT_EQ(sum(id).dict_meander_sum_auto_top_meander_ids, (std::vector<int>{a}));
    EXPECT_TRUE(sum(id).dict_meander_sum_auto_bottom_meander_ids.empty());
    EXPECT_EQ(sum(id).dict_meander_sum_auto_top_value, "5,0");
    EXPECT_EQ(sum(id).dict_meander_sum_auto_bottom_value, "");
    EXPECT_EQ(shown(id, "left_top"), "5,0");
    // The bottom list is now empty and so is its value, which leaves no pair of numbers for a
    // total.
    EXPECT_EQ(right_side(id), (std::vector<QString>{PLACEHOLDER, PLACEHOLDER, PLACEHOLDER}));
    EXPECT_EQ(sum(other).dict_meander_sum_auto_top_meander_ids, (std::vector<int>{a}));
    // A second call finds no reference any more and reports no sum.
    EXPECT_TRUE(_remove_meander_from_all_meander_sum_references(ctx, b).empty());
}

TEST_F(MeanderSumTest, UnknownNumbersChangeNothing) {
    const int id = sum_showing("7,5", "2,5");
    const std::size_t items = canvas.item_count();
    // 5 is not registered. Each of these calls has to return without drawing anything or touching
    // the sum that exists.
    _update_meander_sum_canvas_geometry(ctx, 5);
    _recalculate_meander_sum_auto_value(ctx, 5, MeanderSumTarget::auto_top);
    _refresh_meander_sum_display_fields(ctx, 5);
    _update_meander_sum_fields(ctx, 5);
    EXPECT_EQ(canvas.item_count(), items);
    EXPECT_EQ(right_side(id), (std::vector<QString>{"10", "75,0%", "25,0%"}));

    MeanderSumRecord clash;
    clash.dict_meander_sum_id = id;
    // 0 means refused: the number is taken, and no items may be drawn for the second record.
    EXPECT_EQ(_register_meander_sum(ctx, clash), 0);
    EXPECT_EQ(canvas.item_count(), items);
}

// Registration keeps the given number and draws the record with its stored values. The automatic
// "1,0" survives although its list is empty and a recalculation would clear it; it shows because
// the bottom mode is "auto" from the start. 3 + 1 = 4 then gives 75 % and 25 %.
TEST_F(MeanderSumTest, ARestoredSumShowsItsStoredValues) {
    MeanderSumRecord stored;
    stored.dict_meander_sum_id = 4;
    stored.dict_meander_sum_log_x = 40;
    stored.dict_meander_sum_log_y = 60;
    stored.dict_meander_sum_manual_top_value = "3";
    stored.dict_meander_sum_display_top_mode = "manual";
    stored.dict_meander_sum_auto_bottom_value = "1,0";
    stored.dict_meander_sum_title = "Gesamt";
    ASSERT_EQ(_register_meander_sum(ctx, stored), 4);
    EXPECT_EQ(options(sum(4).dict_meander_sum_title_id).text, "Gesamt");
    EXPECT_EQ(canvas.coords(sum(4).dict_meander_sum_frame_id), (Coords{40, 60, 240, 140}));
    EXPECT_EQ(shown(4, "left_top"), "3");
    EXPECT_EQ(right_side(4), (std::vector<QString>{"4", "75,0%", "25,0%"}));
}

TEST_F(MeanderSumTest, AnyItemLeadsToTheSumWhoseBorderCarriesItsTag) {
    const int id = _create_meander_sum(ctx, 0, 0);
    for (ItemId item : {sum(id).dict_meander_sum_fill_id, sum(id).dict_meander_sum_title_id,
                        field(id, "right_top").border_id})
        EXPECT_EQ(meander_sum_of_item(ctx, item), id);
    const int meander = meander_showing("5");
    EXPECT_EQ(meander_sum_of_item(ctx, registries.meanders.find(meander)->dict_meander_text_id), std::nullopt);
    // Carries a well-formed tag, but no sum 8 exists, so the tag alone must not lead to a number.
    EXPECT_EQ(meander_sum_of_item(ctx, canvas.create_text(0, 0, {}, {"meander_sum", "meander_sum_8"})), std::nullopt);
}

}  // namespace
}  // namespace zv::testing
