/*
 * Checks how boxes are created, laid out and drawn, by reading back both the box record and the
 * canvas items that the layout made for it. A test creates a box or registers a prepared record,
 * changes values, position or zoom, and then runs the layout, because the changes themselves do
 * not redraw anything here. The drawn fields are held as pairs of label item and value item, in
 * drawing order, and many checks address them by index. Several expectations compare a box laid
 * out repeatedly with a fresh one, so they hold whatever the font metrics are.
 */
#include "elements/boxes.h"

#include "elements/tests/element_fixture.h"

namespace zv::testing {
namespace {

class BoxTest : public ElementFixture {
protected:
    // The tag must belong to a registered box: the split result and the record found are
    // dereferenced directly.
    BoxRecord& box(const std::string& tag) { return *registries.boxes.find(_split_element_tag(tag)->id); }

    // Stores the value as typed and lays the box out at once; tests that need to choose the moment
    // of the layout write into the map themselves.
    void set_value(const std::string& tag, const std::string& field_id, const QString& value) {
        box(tag).dict_box_field_values.insert_or_assign(field_id, value);
        _update_all_4_port_elements_canvas_geometry(ctx, tag);
    }

    // Only drawn fields appear here, so an index counts drawn fields and shifts when a visibility
    // rule hides an earlier one.
    std::vector<QString> label_texts(const std::string& tag) {
        std::vector<QString> out;
        for (const auto& [label, value] : box(tag).dict_box_field_item_ids) out.push_back(options(label).text);
        return out;
    }
    std::vector<QString> value_texts(const std::string& tag) {
        std::vector<QString> out;
        for (const auto& [label, value] : box(tag).dict_box_field_item_ids) out.push_back(options(value).text);
        return out;
    }
};

TEST_F(BoxTest, ProductionBoxSnapsToGridAndShowsUnfilledFields) {
    const CreatedElement made = _create_box(ctx, "production", 105, 47);
    ASSERT_EQ(made.element_tag, "box_1");
    EXPECT_FALSE(made.needs_auto_box_connector);

    const BoxRecord& b = box(made.element_tag);
    // 105 / 20 = 5.25 and 47 / 20 = 2.35 round to 5 and 2 grid steps, hence 100 and 40; the right
    // edge is then 100 + 200 = 300.
    EXPECT_EQ(b.dict_box_log_x, 100);
    EXPECT_EQ(b.dict_box_log_y, 40);
    EXPECT_EQ(b.dict_box_log_width, 200);
    EXPECT_EQ(canvas.coords(b.dict_box_shape_id)[0], 100);
    EXPECT_EQ(canvas.coords(b.dict_box_shape_id)[2], 300);
    EXPECT_EQ(options(b.dict_box_shape_id).fill, QColor("#d8f5d0"));
    EXPECT_EQ(options(b.dict_box_title_id).text, "");

    EXPECT_EQ(value_texts(made.element_tag), std::vector<QString>(4, "???"));
    EXPECT_EQ(b.dict_box_field_values.size(), 4u);
    // The same value is also kept under the field's display name, whereas the map checked above is
    // keyed by field id.
    EXPECT_EQ(*b.dict_box_data.find("Prozessname Produktion"), "???");
    const std::vector<QString> labels = label_texts(made.element_tag);
    // Only the label of the top field carries the box number; the next label is compared whole to
    // show that it has no such suffix.
    EXPECT_TRUE(labels[0].endsWith("  (ID=1)")) << labels[0].toStdString();
    EXPECT_EQ(labels[1], "Ziel (Was/Wozu)");
}

TEST_F(BoxTest, ProblemAndNoteBoxesAskForTheirConnector) {
    EXPECT_TRUE(_create_box(ctx, "problem", 0, 0).needs_auto_box_connector);
    EXPECT_TRUE(_create_box(ctx, "note", 0, 0).needs_auto_box_connector);
    EXPECT_FALSE(_create_box(ctx, "heading", 0, 0).needs_auto_box_connector);
    // The number runs on across box types: the problem box is box_1, the note box_2 and the
    // heading box_3.
    EXPECT_EQ(box("box_1").dict_box_log_width, 160);
    EXPECT_EQ(box("box_3").dict_box_log_width, 400);
}

TEST_F(BoxTest, SnapTiesGoToTheEvenMultiple) {
    // 30/20 and 50/20 are exact halves: both land on 40.
    const std::string tag = _create_box(ctx, "production", 30, 50).element_tag;
    // 30 / 20 = 1.5 and 50 / 20 = 2.5 both go to 2 steps; rounding halves up would put y at 60
    // instead.
    EXPECT_EQ(box(tag).dict_box_log_x, 40);
    EXPECT_EQ(box(tag).dict_box_log_y, 40);
}

TEST_F(BoxTest, ItemsCarryTheTagSchemeAndPortsAreRegistered) {
    const std::string tag = _create_box(ctx, "production", 100, 100).element_tag;
    const BoxRecord& b = box(tag);
    using Tags = std::vector<std::string>;
    // Tags are compared as ordered lists. Frame items name the box type and their role, while
    // field texts carry the box number and a common group tag instead.
    EXPECT_EQ(tags(b.dict_box_shape_id), (Tags{"box", tag, "production", "box_rect"}));
    EXPECT_EQ(tags(b.dict_box_title_id), (Tags{"box", tag, "production", "box_title"}));
    for (ItemId port : b.dict_box_ports) {
        EXPECT_EQ(tags(port), (Tags{"box", tag, "production", "box_port"}));
        const PortRecord* record = registries.port_links.find(port);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->all_4_port_elements_tag, tag);
        // A port of a new box is registered at once but linked to nothing, and its record leads
        // back to the box by tag.
        EXPECT_FALSE(record->connector_id.has_value());
        EXPECT_TRUE(record->connectors.empty());
    }
    for (const auto& [label, value] : b.dict_box_field_item_ids) {
        EXPECT_EQ(tags(label), (Tags{"box", tag, "box_id=1", "field_items"}));
        EXPECT_EQ(tags(value), (Tags{"box", tag, "box_id=1", "field_items"}));
    }
}

// A layout keeps some texts and makes others; made or kept, every field text
// carries its own box's tags, also when another box was laid out just before.
TEST_F(BoxTest, FieldTextsMadeOrKeptInALayoutCarryTheirOwnBoxsTags) {
    const std::string first = _create_box(ctx, "production", 0, 0).element_tag;
    const std::string second = _create_box(ctx, "production", 400, 0).element_tag;
    // Written straight into the map, so the new text is first made in the layout of this box
    // below, between two layouts of the other one.
    box(first).dict_box_field_values.insert_or_assign("ziel_was_wozu", "Neu geschrieben");
    zoom = 1.5;
    _update_all_4_port_elements_canvas_geometry(ctx, second);
    _update_all_4_port_elements_canvas_geometry(ctx, first);
    _update_all_4_port_elements_canvas_geometry(ctx, second);
    using Tags = std::vector<std::string>;
    for (const std::string& tag : {first, second}) {
        const BoxRecord& b = box(tag);
        const std::string number = "box_id=" + std::to_string(b.dict_box_id);
        ASSERT_FALSE(b.dict_box_field_item_ids.empty());
        for (const auto& [label, value] : b.dict_box_field_item_ids) {
            EXPECT_EQ(tags(label), (Tags{"box", tag, number, "field_items"}));
            EXPECT_EQ(tags(value), (Tags{"box", tag, number, "field_items"}));
        }
        // Two items per drawn field and no more: a replaced text left on the canvas, or one tagged
        // with the other box's number, would change this count.
        EXPECT_EQ(canvas.find_withtag(number).size(), 2 * b.dict_box_field_item_ids.size());
    }
}

// Moving or zooming a box keeps its field texts (they are moved and laid
// out again, not made anew); the picture, the extents and the stacking are
// those of a box laid out afresh, and only a text whose words changed is new.
TEST_F(BoxTest, AMovedOrZoomedBoxKeepsItsFieldTextsAndLooksAsIfLaidOutAfresh) {
    const std::string moved = _create_box(ctx, "production", 0, 0).element_tag;
    box(moved).dict_box_field_values.insert_or_assign("ziel_was_wozu", "Ein langer Text, der umbrechen muss");
    _update_all_4_port_elements_canvas_geometry(ctx, moved);
    // Made after the moved box: its items lie above the moved box's until
    // the moved box is laid out again, as a box laid out anew lies on top.
    const std::string below = _create_box(ctx, "production", 400, 200).element_tag;
    // A copy on purpose: the record's own list may be rewritten by the layouts that follow, and
    // the old ids are needed for comparison.
    const auto items_before = box(moved).dict_box_field_item_ids;

    zoom = 1.5;
    // The neighbour is brought to the new zoom first; laid out after the moved box, it would end
    // up on top and spoil the stacking check.
    _update_all_4_port_elements_canvas_geometry(ctx, below);
    // The same logical position as the neighbour, so that the two boxes overlap at the point
    // probed below.
    _set_all_4_port_elements_log_position(registries, moved, 400, 200);
    _update_all_4_port_elements_canvas_geometry(ctx, moved);
    EXPECT_EQ(box(moved).dict_box_field_item_ids, items_before);

    // Stacked as new texts: above the box made after it, which lies there too.
    const ItemId top_value = items_before[0].second;
    const QPointF inside = canvas.bbox(top_value)->center();
    // A rectangle shrunk to one point asks for the items under it. They are listed from bottom to
    // top, so the last hit is the topmost.
    const std::vector<ItemId> hits = canvas.find_overlapping(inside.x(), inside.y(), inside.x(), inside.y());
    ASSERT_GE(hits.size(), 2u);
    EXPECT_EQ(hits.back(), top_value);
    EXPECT_NE(std::find(hits.begin(), hits.end(), box(below).dict_box_shape_id), hits.end());

    // A box made at the same place and zoom is the reference.
    const std::string fresh = _create_box(ctx, "production", 600, 300).element_tag;
    // With equal values the texts wrap alike. The box was already laid out with its placeholders,
    // so it needs another layout after the copy.
    box(fresh).dict_box_field_values = box(moved).dict_box_field_values;
    _update_all_4_port_elements_canvas_geometry(ctx, fresh);
    const auto& expected = box(fresh).dict_box_field_item_ids;
    const auto& got = box(moved).dict_box_field_item_ids;
    ASSERT_EQ(got.size(), expected.size());
    // Pairing by index is sound because both boxes are of one type and hold the same values, so
    // they draw the same fields in the same order.
    for (std::size_t i = 0; i < got.size(); ++i)
        for (const auto& [item, reference] : {std::pair{got[i].first, expected[i].first}, {got[i].second, expected[i].second}}) {
            EXPECT_EQ(canvas.coords(item), canvas.coords(reference)) << i;
            EXPECT_EQ(canvas.bbox(item), canvas.bbox(reference)) << i;
            EXPECT_EQ(options(item).font, options(reference).font) << i;
            EXPECT_EQ(options(item).wrap_width, options(reference).wrap_width) << i;
            EXPECT_EQ(options(item).fill, options(reference).fill) << i;
        }
    EXPECT_EQ(box(moved).dict_box_log_height, box(fresh).dict_box_log_height);

    // A changed value is a new text; the others stay.
    box(moved).dict_box_field_values.insert_or_assign("mitarbeiteranzahl", "3");
    _update_all_4_port_elements_canvas_geometry(ctx, moved);
    const auto& after_edit = box(moved).dict_box_field_item_ids;
    // Index 2 is the field just edited. Its old value item must be gone from the canvas, not
    // merely dropped from the list, while its label is kept.
    EXPECT_FALSE(canvas.exists(items_before[2].second));
    EXPECT_NE(after_edit[2].second, items_before[2].second);
    EXPECT_EQ(options(after_edit[2].second).text, "3");
    EXPECT_EQ(after_edit[2].first, items_before[2].first);
    EXPECT_EQ(after_edit[1], items_before[1]);
}

// A kept field text is given every option a new one would get, whatever
// was set on it meanwhile; only its colour stays.
TEST_F(BoxTest, AKeptFieldTextTakesEveryOptionOfANewOneButItsColour) {
    const std::string tag = _create_box(ctx, "production", 0, 0).element_tag;
    // The ids are copied out, so they still name the old items after the layout. Index 1 is the
    // first field below the top one.
    const auto [label, value] = box(tag).dict_box_field_item_ids[1];
    for (const ItemId item : {label, value})
        canvas.itemconfigure(item, [](canvas::ItemOptions& o) {
            // Odd values are chosen so that an option the layout forgets to set shows up as a
            // difference from the fresh box.
            o.fill = QColor("#ff00ff");
            o.outline = QColor("#00ff00");
            o.width = 7;
            o.dash = {2, 3};
            o.anchor = canvas::Anchor::SE;
            o.justify = canvas::TextJustify::Right;
            o.wrap_width = 5;
            o.hidden = true;
        });
    zoom = 1.3;
    _update_all_4_port_elements_canvas_geometry(ctx, tag);
    // Establishes that both items were kept; with newly made ones the comparisons below would
    // prove nothing.
    ASSERT_EQ(box(tag).dict_box_field_item_ids[1], std::pair(label, value));

    // Made at the same place and zoom with the same placeholder value, so the coordinates and
    // extents can be compared directly too.
    const std::string fresh = _create_box(ctx, "production", 0, 0).element_tag;
    const auto [fresh_label, fresh_value] = box(fresh).dict_box_field_item_ids[1];
    for (const auto& [item, reference] : {std::pair{label, fresh_label}, std::pair{value, fresh_value}}) {
        const canvas::ItemOptions& got = options(item);
        const canvas::ItemOptions& want = options(reference);
        // The colour is the one option compared with the value set by hand and not with the fresh
        // item.
        EXPECT_EQ(got.fill, QColor("#ff00ff"));
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.font, want.font);
        EXPECT_EQ(got.outline, want.outline);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.dash, want.dash);
        EXPECT_EQ(got.anchor, canvas::Anchor::NW);
        EXPECT_EQ(got.justify, want.justify);
        EXPECT_EQ(got.wrap_width, want.wrap_width);
        EXPECT_FALSE(got.hidden);
        EXPECT_EQ(canvas.coords(item), canvas.coords(reference));
        EXPECT_EQ(canvas.bbox(item), canvas.bbox(reference));
    }
    EXPECT_DOUBLE_EQ(options(value).wrap_width, 234);  // (200 − 2 × 10) × 1.3
}

TEST_F(BoxTest, ShortTextsKeepTheMinimumHeight) {
    const std::string tag = _create_box(ctx, "note", 0, 0).element_tag;
    // The box lies at y 0 and is not zoomed, so its logical height and the canvas coordinate of
    // its lower edge are the same number.
    EXPECT_EQ(box(tag).dict_box_log_height, 100);
    EXPECT_EQ(canvas.coords(box(tag).dict_box_shape_id)[3], 100);
}

TEST_F(BoxTest, LongValueWrapsAndTheBottomPortFollows) {
    const std::string tag = _create_box(ctx, "production", 100, 40).element_tag;
    const double short_height = box(tag).dict_box_log_height;
    // This is the last field of the production box, which is why its value item is found at the
    // back of the list and why the lower edge depends on it.
    set_value(tag, "sonstiges",
              "Ein sehr langer Text, der weit über die Breite der Box hinausgeht und deshalb in mehrere "
              "Zeilen umbrochen werden muss.");

    const BoxRecord& b = box(tag);
    const ItemId value_item = b.dict_box_field_item_ids.back().second;
    EXPECT_EQ(options(value_item).wrap_width, 180);  // box width less twice the side margin
    const QRectF extent = *canvas.bbox(value_item);
    // One pixel of slack over the wrap width of 180 is allowed for the measured extent.
    EXPECT_LE(extent.width(), 181);
    EXPECT_GT(extent.height(), 40);  // several lines
    EXPECT_GT(b.dict_box_log_height, short_height + 20);

    const double bottom = 40 + b.dict_box_log_height;
    EXPECT_DOUBLE_EQ(canvas.coords(b.dict_box_shape_id)[3], bottom);
    EXPECT_GE(bottom, extent.bottom() + 10);  // bottom margin below the last text
    // The ports run top, right, bottom, left. Top and bottom sit at half the width, 100 + 200 / 2
    // = 200; the side ports stay 80 below the upper edge, 40 + 80 = 120, while only the bottom one
    // follows the height.
    EXPECT_EQ(centre_of(b.dict_box_ports[0]), QPointF(200, 40));
    EXPECT_EQ(centre_of(b.dict_box_ports[1]), QPointF(300, 120));
    EXPECT_EQ(centre_of(b.dict_box_ports[2]), QPointF(200, bottom));
    EXPECT_EQ(centre_of(b.dict_box_ports[3]), QPointF(100, 120));
}

// One row of the visibility table: a rule put on one field, the value that field holds, and
// whether its label and value are to be drawn.
struct VisibilityCase {
    const char* rule;
    const char* field_id;
    const char* value;
    bool shown;
};

// GoogleTest finds this by argument-dependent look-up, so it has to stay in the namespace of the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const VisibilityCase& c, std::ostream* os) {
    *os << c.rule << " / " << c.field_id << " / \"" << c.value << "\"";
}

class BoxVisibilityTest : public BoxTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(BoxVisibilityTest, RuleDecidesWhetherTheFieldIsDrawn) {
    const VisibilityCase& c = GetParam();
    // The rule is set before the box exists, so the layout at creation already obeys it; setting
    // the value then lays the box out once more.
    set_rule("production", c.field_id, c.rule);
    const std::string tag = _create_box(ctx, "production", 0, 0).element_tag;
    set_value(tag, c.field_id, c.value);

    const auto& drawn = box(tag).dict_box_field_item_ids;
    const bool is_top = std::string(c.field_id) == "prozessname_produktion";
    // Labels are matched whole, so the top field must be looked for with its number suffix, or it
    // would count as hidden.
    const QString label = is_top ? QString("Prozessname Produktion  (ID=1)") : QString("Ziel (Was/Wozu)");
    const std::vector<QString> labels = label_texts(tag);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), label), c.shown ? 1 : 0);
    // The other three fields remain drawn, so hiding the tested one takes exactly one pair away.
    EXPECT_EQ(drawn.size(), c.shown ? 4u : 3u);
}

// With "wenn_gefüllt", blank text and the placeholder count as unfilled even with spaces around
// them, but the top field is drawn all the same. "editieren" and "einrichten" hide a field
// although it is filled, the top one included.
INSTANTIATE_TEST_SUITE_P(
    Rules, BoxVisibilityTest,
    ::testing::Values(VisibilityCase{"immer", "ziel_was_wozu", "???", true},
                      VisibilityCase{"wenn_gefüllt", "ziel_was_wozu", "???", false},
                      VisibilityCase{"wenn_gefüllt", "ziel_was_wozu", "  \t ", false},
                      VisibilityCase{"wenn_gefüllt", "ziel_was_wozu", " ??? ", false},
                      VisibilityCase{"wenn_gefüllt", "ziel_was_wozu", "Montage", true},
                      VisibilityCase{"wenn_gefüllt", "prozessname_produktion", "???", true},
                      VisibilityCase{"editieren", "ziel_was_wozu", "Montage", false},
                      VisibilityCase{"einrichten", "ziel_was_wozu", "Montage", false},
                      VisibilityCase{"editieren", "prozessname_produktion", "Montage", false},
                      VisibilityCase{"einrichten", "prozessname_produktion", "Montage", false}));

TEST_F(BoxTest, AtZoomPointThreeEveryTextHasSizeThree) {
    zoom = 0.3;
    const std::string tag = _create_box(ctx, "production", 0, 0).element_tag;
    const BoxRecord& b = box(tag);
    // A 10 point value gives exactly 10 × 0.3 = 3, while the 7 point title and labels would come
    // to 2.1 and still have to be 3.
    EXPECT_EQ(options(b.dict_box_title_id).font.size_pt, 3);
    for (const auto& [label, value] : b.dict_box_field_item_ids) {
        EXPECT_EQ(options(label).font.size_pt, 3);
        EXPECT_EQ(options(value).font.size_pt, 3);
    }
}

TEST_F(BoxTest, FontsOfLabelsValuesAndTitle) {
    const std::string tag = _create_box(ctx, "production", 0, 0).element_tag;
    const BoxRecord& b = box(tag);
    const canvas::Font title = options(b.dict_box_title_id).font;
    EXPECT_EQ(title.size_pt, 7);
    EXPECT_TRUE(title.italic);
    const auto& [top_label, top_value] = b.dict_box_field_item_ids[0];
    const auto& [other_label, other_value] = b.dict_box_field_item_ids[1];
    EXPECT_EQ(options(top_label).font.size_pt, 7);
    EXPECT_EQ(options(top_label).fill, QColor("#555555"));
    EXPECT_EQ(options(top_value).fill, QColor("#000000"));
    // The top value differs from the other values only in being bold; both have the normal size of
    // 10.
    EXPECT_EQ(options(top_value).font, (canvas::Font{ctx.font_family, 10, true}));
    EXPECT_EQ(options(other_value).font, (canvas::Font{ctx.font_family, 10, false}));
    // The value starts one normal font size below its label.
    EXPECT_EQ(canvas.coords(top_label), (std::vector<double>{10, 8}));
    // 8 + 10 = 18: the label's upper edge plus the normal font size. The title has a negative y
    // because it stands above the box.
    EXPECT_EQ(canvas.coords(top_value), (std::vector<double>{10, 18}));
    EXPECT_EQ(canvas.coords(b.dict_box_title_id), (std::vector<double>{10, -15}));
}

TEST_F(BoxTest, HeadingTopValueIsBoldAndTwiceAsLarge) {
    const std::string tag = _create_box(ctx, "heading", 0, 0).element_tag;
    const auto& items = box(tag).dict_box_field_item_ids;
    ASSERT_EQ(items.size(), 2u);
    // Twice the normal 10 points for the top value only; the second value is bold as well but
    // keeps the normal size.
    EXPECT_EQ(options(items[0].second).font, (canvas::Font{ctx.font_family, 20, true}));
    EXPECT_EQ(options(items[1].second).font, (canvas::Font{ctx.font_family, 10, true}));
}

TEST_F(BoxTest, FormulaIsShownAsItsResultAndStoredAsTyped) {
    const std::string tag = _create_box(ctx, "production", 0, 0).element_tag;
    set_value(tag, "mitarbeiteranzahl", "=2*3");
    // The formula is evaluated only for the drawn text, so the record still holds what was typed,
    // ready to be edited again.
    EXPECT_EQ(value_texts(tag)[2], "6");
    EXPECT_EQ(*box(tag).dict_box_field_values.find("mitarbeiteranzahl"), "=2*3");
}

TEST_F(BoxTest, WhiteModeFillsEveryBoxWhite) {
    // Set before the boxes are made, so each is drawn white from its first layout; the loop takes
    // in whatever types the table lists.
    set_color_mode("white");
    for (const BoxTypeInfo& info : BOX_TYPES) {
        const std::string tag = _create_box(ctx, info.type, 0, 0).element_tag;
        EXPECT_EQ(options(box(tag).dict_box_shape_id).fill, QColor("#ffffff")) << info.type;
    }
}

TEST_F(BoxTest, LegacyBoxWithoutFieldsOrValueMap) {
    // An older document's box: a type without field definitions and only the
    // name map. It keeps its stored size and its ports sit at the table places.
    BoxRecord special;
    // Number, size and position come from the record here, so it is registered as it stands
    // instead of being created and snapped.
    special.dict_box_id = 7;
    special.dict_box_type = "special";
    special.dict_box_log_x = 20;
    special.dict_box_log_y = 40;
    special.dict_box_log_width = 200;
    special.dict_box_log_height = 120;
    const std::string tag = _register_box(ctx, special);
    const BoxRecord& b = box(tag);
    EXPECT_EQ(options(b.dict_box_shape_id).fill, QColor("#ffffff"));
    EXPECT_TRUE(b.dict_box_field_item_ids.empty());
    // No field text can set the height, so the stored 120 remains. The right port is at 20 + 200 =
    // 220 and 40 + 80 = 120, the bottom one at 40 + 120 = 160.
    EXPECT_EQ(b.dict_box_log_height, 120);
    EXPECT_EQ(centre_of(b.dict_box_ports[1]), QPointF(220, 120));
    EXPECT_EQ(centre_of(b.dict_box_ports[2]), QPointF(120, 160));

    BoxRecord old;
    old.dict_box_id = 8;
    old.dict_box_type = "production";
    old.dict_box_log_width = 200;
    old.dict_box_log_height = 100;
    // The only value is stored under the display name. Registering has to carry it over to the
    // field id and give the fields without a value the placeholder.
    old.dict_box_data.insert_or_assign("Ziel (Was/Wozu)", "Montage");
    const std::string old_tag = _register_box(ctx, old);
    EXPECT_EQ(*box(old_tag).dict_box_field_values.find("ziel_was_wozu"), "Montage");
    EXPECT_EQ(*box(old_tag).dict_box_field_values.find("sonstiges"), "???");
}

TEST_F(BoxTest, UnknownTagsAreIgnored) {
    _create_box(ctx, "production", 0, 0);
    const std::size_t items = canvas.item_count();
    // Three kinds of miss: a box number that was not given out, an element of another kind, and a
    // tag that names no box at all. The unchanged item count shows that nothing was drawn or
    // removed.
    _update_all_4_port_elements_canvas_geometry(ctx, "box_9");
    _update_all_4_port_elements_canvas_geometry(ctx, "rhomb_1");
    _layout_box_fields(ctx, "node_1");
    EXPECT_EQ(canvas.item_count(), items);
}

}  // namespace
}  // namespace zv::testing
