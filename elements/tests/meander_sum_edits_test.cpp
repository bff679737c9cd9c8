/*
 * Checks how edits to a meander sum travel between the popup values, the record and the texts on
 * the canvas. The fixture registers one sum per test, and `shown` reads a field's text back from
 * its canvas item, so a test can tell a stored value from a displayed one. Storing entries,
 * picking meanders and restoring a snapshot are checked on both sides. A snapshot has to be taken
 * before the edits it is meant to undo.
 */
#include "elements/meander_sum_edits.h"

#include "elements/meanders.h"
#include "elements/tests/element_fixture.h"

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the global
// namespace, where QString lives. `static` keeps it from clashing with the same function in other
// test files at link time.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace zv::testing {
namespace {

using Mode = MeanderSumDisplayMode;

class MeanderSumEditsTest : public ElementFixture {
protected:
    // The texts have to be in place before the sum is created, because creation already puts the
    // title on the canvas.
    MeanderSumEditsTest() {
        translations["language_meandersum_placeholder_unklar"] = "unklar";
        translations["language_meandersum_default_title"] = "Durchlaufzeit";
        sum_id = _create_meander_sum(ctx, 0, 0);
    }

    MeanderSumRecord& sum() { return *registries.meander_sums.find(sum_id); }
    // Reports an unknown name with ADD_FAILURE because fatal assertions need a function that
    // returns void. The test then goes on with an empty text.
    QString shown(std::string_view name) {
        for (const MeanderSumField& f : sum().dict_meander_sum_field_items)
            if (f.name == name) return options(f.text_id).text;
        ADD_FAILURE() << "no field " << name;
        return {};
    }
    // Sums add up the text a meander shows, so changing the record is not enough: the relayout
    // brings the new text to the canvas.
    int meander_showing(const QString& text, double x = 100) {
        const int id = _create_meander(ctx, "meander_up", x, 300);
        registries.meanders.find(id)->dict_meander_text = text;
        _update_meander_canvas_geometry(ctx, id);
        return id;
    }

    int sum_id = 0;
};

TEST_F(MeanderSumEditsTest, PopupValuesComeFromTheRecordTheTitleAndTheLeftFields) {
    MeanderSumRecord& s = sum();
    s.dict_meander_sum_auto_top_value = "7,5";
    s.dict_meander_sum_auto_bottom_value = "2,5";
    s.dict_meander_sum_manual_top_value = "3";
    s.dict_meander_sum_display_top_mode = "neither";  // shows the manual value, offered as automatic
    // A record without a manual bottom value offers what its left field shows.
    s.dict_meander_sum_manual_bottom_value.reset();
    s.dict_meander_sum_display_bottom_mode = "auto";
    _refresh_meander_sum_display_fields(ctx, sum_id);
    ASSERT_EQ(shown("left_top"), "3");
    ASSERT_EQ(shown("left_bottom"), "2,5");

    const auto values = _meander_sum_popup_values(ctx, sum_id);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->title, "Durchlaufzeit");
    EXPECT_EQ(values->auto_top, "7,5");
    EXPECT_EQ(values->auto_bottom, "2,5");
    EXPECT_EQ(values->manual_top, "3");
    EXPECT_EQ(values->manual_bottom, "2,5");
    EXPECT_EQ(values->top_mode, Mode::automatic);
    EXPECT_EQ(values->bottom_mode, Mode::automatic);
    s.dict_meander_sum_display_bottom_mode = "manual";
    EXPECT_EQ(_meander_sum_popup_values(ctx, sum_id)->bottom_mode, Mode::manual);

    EXPECT_FALSE(_meander_sum_popup_values(ctx, sum_id + 1));
    // Without its left_top field the sum yields no popup values, although its record is still
    // registered.
    sum().dict_meander_sum_field_items.erase(sum().dict_meander_sum_field_items.begin());  // left_top
    EXPECT_FALSE(_meander_sum_popup_values(ctx, sum_id));
}

TEST_F(MeanderSumEditsTest, ManualValuesInManualModeAreShownAndAddedUp) {
    MeanderSumPopupValues v;
    v.auto_top = "1,0";
    v.manual_top = "7,5";
    v.manual_bottom = "5";
    v.top_mode = Mode::manual;
    v.bottom_mode = Mode::manual;
    _store_meander_sum_entries(ctx, sum_id, v);
    EXPECT_EQ(sum().dict_meander_sum_display_top_mode, "manual");
    EXPECT_EQ(shown("left_top"), "7,5");
    EXPECT_EQ(shown("left_bottom"), "5");
    // 7,5 + 5 = 12.5, and 7.5 / 12.5 = 60 %. The total is written with a point, the shares with a
    // comma and one decimal.
    EXPECT_EQ(shown("mid"), "12.5");
    EXPECT_EQ(shown("right_top"), "60,0%");
    EXPECT_EQ(shown("right_bottom"), "40,0%");

    // Every key in a manual entry: stored and shown at once.
    _store_meander_sum_manual_values(ctx, sum_id, "7,5", "2,5");
    EXPECT_EQ(shown("mid"), "10");
    EXPECT_EQ(shown("right_top"), "75,0%");
    // An empty entry is not taken as 0: with only one number left there is no total, and the
    // placeholder shows.
    _store_meander_sum_manual_values(ctx, sum_id, "", "2,5");
    EXPECT_EQ(shown("mid"), "unklar");

    // Back to automatic: the automatic value shows, the manual one is kept.
    v.top_mode = Mode::automatic;
    // `v` still carries the manual "7,5", which replaces the empty value stored just before.
    _store_meander_sum_entries(ctx, sum_id, v);
    EXPECT_EQ(sum().dict_meander_sum_display_top_mode, "auto");
    EXPECT_EQ(shown("left_top"), "1,0");
    EXPECT_EQ(sum().dict_meander_sum_manual_top_value, "7,5");
}

TEST_F(MeanderSumEditsTest, OkWritesTheTitle) {
    MeanderSumPopupValues v;
    v.title = "Linie 2";
    v.manual_top = "4";
    v.top_mode = Mode::manual;
    _apply_meander_sum_popup_ok(ctx, sum_id, v);
    // The title is held by the canvas item and by the record, and both have to change together.
    EXPECT_EQ(options(sum().dict_meander_sum_title_id).text, "Linie 2");
    EXPECT_EQ(sum().dict_meander_sum_title, "Linie 2");
    EXPECT_EQ(shown("left_top"), "4");
    EXPECT_EQ(_meander_sum_popup_values(ctx, sum_id)->title, "Linie 2") << "the popup opens with it again";
}

TEST_F(MeanderSumEditsTest, CancelRestoresValuesAndModesButThePickedListsStay) {
    const int a = meander_showing("5");
    const int b = meander_showing("2,5", 400);
    sum().dict_meander_sum_auto_top_meander_ids = {a};
    sum().dict_meander_sum_auto_bottom_meander_ids = {b};
    _recalculate_meander_sum_auto_value(ctx, sum_id, MeanderSumTarget::auto_top);
    _recalculate_meander_sum_auto_value(ctx, sum_id, MeanderSumTarget::auto_bottom);
    // Absent, not empty: the restore has to bring back the missing value itself, because the popup
    // treats it differently from a stored text.
    sum().dict_meander_sum_manual_bottom_value.reset();
    const auto snapshot = _take_meander_sum_snapshot(ctx, sum_id);
    ASSERT_TRUE(snapshot);

    MeanderSumPopupValues v;
    v.manual_top = "9";
    v.manual_bottom = "1";
    v.auto_bottom = "typed";
    v.top_mode = Mode::manual;
    _store_meander_sum_entries(ctx, sum_id, v);
    ASSERT_EQ(shown("left_top"), "9");
    // This pick comes after the snapshot, so the top value held there, "5,0", no longer fits the
    // list.
    _toggle_meander_in_meander_sum(ctx, sum_id, MeanderSumTarget::auto_top, b);  // top list now a, b

    _restore_meander_sum_snapshot(ctx, sum_id, *snapshot);
    const MeanderSumRecord& s = sum();
    EXPECT_EQ(s.dict_meander_sum_display_top_mode, "auto");
    EXPECT_EQ(s.dict_meander_sum_manual_top_value, "");
    EXPECT_FALSE(s.dict_meander_sum_manual_bottom_value.has_value());
    EXPECT_EQ(s.dict_meander_sum_auto_top_meander_ids, (std::vector<int>{a, b}));
    EXPECT_EQ(shown("left_top"), "7,5");     // the changed list counts
    EXPECT_EQ(shown("left_bottom"), "2,5");  // the unchanged one gets its value back
    // 7,5 + 2,5 = 10: the restore brings the right side up to date as well.
    EXPECT_EQ(shown("mid"), "10");
}

TEST_F(MeanderSumEditsTest, PickingTogglesAMeanderAndSkipsTheMissing) {
    const int a = meander_showing("5");
    // Counts with its result 6, so both meanders give 5 + 6 = 11,0, and taking `a` out again
    // leaves 6,0.
    const int b = meander_showing("=2*3", 400);
    EXPECT_TRUE(_toggle_meander_in_meander_sum(ctx, sum_id, MeanderSumTarget::auto_bottom, a));
    EXPECT_TRUE(_toggle_meander_in_meander_sum(ctx, sum_id, MeanderSumTarget::auto_bottom, b));
    EXPECT_EQ(sum().dict_meander_sum_auto_bottom_meander_ids, (std::vector<int>{a, b}));
    EXPECT_EQ(shown("left_bottom"), "11,0");
    EXPECT_TRUE(_toggle_meander_in_meander_sum(ctx, sum_id, MeanderSumTarget::auto_bottom, a));
    EXPECT_EQ(sum().dict_meander_sum_auto_bottom_meander_ids, (std::vector<int>{b}));
    EXPECT_EQ(shown("left_bottom"), "6,0");
    EXPECT_TRUE(sum().dict_meander_sum_auto_top_meander_ids.empty());

    EXPECT_FALSE(_toggle_meander_in_meander_sum(ctx, sum_id, MeanderSumTarget::auto_bottom, 99));
    // Meander `b` exists, so the refusal here can only come from the unknown sum.
    EXPECT_FALSE(_toggle_meander_in_meander_sum(ctx, sum_id + 1, MeanderSumTarget::auto_bottom, b));
    EXPECT_EQ(sum().dict_meander_sum_auto_bottom_meander_ids, (std::vector<int>{b}));
}

}  // namespace
}  // namespace zv::testing
