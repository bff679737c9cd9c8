/*
 * Tests the undo history against whole JSON documents: a history gets its start from a reset,
 * takes changes through commit() or amend(), is walked with undo() and redo(), and state() is
 * compared with the document expected at that point. Most comparisons are of dumped text, so the
 * order of members and the written form of numbers count as well as the values. Later tests commit
 * changes as list, number and state, let reset() fetch the start's elements through a callback,
 * and finally do the same on a diagram built with the element fixture. In each history the reset
 * comes before the first commit, since a step is the difference from the state already held.
 */
#include "documents/document_history.h"

#include "documents/document_capture.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "elements/tests/element_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zv {
namespace {

using nlohmann::ordered_json;

// The coordinate is a double, so box(1, 10) dumps its x as 10.0; a history that handed it back as
// the integer 10 would fail the text comparisons.
ordered_json box(int id, double x, const std::string& text = "") {
    return ordered_json{{"dict_box_id", id}, {"dict_box_log_x", x}, {"dict_box_text", text}};
}

// Members are added in a fixed order: version, rules, boxes, nodes. Two documents built here from
// equal arguments therefore dump to the same text. The empty nodes list is written out too, so a
// state that lost it would not match.
ordered_json document_with(std::initializer_list<ordered_json> boxes, const std::string& rules = "immer") {
    ordered_json doc = ordered_json::object();
    doc["version"] = 12;
    doc["field_visibility_rules"] = ordered_json{{"field", rules}};
    doc["boxes"] = ordered_json::array();
    for (const auto& b : boxes) doc["boxes"].push_back(b);
    doc["nodes"] = ordered_json::array();
    return doc;
}

// Dumps compare order as well as content.
std::string text(const ordered_json& doc) { return doc.dump(); }

// The second document is a separate object with the same content, so the history has to compare
// values to find that nothing changed. commit() reports this by returning false, and the start
// still counts as saved.
TEST(DocumentHistoryTest, AnUnchangedStateRecordsNoStep) {
    DocumentHistory history;
    history.reset(document_with({box(1, 10)}));
    EXPECT_FALSE(history.commit("move", document_with({box(1, 10)})));
    EXPECT_FALSE(history.status().can_undo);
    EXPECT_TRUE(history.status().clean);
}

// One round trip for the parameterised test. The two documents must differ, because the test
// asserts that the commit records a step. The name is used both as the step's name and as the
// suffix of the test's name, so it has to be unique among the cases and made of letters, digits or
// underscores.
struct EditCase {
    const char* name;
    ordered_json before;
    ordered_json after;
};

class DocumentHistoryEditTest : public ::testing::TestWithParam<EditCase> {};

// Goes once back and once forward. Both undo() and redo() return the name of the step they
// crossed, and the state is compared as text after each, so an element restored at another
// position in its list would fail.
TEST_P(DocumentHistoryEditTest, UndoGivesTheStateBeforeAndRedoTheStateAfter) {
    const EditCase& edit = GetParam();
    DocumentHistory history;
    history.reset(edit.before);
    ASSERT_TRUE(history.commit(edit.name, edit.after));
    EXPECT_EQ(text(history.state()), text(edit.after));
    EXPECT_EQ(history.undo(), std::optional<std::string>(edit.name));
    EXPECT_EQ(text(history.state()), text(edit.before));
    EXPECT_EQ(history.redo(), std::optional<std::string>(edit.name));
    EXPECT_EQ(text(history.state()), text(edit.after));
}

// The cases cover a changed, an added and a removed element, an entry outside the lists, and a
// text of 1 MiB. The last one also drops field_visibility_rules, so its undo has to put a removed
// entry back in its old place among the members.
INSTANTIATE_TEST_SUITE_P(
    Edits, DocumentHistoryEditTest,
    ::testing::Values(
        EditCase{"move", document_with({box(1, 10), box(2, 20)}), document_with({box(1, 10), box(2, 99)})},
        EditCase{"insert", document_with({box(1, 10)}), document_with({box(1, 10), box(7, 70)})},
        // The element comes back in the middle of its list, where it was.
        EditCase{"delete", document_with({box(1, 10), box(2, 20), box(3, 30)}),
                 document_with({box(1, 10), box(3, 30)})},
        EditCase{"rules", document_with({box(1, 10)}), document_with({box(1, 10)}, "nie")},
        EditCase{"text", document_with({box(1, 10, "a")}), document_with({box(1, 10, std::string(1 << 20, 'w'))})},
        // A list that stops being a list of numbered elements is kept whole.
        EditCase{"reshape", document_with({box(1, 10)}),
                 ordered_json{{"version", 12}, {"boxes", "not a list"}, {"nodes", ordered_json::array()}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Box 1 goes to x 1, then 2, back to 1, and then to 3 as step c. Step b is gone after that, so two
// undos lead through 1 to 0 and a third has nothing left and returns no name.
TEST(DocumentHistoryTest, ACommitAfterUndoDropsWhatCouldBeRedone) {
    DocumentHistory history;
    history.reset(document_with({box(1, 0)}));
    history.commit("a", document_with({box(1, 1)}));
    history.commit("b", document_with({box(1, 2)}));
    history.undo();
    history.commit("c", document_with({box(1, 3)}));
    EXPECT_FALSE(history.status().can_redo);
    EXPECT_EQ(history.undo_name(), std::optional<std::string>("c"));
    history.undo();
    EXPECT_EQ(text(history.state()), text(document_with({box(1, 1)})));
    history.undo();
    EXPECT_EQ(text(history.state()), text(document_with({box(1, 0)})));
    EXPECT_FALSE(history.undo().has_value());
}

// Being clean belongs to a position in the history and is not a flag that edits merely clear.
// Saved at x 1, the history is dirty at 2, clean again when undo returns to 1, and dirty at 0.
TEST(DocumentHistoryTest, TheSavedStateIsCleanWhereverTheHistoryReachesIt) {
    DocumentHistory history;
    history.reset(document_with({box(1, 0)}));
    history.commit("a", document_with({box(1, 1)}));
    history.mark_clean();
    EXPECT_TRUE(history.status().clean);
    history.commit("b", document_with({box(1, 2)}));
    EXPECT_FALSE(history.status().clean);
    history.undo();
    EXPECT_TRUE(history.status().clean);
    history.undo();
    EXPECT_FALSE(history.status().clean);
    // A new edit from before the save: the saved state can no longer be reached.
    history.commit("c", document_with({box(1, 5)}));
    // Step c has replaced the steps that led to the saved state, so going back and forward again
    // ends at x 5 and must not count as saved.
    history.undo();
    history.redo();
    EXPECT_FALSE(history.status().clean);
}

// Guards the cost of a step: it must grow with what changed and not with the size of the diagram.
TEST(DocumentHistoryTest, OneChangedElementKeepsWhatItChangedNotTheWholeDiagram) {
    ordered_json many = document_with({});
    for (int id = 1; id <= 5000; ++id) many["boxes"].push_back(box(id, id, std::string(200, 'x')));
    ordered_json moved = many;
    // Index 2500 holds the box with id 2501, because the ids start at 1. Its x goes from 2501 to
    // -1 and the other 4999 boxes stay equal.
    moved["boxes"][2500]["dict_box_log_x"] = -1.0;
    DocumentHistory history;
    history.reset(many);
    history.commit("move", moved);
    // One box of about 300 bytes, kept before and after: far below the 1.5 MB of all.
    EXPECT_LT(history.memory_bytes(), std::size_t(8000));
}

TEST(DocumentHistoryTest, BeyondTheMemoryLimitTheOldestStepsGoAndTheNewestStays) {
    DocumentHistory history;
    history.reset(document_with({box(1, 0)}));
    // Each step carries a new text of 1000 characters, which gives the steps enough weight for a
    // quarter of the total to force some of them out.
    for (int step = 1; step <= 20; ++step) history.commit("m", document_with({box(1, step, std::string(1000, 'y'))}));
    history.mark_clean();
    const std::size_t all = history.memory_bytes();
    // The limit takes effect at once on the steps already kept, without waiting for the next
    // commit. The current state is the saved one, and dropping older steps must not change that.
    history.set_memory_limit(all / 4);
    EXPECT_LE(history.memory_bytes(), all / 4);
    EXPECT_LT(history.step_count(), std::size_t(20));
    EXPECT_GE(history.step_count(), std::size_t(1));
    EXPECT_TRUE(history.status().clean);
    // undo() returns an empty optional when no step is left, which ends the loop at the oldest
    // state still reachable.
    while (history.undo()) {
    }
    // The oldest reachable state is no longer the first one, and not the saved one.
    EXPECT_NE(text(history.state()), text(document_with({box(1, 0)})));
    EXPECT_FALSE(history.status().clean);
    // Even a limit of zero leaves a step. At this point everything has been undone, so the steps
    // that remain are ones that could be redone.
    history.set_memory_limit(0);
    EXPECT_GE(history.step_count(), std::size_t(1));
}

// The second reset comes while a step could be undone. That step must not survive, as it describes
// changes to a document that is no longer held.
TEST(DocumentHistoryTest, ResetStartsAnEmptyCleanHistory) {
    DocumentHistory history;
    history.reset(document_with({box(1, 0)}));
    history.commit("a", document_with({box(1, 1)}));
    history.reset(document_with({box(9, 9)}));
    EXPECT_FALSE(history.status().can_undo);
    EXPECT_FALSE(history.status().can_redo);
    EXPECT_TRUE(history.status().clean);
    EXPECT_EQ(text(history.state()), text(document_with({box(9, 9)})));
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// amend() replaces the current state without recording a step of its own. The changed rules are
// folded into the move, so one undo takes back both and one redo brings both again, while the step
// count stays at 1.
TEST(DocumentHistoryAmendTest, AnAmendedChangeIsUndoneWithTheStepBeforeIt) {
    DocumentHistory history;
    history.reset(document_with({box(1, 0)}));
    history.commit("move", document_with({box(1, 5)}));
    history.amend(document_with({box(1, 5)}, "normalised"));
    EXPECT_EQ(history.step_count(), std::size_t(1));
    EXPECT_EQ(text(history.state()), text(document_with({box(1, 5)}, "normalised")));
    history.undo();
    EXPECT_EQ(text(history.state()), text(document_with({box(1, 0)})));
    history.redo();
    EXPECT_EQ(text(history.state()), text(document_with({box(1, 5)}, "normalised")));
}

// With no step to fold the change into, the start itself is replaced, and there is still nothing
// to undo.
TEST(DocumentHistoryAmendTest, AnAmendAtTheStartChangesTheStartAndAddsNoStep) {
    DocumentHistory history;
    history.reset(document_with({box(1, 0)}));
    history.amend(document_with({box(1, 0)}, "normalised"));
    EXPECT_FALSE(history.status().can_undo);
    EXPECT_EQ(text(history.state()), text(document_with({box(1, 0)}, "normalised")));
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST(DocumentHistoryShiftTest, KeptStatesMoveWithTheGrowthAndSwimlanesKeepTheirX) {
    // Builds the same diagram with its shifted positions moved right by the given amount. The
    // swimlane's x has no shift on purpose. The connector's y stays because the test shifts by 0
    // vertically, and its radius stays because it is a length, although its key looks like those
    // of the positions.
    const auto state = [](double shift) {
        ordered_json doc = ordered_json::object();
        doc["boxes"] = ordered_json::array({box(1, 10 + shift)});
        doc["connectors"] = ordered_json::array({ordered_json{{"dict_connector_id", 1},
                                                              {"dict_connector_log_x1", 5 + shift},
                                                              {"dict_connector_log_y2", 7.0},
                                                              {"dict_connector_log_circle_radius", 25}}});
        doc["swimlanes"] = ordered_json::array({ordered_json{{"dict_swimlane_id", 1},
                                                             {"dict_swimlane_log_x", 20},
                                                             {"dict_swimlane_log_width", 60}}});
        return doc;
    };
    DocumentHistory history;
    history.reset(state(0));
    // The box is deleted before the shift, so afterwards it exists just in the kept step and not
    // in the current state. This is what shows whether kept states are moved as well.
    ordered_json deleted = state(0);
    deleted["boxes"] = ordered_json::array();
    history.commit("delete", deleted);
    // The world grows by 200 at the left: everything that is there moves.
    ordered_json grown = deleted;
    // 5 + 200, written as a double because the text comparison tells 205.0 from 205.
    grown["connectors"][0]["dict_connector_log_x1"] = 205.0;
    history.shift_positions(200, 0);
    EXPECT_EQ(text(history.state()), text(grown));
    // The box deleted before the growth comes back where it was, in the grown world.
    history.undo();
    // The box was kept at x 10 and has to return at 210. Left unshifted, it would reappear 200 to
    // the left of its old place among the other elements.
    EXPECT_EQ(text(history.state()), text(state(200)));
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// This form of commit() takes the entries outside the lists and a set of changes, each naming a
// list, an element number and its new state; no state means the element is removed. Elements that
// are not named keep their state and their place.
TEST(DocumentHistoryPartialCommitTest, NamedElementsChangeTheRestStaysAndNewOnesJoinTheEnd) {
    const ordered_json start = document_with({box(1, 10), box(2, 20), box(3, 30)});
    ordered_json entries = start;
    // The lists are taken out of the entries because their elements are handed over separately.
    // Their absence must not be read as a removal of the lists, as the expected states below still
    // contain both.
    entries.erase("boxes");
    entries.erase("nodes");
    DocumentHistory history;
    history.reset(start);
    // Box 2 unchanged though named, box 1 moved, box 3 gone, box 4 new.
    ASSERT_TRUE(history.commit("edit", entries,
                               {{"boxes", 2, box(2, 20)}, {"boxes", 1, box(1, 11)}, {"boxes", 3, std::nullopt},
                                {"boxes", 4, box(4, 40)}}));
    EXPECT_EQ(text(history.state()), text(document_with({box(1, 11), box(2, 20), box(4, 40)})));
    history.undo();
    EXPECT_EQ(text(history.state()), text(start));
    // Nothing that differs: no step.
    EXPECT_FALSE(history.commit("none", entries, {{"boxes", 1, box(1, 10)}, {"nodes", 5, std::nullopt}}));
    // An entry that changed is a step of its own.
    ordered_json rules = entries;
    rules["field_visibility_rules"] = ordered_json{{"field", "nie"}};
    // No element is named here, but the changed rules alone make the commit a step. The boxes are
    // back at their starting values because the edit was undone before.
    EXPECT_TRUE(history.commit("rules", rules, {}));
    EXPECT_EQ(text(history.state()), text(document_with({box(1, 10), box(2, 20), box(3, 30)}, "nie")));
}

// The start has no frames list at all. The commit has to create it, and the undo has to remove the
// list itself, as a leftover empty one would show up in the text comparison.
TEST(DocumentHistoryPartialCommitTest, AListTheHistoryHasNotSeenIsAddedWhole) {
    DocumentHistory history;
    history.reset(document_with({box(1, 10)}));
    ordered_json entries = document_with({});
    entries.erase("boxes");
    entries.erase("nodes");
    ASSERT_TRUE(history.commit("frame", entries, {{"frames", 1, ordered_json{{"dict_frame_id", 1}}}}));
    EXPECT_EQ(history.state()["frames"], ordered_json::array({ordered_json{{"dict_frame_id", 1}}}));
    history.undo();
    EXPECT_EQ(text(history.state()), text(document_with({box(1, 10)})));
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// What a state holds comes back as it was: the types of its numbers, the
// order of its members, texts of any size and script.
TEST(DocumentHistoryKeptStateTest, EveryValueComesBackOfItsOwnType) {
    ordered_json element = ordered_json::object();
    element["dict_box_id"] = 3;
    // The largest unsigned 64-bit value, which fits no signed 64-bit integer and would lose digits
    // as a double.
    element["unsigned"] = std::uint64_t(18446744073709551615ull);
    element["negative"] = std::numeric_limits<std::int64_t>::min();
    element["double"] = 1.0;
    element["minus_zero"] = -0.0;
    element["tiny"] = 4.9e-324;
    element["z_before_a"] = true;
    element["a_after_z"] = false;
    element["none"] = nullptr;
    element["text"] = "Rüstzeit 5 min ✓ 生产";
    element["word"] = std::string(1 << 20, 'w');
    element["map"] = ordered_json{{"Zykluszeit", "30 s"}, {"", ""}, {"Zykluszeit 2", ordered_json::array({1, "x", 2.5})}};
    element["empty"] = ordered_json::object();
    element["list"] = ordered_json::array();
    ordered_json state = document_with({});
    state["boxes"].push_back(element);

    DocumentHistory history;
    history.reset(state);
    // Equality of JSON values is not enough here, since 1 equals 1.0 and 0.0 equals -0.0. The text
    // comparison and the checks of type and sign that follow catch what this one lets through.
    ASSERT_EQ(history.element_state("boxes", 3), std::optional(element));
    const ordered_json kept = *history.element_state("boxes", 3);
    EXPECT_EQ(text(kept), text(element));
    EXPECT_TRUE(kept["unsigned"].is_number_unsigned());
    EXPECT_TRUE(kept["double"].is_number_float());
    EXPECT_TRUE(std::signbit(kept["minus_zero"].get<double>()));
    EXPECT_EQ(text(history.state()), text(state));
}

// A step is what JSON tells apart, not what its bytes do: the same number
// written as another type is no change; a changed member deep down is one.
TEST(DocumentHistoryKeptStateTest, EqualValuesOfOtherTypesAreNoStep) {
    const ordered_json whole = document_with({ordered_json{{"dict_box_id", 1}, {"x", 10}, {"y", 0.0}}});
    // Differs from the first document in how the numbers are written: 10 against 10.0, and 0.0
    // against -0.0. Both pairs are equal as JSON values.
    const ordered_json same = document_with({ordered_json{{"dict_box_id", 1}, {"x", 10.0}, {"y", -0.0}}});
    DocumentHistory history;
    history.reset(whole);
    EXPECT_FALSE(history.commit("move", same));
    ordered_json entries = whole;
    entries.erase("boxes");
    entries.erase("nodes");
    // The same rule has to hold when the element is handed over by name and not as part of a whole
    // document.
    EXPECT_FALSE(history.commit("move", entries, {{"boxes", 1, same["boxes"][0]}}));
    ordered_json nested = document_with({ordered_json{{"dict_box_id", 1}, {"x", 10}, {"y", ordered_json{{"a", 1}}}}});
    EXPECT_TRUE(history.commit("edit", nested));
    nested["boxes"][0]["y"]["a"] = 2;
    EXPECT_TRUE(history.commit("edit", entries, {{"boxes", 1, nested["boxes"][0]}}));
    EXPECT_EQ(text(history.state()), text(nested));
}

// The bound counts what the steps keep: a megabyte of text is a megabyte.
TEST(DocumentHistoryKeptStateTest, TheMemoryCountsWhatTheStepsKeep) {
    DocumentHistory history;
    history.reset(document_with({box(1, 0)}));
    history.commit("text", document_with({box(1, 0, std::string(1 << 20, 'w'))}));
    EXPECT_GE(history.memory_bytes(), std::size_t(1) << 20);
    EXPECT_LT(history.memory_bytes(), std::size_t(2) << 20);
}

// A start given by its numbers is taken element by element only where
// the history needs a state: what a step names, what is looked at.
TEST(DocumentHistoryKeptStateTest, TheStartIsTakenOnlyWhereItIsNeeded) {
    const ordered_json whole = document_with({box(1, 10), box(2, 20), box(3, 30)});
    ordered_json entries = whole;
    entries.erase("boxes");
    entries.erase("nodes");
    std::vector<long long> asked;
    // Stands in for a diagram whose box n lies at x 10n. The answers come in the order of the
    // numbers asked for, with no state for lists other than boxes, and asked records when the
    // history really fetches something.
    const auto capture = [&](const std::string& list, const std::vector<long long>& ids) {
        std::vector<std::optional<ordered_json>> states;
        for (const long long id : ids) {
            asked.push_back(id);
            states.push_back(list == "boxes" ? std::optional(box(int(id), 10.0 * double(id))) : std::nullopt);
        }
        return states;
    };
    DocumentHistory history;
    history.reset(entries, {{"boxes", {1, 2, 3}}, {"nodes", {}}}, capture);
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(history.status().can_undo);
    EXPECT_TRUE(history.status().clean);

    // The step needs the state of box 2 before the move, which the history does not have yet, so
    // it asks for that one number and leaves boxes 1 and 3 alone.
    ASSERT_TRUE(history.commit("move", entries, {{"boxes", 2, box(2, 99)}}));
    EXPECT_EQ(asked, std::vector<long long>{2});
    history.undo();
    EXPECT_EQ(history.element_state("boxes", 2), std::optional(box(2, 20)));
    EXPECT_EQ(text(history.state()), text(whole));
    // Reading the whole state fetches the two boxes still missing. Box 2 does not appear again, so
    // a state once taken is kept and not fetched a second time.
    EXPECT_EQ(asked, (std::vector<long long>{2, 1, 3}));

    // The world's growth moves the start's states as well.
    DocumentHistory grown;
    grown.reset(entries, {{"boxes", {1, 2, 3}}, {"nodes", {}}}, capture);
    // Nothing has been fetched when the shift happens, and the callback still answers with the old
    // positions. The history has to apply the shift to what it fetches later, so box 1 comes out
    // at 10 + 200 = 210.
    grown.shift_positions(200, 0);
    EXPECT_EQ(text(grown.state()), text(document_with({box(1, 210), box(2, 220), box(3, 230)})));
}

// Numbers that do not make a list of numbered elements: the start is taken
// whole, as reset() takes the same state.
TEST(DocumentHistoryKeptStateTest, AStartWithANumberTwiceIsTakenWhole) {
    ordered_json entries = document_with({});
    entries.erase("boxes");
    entries.erase("nodes");
    const auto capture = [](const std::string&, const std::vector<long long>& ids) {
        std::vector<std::optional<ordered_json>> states;
        for (const long long id : ids) states.push_back(ordered_json{{"dict_node_id", id}});
        return states;
    };
    DocumentHistory history;
    history.reset(entries, {{"nodes", {4, 4}}}, capture);
    ordered_json twice = entries;
    twice["nodes"] = ordered_json::array({ordered_json{{"dict_node_id", 4}}, ordered_json{{"dict_node_id", 4}}});
    EXPECT_EQ(text(history.state()), text(twice));
    EXPECT_FALSE(history.list_order("nodes"));
}

}  // namespace
}  // namespace zv

namespace zv::testing {
namespace {

// The window starts its history at the diagram without capturing it: the
// states, taken in batches from the records kept at the reset, are the
// ones the whole capture gives, every kind and docking field included.
class HistoryOfADiagramTest : public ElementFixture {};

// Compares two ways of starting a history from the same diagram: a whole capture, and a reset that
// takes element states from a set of records. The diagram holds hundreds of boxes and connectors
// besides the other kinds of element.
TEST_F(HistoryOfADiagramTest, TheStartTakenFromTheKeptRecordsIsTheWholeCapture) {
    for (int i = 0; i < 600; ++i) _create_box(ctx, "production", 200 * (i % 30), 300 * (i / 30));
    _create_node(ctx, 100, 7000);
    // The number given to the node just created, read before anything else is added to that
    // registry.
    const int node = registries.nodes.next_id - 1;
    _create_marker(ctx, "bottleneck", 200, 7000);
    _create_rhomb(ctx, "rhomb_material", 300, 7000);
    for (int i = 0; i < 300; ++i) _create_connector(ctx, "push_material_connector", 0, 8000 + i, 200, 8000 + i);
    const ItemId port = registries.nodes.find(node)->dict_node_ports.front();
    // Docks the start of connector 1 to the node's port, so that the compared states include a
    // connector with a filled docking field.
    register_docked_end(ctx, port, {1, ConnectorEnd::start});
    _move_connector_end_to_port(ctx, 1, ConnectorEnd::start, port);
    _create_frame(ctx, 400, 7400);
    _create_swimlane(ctx, 0, 7600);
    _create_meander(ctx, "meander_up", 100, 7800);
    _create_meander_sum(ctx, 300, 7800);

    DocumentHistory whole;
    whole.reset(_get_history_state(diagram));
    // A copy of the records as they are now. The end of the test changes registries and relies on
    // this copy keeping the old position. It is declared before the two histories that are reset
    // with it, so it outlives them.
    const Registries start = registries;
    DocumentHistory batches;
    _reset_history_to_diagram(batches, diagram, start);
    const ordered_json state = whole.state();
    // These checks come before the comparison so that two states that both lack the elements or
    // the docking cannot pass as equal.
    ASSERT_EQ(state["boxes"].size(), 600u);
    ASSERT_EQ(state["connectors"].size(), 300u);
    ASSERT_EQ(state["connectors"][0]["dict_connector_start_node_id"], node);
    EXPECT_EQ(batches.state().dump(), state.dump());
    EXPECT_FALSE(batches.status().can_undo);
    EXPECT_TRUE(batches.status().clean);
    // The same diagram is no step; a box moved afterwards comes back where
    // the start had it.
    EXPECT_FALSE(batches.commit("none", _get_history_state(diagram)));
    // A fresh history is needed because the first has already read out all its states. This one
    // has looked at nothing when the box moves, so it must find the old position in start and not
    // in the changed registries.
    DocumentHistory moved;
    _reset_history_to_diagram(moved, diagram, start);
    registries.boxes.find(7)->dict_box_log_x += 50;
    const std::vector<ElementKey> box = {{ElementKind::box, 7}};
    // Names the one moved box and passes its state as the registries hold it now, 50 further
    // right. The undo must then give the same text as the whole capture made before the move.
    ASSERT_TRUE(moved.commit("move", _get_history_entries(diagram), {{"boxes", 7, _get_element_states(registries, box)[0]}}));
    moved.undo();
    EXPECT_EQ(moved.state().dump(), state.dump());
}

}  // namespace
}  // namespace zv::testing
