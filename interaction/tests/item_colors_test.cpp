// Two features colouring one item: the look follows from the flags it has
// now, whatever order the search, the meander sum pick and the selection
// came and went in.

#include "interaction/item_colors.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/element_text_edits.h"
#include "elements/frames.h"
#include "elements/rhombs.h"
#include "elements/meanders.h"
#include "interaction/alignment.h"
#include "interaction/connector_interaction.h"
#include "interaction/meander_sum_pick.h"
#include "interaction/selection.h"
#include "interaction/tests/interaction_fixture.h"
#include "interaction/text_search.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <ostream>

namespace zv::testing {
namespace {

// The first tests hand a role, display settings and flags straight to _item_look and check the
// returned fill, outline, width and weight, with no canvas involved. The later ones build two
// meanders and a meander sum on a real canvas, set the flags through clicks, the popup and the
// search, and read the result back from the canvas items. Both halves expect the same colours, so
// a change of the rules shows up in both. The order of calls matters in the second half: a meander
// is selected by a Control-click before the popup opens, because a click while the popup is open
// picks it.
const QColor RED("#FF0000");
const QColor BLACK("#000000");
const QColor GREY("#555555");
// The resting colour of a meander's lines and arcs. It differs from the black of the meander's
// text, so the two are checked separately.
const QColor STROKE("#333333");

// ---- the look as a function of role and flags ----

struct TextCase {
    // One row of the table below: a text role with its flags, and the colour and weight expected
    // for them.
    ItemRole role;
    // The order here is search, picked, selected. The Combination struct further down lists the
    // same three flags the other way round, so rows can't be copied between the tables.
    bool search, picked, selected;
    const char* fill;
    std::optional<bool> bold;  // none: the weight is not the flags' to decide
};

// The role's number is the index into the array, so the names have to stand in the order of the
// ItemRole enumerators. A role added to the enumeration needs its name at the same position here.
const char* role_name(ItemRole role) {
    static const char* const names[] = {"box_field_label", "box_field_value", "connector_label",
                                        "rhomb_label",     "frame_text",      "meander_text",
                                        "meander_line",    "meander_arc",     "connector_circle"};
    return names[int(role)];
}

// GoogleTest finds this function through the argument's namespace and uses it to print the
// parameter of a failing case. The row with search and picked on a meander's text prints as
// "meander_text search picked" instead of as raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << role_name(c.role) << (c.search ? " search" : "") << (c.picked ? " picked" : "")
         << (c.selected ? " selected" : "");
}

// Carries just the parameter. _item_look needs no canvas, so this suite does without the
// interaction fixture.
class TextLookTest : public ::testing::TestWithParam<TextCase> {};

// Besides the colour and the weight, the test demands that outline and width stay unset: the look
// of a text leaves those two options undecided.
TEST_P(TextLookTest, GivesTheColourOfItsFlags) {
    const TextCase& c = GetParam();
    ItemFlags flags;
    flags.search_match = c.search;
    flags.picked = c.picked;
    flags.selected = c.selected;
    const ItemLook look = _item_look(c.role, DisplaySettings{}, flags);
    EXPECT_EQ(look.fill, QColor(c.fill));
    // Both sides are optionals, so an expected std::nullopt is met by an unset weight alone. A
    // look that said "not bold" for a box label would fail here.
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_FALSE(look.outline);
    EXPECT_FALSE(look.width);
}

using R = ItemRole;
// For a meander's text the fill is red when search or picked is on, and bold follows picked alone.
// With search and selected on, for example, it is red but not bold. For a rhomb's label the search
// wins over the selection: selected alone gives black, selected and matching gives red, neither
// gives grey.
INSTANTIATE_TEST_SUITE_P(
    Combinations, TextLookTest,
    ::testing::Values(
        // A meander's text: every flag can be on at once.
        TextCase{R::meander_text, false, false, false, "#000000", false},
        TextCase{R::meander_text, true, false, false, "#FF0000", false},
        TextCase{R::meander_text, false, true, false, "#FF0000", true},
        TextCase{R::meander_text, false, false, true, "#000000", false},
        TextCase{R::meander_text, true, true, false, "#FF0000", true},
        TextCase{R::meander_text, true, false, true, "#FF0000", false},
        TextCase{R::meander_text, false, true, true, "#FF0000", true},
        TextCase{R::meander_text, true, true, true, "#FF0000", true},
        // A rhomb's label is selected with its rhomb, never picked.
        TextCase{R::rhomb_label, false, false, false, "#555555", std::nullopt},
        TextCase{R::rhomb_label, true, false, false, "#FF0000", std::nullopt},
        TextCase{R::rhomb_label, false, false, true, "#000000", std::nullopt},
        TextCase{R::rhomb_label, true, false, true, "#FF0000", std::nullopt},
        // Only the search colours these.
        TextCase{R::box_field_label, false, false, false, "#555555", std::nullopt},
        TextCase{R::box_field_label, true, false, false, "#FF0000", std::nullopt},
        TextCase{R::box_field_value, false, false, false, "#000000", std::nullopt},
        TextCase{R::box_field_value, true, false, false, "#FF0000", std::nullopt},
        TextCase{R::connector_label, false, false, false, "#555555", std::nullopt},
        TextCase{R::connector_label, true, false, false, "#FF0000", std::nullopt},
        TextCase{R::frame_text, false, false, false, "#000000", std::nullopt},
        TextCase{R::frame_text, true, false, false, "#FF0000", std::nullopt}));

// Selection and pick give the same red, so either flag is enough and having both changes nothing
// further. The width is 2 in each row, which means the highlight is a change of colour alone.
TEST(StrokeLookTest, AMeanderStrokeIsRedWhileSelectedOrPickedAndAlwaysTwoWide) {
    struct Row {
        bool selected, picked;
        const char* color;
    };
    // The four rows are the full table of the two flags. The search flag is left out because it
    // belongs to the text and not to the strokes.
    for (const Row& row : {Row{false, false, "#333333"}, Row{true, false, "#FF0000"}, Row{false, true, "#FF0000"},
                           Row{true, true, "#FF0000"}}) {
        ItemFlags flags;
        flags.selected = row.selected;
        flags.picked = row.picked;
        const ItemLook line = _item_look(ItemRole::meander_line, DisplaySettings{}, flags);
        const ItemLook arc = _item_look(ItemRole::meander_arc, DisplaySettings{}, flags);
        // A line carries its stroke colour in fill, an arc in outline. The other option has to
        // stay unset in each case: a fill on an arc would colour the area it encloses instead of
        // its stroke.
        EXPECT_EQ(line.fill, QColor(row.color)) << row.selected << row.picked;
        EXPECT_FALSE(line.outline);
        EXPECT_EQ(arc.outline, QColor(row.color)) << row.selected << row.picked;
        EXPECT_FALSE(arc.fill);
        EXPECT_EQ(line.width, 2.0);
        EXPECT_EQ(arc.width, 2.0);
    }
}

// The active flag decides the ring, from grey and 1 wide to red and 2 wide, while the connector
// type in the fourth argument decides the fill. A material push circle is #cfe8ff here with the
// flag on, and the repaint test near the end finds the same fill after the flag is gone.
TEST(CircleLookTest, TheActiveConnectorsCircleIsRingedRedAndKeepsItsFill) {
    ItemFlags active;
    active.active = true;
    const ItemLook on = _item_look(ItemRole::connector_circle, DisplaySettings{}, active, "push_material_connector");
    EXPECT_EQ(on.outline, RED);
    EXPECT_EQ(on.width, 2.0);
    EXPECT_EQ(on.fill, QColor("#cfe8ff"));
    // Empty braces stand for flags that are all off. A second type is used so that the fill is
    // seen to follow the type.
    const ItemLook off = _item_look(ItemRole::connector_circle, DisplaySettings{}, {}, "pull_info_connector");
    EXPECT_EQ(off.outline, QColor("#969696"));
    EXPECT_EQ(off.width, 1.0);
    EXPECT_EQ(off.fill, QColor("#fff7c7"));
    EXPECT_EQ(_item_look(ItemRole::connector_circle, DisplaySettings{}, {}, "box_connector").fill, QColor("#e6e6e6"));
}

// White mode replaces the circle's type colour, #cfe8ff for a material push, with #ffffff. The
// texts and strokes are expected in the same colours as in the default mode, and the red ring of
// the active connector stays too.
TEST(WhiteModeLookTest, WhitensTheCircleFillButNoTextOrStroke) {
    DisplaySettings white;
    white.ELEMENT_COLOR_MODE = "white";
    // Each flag gets its own ItemFlags, so that a red result can be traced to one flag.
    ItemFlags match;
    match.search_match = true;
    ItemFlags picked;
    picked.picked = true;
    EXPECT_EQ(_item_look(ItemRole::meander_text, white, match).fill, RED);
    EXPECT_EQ(_item_look(ItemRole::meander_text, white, {}).fill, BLACK);
    EXPECT_EQ(_item_look(ItemRole::box_field_label, white, {}).fill, GREY);
    EXPECT_EQ(_item_look(ItemRole::meander_line, white, {}).fill, STROKE);
    EXPECT_EQ(_item_look(ItemRole::meander_arc, white, picked).outline, RED);
    ItemFlags active;
    active.active = true;
    const ItemLook circle = _item_look(ItemRole::connector_circle, white, active, "push_material_connector");
    EXPECT_EQ(circle.fill, QColor("#ffffff"));
    EXPECT_EQ(circle.outline, RED);
}

// ---- the features on a real canvas ----

class ItemColorsTest : public InteractionFixture {
protected:
    // The two meander texts are chosen so that the search term "12" matches meander a and not
    // meander b, which shows "3". The translate callback captures this, so the popup that receives
    // the look must not outlive the fixture; the destructor sees to that.
    ItemColorsTest() {
        translations["language_meandersum_placeholder_unklar"] = "unklar";
        translations["language_meandersum_default_title"] = "Durchlaufzeit";
        a = meander_showing("12", 100, 300);
        b = meander_showing("3", 400, 300);
        sum_id = _create_meander_sum(elements, 0, 0);
        look.translate = [this](std::string_view key) { return texts.translate(key); };
        look.font_family = QApplication::font().family();
    }
    // The QPointer is null once the popup has been destroyed, so a popup that already closed is
    // not deleted twice. One that is still open goes here, while the base fixture's canvas and
    // context still exist. Sending the DeferredDelete events runs pending deleteLater calls now,
    // as no event loop would do it before the fixture is gone.
    ~ItemColorsTest() override {
        if (popup) delete popup.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The text is written into the record after the meander was created, so the meander is laid
    // out once more before its id is returned.
    int meander_showing(const QString& text, double x, double y) {
        const int id = _create_meander(elements, "meander_up", x, y);
        registries.meanders.find(id)->dict_meander_text = text;
        _update_meander_canvas_geometry(elements, id);
        return id;
    }
    const MeanderRecord& meander(int id) { return *registries.meanders.find(id); }

    // Opens the popup for the fixture's one meander sum and keeps it in the QPointer. The function
    // has to return void because ASSERT_TRUE returns from it on failure.
    void open_popup() {
        popup = _edit_text_field_meander_sum(ictx, sum_id, nullptr, look, {300, 200});
        ASSERT_TRUE(popup);
    }
    // Clicks the real button, so the popup's own closing path runs. The popup must be open, as the
    // pointer is dereferenced.
    void cancel_popup() { QTest::mouseClick(popup->cancel_button(), Qt::LeftButton); }
    // Presses and releases at one point on the horizontal line, 20 units to the right of the
    // line's first point. The coordinates are read from the canvas at each call, so the click
    // still hits after the meander has moved. With Control it toggles the selection; without it,
    // while the popup is open, it picks the meander.
    void click_meander(int id, bool control = false) {
        const std::vector<double> line = canvas.coords(meander(id).dict_meander_horizontal_line_id);
        dispatcher._on_canvas_button_press(at(line[0] + 20, line[1], control));
        dispatcher._on_canvas_button_release(at(line[0] + 20, line[1], control));
    }
    // Takes the place of typing: the handler gets the whole new term, so a growing input is
    // several calls, such as "1" and then "12".
    void search(const QString& term) { _on_search_text_changed(ictx, term); }
    // A motion is sent just when the release point differs from the press point, which keeps a
    // plain click free of any movement. The control argument goes to the press alone; the motion
    // and the release arrive without it.
    void press_and_release(QPointF p, bool control, QPointF release_at) {
        dispatcher._on_canvas_button_press(at(p.x(), p.y(), control));
        if (release_at != p) dispatcher._on_canvas_motion(at(release_at.x(), release_at.y()));
        dispatcher._on_canvas_button_release(at(release_at.x(), release_at.y()));
    }
    // Clicks the centre of the item's bounding box. The item must exist on the canvas, since the
    // result of bbox is dereferenced unchecked.
    void control_click(ItemId item) {
        const QPointF p = canvas.bbox(item)->center();
        press_and_release(p, true, p);
    }

    // What the meander shows: its text's colour and weight, and the colour
    // of its strokes and arcs when they all agree.
    struct Shown {
        // An empty strokes value means that the lines and arcs disagree, so comparing it with a
        // colour fails for a meander that was repainted in part.
        QColor text;
        bool bold = false;
        std::optional<QColor> strokes;
    };
    // The horizontal line gives the colour that the two vertical lines and the two arcs are
    // compared with. After one mismatch strokes is empty, and an empty optional equals no colour,
    // so a later item can't bring the value back.
    Shown shown(int id) {
        const MeanderRecord& m = meander(id);
        const canvas::ItemOptions& text = options(m.dict_meander_text_id);
        Shown s{text.fill, text.font.bold, options(m.dict_meander_horizontal_line_id).fill};
        // Lines are compared by fill and arcs by outline, the options in which each kind carries
        // its stroke colour.
        for (const ItemId line : {m.dict_meander_vertical_line_left_id, m.dict_meander_vertical_line_right_id})
            if (options(line).fill != s.strokes) s.strokes.reset();
        for (const ItemId arc : {m.dict_meander_arc_left_id, m.dict_meander_arc_right_id})
            if (options(arc).outline != s.strokes) s.strokes.reset();
        return s;
    }

    int a = 0, b = 0, sum_id = 0;
    MeanderSumPopupLook look;
    // A QPointer, because closing destroys the popup behind the test's back: the pointer then
    // turns null instead of dangling.
    QPointer<MeanderSumPopup> popup;
};

// Each flag is set through its feature: the selection by a Control-click,
// the pick by a click while the popup is open, the search by typing.
struct Combination {
    // The flags here stand in the order in which the test sets them: selected, picked, search. The
    // text colour, the weight and the stroke colour after them are what meander a has to show.
    bool selected, picked, search;
    const char* text;
    bool bold;
    const char* strokes;
};

// Prints the flags that are on. The row without flags prints as an empty string.
void PrintTo(const Combination& c, std::ostream* out) {
    *out << (c.selected ? "selected " : "") << (c.picked ? "picked " : "") << (c.search ? "search" : "");
}

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in that base a second time.
class ItemColorsCombinationTest : public ItemColorsTest, public ::testing::WithParamInterface<Combination> {};

// The features run in a fixed order, selection, pick, search, and the look is read once at the
// end.
TEST_P(ItemColorsCombinationTest, TheMeanderShowsWhatItsFlagsGive) {
    const Combination& c = GetParam();
    // This has to come before the popup opens, as a click made afterwards would go to the pick.
    if (c.selected) click_meander(a, /*control=*/true);
    open_popup();
    // Without the picked flag the click goes to b, so a pick does take place and a must stay
    // untouched by it.
    click_meander(c.picked ? a : b);
    // "nichts" is a real term that a's text "12" does not contain. The search is therefore on in
    // each case, and what varies is whether a matches.
    search(c.search ? "12" : "nichts");
    const Shown s = shown(a);
    EXPECT_EQ(s.text, QColor(c.text));
    EXPECT_EQ(s.bold, c.bold);
    EXPECT_EQ(s.strokes, QColor(c.strokes));
}

// All eight combinations. The text is red when picked or matching, it is bold when picked, and the
// strokes are red when selected or picked. The row with selected and search shows how the parts
// separate: red text from the search, normal weight, red strokes from the selection.
INSTANTIATE_TEST_SUITE_P(Flags, ItemColorsCombinationTest,
                         ::testing::Values(Combination{false, false, false, "#000000", false, "#333333"},
                                           Combination{false, false, true, "#FF0000", false, "#333333"},
                                           Combination{false, true, false, "#FF0000", true, "#FF0000"},
                                           Combination{false, true, true, "#FF0000", true, "#FF0000"},
                                           Combination{true, false, false, "#000000", false, "#FF0000"},
                                           Combination{true, false, true, "#FF0000", false, "#FF0000"},
                                           Combination{true, true, false, "#FF0000", true, "#FF0000"},
                                           Combination{true, true, true, "#FF0000", true, "#FF0000"}));

// Pick and search both turn the text red, so whichever ends first must leave the red for the
// other. Bold tells the two apart: it goes with the pick and is untouched by the search.
TEST_F(ItemColorsTest, APickedMeanderTextGoesBackToPlainWhenPickAndSearchAreOffInEitherOrder) {
    for (const bool popup_first : {true, false}) {
        open_popup();
        click_meander(a);
        // No search is on at this point, so the red comes from the pick alone.
        ASSERT_EQ(shown(a).text, RED);
        search("12");  // the search meets a text already red from the pick
        if (popup_first) {
            cancel_popup();
            EXPECT_EQ(shown(a).text, RED) << "the search still matches";
            EXPECT_FALSE(shown(a).bold);
            _stop_text_search(ictx);
        } else {
            _stop_text_search(ictx);
            EXPECT_EQ(shown(a).text, RED) << "still picked";
            EXPECT_TRUE(shown(a).bold);
            cancel_popup();
        }
        // Whatever the order was, text colour, weight and strokes are back to their resting
        // values.
        EXPECT_EQ(shown(a).text, BLACK) << popup_first;
        EXPECT_FALSE(shown(a).bold) << popup_first;
        EXPECT_EQ(shown(a).strokes, STROKE) << popup_first;
        // Unpick for the next round: the list keeps what was clicked.
        registries.meander_sums.find(sum_id)->dict_meander_sum_auto_top_meander_ids.clear();
        // An empty term matches nothing, so the next round begins with a pick that is not mixed
        // with a match.
        search("");
    }
}

// Each way of closing the popup has to end the pick for both meanders. a falls back to the
// search's red in normal weight, while b, which shows "3", goes all the way back to black.
TEST_F(ItemColorsTest, APopupClosedOverASearchMatchLeavesItTheSearchColour) {
    const std::vector<std::pair<const char*, std::function<void(MeanderSumPopup&)>>> closings = {
        {"ok", [](MeanderSumPopup& p) { QTest::mouseClick(p.ok_button(), Qt::LeftButton); }},
        {"cancel", [](MeanderSumPopup& p) { QTest::mouseClick(p.cancel_button(), Qt::LeftButton); }},
        {"escape", [](MeanderSumPopup& p) { QTest::keyClick(p.title_entry(), Qt::Key_Escape); }},
    };
    // Started once before the loop and left on, so a is a match during all three closings.
    search("12");
    for (const auto& [name, close] : closings) {
        open_popup();
        click_meander(a);
        click_meander(b);
        // Switching the list drops the pick's red but not the search's.
        QTest::mouseClick(popup->auto_entry(MeanderSumSide::bottom), Qt::LeftButton);
        // With the bottom list active, the meanders picked for the top list lose the pick's look.
        // a stays red as a match, and the missing bold proves that the pick's part is gone.
        EXPECT_EQ(shown(a).text, RED) << name;
        EXPECT_FALSE(shown(a).bold) << name;
        // Back to the top list, which holds a and b, so that the closing that follows has a
        // visible pick to take away.
        QTest::mouseClick(popup->auto_entry(MeanderSumSide::top), Qt::LeftButton);
        close(*popup);
        EXPECT_EQ(shown(a).text, RED) << name;
        EXPECT_FALSE(shown(a).bold) << name;
        EXPECT_EQ(shown(a).strokes, STROKE) << name;
        EXPECT_EQ(shown(b).text, BLACK) << name;  // picked, never a match
        EXPECT_EQ(shown(b).strokes, STROKE) << name;
        // The sum keeps the picked ids after the popup is gone. Emptying the list lets each
        // closing start from the same state.
        registries.meander_sums.find(sum_id)->dict_meander_sum_auto_top_meander_ids.clear();
    }
    _stop_text_search(ictx);
    EXPECT_EQ(shown(a).text, BLACK);
}

// The label's own colour is #555555 and not the black it shows while selected. Restoring a fixed
// black after the selection would fail at the second click.
TEST_F(ItemColorsTest, ASelectedLabelIsBlackAndGetsItsOwnGreyBack) {
    const int r = _create_rhomb(elements, "rhomb_material", 600, 500);
    _set_rhomb_label(elements, r, "Lager 12");
    const ItemId label = registries.rhombs.find(r)->dict_rhomb_label_text_id;
    ASSERT_EQ(options(label).fill, GREY);
    control_click(label);
    ASSERT_TRUE(selected_items.count(label));
    EXPECT_EQ(options(label).fill, BLACK);
    control_click(label);
    EXPECT_FALSE(selected_items.count(label));
    EXPECT_EQ(options(label).fill, GREY);
}

// A search match keeps its red while it is selected and after it leaves
// the selection, whichever way that happens; stopping the search then gives
// each text its own colour.
TEST_F(ItemColorsTest, ASearchMatchStaysRedThroughTheSelectionWhileTheSearchIsOn) {
    // Both texts contain "12", but their own colours differ: grey for the rhomb's label, black for
    // the meander's text. Restoring one common colour at the end would therefore be caught.
    const int r = _create_rhomb(elements, "rhomb_material", 600, 500);
    _set_rhomb_label(elements, r, "Lager 12");
    const RhombRecord& rhomb = *registries.rhombs.find(r);
    const ItemId label = rhomb.dict_rhomb_label_text_id;
    const ItemId text = meander(a).dict_meander_text_id;
    // This point has to stay clear of all elements, or the press would land on one of them instead
    // of on empty canvas.
    const QPointF empty(500, 200);
    // Four ways out of the selection. They run one after another on the same elements, so each
    // must leave the selection empty for the next round, which the loop asserts.
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"control-click", [&] {
             control_click(label);
             control_click(text);
         }},
        {"press on empty space", [&] { press_and_release(empty, false, empty); }},
        {"alignment", [&] { _align_selected_elements(ictx); }},
        {"group drag", [&] {
             // The grip is worked out when the ending runs and not up front, because the alignment
             // in the round before may have moved the rhomb. A press without Control on a selected
             // element drags the whole selection, here by (40, 20).
             const QPointF grip = canvas.bbox(rhomb.dict_rhomb_poly_id)->center();
             press_and_release(grip, false, grip + QPointF(40, 20));
         }},
    };
    for (const auto& [name, end_selection] : endings) {
        // The search comes first, so the selection meets texts that are already red and must not
        // turn them black.
        search("12");
        control_click(label);
        control_click(text);
        ASSERT_TRUE(selected_items.count(label) && selected_items.count(text)) << name;
        EXPECT_EQ(options(label).fill, RED) << name;
        EXPECT_EQ(options(text).fill, RED) << name;
        EXPECT_EQ(shown(a).strokes, RED) << name;  // the meander's selection shows in its strokes
        end_selection();
        ASSERT_TRUE(selected_items.empty()) << name;
        EXPECT_EQ(options(label).fill, RED) << name;
        EXPECT_EQ(options(text).fill, RED) << name;
        EXPECT_EQ(shown(a).strokes, STROKE) << name;
        // The search ends after the selection did, so no flag is left and each text shows its own
        // colour.
        _stop_text_search(ictx);
        EXPECT_EQ(options(label).fill, GREY) << name;
        EXPECT_EQ(options(text).fill, BLACK) << name;
    }
}

// A text that stops matching while another feature colours it shows that
// feature's colour, whichever way the match ends: a selected label black, a
// picked meander's text red and bold; a plain label its own grey.
TEST_F(ItemColorsTest, ATextLeavingTheSearchShowsWhatItsOtherFlagsGive) {
    // Makes a rhomb with the given label at height 500 and returns the id of the label's canvas
    // item, which is what the test watches.
    const auto rhomb_label = [&](double x, const QString& text) {
        const int r = _create_rhomb(elements, "rhomb_material", x, 500);
        _set_rhomb_label(elements, r, text);
        return registries.rhombs.find(r)->dict_rhomb_label_text_id;
    };
    const ItemId selected = rhomb_label(600, "Lager 12");
    const ItemId plain = rhomb_label(900, "Puffer 12");
    const ItemId picked = meander(a).dict_meander_text_id;  // shows "12"
    // Selected before the popup opens, for the same reason as above: clicks made afterwards serve
    // the pick.
    control_click(selected);
    ASSERT_TRUE(selected_items.count(selected));
    open_popup();
    click_meander(a);
    ASSERT_TRUE(_is_meander_picked(ictx, a));

    // The first three change the term to one that none of the texts contains, "12x", "q" or
    // nothing at all; the last two stop the search itself.
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"a narrowing character", [&] { search("12x"); }},
        {"another term", [&] { search("q"); }},
        {"the field emptied", [&] { search(""); }},
        {"escape", [&] { _stop_text_search(ictx); }},
        {"the play button", [&] { _toggle_text_search(ictx); }},
    };
    for (const auto& [name, end_match] : endings) {
        // Typing in two steps makes each round enter the match afresh and then narrow it while the
        // texts still match.
        search("1");
        search("12");
        EXPECT_EQ(options(selected).fill, RED) << name;
        EXPECT_EQ(options(plain).fill, RED) << name;
        EXPECT_EQ(options(picked).fill, RED) << name;
        // Selection and pick are still in force here, so the three texts part ways: black, grey,
        // and red with bold.
        end_match();
        EXPECT_EQ(options(selected).fill, BLACK) << name;
        EXPECT_EQ(options(plain).fill, GREY) << name;
        EXPECT_EQ(options(picked).fill, RED) << name;
        EXPECT_TRUE(options(picked).font.bold) << name;
    }
    // Closing the popup removes the last flag of the picked text. The label stays black because it
    // is still selected.
    cancel_popup();
    EXPECT_EQ(options(picked).fill, BLACK);
    EXPECT_FALSE(options(picked).font.bold);
    EXPECT_EQ(options(selected).fill, BLACK);
}

// The pick's red and bold survive the meander being laid out again at
// another zoom.
TEST_F(ItemColorsTest, APickedMeanderKeepsItsLookThroughARelayout) {
    // The record is picked at the old zoom, and the relayout then sets the text item's options
    // anew. It must work the pick in again and not fall back to the plain look.
    open_popup();
    click_meander(a);
    world.zoom_level = 1.5;
    _update_meander_canvas_geometry(elements, a);
    EXPECT_EQ(shown(a).text, RED);
    EXPECT_TRUE(shown(a).bold);
    EXPECT_EQ(shown(a).strokes, RED);
    // The new size shows that the relayout really took place, so the red above is not just left
    // over from an untouched item.
    EXPECT_EQ(options(meander(a).dict_meander_text_id).font.size_pt, 15);
    cancel_popup();
    EXPECT_EQ(shown(a).text, BLACK);
    EXPECT_FALSE(shown(a).bold);
}

// Selection and pick share the red of the strokes. Ending the pick must leave it in place while
// the selection lasts, whereas the text goes black at once, since a selection does not colour a
// meander's text.
TEST_F(ItemColorsTest, ASelectedMeanderKeepsItsRedStrokesWhenThePickEnds) {
    click_meander(a, /*control=*/true);
    open_popup();
    click_meander(a);
    cancel_popup();
    EXPECT_EQ(shown(a).strokes, RED);
    EXPECT_EQ(shown(a).text, BLACK);
    EXPECT_FALSE(shown(a).bold);
    _clear_selection(ictx);
    EXPECT_EQ(shown(a).strokes, STROKE);
}

// The look is worked out when _repaint_item is called, from the state at that moment. The same
// ColoredItem therefore gives the red ring after the activation and the grey one after the reset.
TEST_F(ItemColorsTest, TheCircleOfTheActiveConnectorIsRepaintedRedUntilTheInteractionIsIdle) {
    const int c = _create_connector(elements, "push_material_connector", 600, 200, 800, 200);
    const ItemId circle = registries.connectors.find(c)->dict_connector_circle_id;
    const ColoredItem item{circle, ItemRole::connector_circle, c};
    _connector_activate_connector(ictx, c);
    _repaint_item(ictx, item);
    EXPECT_EQ(options(circle).outline, RED);
    EXPECT_EQ(options(circle).width, 2);
    _connector_reset_state(ictx);
    _repaint_item(ictx, item);
    EXPECT_EQ(options(circle).outline, QColor("#969696"));
    EXPECT_EQ(options(circle).width, 1);
    EXPECT_EQ(options(circle).fill, QColor("#cfe8ff"));
}

// The lookup goes from a bare canvas id to the role and the owning element, which is what a
// repaint needs. There is one row for each role that role_name knows. The ids at the end, a box
// title, a meander handle, a sum title and one that doesn't exist, must give no result.
TEST_F(ItemColorsTest, AnItemIsFoundAsWhatItsRecordMakesIt) {
    const std::string box_tag = _create_box(elements, "production", 100, 600).element_tag;
    const BoxRecord& box = *registries.boxes.find(_split_element_tag(box_tag)->id);
    const int c = _create_connector(elements, "push_material_connector", 600, 200, 800, 200);
    const ConnectorRecord& flow = *registries.connectors.find(c);
    const int r = _create_rhomb(elements, "rhomb_material", 700, 500);
    const int f = _create_frame(elements, 100, 900);
    ASSERT_FALSE(box.dict_box_field_item_ids.empty());
    // Each entry pairs the label item with the value item of one field. The last pair is taken, so
    // a lookup that stopped at the first field would fail.
    const auto [label, value] = box.dict_box_field_item_ids.back();
    const MeanderRecord& m = meander(b);

    struct Row {
        ItemId item;
        ItemRole role;
        int element;
    };
    for (const Row& row : {Row{label, ItemRole::box_field_label, box.dict_box_id},
                           Row{value, ItemRole::box_field_value, box.dict_box_id},
                           Row{*flow.dict_connector_text_frequency_id, ItemRole::connector_label, c},
                           Row{flow.dict_connector_circle_id, ItemRole::connector_circle, c},
                           Row{registries.rhombs.find(r)->dict_rhomb_label_text_id, ItemRole::rhomb_label, r},
                           Row{registries.frames.find(f)->dict_frame_text_id, ItemRole::frame_text, f},
                           Row{m.dict_meander_vertical_line_right_id, ItemRole::meander_line, b},
                           Row{m.dict_meander_arc_left_id, ItemRole::meander_arc, b},
                           Row{m.dict_meander_text_id, ItemRole::meander_text, b}}) {
        // The element id is checked along with the role, since a meander's line, arc and text lead
        // to the same element under three roles.
        const auto found = _colored_item_of(ictx, row.item);
        ASSERT_TRUE(found) << role_name(row.role);
        EXPECT_EQ(found->item, row.item);
        EXPECT_EQ(found->role, row.role);
        EXPECT_EQ(found->element_id, row.element) << role_name(row.role);
    }
    // Looks no flag of these decides.
    for (const ItemId other : {box.dict_box_title_id, m.dict_meander_handle_start_id,
                               registries.meander_sums.find(sum_id)->dict_meander_sum_title_id, ItemId(999999)})
        EXPECT_FALSE(_colored_item_of(ictx, other)) << other;
}

}  // namespace
}  // namespace zv::testing
