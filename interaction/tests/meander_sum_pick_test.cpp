/*
 * Drives the picking of meanders for a meander sum with a real popup and real canvas presses, and
 * checks the stored id lists, the texts on the canvas, the popup's entries and the red marking
 * against each other. Opening the popup starts a pick in session.meander_sum_pick; while it is
 * active, a press on a meander's stroke toggles that meander in the list of the active side
 * instead of starting a drag. A closed popup is only scheduled for deletion, so tests that need it
 * gone, and the fixture's destructor, send the deferred deletes by hand.
 */
#include "interaction/meander_sum_pick.h"

#include "elements/meanders.h"
#include "interaction/tests/interaction_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <ostream>

// Googletest finds PrintTo by argument-dependent lookup, and QString lives in the global
// namespace. Inside zv::testing it would not be found, and failures would not show the text
// readably.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace zv::testing {
namespace {

using Side = MeanderSumSide;
using Mode = MeanderSumDisplayMode;
using Ids = std::vector<int>;

// RED marks a picked meander, strokes and text alike. Unpicked, the strokes are LINES and the text
// is BLACK, so the normal state needs two colours.
const QColor RED("#FF0000");
const QColor LINES("#333333");
const QColor BLACK("#000000");

// Three meanders worth 5, 2.5 and 2.5, and one sum at (0, 0). The values differ enough to tell
// from the total whether a or one of the others is in a list.
class MeanderSumPickTest : public InteractionFixture {
protected:
    MeanderSumPickTest() {
        translations["language_meandersum_placeholder_unklar"] = "unklar";
        translations["language_meandersum_default_title"] = "Durchlaufzeit";
        a = meander_showing("5", 100, 300);
        b = meander_showing("2,5", 400, 300);
        c = meander_showing("2,5", 100, 500);
        sum_id = _create_meander_sum(elements, 0, 0);
        // The function captures the fixture, so no popup may outlive it; the destructor sees to
        // that.
        look.translate = [this](std::string_view key) { return texts.translate(key); };
        look.font_family = QApplication::font().family();
    }
    // Runs before the members and the base fixture are destroyed, so popups go while the session,
    // canvas and registries they were opened on still exist.
    ~MeanderSumPickTest() override {
        // Popups that were not closed; the ones that were are deleted here.
        if (popup) delete popup.data();
        // No event loop runs between the tests, so a popup closed earlier would still be waiting
        // for its deletion. The null receiver covers such popups even if the popup member no
        // longer points at them.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes the text straight into the record, so the geometry update must follow to bring the
    // canvas items in line with it.
    int meander_showing(const QString& text, double x, double y) {
        const int id = _create_meander(elements, "meander_up", x, y);
        registries.meanders.find(id)->dict_meander_text = text;
        _update_meander_canvas_geometry(elements, id);
        return id;
    }
    // Looks the record up afresh on each call and dereferences it unchecked. Don't call it once a
    // test has erased the sum; the same holds for meander() and an erased meander.
    MeanderSumRecord& sum() { return *registries.meander_sums.find(sum_id); }
    const MeanderRecord& meander(int id) { return *registries.meanders.find(id); }
    // Reads the text from the canvas item, not from the record, so it proves that the sum was
    // redrawn. An unknown name fails the test even where an empty text is expected.
    QString shown(std::string_view name) {
        for (const MeanderSumField& f : sum().dict_meander_sum_field_items)
            if (f.name == name) return options(f.text_id).text;
        ADD_FAILURE() << "no field " << name;
        return {};
    }

    // Keeps the popup in the QPointer member, where the destructor finds it if the test leaves it
    // open. Null means that no popup was opened.
    MeanderSumPopup* open() {
        popup = _edit_text_field_meander_sum(ictx, sum_id, nullptr, look, {300, 200});
        return popup;
    }

    // A point on the stroke clear of the text above it.
    QPointF on_stroke(int id) {
        const std::vector<double> line = canvas.coords(meander(id).dict_meander_horizontal_line_id);
        return {line[0] + 20, line[1]};
    }
    // Press and release at one point with no motion between, so outside a pick nothing is moved.
    void click(QPointF p) {
        dispatcher._on_canvas_button_press(at(p.x(), p.y()));
        dispatcher._on_canvas_button_release(at(p.x(), p.y()));
    }
    void click_meander(int id) { click(on_stroke(id)); }

    // Arcs carry their colour in the outline, lines and text in the fill. This is not the opposite
    // of is_normal(): a meander with only some parts recoloured fails both.
    bool is_red(int id) {
        const MeanderRecord& m = meander(id);
        const canvas::ItemOptions& text = options(m.dict_meander_text_id);
        return options(m.dict_meander_horizontal_line_id).fill == RED &&
               options(m.dict_meander_vertical_line_left_id).fill == RED &&
               options(m.dict_meander_vertical_line_right_id).fill == RED &&
               options(m.dict_meander_arc_left_id).outline == RED &&
               options(m.dict_meander_arc_right_id).outline == RED && text.fill == RED && text.font.bold;
    }
    bool is_normal(int id) {
        const MeanderRecord& m = meander(id);
        const canvas::ItemOptions& text = options(m.dict_meander_text_id);
        return options(m.dict_meander_horizontal_line_id).fill == LINES &&
               options(m.dict_meander_vertical_line_left_id).fill == LINES &&
               options(m.dict_meander_vertical_line_right_id).fill == LINES &&
               options(m.dict_meander_arc_left_id).outline == LINES &&
               options(m.dict_meander_arc_right_id).outline == LINES && text.fill == BLACK && !text.font.bold;
    }
    // Needs the records of all three meanders, so it can't be used after one was erased.
    bool all_normal() { return is_normal(a) && is_normal(b) && is_normal(c); }

    int a = 0, b = 0, c = 0, sum_id = 0;
    MeanderSumPopupLook look;
    // Becomes null by itself when the popup is destroyed, which the closing test uses to see that
    // it is gone.
    QPointer<MeanderSumPopup> popup;
};

// The picks start on the top side and toggle: 5 gives "5,0", 5 + 2.5 gives "7,5", and without a
// 2.5 is left. An empty list shows an empty text, not a zero.
TEST_F(MeanderSumPickTest, PickingAMeanderTwiceRemovesItAndEveryPickRecomputesTheSum) {
    ASSERT_TRUE(open());
    click_meander(a);
    EXPECT_EQ(sum().dict_meander_sum_auto_top_meander_ids, (Ids{a}));
    EXPECT_EQ(shown("left_top"), "5,0");
    EXPECT_EQ(popup->auto_entry(Side::top)->text(), "5,0");

    click_meander(b);
    EXPECT_EQ(sum().dict_meander_sum_auto_top_meander_ids, (Ids{a, b}));
    EXPECT_EQ(shown("left_top"), "7,5");
    EXPECT_EQ(popup->auto_entry(Side::top)->text(), "7,5");

    click_meander(a);
    EXPECT_EQ(sum().dict_meander_sum_auto_top_meander_ids, (Ids{b}));
    EXPECT_EQ(shown("left_top"), "2,5");
    EXPECT_TRUE(is_normal(a));
    EXPECT_TRUE(is_red(b));

    click_meander(b);
    EXPECT_TRUE(sum().dict_meander_sum_auto_top_meander_ids.empty());
    EXPECT_EQ(shown("left_top"), "");
    EXPECT_EQ(popup->auto_entry(Side::top)->text(), "");
    // No click went into the bottom entry, so none of the picks may have reached its list.
    EXPECT_TRUE(sum().dict_meander_sum_auto_bottom_meander_ids.empty());
}

TEST_F(MeanderSumPickTest, APickIsUsedUpAndMovesNoMeander) {
    ASSERT_TRUE(open());
    const std::vector<double> before = canvas.coords(meander(a).dict_meander_horizontal_line_id);
    const QPointF p = on_stroke(a);
    dispatcher._on_canvas_button_press(at(p.x(), p.y()));
    // The press was consumed and left no drag behind, so the motion of 60 units below has nothing
    // to move.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(session.drag.drag_data.mode));
    dispatcher._on_canvas_motion(at(p.x() + 60, p.y() + 60));
    dispatcher._on_canvas_button_release(at(p.x() + 60, p.y() + 60));
    EXPECT_EQ(canvas.coords(meander(a).dict_meander_horizontal_line_id), before);
    // Exactly one pick per click: a second one on release would have toggled the meander out
    // again.
    EXPECT_EQ(sum().dict_meander_sum_auto_top_meander_ids, (Ids{a}));
}

TEST_F(MeanderSumPickTest, AClickIntoTheBottomEntryPicksForTheBottomAndMovesTheRed) {
    ASSERT_TRUE(open());
    click_meander(a);
    click_meander(b);
    EXPECT_TRUE(is_red(a) && is_red(b) && is_normal(c));

    // A click into an entry is what switches the target side; the picks before it went to the top.
    QTest::mouseClick(popup->auto_entry(Side::bottom), Qt::LeftButton);
    EXPECT_EQ(session.meander_sum_pick.active_meander_sum_target_field, MeanderSumTarget::auto_bottom);
    // Only the active side's list is shown in red, and the bottom list is still empty.
    EXPECT_TRUE(all_normal());
    click_meander(c);
    EXPECT_EQ(sum().dict_meander_sum_auto_bottom_meander_ids, (Ids{c}));
    EXPECT_EQ(sum().dict_meander_sum_auto_top_meander_ids, (Ids{a, b}));
    EXPECT_TRUE(is_red(c) && is_normal(a) && is_normal(b));
    EXPECT_EQ(popup->auto_entry(Side::bottom)->text(), "2,5");
    // The top holds 5 + 2.5 = 7.5 and the bottom 2.5, together 10. The shares are 7.5 / 10 = 75%
    // and 2.5 / 10 = 25%.
    EXPECT_EQ(shown("mid"), "10");
    EXPECT_EQ(shown("right_top"), "75,0%");
    EXPECT_EQ(shown("right_bottom"), "25,0%");

    // The same meander may be in both lists.
    click_meander(a);
    EXPECT_EQ(sum().dict_meander_sum_auto_bottom_meander_ids, (Ids{c, a}));
    EXPECT_EQ(shown("left_bottom"), "7,5");

    // Going back recolours from the stored top list: a stays red as it is in both, b turns red
    // again and c, in the bottom list only, turns normal.
    QTest::mouseClick(popup->auto_entry(Side::top), Qt::LeftButton);
    EXPECT_TRUE(is_red(a) && is_red(b) && is_normal(c));
}

TEST_F(MeanderSumPickTest, HandlesSumsAndEmptySpotsAreNotPicked) {
    ASSERT_TRUE(open());
    // The handle's coordinates are two opposite corners, so the press goes to their midpoint.
    const std::vector<double> handle = canvas.coords(meander(a).dict_meander_handle_start_id);
    dispatcher._on_canvas_button_press(at((handle[0] + handle[2]) / 2, (handle[1] + handle[3]) / 2));
    // Handles come before the pick: even with the popup open, a press there starts a resize.
    EXPECT_TRUE(std::holds_alternative<MeanderResizeDrag>(session.drag.drag_data.mode));
    dispatcher._on_canvas_button_release(at((handle[0] + handle[2]) / 2, (handle[1] + handle[3]) / 2));
    click({100, 40});   // the sum itself
    click({600, 100});  // nothing
    EXPECT_TRUE(sum().dict_meander_sum_auto_top_meander_ids.empty());
    // Presses that hit no meander must not end the pick either.
    EXPECT_TRUE(_meander_sum_pick_active(session.meander_sum_pick));
}

// The ways the popup closes, and whether it keeps what was typed.
struct Closing {
    // Also becomes the last part of the test's name, so it may hold only letters and digits.
    const char* name;
    std::function<void(MeanderSumPopup&)> close;
    // True if the typed value and the chosen mode survive the closing.
    bool keeps;
};

// Without it googletest would print the bytes of the struct as the parameter.
void PrintTo(const Closing& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds only the parameter, since the test base class already comes with the
// fixture. The leading :: is needed because zv::testing hides the name testing here.
class MeanderSumPopupClosingTest : public MeanderSumPickTest, public ::testing::WithParamInterface<Closing> {};

TEST_P(MeanderSumPopupClosingTest, RemovesEveryRedAndEndsThePick) {
    ASSERT_TRUE(open());
    click_meander(a);
    QTest::mouseClick(popup->auto_entry(Side::bottom), Qt::LeftButton);
    click_meander(c);
    QTest::mouseClick(popup->mode_choice(Side::top, Mode::manual), Qt::LeftButton);
    QTest::keyClicks(popup->manual_entry(Side::top), "3");
    // Typing shows on the canvas at once, before any OK, so closing without OK has something to
    // take back.
    ASSERT_EQ(shown("left_top"), "3");
    ASSERT_TRUE(is_red(c));

    GetParam().close(*popup);
    EXPECT_TRUE(all_normal());
    EXPECT_FALSE(_meander_sum_pick_active(session.meander_sum_pick));
    EXPECT_FALSE(session.meander_sum_pick.active_meander_sum_id);
    // Closing only schedules the deletion; without this the pointer would still be set in the next
    // check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popup);

    // What was picked stays either way; what was typed only with OK.
    EXPECT_EQ(sum().dict_meander_sum_auto_top_meander_ids, (Ids{a}));
    EXPECT_EQ(sum().dict_meander_sum_auto_bottom_meander_ids, (Ids{c}));
    // Without OK the top falls back to automatic mode and thus to the picked a, "5,0".
    EXPECT_EQ(shown("left_top"), GetParam().keeps ? "3" : "5,0");
    EXPECT_EQ(sum().dict_meander_sum_display_top_mode, GetParam().keeps ? "manual" : "auto");
    EXPECT_EQ(shown("left_bottom"), "2,5");

    // Meanders are moved again, not picked.
    const QPointF p = on_stroke(b);
    dispatcher._on_canvas_button_press(at(p.x(), p.y()));
    // The same press that would have picked b a moment ago now starts an ordinary drag.
    EXPECT_TRUE(std::holds_alternative<MeanderDrag>(session.drag.drag_data.mode));
    dispatcher._on_canvas_button_release(at(p.x(), p.y()));
    EXPECT_EQ(sum().dict_meander_sum_auto_bottom_meander_ids, (Ids{c}));
}

// Return counts as OK and Escape as cancel even with the focus in the title entry. The last
// argument names each test after its way of closing.
INSTANTIATE_TEST_SUITE_P(
    Closings, MeanderSumPopupClosingTest,
    ::testing::Values(
        Closing{"Escape", [](MeanderSumPopup& p) { QTest::keyClick(p.title_entry(), Qt::Key_Escape); }, false},
        Closing{"WindowButton", [](MeanderSumPopup& p) { p.close(); }, false},
        Closing{"CancelButton", [](MeanderSumPopup& p) { QTest::mouseClick(p.cancel_button(), Qt::LeftButton); },
                false},
        Closing{"OkButton", [](MeanderSumPopup& p) { QTest::mouseClick(p.ok_button(), Qt::LeftButton); }, true},
        Closing{"Return", [](MeanderSumPopup& p) { QTest::keyClick(p.title_entry(), Qt::Key_Return); }, true}),
    [](const ::testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

TEST_F(MeanderSumPickTest, AManualValueInManualModeIsShownAndOkKeepsItWithTheTitle) {
    ASSERT_TRUE(open());
    QTest::keyClicks(popup->title_entry(), "Linie 2");  // replaces the selected title
    QTest::mouseClick(popup->mode_choice(Side::top, Mode::manual), Qt::LeftButton);
    QTest::mouseClick(popup->mode_choice(Side::bottom, Mode::manual), Qt::LeftButton);
    QTest::keyClicks(popup->manual_entry(Side::top), "7,5");
    EXPECT_EQ(shown("left_top"), "7,5");
    // A total needs both sides; with one missing, the translated placeholder stands in its place.
    EXPECT_EQ(shown("mid"), "unklar");  // the bottom is still empty
    QTest::keyClicks(popup->manual_entry(Side::bottom), "5");
    // 7.5 + 5 = 12.5, of which 7.5 is 60% and 5 is 40%.
    EXPECT_EQ(shown("mid"), "12.5");
    EXPECT_EQ(shown("right_top"), "60,0%");
    EXPECT_EQ(shown("right_bottom"), "40,0%");
    // The title waits for OK.
    EXPECT_EQ(options(sum().dict_meander_sum_title_id).text, "Durchlaufzeit");

    // Return in a value entry confirms the whole popup, so the title is written along with the
    // values.
    QTest::keyClick(popup->manual_entry(Side::bottom), Qt::Key_Return);
    EXPECT_EQ(options(sum().dict_meander_sum_title_id).text, "Linie 2");
    EXPECT_EQ(sum().dict_meander_sum_manual_top_value, "7,5");
    EXPECT_EQ(sum().dict_meander_sum_manual_bottom_value, "5");
    EXPECT_EQ(sum().dict_meander_sum_display_bottom_mode, "manual");
    EXPECT_EQ(shown("mid"), "12.5");
}

TEST_F(MeanderSumPickTest, DeletedAndMissingMeandersAreHarmless) {
    // An id without a record stays in the list and adds nothing: with a and b picked the sum is 5
    // + 2.5.
    sum().dict_meander_sum_auto_top_meander_ids = {99};  // never existed
    ASSERT_TRUE(open());
    click_meander(a);
    click_meander(b);
    EXPECT_EQ(sum().dict_meander_sum_auto_top_meander_ids, (Ids{99, a, b}));
    EXPECT_EQ(shown("left_top"), "7,5");

    // b is deleted while the popup is open.
    canvas.delete_tag("meander_" + std::to_string(b));
    registries.meanders.erase(b);
    _remove_meander_from_all_meander_sum_references(elements, b);
    _refresh_active_meander_sum_popup_auto_entries(ictx);
    EXPECT_EQ(shown("left_top"), "5,0");
    EXPECT_EQ(popup->auto_entry(Side::top)->text(), "5,0");

    // Leaving the top side takes the red off its list, which still holds 99, so the missing record
    // must be skipped.
    QTest::mouseClick(popup->auto_entry(Side::bottom), Qt::LeftButton);
    click_meander(c);
    EXPECT_EQ(shown("left_bottom"), "2,5");
    QTest::keyClick(popup->title_entry(), Qt::Key_Escape);
    // all_normal() would look up the erased b, so only the two remaining meanders are checked.
    EXPECT_TRUE(is_normal(a) && is_normal(c));
    EXPECT_EQ(shown("left_top"), "5,0");
}

TEST_F(MeanderSumPickTest, ASumDeletedUnderItsPopupEndsThePick) {
    ASSERT_TRUE(open());
    click_meander(a);
    // The popup is not told about the deletion; the next press on a meander has to notice it.
    canvas.delete_tag("meander_sum_" + std::to_string(sum_id));
    registries.meander_sums.erase(sum_id);

    // The next press on a meander finds nothing to pick for and goes on.
    const QPointF p = on_stroke(b);
    dispatcher._on_canvas_button_press(at(p.x(), p.y()));
    EXPECT_TRUE(std::holds_alternative<MeanderDrag>(session.drag.drag_data.mode));
    dispatcher._on_canvas_button_release(at(p.x(), p.y()));
    EXPECT_FALSE(session.meander_sum_pick.active_meander_sum_id);
    // The red on a must go although the sum whose list named it no longer exists.
    EXPECT_TRUE(all_normal());
    // The popup is hidden but its object is still there, as its deferred deletion has not been
    // sent.
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(MeanderSumPickTest, TheWindowEndsThePickWhenTheSumGoesOrTheDocumentIsReplaced) {
    ASSERT_TRUE(open());
    click_meander(a);
    _close_meander_sum_popup_if_sum_gone(ictx);  // still there: nothing happens
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(is_red(a));

    // The record alone decides whether the sum is gone; its canvas items are still there.
    registries.meander_sums.erase(sum_id);
    _close_meander_sum_popup_if_sum_gone(ictx);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(all_normal());
    EXPECT_FALSE(session.meander_sum_pick.active_meander_sum_id);
}

TEST_F(MeanderSumPickTest, OnePopupAtATime) {
    // There is no sum 77: no popup comes back and no pick is begun.
    EXPECT_EQ(_edit_text_field_meander_sum(ictx, 77, nullptr, look, {0, 0}), nullptr);
    EXPECT_FALSE(session.meander_sum_pick.active_meander_sum_id);

    ASSERT_TRUE(open());
    EXPECT_EQ(open(), popup.data());  // the same sum: the same popup
    click_meander(a);
    QTest::mouseClick(popup->mode_choice(Side::top, Mode::manual), Qt::LeftButton);
    QPointer<MeanderSumPopup> first = popup;

    // Another sum's popup: the first ends as if cancelled, its list stays.
    const int other = _create_meander_sum(elements, 400, 0);
    MeanderSumPopup* second = _edit_text_field_meander_sum(ictx, other, nullptr, look, {0, 0});
    ASSERT_TRUE(second);
    // The first popup may be hidden or already destroyed; both are fine here.
    EXPECT_FALSE(first && first->isVisible());
    // The manual mode chosen above was not confirmed, so it is taken back, while the picked list
    // stays.
    EXPECT_EQ(sum().dict_meander_sum_display_top_mode, "auto");
    EXPECT_EQ(sum().dict_meander_sum_auto_top_meander_ids, (Ids{a}));
    EXPECT_EQ(session.meander_sum_pick.active_meander_sum_id, other);
    EXPECT_TRUE(all_normal());
    click_meander(b);
    EXPECT_EQ(registries.meander_sums.find(other)->dict_meander_sum_auto_top_meander_ids, (Ids{b}));
    EXPECT_EQ(sum().dict_meander_sum_auto_top_meander_ids, (Ids{a}));
    // Hands the second popup to the destructor; the first is covered by the deferred deletes sent
    // there.
    popup = second;
}

TEST_F(MeanderSumPickTest, ADoubleClickOnTheSumAsksForItsPopup) {
    // The host only records the request, so no popup opens and no pick starts.
    dispatcher._on_canvas_double_click(at(100, 40));
    EXPECT_EQ(host.calls.back(), "meander sum popup " + std::to_string(sum_id));
}

}  // namespace
}  // namespace zv::testing
