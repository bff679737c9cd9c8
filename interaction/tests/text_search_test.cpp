// The text search: which texts turn red, that every colour comes back exactly,
// and that the highlighting survives the moves that re-create box texts.

#include "interaction/text_search.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/element_text_edits.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/swimlanes.h"
#include "interaction/alignment.h"
#include "interaction/selection.h"
#include "interaction/tests/interaction_fixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace zv::testing {
namespace {

// Colours are compared exactly, so a test fails on a near shade too. RED marks a match. The other
// two are what texts return to: GREY also for flow and rhomb labels, BLACK also for frame and
// meander texts.
const QColor RED("#FF0000");
const QColor GREY("#555555");   // box field labels
const QColor BLACK("#000000");  // box field values

// Tests act through the search entry points or the dispatcher and then read the colours off the
// canvas, so they check what is drawn and not just the search's own record of it.
class TextSearchTest : public InteractionFixture {
protected:
    // Swimlanes and meander sums get "Montage" as their default on purpose: they then hold the
    // very term that must not turn them red. The rhomb, frame and meander defaults are free of it,
    // so a fresh one adds no match to a search for "montage".
    TextSearchTest() {
        translations["language_rhomb_default_label"] = "Bestand";
        translations["language_frame_default_text"] = "Rahmen";
        translations["language_meander_default_text"] = "5";
        translations["language_swimlane_default_text"] = "Montage";
        translations["language_meandersum_default_title"] = "Montage";
    }

    // A production box whose fields hold the values, in field order.
    int production_box(double x, double y, const std::vector<QString>& values) {
        // The creator hands back a tag, and the numeric id has to be split out of it before the
        // record can be looked up.
        const std::string tag = _create_box(elements, "production", x, y).element_tag;
        BoxRecord& b = *registries.boxes.find(_split_element_tag(tag)->id);
        const char* ids[] = {"prozessname_produktion", "ziel_was_wozu", "mitarbeiteranzahl", "sonstiges"};
        // Values go to the fields by position, so {"Montage"} fills the first field and leaves the
        // other three as created. The id list has four entries; a caller may pass four values at
        // most.
        for (std::size_t i = 0; i < values.size(); ++i) b.dict_box_field_values.insert_or_assign(ids[i], values[i]);
        // Writing to the record does not draw anything. This layout step brings the new values
        // onto the canvas, where the tests look for them.
        _update_all_4_port_elements_canvas_geometry(elements, tag);
        return b.dict_box_id;
    }
    const BoxRecord& box(int id) const { return *registries.boxes.find(id); }
    // Ids are read from the record at each call instead of being kept, because a layout may
    // replace the text items and an id held from before would then name a gone item.
    ItemId value_item(int box_id, std::size_t field) const { return box(box_id).dict_box_field_item_ids[field].second; }
    ItemId label_item(int box_id, std::size_t field) const { return box(box_id).dict_box_field_item_ids[field].first; }

    // One label of a material flow (0 top, 1 FIFO, 2 quantity, 3 frequency)
    // through the setter; the others stay as they are.
    void set_flow_label(int connector, std::size_t index, const QString& text) {
        // The setter takes all four texts at once, so the current ones are copied first and one is
        // replaced. Leaving this out would blank the other three labels. An index above 3 throws
        // from at().
        const ConnectorRecord& c = *registries.connectors.find(connector);
        std::vector<QString> texts{c.dict_connector_text_top, c.dict_connector_text_fifo,
                                   c.dict_connector_text_quantity, c.dict_connector_text_frequency};
        texts.at(index) = text;
        _set_connector_labels(elements, connector, texts, false);
    }
    QColor fill(ItemId id) const { return options(id).fill; }
    QString text(ItemId id) const { return options(id).text; }

    // The red texts of the canvas, sorted.
    std::vector<std::string> red_texts() const {
        // Sorting is by bytes: capitals come before small letters and accented letters after both,
        // so "MONTAGE Linie 3" precedes "Montage 5 min" and "Éclair" comes last. Expected lists
        // must be written in that order. Equal texts stay as separate entries, so a surplus match
        // shows up as a longer list.
        std::vector<std::string> red;
        for (const ItemId id : canvas.find_all())
            if (canvas.item(id)->type == canvas::ItemType::Text && fill(id) == RED)
                red.push_back(text(id).toStdString());
        std::sort(red.begin(), red.end());
        return red;
    }

    // Takes the whole content of the field after the keystroke, not the added character: typing on
    // from "mon" is type("mont").
    void type(const QString& field_text) { _on_search_text_changed(ictx, field_text); }

    // What a motion step left must be what a search over the whole diagram
    // gives: the same colour on every text and the same matches, none of
    // them on an item that is gone.
    void expect_as_a_full_search() {
        // Colours and matches must be noted before the refresh, which may change both. The refresh
        // also mends whatever the step left wrong, so a test has to make its own colour checks
        // before it calls this.
        std::map<ItemId, QColor> fills;
        for (const ItemId id : canvas.find_all())
            if (canvas.item(id)->type == canvas::ItemType::Text) fills[id] = fill(id);
        std::set<ItemId> matched;
        for (const auto& [id, match] : search.search_highlight_matches) {
            // A match left on a removed item would be invisible in the colour comparison, which
            // covers just the texts now on the canvas, so existence is checked separately.
            EXPECT_TRUE(canvas.exists(id)) << "match on a gone item " << id;
            matched.insert(id);
        }
        _refresh_search_highlights(ictx);
        for (const auto& [id, colour] : fills) EXPECT_EQ(fill(id), colour) << text(id).toStdString();
        std::set<ItemId> after;
        for (const auto& [id, match] : search.search_highlight_matches) after.insert(id);
        // Comparing the sets of ids finds errors in both directions: a match the step lost and one
        // it should have dropped.
        EXPECT_EQ(matched, after);
    }
    // A reference into the session, so the tests see the live state after each call without
    // fetching it again.
    SearchState& search = session.search;
};

// One match is planted in each searchable kind, in different cases, next to texts such as
// "Ausbringung" and "täglich" that must stay as they are.
TEST_F(TextSearchTest, ALowerCaseTermHighlightsEverySearchableKindInAnyCase) {
    const int b = production_box(100, 100, {"MONTAGE Linie 3", "Ausbringung", "4", "keine"});
    const int c = _create_connector(elements, "push_material_connector", 600, 200, 800, 200);
    set_flow_label(c, 0, "Zur Montagelinie");
    set_flow_label(c, 3, "täglich");
    const int r = _create_rhomb(elements, "rhomb_material", 700, 500);
    _set_rhomb_label(elements, r, "Lager vor MonTage");
    const int f = _create_frame(elements, 100, 900);
    _set_frame_text(elements, f, "Bereich montage");
    const int m = _create_meander(elements, "meander_up", 600, 900);
    _set_meander_text(elements, m, "Montage 5 min");

    type("montage");
    EXPECT_TRUE(search.search_highlight_active);
    EXPECT_TRUE(_search_ui_running(search));
    EXPECT_EQ(fill(value_item(b, 0)), RED);
    EXPECT_EQ(fill(value_item(b, 1)), BLACK);
    EXPECT_EQ(fill(label_item(b, 0)), GREY);
    // The full list is compared, so a sixth red text would fail here even though no line asks for
    // it by name.
    EXPECT_EQ(red_texts(), (std::vector<std::string>{"Bereich montage", "Lager vor MonTage", "MONTAGE Linie 3",
                                                     "Montage 5 min", "Zur Montagelinie"}));

    // A field label (a field name) matches like a value.
    type("ANZAHL");
    // The hit is the label of the third box field. The list has this one entry, so the five
    // matches of "montage" must have lost their red when the term changed.
    EXPECT_EQ(red_texts(), std::vector<std::string>{"Mitarbeiteranzahl"});
    EXPECT_EQ(fill(value_item(b, 0)), BLACK);
}

// An empty string is contained in every text, so blanks taken as a term would turn the whole
// canvas red. The box is there to make that visible.
TEST_F(TextSearchTest, BlanksCountAsEmptyAndSurroundingBlanksAreDropped) {
    const int b = production_box(100, 100, {"Montage"});
    for (const QString& blanks : {QString("   "), QString("\t ")}) {
        type(blanks);
        EXPECT_FALSE(search.search_highlight_active);
        // Return is tried as well as typing, since starting a search is a separate way in and must
        // refuse a blank term too.
        _start_text_search(ictx);  // Return
        EXPECT_FALSE(search.search_highlight_active);
        EXPECT_FALSE(_search_ui_running(search));
        EXPECT_TRUE(red_texts().empty());
    }
    type("  montage ");
    // The stored term is the trimmed one. With its blanks kept, "  montage " would not be found in
    // "Montage".
    EXPECT_EQ(search.search_highlight_text, "montage");
    EXPECT_EQ(fill(value_item(b, 0)), RED);
}

TEST_F(TextSearchTest, SwimlaneAndMeanderSumTextsAreNeverHighlighted) {
    const int lane = _create_swimlane(elements, 0, 1200);
    const int sum = _create_meander_sum(elements, 600, 400);
    const int f = _create_frame(elements, 100, 400);
    _set_frame_text(elements, f, "Montage");

    type("montage");
    // The lane and the sum also read "Montage", so if either were searched the list would hold
    // that text more than once.
    EXPECT_EQ(red_texts(), std::vector<std::string>{"Montage"});  // the frame's only
    for (const std::string& tag : {"swimlane_" + std::to_string(lane), "meander_sum_" + std::to_string(sum)})
        for (const ItemId id : canvas.find_withtag(tag)) EXPECT_NE(fill(id), RED) << tag;
    // Guards the test itself: if the title did not hold the term, its not being red would prove
    // nothing.
    EXPECT_EQ(text(registries.meander_sums.find(sum)->dict_meander_sum_title_id), "Montage");
}

// The ways run one after another on the same canvas, so each also shows that the search can be
// switched on again after the one before it.
TEST_F(TextSearchTest, EveryWayOfStoppingGivesTheColoursBackExactly) {
    struct Way {
        const char* name;
        std::function<void(InteractionContext&)> stop;
    };
    // The toggle counts as a way of stopping because typing has already started the search; called
    // while it is off, it would start it.
    const std::vector<Way> ways = {
        {"escape", [](InteractionContext& c) { _stop_text_search(c); }},
        {"toggle", [](InteractionContext& c) { _toggle_text_search(c); }},
        {"text deleted", [](InteractionContext& c) { _on_search_text_changed(c, ""); }},
        {"new document", [](InteractionContext& c) { _reset_text_search(c); }},
    };
    const int b = production_box(100, 100, {"Anlage A", "Ausbringung", "4", "Rüsten"});
    const int c = _create_connector(elements, "push_material_connector", 600, 200, 800, 200);
    // This id is taken before the label is set and used to the end, so the test relies on the
    // setter changing the text of the existing item.
    const ItemId flow_label = *registries.connectors.find(c)->dict_connector_text_top_id;
    set_flow_label(c, 0, "Abholung");
    const int r = _create_rhomb(elements, "rhomb_material", 700, 500);
    const ItemId rhomb_label = registries.rhombs.find(r)->dict_rhomb_label_text_id;
    _set_rhomb_label(elements, r, "Lager");
    const int f = _create_frame(elements, 100, 600);
    const ItemId frame_text = registries.frames.find(f)->dict_frame_text_id;
    _set_frame_text(elements, f, "Bereich A");
    const int m = _create_meander(elements, "meander_up", 600, 900);
    _set_meander_text(elements, m, "Abstand");
    const ItemId meander_text = registries.meanders.find(m)->dict_meander_text_id;

    for (const Way& way : ways) {
        type("a");
        ASSERT_EQ(fill(label_item(b, 2)), RED) << way.name;  // "Mitarbeiteranzahl"
        // "Rüsten" has no "a". It stands for the texts the search never touched, which stopping
        // must leave alone as well.
        ASSERT_EQ(fill(value_item(b, 3)), BLACK) << way.name;
        ASSERT_EQ(fill(meander_text), RED) << way.name;
        way.stop(ictx);
        EXPECT_FALSE(_search_ui_running(search)) << way.name;
        // Goes through matched and unmatched fields alike, as giving back the wrong colour to a
        // text that was never red would be just as much an error.
        for (const auto& [label, value] : box(b).dict_box_field_item_ids) {
            EXPECT_EQ(fill(label), GREY) << way.name;
            EXPECT_EQ(fill(value), BLACK) << way.name;
        }
        // The top field's value keeps the bold its layout gave it.
        EXPECT_TRUE(options(value_item(b, 0)).font.bold) << way.name;
        EXPECT_EQ(fill(flow_label), GREY) << way.name;
        EXPECT_EQ(fill(rhomb_label), GREY) << way.name;
        EXPECT_EQ(fill(frame_text), BLACK) << way.name;
        EXPECT_EQ(fill(meander_text), BLACK) << way.name;
        // The counterpart to the bold box value above: a stop that put one fixed font on every
        // text would fail one of these two checks.
        EXPECT_FALSE(options(meander_text).font.bold) << way.name;
        // Left-over matches could be given back their colour a second time later, over texts that
        // have changed since.
        EXPECT_TRUE(search.search_highlight_matches.empty()) << way.name;
    }
}

// "mon" is in "Montag" and "Monat", "mont" in "Montag" alone. Going back to "mon" has to find
// "Monat" again, so a search that looked just through the last term's matches would fail. "woche"
// then shares no text with the term before it.
TEST_F(TextSearchTest, TypingOnAndBackTakesTheMatchesOfEachTerm) {
    const int b = production_box(100, 100, {"Montag", "Monat", "Wochen"});
    type("mon");
    EXPECT_EQ(fill(value_item(b, 0)), RED);
    EXPECT_EQ(fill(value_item(b, 1)), RED);
    type("mont");
    EXPECT_EQ(fill(value_item(b, 0)), RED);
    EXPECT_EQ(fill(value_item(b, 1)), BLACK);
    type("mon");
    EXPECT_EQ(fill(value_item(b, 1)), RED);
    type("woche");
    EXPECT_EQ(red_texts(), std::vector<std::string>{"Wochen"});
}

// Texts are changed between keystrokes by different routes, and no refresh is called in between.
// The next keystroke itself must notice what is new, so text remembered from an earlier one may
// not be used unchecked.
TEST_F(TextSearchTest, AKeystrokeSeesEveryTextChangedSinceTheLastOne) {
    const int b = production_box(100, 100, {"Montag"});
    const int r = _create_rhomb(elements, "rhomb_material", 700, 500);
    _set_rhomb_label(elements, r, "Lager");
    const int f = _create_frame(elements, 100, 600);
    _set_frame_text(elements, f, "Halle");
    type("mo");
    EXPECT_EQ(red_texts(), std::vector<std::string>{"Montag"});

    // A label edited, a frame text grown in place in its record (the same
    // string, longer), then a box laid out with a new value and a new box.
    _set_rhomb_label(elements, r, "Lager Montag");
    // The reference makes append() change the record itself. When the setter is then called,
    // record and argument already agree, so comparing those two would show no change.
    QString& frame_text = registries.frames.find(f)->dict_frame_text;
    frame_text.append(" Mo");
    _set_frame_text(elements, f, frame_text);
    // "Halle Mo" holds "mo" but not "mon", so it stays out here and has to appear when the term is
    // shortened again.
    type("mon");
    EXPECT_EQ(red_texts(), (std::vector<std::string>{"Lager Montag", "Montag"}));
    type("mo");
    EXPECT_EQ(red_texts(), (std::vector<std::string>{"Halle Mo", "Lager Montag", "Montag"}));
    // Puts another term in between, so that the "mo" below is a real change of the term and not
    // the same text typed twice.
    type("mon");
    BoxRecord& record = *registries.boxes.find(b);
    // "Dienstag" no longer holds the term, so this box has to leave the matches while the new box
    // with "Monat" joins them.
    record.dict_box_field_values.insert_or_assign("prozessname_produktion", "Dienstag");
    _update_all_4_port_elements_canvas_geometry(elements, "box_" + std::to_string(b));
    production_box(400, 100, {"Monat"});
    type("mo");
    EXPECT_EQ(red_texts(), (std::vector<std::string>{"Halle Mo", "Lager Montag", "Monat"}));
}

TEST_F(TextSearchTest, ReturnAndThePlayButtonSwitchTheSearchOnAndOff) {
    const int b = production_box(100, 100, {"Montage"});
    type("montage");
    _stop_text_search(ictx);  // Escape: the field keeps its term
    EXPECT_EQ(search.search_highlight_text, "montage");
    EXPECT_EQ(fill(value_item(b, 0)), BLACK);

    // No text is passed in: the start works from the term that stopping left in place.
    _start_text_search(ictx);  // Return
    EXPECT_TRUE(_search_ui_running(search));
    EXPECT_EQ(fill(value_item(b, 0)), RED);
    _toggle_text_search(ictx);
    EXPECT_FALSE(_search_ui_running(search));
    EXPECT_EQ(fill(value_item(b, 0)), BLACK);
    _toggle_text_search(ictx);
    EXPECT_TRUE(_search_ui_running(search));
    EXPECT_EQ(fill(value_item(b, 0)), RED);
}

// Two strings are kept apart: search_text is what the field shows and survives the reset,
// search_highlight_text is the term being highlighted and is cleared.
TEST_F(TextSearchTest, ANewDocumentSwitchesOffAndTypingSwitchesOnAgain) {
    production_box(100, 100, {"Montage"});
    type("montage");
    _reset_text_search(ictx);
    EXPECT_FALSE(search.search_highlight_active);
    EXPECT_TRUE(search.search_highlight_text.isEmpty());
    EXPECT_EQ(search.search_text, "montage");  // the field keeps its text
    EXPECT_TRUE(red_texts().empty());

    // Nothing re-highlights by itself after the document changed.
    const int later = production_box(400, 100, {"Montage"});
    // This is the refresh that follows a geometry update. The new box holds the old term, so it
    // would turn red here if the reset had left the search on.
    _refresh_search_after_geometry_update(ictx);
    EXPECT_EQ(fill(value_item(later, 0)), BLACK);
    // The field still reads "montage", so a user reaches that term again by changing it first: one
    // letter more, then one less.
    type("montagen");
    type("montage");
    EXPECT_EQ(fill(value_item(later, 0)), RED);
}

// Setting a label does not itself look for matches; the refresh does. The label is taken through
// both directions, from match to no match and back.
TEST_F(TextSearchTest, AnEditedTextIsHighlightedAtTheRefreshWhileTheSearchIsOn) {
    const int c = _create_connector(elements, "push_material_connector", 600, 200, 800, 200);
    const ItemId label = *registries.connectors.find(c)->dict_connector_text_fifo_id;
    type("fifo");
    _stop_text_search(ictx);
    set_flow_label(c, 1, "FIFO max. 20");
    // The label holds "FIFO" at this point, so nothing but the search being off keeps it from
    // turning red.
    _refresh_search_highlights(ictx);  // off: stays off
    EXPECT_NE(fill(label), RED);
    _start_text_search(ictx);
    // The start has just coloured this label. The refresh must therefore take red away from a text
    // that stopped matching, not merely add it to new ones.
    set_flow_label(c, 1, "kein Puffer");
    _refresh_search_highlights(ictx);
    EXPECT_NE(fill(label), RED);
    set_flow_label(c, 1, "Fifo 3");
    _refresh_search_highlights(ictx);
    EXPECT_EQ(fill(label), RED);
}

TEST_F(TextSearchTest, AMovedBoxKeepsItsMatchesRed) {
    const int b = production_box(100, 100, {"Montage", "Ausbringung"});
    type("montage");
    const ItemId before = value_item(b, 0);
    const QRectF shape = *canvas.bbox(box(b).dict_box_shape_id);
    const QPointF grip = shape.center();
    dispatcher._on_canvas_button_press(at(grip.x(), grip.y()));
    dispatcher._on_canvas_motion(at(grip.x() + 130, grip.y() + 50));
    // Checked before the release too, since the user sees the box during the drag and a colour put
    // right just at the end would flicker.
    EXPECT_EQ(fill(value_item(b, 0)), RED);
    dispatcher._on_canvas_button_release(at(grip.x() + 130, grip.y() + 50));

    EXPECT_EQ(value_item(b, 0), before);  // moved, not made anew
    // The box was made at 100 and dragged by 130, yet ends at 240 and not 230. The expected value
    // is not the plain sum.
    EXPECT_EQ(box(b).dict_box_log_x, 240);
    EXPECT_EQ(fill(value_item(b, 0)), RED);
    EXPECT_EQ(fill(value_item(b, 1)), BLACK);
    // After the move the search must still know the item and its colour from before the match, or
    // it would stay red.
    _stop_text_search(ictx);
    EXPECT_EQ(fill(value_item(b, 0)), BLACK);
}

TEST_F(TextSearchTest, ADragStepRecoloursTheMovedBoxAndTheFlowsThatFollowIt) {
    const int moved = production_box(100, 100, {"Montage", "Ausbringung"});
    const int other = production_box(700, 100, {"Montage"});
    const int flow = _create_connector(elements, "push_material_connector", 0, 0, 100, 0);
    // The flow joins the two boxes, so dragging one makes the flow follow although it is not
    // dragged itself. Its start coordinates are placeholders until both ends are docked.
    dock(flow, ConnectorEnd::start, box(moved).dict_box_ports[1]);
    dock(flow, ConnectorEnd::end, box(other).dict_box_ports[3]);
    set_flow_label(flow, 1, "FIFO Montage");
    set_flow_label(flow, 3, "täglich");
    const ConnectorRecord& c = *registries.connectors.find(flow);
    type("montage");
    ASSERT_EQ(fill(value_item(moved, 0)), RED);

    const QPointF grip = canvas.bbox(box(moved).dict_box_shape_id)->center();
    dispatcher._on_canvas_button_press(at(grip.x(), grip.y()));
    dispatcher._on_canvas_motion(at(grip.x() + 130, grip.y() + 50));
    // A second step works on what the first one left, which shows errors that a single motion
    // would not, such as matches that still name items the first step replaced.
    dispatcher._on_canvas_motion(at(grip.x() + 170, grip.y() + 90));
    EXPECT_EQ(fill(value_item(moved, 0)), RED);
    EXPECT_EQ(fill(value_item(moved, 1)), BLACK);
    EXPECT_EQ(fill(value_item(other, 0)), RED);
    EXPECT_EQ(fill(*c.dict_connector_text_fifo_id), RED);
    // "täglich" is no match. If the step lays this label out afresh, it must come back in its own
    // grey.
    EXPECT_EQ(fill(*c.dict_connector_text_frequency_id), GREY);
    expect_as_a_full_search();

    dispatcher._on_canvas_button_release(at(grip.x() + 170, grip.y() + 90));
    EXPECT_EQ(fill(value_item(moved, 0)), RED);
    expect_as_a_full_search();
}

TEST_F(TextSearchTest, DragStepsOfTheOtherKindsKeepTheirTextsColoured) {
    const int rhomb = _create_rhomb(elements, "rhomb_material", 300, 500);
    // The text is written to the record and drawn by the geometry update, without going through
    // the label setter.
    registries.rhombs.find(rhomb)->dict_rhomb_label_text = "Lager Montage";
    _update_rhomb_canvas_geometry(elements, rhomb);
    const int frame = _create_frame(elements, 700, 600);
    registries.frames.find(frame)->dict_frame_text = "Montagehalle";
    _update_frame_canvas_geometry(elements, frame);
    const int plain = _create_frame(elements, 100, 900);  // "Rahmen": never a match
    // Looked up at each call, so the checks after a drag step see the item the record names then,
    // even if the step made a new one.
    const auto rhomb_label = [&] { return registries.rhombs.find(rhomb)->dict_rhomb_label_text_id; };
    const auto frame_text = [&](int id) { return registries.frames.find(id)->dict_frame_text_id; };
    type("montage");

    // Each dragged by the item the user grips.
    const std::function<ItemId()> grips[] = {
        [&] { return registries.rhombs.find(rhomb)->dict_rhomb_poly_id; },
        [&] { return registries.frames.find(frame)->dict_frame_textbox_id; },
    };
    for (const auto& grip_item : grips) {
        // The grip comes from the item's present bounds, so the press lands on it wherever the
        // earlier pass has left things.
        const QPointF grip = canvas.bbox(grip_item())->center();
        dispatcher._on_canvas_button_press(at(grip.x(), grip.y()));
        dispatcher._on_canvas_motion(at(grip.x() + 60, grip.y() + 40));
        dispatcher._on_canvas_motion(at(grip.x() + 100, grip.y() + 80));
        EXPECT_EQ(fill(rhomb_label()), RED);
        EXPECT_EQ(fill(frame_text(frame)), RED);
        EXPECT_EQ(fill(frame_text(plain)), BLACK);
        expect_as_a_full_search();
        dispatcher._on_canvas_button_release(at(grip.x() + 100, grip.y() + 80));
    }
    // 300 + 100 and 700 + 100. Had a press missed its element, nothing would have moved and the
    // colour checks would have passed for no reason.
    EXPECT_EQ(registries.rhombs.find(rhomb)->dict_rhomb_log_x, 400);  // both did move
    EXPECT_EQ(registries.frames.find(frame)->dict_frame_log_x, 800);
}

// The box and the rhomb are selected and ride together. The flow has one end on the riding box and
// the other on a box that stays, so it cannot simply be shifted and has to be laid out again at
// each step.
TEST_F(TextSearchTest, AGroupDragStepKeepsTheMatchesOfWhatRidesAndWhatIsReLaid) {
    const int lifted = production_box(100, 100, {"Montage", "Ausbringung"});
    const int outside = production_box(700, 100, {"Montage"});
    const int flow = _create_connector(elements, "push_material_connector", 0, 0, 100, 0);
    dock(flow, ConnectorEnd::start, box(lifted).dict_box_ports[1]);
    dock(flow, ConnectorEnd::end, box(outside).dict_box_ports[3]);
    set_flow_label(flow, 0, "zur Montage");
    set_flow_label(flow, 3, "täglich");
    const int rhomb = _create_rhomb(elements, "rhomb_material", 300, 500);
    const RhombRecord& r = *registries.rhombs.find(rhomb);
    registries.rhombs.find(rhomb)->dict_rhomb_label_text = "Lager Montage";
    _update_rhomb_canvas_geometry(elements, rhomb);
    const ConnectorRecord& c = *registries.connectors.find(flow);
    type("montage");
    // Elements are selected through their canvas items, here the box shape and the rhomb outline.
    // Gripping the box then moves both.
    _set_selection(ictx, {box(lifted).dict_box_shape_id, r.dict_rhomb_poly_id});

    const QPointF grip = canvas.bbox(box(lifted).dict_box_shape_id)->center();
    dispatcher._on_canvas_button_press(at(grip.x(), grip.y()));
    dispatcher._on_canvas_motion(at(grip.x() + 30, grip.y() + 20));
    dispatcher._on_canvas_motion(at(grip.x() + 57, grip.y() + 43));
    // Makes sure the drag really runs in the lifted state this test is about; otherwise the checks
    // below would say nothing about it.
    ASSERT_TRUE(canvas.is_lifted(box(lifted).dict_box_shape_id));
    EXPECT_EQ(fill(value_item(lifted, 0)), RED);
    EXPECT_EQ(fill(value_item(lifted, 1)), BLACK);
    EXPECT_EQ(fill(value_item(outside, 0)), RED);
    EXPECT_EQ(fill(r.dict_rhomb_label_text_id), RED);
    EXPECT_EQ(fill(*c.dict_connector_text_top_id), RED);
    EXPECT_EQ(fill(*c.dict_connector_text_frequency_id), GREY);
    expect_as_a_full_search();

    dispatcher._on_canvas_button_release(at(grip.x() + 57, grip.y() + 43));
    EXPECT_EQ(fill(value_item(lifted, 0)), RED);
    EXPECT_EQ(fill(r.dict_rhomb_label_text_id), RED);
    expect_as_a_full_search();
}

TEST_F(TextSearchTest, TheLimitedRefreshDoesNothingWhileTheSearchIsOff) {
    const int b = production_box(100, 100, {"Montage"});
    type("montage");
    _stop_text_search(ictx);
    // Names the elements by kind and id. The box holds the term, so a limited refresh that ignored
    // the switched-off state would colour it.
    const SearchElement moved[] = {{ElementKind::box, b}};
    _refresh_search_for_elements(ictx, moved);
    EXPECT_EQ(fill(value_item(b, 0)), BLACK);
    EXPECT_TRUE(search.search_highlight_matches.empty());
}

TEST_F(TextSearchTest, AlignedBoxesKeepTheirMatchesRed) {
    const int upper = production_box(100, 100, {"Montage"});
    const int lower = production_box(400, 300, {"Montage"});
    type("montage");
    _set_selection(ictx, {box(upper).dict_box_shape_id, box(lower).dict_box_shape_id});
    // A copy of the numbers, because box() gives a reference to the live record, which the
    // alignment changes.
    const QPointF was(box(lower).dict_box_log_x, box(lower).dict_box_log_y);
    _align_selected_elements(ictx);
    ASSERT_NE(QPointF(box(lower).dict_box_log_x, box(lower).dict_box_log_y), was);  // it moved
    EXPECT_EQ(fill(value_item(lower, 0)), RED);
}

// The quick test by characters present must never decide for a character
// that only shares a trace with the term's: '-' and 'ñ' share one, as do
// other punctuation and letters outside a–z. Each term is tried as the
// first keystroke after a pause and with no text known yet.
TEST_F(TextSearchTest, ATermMatchesTheTextsThatHoldItNotThoseWithSimilarCharacters) {
    const std::vector<QString> labels = {"a-b", "AÑB", "x3", "Maße", "3-ñ", "Éclair"};
    for (std::size_t i = 0; i < labels.size(); ++i)
        _set_rhomb_label(elements, _create_rhomb(elements, "rhomb_material", 300.0 * double(i + 1), 500), labels[i]);
    struct Case {
        const char* term;
        std::vector<std::string> red;
    };
    // Accents are not folded, case is: "é" finds "Éclair", while "e" finds "Maße" alone. "+" is in
    // none of the labels and must give an empty list, even if it shares a trace with a character
    // that is.
    const Case cases[] = {
        {"-", {"3-ñ", "a-b"}},
        {"ñ", {"3-ñ", "AÑB"}},
        {"Ñb", {"AÑB"}},
        {"-ñ", {"3-ñ"}},
        {"3", {"3-ñ", "x3"}},
        {"ß", {"Maße"}},
        {"é", {"Éclair"}},
        {"e", {"Maße"}},
        {"b", {"AÑB", "a-b"}},
        {"+", {}},
    };
    for (const Case& c : cases) {
        // The order matters: the first pass empties the cache and its search fills it again, and
        // the second pass runs on what the first one left.
        for (const bool texts_known : {false, true}) {
            if (!texts_known) search.text_cache = SearchTextCache{};
            // Ends the previous term, so the next one starts from nothing instead of being treated
            // as a continuation.
            type("");
            type(QString::fromUtf8(c.term));
            EXPECT_EQ(red_texts(), c.red) << c.term << (texts_known ? " texts known" : " no text known");
        }
    }
    // Narrowing and widening keystroke by keystroke.
    type("");
    // "ñb" drops the first letter of "añb" rather than the last, and "ñ" must bring back "3-ñ",
    // which no term beginning with "a" had matched. Neither step may be limited to the matches
    // before it.
    for (const auto& [term, red] : std::vector<std::pair<const char*, std::vector<std::string>>>{
             {"a", {"AÑB", "Maße", "a-b", "Éclair"}}, {"a-", {"a-b"}}, {"a", {"AÑB", "Maße", "a-b", "Éclair"}},
             {"añ", {"AÑB"}}, {"añb", {"AÑB"}}, {"ñb", {"AÑB"}}, {"ñ", {"3-ñ", "AÑB"}}}) {
        type(QString::fromUtf8(term));
        EXPECT_EQ(red_texts(), red) << term;
    }
}

// The elements are created in the reverse of the expected order, so the result must be ordered by
// kind and not by age. The swimlane and the meander sum are there to be left out.
TEST_F(TextSearchTest, SearchableTextsComeInTheirOrderEachOnce) {
    const int m = _create_meander(elements, "meander_up", 600, 900);
    const int f = _create_frame(elements, 100, 900);
    const int r = _create_rhomb(elements, "rhomb_material", 700, 500);
    const int c = _create_connector(elements, "push_info_connector", 600, 200, 800, 200);
    const int b = production_box(100, 100, {"Montage"});
    _create_swimlane(elements, 0, 1500);
    _create_meander_sum(elements, 900, 400);

    std::vector<ItemId> expected;
    // Within a box the order is field by field, each label directly before its value.
    for (const auto& [label, value] : box(b).dict_box_field_item_ids) expected.insert(expected.end(), {label, value});
    const ConnectorRecord& info = *registries.connectors.find(c);  // top and frequency only
    expected.push_back(*info.dict_connector_text_top_id);
    expected.push_back(*info.dict_connector_text_frequency_id);
    expected.push_back(registries.rhombs.find(r)->dict_rhomb_label_text_id);
    expected.push_back(registries.frames.find(f)->dict_frame_text_id);
    expected.push_back(registries.meanders.find(m)->dict_meander_text_id);
    // Comparing whole lists covers order, gaps, surplus items and duplicates in one check.
    EXPECT_EQ(_collect_searchable_canvas_text_items(registries, canvas), expected);
}

}  // namespace
}  // namespace zv::testing
