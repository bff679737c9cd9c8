#include "documents/document_history.h"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

using nlohmann::ordered_json;

ordered_json box(int id, double x, const std::string& text = "") {
    return ordered_json{{"dict_box_id", id}, {"dict_box_log_x", x}, {"dict_box_text", text}};
}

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

TEST(DocumentHistoryTest, AnUnchangedStateRecordsNoStep) {
    DocumentHistory history;
    history.reset(document_with({box(1, 10)}));
    EXPECT_FALSE(history.commit("move", document_with({box(1, 10)})));
    EXPECT_FALSE(history.status().can_undo);
    EXPECT_TRUE(history.status().clean);
}

struct EditCase {
    const char* name;
    ordered_json before;
    ordered_json after;
};

class DocumentHistoryEditTest : public ::testing::TestWithParam<EditCase> {};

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
    history.undo();
    history.redo();
    EXPECT_FALSE(history.status().clean);
}

TEST(DocumentHistoryTest, OneChangedElementKeepsWhatItChangedNotTheWholeDiagram) {
    ordered_json many = document_with({});
    for (int id = 1; id <= 5000; ++id) many["boxes"].push_back(box(id, id, std::string(200, 'x')));
    ordered_json moved = many;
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
    for (int step = 1; step <= 20; ++step) history.commit("m", document_with({box(1, step, std::string(1000, 'y'))}));
    history.mark_clean();
    const std::size_t all = history.memory_bytes();
    history.set_memory_limit(all / 4);
    EXPECT_LE(history.memory_bytes(), all / 4);
    EXPECT_LT(history.step_count(), std::size_t(20));
    EXPECT_GE(history.step_count(), std::size_t(1));
    EXPECT_TRUE(history.status().clean);
    while (history.undo()) {
    }
    // The oldest reachable state is no longer the first one, and not the saved one.
    EXPECT_NE(text(history.state()), text(document_with({box(1, 0)})));
    EXPECT_FALSE(history.status().clean);
    history.set_memory_limit(0);
    EXPECT_GE(history.step_count(), std::size_t(1));
}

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
    ordered_json deleted = state(0);
    deleted["boxes"] = ordered_json::array();
    history.commit("delete", deleted);
    // The world grows by 200 at the left: everything that is there moves.
    ordered_json grown = deleted;
    grown["connectors"][0]["dict_connector_log_x1"] = 205.0;
    history.shift_positions(200, 0);
    EXPECT_EQ(text(history.state()), text(grown));
    // The box deleted before the growth comes back where it was, in the grown world.
    history.undo();
    EXPECT_EQ(text(history.state()), text(state(200)));
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST(DocumentHistoryPartialCommitTest, NamedElementsChangeTheRestStaysAndNewOnesJoinTheEnd) {
    const ordered_json start = document_with({box(1, 10), box(2, 20), box(3, 30)});
    ordered_json entries = start;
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
    EXPECT_TRUE(history.commit("rules", rules, {}));
    EXPECT_EQ(text(history.state()), text(document_with({box(1, 10), box(2, 20), box(3, 30)}, "nie")));
}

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
