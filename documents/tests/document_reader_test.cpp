/*
 * Checks how a JSON document becomes either a loaded document or a refusal that tells the user the
 * reason. Small helpers put a text through the JSON parser and the document reader; the first
 * group of tests covers versions, defaults, ranges and migration, the second the limit on the
 * length of a text, and the last the wording in German, English and Spanish. A refusal carries a
 * title, a text, a reason code and a flag for a mere information. Wording comes in through a
 * callback from key to text, which lets a test choose the language or put in words it can
 * recognise.
 */
#include "documents/document_reader.h"

#include "documents/json_reader.h"
#include "documents/recovery_copies.h"
#include "elements/registry.h"
// The language table as the user sees it; a header of the export tests that
// reads the table's source and links nothing.
#include "../../export/tests/language_table_texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <string_view>

namespace zv {
namespace {

using nlohmann::ordered_json;

// The table is read once, on the first call, and shared by the tests after that. It is given the
// path of this source file.
const testing::LanguageTableTexts& table() {
    static const testing::LanguageTableTexts texts(__FILE__);
    return texts;
}

// The frame of a malformed document's message, told apart from the fixed
// German texts; its reasons as the German table words them.
QString translate(std::string_view key) {
    if (key == "language_popup_title_error") return "Error";
    if (key == "language_popup_text_document_invalid") return "Not a document:\n{reason}";
    return table().text("de", key);
}

// A text that is not valid JSON fails the expectation but does not stop the helper. It goes on
// with a JSON null, so that the caller still gets a result.
DocumentReadResult read(const std::string& text) {
    const JsonReadResult json = read_json_text(text);
    EXPECT_TRUE(json.value) << json.error;
    std::ostringstream console;
    return _read_document(json.value ? *json.value : ordered_json(), translate, console);
}

// A current document with one extra entry (key: JSON value).
DocumentReadResult read_with(const std::string& entries) {
    // The comma is written only when an entry follows it. An empty argument therefore gives
    // {"version": 12}, the smallest current document.
    return read(R"({"version": 12)" + (entries.empty() ? std::string() : ", " + entries) + "}");
}

// For documents that have to be accepted. After a refusal it records the failure and returns an
// empty document, so the caller has something to look at instead of reading a missing value.
LoadedDocument loaded(const std::string& entries) {
    DocumentReadResult result = read_with(entries);
    EXPECT_FALSE(result.refusal) << (result.refusal ? result.refusal->text.toStdString() : "");
    return result.document ? *result.document : LoadedDocument{};
}

// A box that passes the checks by itself. Two copies of it in one list are therefore refused for
// nothing but the repeated number.
const char* const BOX = R"({"dict_box_id": 1, "dict_box_type": "production", "dict_box_log_x": 40, "dict_box_log_y": 60})";

TEST(DocumentReader, FormatOneGetsTheInformationBox) {
    // Two ways to be format one: a document without a version entry and one that states version 1.
    for (const std::string& text : {std::string(R"({"boxes": []})"), std::string(R"({"version": 1})")}) {
        const DocumentReadResult result = read(text);
        ASSERT_TRUE(result.refusal) << text;
        EXPECT_FALSE(result.document);
        EXPECT_TRUE(result.refusal->information);
        EXPECT_EQ(result.refusal->title, "Hinweis");
        EXPECT_EQ(result.refusal->text,
                  "Die JSON-Speicher-Version 1 wird nicht mehr unterstützt.\n"
                  "Bitte nutzen Sie dafür die damaligen Programm-Version.");
    }
}

TEST(DocumentReader, AVersionOtherThanAWholeNumberFromTwoToTwelveGetsTheErrorBoxNamingIt) {
    // The value as the user wrote it: a text without the quotes of JSON, a
    // whole number beyond the integer range in full digits.
    const std::string long_text(70, 'x');
    // Pairs of the version as written and as shown. The text "12" is refused although the number
    // 12 is valid, and 12.5 is not cut down to 12. The double nearest to 1e30 is really
    // 1000000000000000019884624838656, so the text expected is its short digits filled up with
    // zeros. At 59 letters and two umlauts the 60th character is the first umlaut: a cut after 60
    // bytes would split it.
    const std::pair<std::string, std::string> cases[] = {
        {"13", "13"},
        {R"("12")", "12"},
        {R"("zwölf")", "zwölf"},
        {"2.5", "2.5"},
        {"12.5", "12.5"},
        {"-1", "-1"},
        {"true", "true"},
        {"0", "0"},
        {"[12]", "[12]"},
        {"1000000000000000000000000000000", "1000000000000000000000000000000"},
        {"1e30", "1000000000000000000000000000000"},
        {"-1e20", "-100000000000000000000"},
        {"18446744073709551615", "18446744073709551615"},
        // Cut after 60 characters, never inside one.
        {"\"" + long_text + "\"", std::string(60, 'x') + "…"},
        {"\"" + std::string(59, 'x') + "ää\"", std::string(59, 'x') + "ä…"},
        {"1e300", "1e+300"},
    };
    for (const auto& [value, shown] : cases) {
        const DocumentReadResult result = read(std::string(R"({"version": )") + value + "}");
        ASSERT_TRUE(result.refusal) << value;
        EXPECT_FALSE(result.document);
        // A version that is not known is an error, whereas format one above is a mere information.
        EXPECT_FALSE(result.refusal->information);
        EXPECT_EQ(result.refusal->title, "Fehler");
        // Only the first line changes with the value; %1 takes the shown form, not the written
        // one.
        EXPECT_EQ(result.refusal->text, QString("Unbekannte JSON-Speicher-Version: %1\n"
                                                "Diese Datei kann mit dieser Programmversion nicht geladen werden.")
                                            .arg(QString::fromStdString(shown)));
    }
}

TEST(DocumentReader, EveryWholeVersionFromTwoToTwelveIsReadAndKeptAsRead) {
    // 12.0 counts as a whole number although it is written with a fraction.
    for (const char* value : {"2", "7", "11", "12", "12.0"}) {
        const DocumentReadResult result = read(std::string(R"({"version": )") + value + "}");
        ASSERT_TRUE(result.document) << value;
        // std::stoi stops at the point, so "12.0" gives 12 for the comparison. An older version is
        // kept as it was read and not raised to 12.
        EXPECT_EQ(result.document->version, std::stoi(value));
    }
}

TEST(DocumentReader, AMalformedDocumentIsRefusedNamingTheReason) {
    // Widened before the addition, so that one more than the limit cannot overflow the limit's own
    // type.
    const std::string above_limit = std::to_string(static_cast<long long>(MAX_ELEMENT_ID) + 1);
    // Pairs of a faulty entry and the start of its reason. A reason names the place by list, index
    // from 0 and key, so the second of two equal boxes is boxes[1]. The entries around the fault
    // are complete, which leaves one thing to complain about in a case.
    const std::pair<std::string, std::string> cases[] = {
        {R"("boxes": {})", "boxes ist keine Liste"},
        {R"("boxes": [3])", "boxes[0] ist kein Objekt"},
        {R"("boxes": [{"dict_box_type": "production", "dict_box_log_x": 0, "dict_box_log_y": 0}])",
         "boxes[0].dict_box_id fehlt"},
        {R"("boxes": [{"dict_box_id": 0, "dict_box_type": "production", "dict_box_log_x": 0, "dict_box_log_y": 0}])",
         "boxes[0].dict_box_id ist 0"},
        {R"("nodes": [{"dict_node_id": )" + above_limit + R"(, "dict_node_log_x": 0, "dict_node_log_y": 0}])",
         "nodes[0].dict_node_id ist " + above_limit},
        {R"("nodes": [{"dict_node_id": 3.5, "dict_node_log_x": 0, "dict_node_log_y": 0}])",
         "nodes[0].dict_node_id ist keine ganze Zahl"},
        {R"("boxes": [)" + std::string(BOX) + ", " + BOX + "]", "boxes[1].dict_box_id ist 1, diese Nummer kommt zweimal vor"},
        // A rhomb without a number takes the next one, and there is none after the limit.
        {R"("rhombs": [{"dict_rhomb_id": )" + std::to_string(MAX_ELEMENT_ID) + "}, {}]", "rhombs[1].dict_rhomb_id fehlt"},
        {R"("frames": [{"dict_frame_id": 1, "dict_frame_log_x": "10", "dict_frame_log_y": 0,
            "dict_frame_log_width": 100, "dict_frame_log_height": 50}])",
         "frames[0].dict_frame_log_x ist keine Zahl"},
        {R"("meanders": [{"dict_meander_id": 1, "dict_meander_type": 4, "dict_meander_log_x1": 0,
            "dict_meander_log_y1": 0, "dict_meander_log_x2": 0, "dict_meander_log_y2": 0}])",
         "meanders[0].dict_meander_type ist kein Text"},
        {R"("connectors": [{"dict_connector_id": 1, "dict_connector_type": "box_connector", "dict_connector_log_x1": 0,
            "dict_connector_log_y1": 0, "dict_connector_log_x2": 1e300, "dict_connector_log_y2": 0}])",
         "connectors[0].dict_connector_log_x2 liegt nicht im erlaubten Bereich"},
        {R"("connectors": [{"dict_connector_id": 1, "dict_connector_type": "box_connector", "dict_connector_log_x1": 0,
            "dict_connector_log_y1": 0, "dict_connector_log_x2": 0, "dict_connector_log_y2": 0,
            "dict_connector_end_box_id": "2", "dict_connector_end_box_port_index": 0}])",
         "connectors[0].dict_connector_end_box_id ist keine ganze Zahl"},
    };
    for (const auto& [entries, reason] : cases) {
        const DocumentReadResult result = read_with(entries);
        ASSERT_TRUE(result.refusal) << entries;
        EXPECT_FALSE(result.document);
        EXPECT_FALSE(result.refusal->information);
        EXPECT_EQ(result.refusal->title, "Error");
        const QString text = result.refusal->text;
        // Compared by its start, because a reason can go on behind the part given above: the one
        // about the range ends with the bounds and the value.
        EXPECT_TRUE(text.startsWith("Not a document:\n" + QString::fromStdString(reason))) << text.toStdString();
    }
    // This one cannot go through read_with(), which wraps its argument in an object.
    const DocumentReadResult not_an_object = read("[1, 2]");
    ASSERT_TRUE(not_an_object.refusal);
    EXPECT_EQ(not_an_object.refusal->title, "Error");
}

TEST(DocumentReader, NumbersMayBeWrittenWithAFraction) {
    // The number 3.0 and the sizes 240.0 and 140.0 are taken as whole numbers, while the
    // coordinate 40.5 keeps its fraction.
    const LoadedDocument d = loaded(R"("boxes": [{"dict_box_id": 3.0, "dict_box_type": "production",
        "dict_box_log_x": 40.5, "dict_box_log_y": 60, "dict_box_log_width": 240.0, "dict_box_log_height": null}],
        "meta_connector_circle_size": 140.0)");
    ASSERT_EQ(d.boxes.size(), 1u);
    const BoxRecord& box = d.boxes[0].record;
    EXPECT_EQ(box.dict_box_id, 3);
    EXPECT_EQ(box.dict_box_log_x, 40.5);
    EXPECT_EQ(box.dict_box_log_width, 240);
    EXPECT_EQ(box.dict_box_log_height, 100);  // null is absent
    EXPECT_EQ(d.connector_circle_size, 140);
}

TEST(DocumentReader, AZoomOutsideThirtyToHundredFiftyPerCentIsTakenAsTheNearerEnd) {
    // Within the range, also between the steps, the zoom is taken as stored.
    const std::pair<const char*, double> cases[] = {
        {"0.8", 0.8},  {"0.3", 0.3},   {"1.5", 1.5},    {"0.35", 0.35}, {"1e300", 1.5}, {"7", 1.5},
        {"1.51", 1.5}, {"0.29", 0.3},  {"0.01", 0.3},   {"0", 0.3},     {"-1", 0.3},    {"-1e300", 0.3},
        {R"("x")", 1}, {R"("0.8")", 1}, {"true", 1},    {"[0.8]", 1},   {"null", 1},
    };
    // An exact comparison works here: a value within the range is passed on unchanged, and one
    // outside it is replaced by the bound itself. For example 1.51 gives 1.5 and 0.29 gives 0.3,
    // but 0.35 stays.
    for (const auto& [value, zoom] : cases)
        EXPECT_EQ(loaded(std::string(R"("zoom_level": )") + value).zoom_level, zoom) << value;
    // A missing zoom gives the same 1 as an entry that is no number.
    EXPECT_EQ(loaded("").zoom_level, 1.0);

    // What no file can hold, but a value built in memory can.
    const std::pair<double, double> special[] = {
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
        {std::numeric_limits<double>::infinity(), 1.5},
        {-std::numeric_limits<double>::infinity(), 0.3},
    };
    // The infinities go to the nearer end like other large numbers. NaN needs a rule of its own:
    // comparisons with it are false, so limiting it to the range would let it through.
    for (const auto& [value, zoom] : special) {
        // Built as a value in memory and handed to the reader directly, past the JSON parser. The
        // two pairs with a text in front make it an object.
        ordered_json document = {{"version", 12}, {"zoom_level", value}};
        std::ostringstream console;
        const DocumentReadResult result = _read_document(document, translate, console);
        ASSERT_TRUE(result.document) << value;
        EXPECT_EQ(result.document->zoom_level, zoom) << value;
    }
}

TEST(DocumentReader, DisplaySettingsAreTakenOnlyWhenValid) {
    const LoadedDocument valid =
        loaded(R"("meta_language": "en", "meta_element_color_mode": "white", "meta_connector_circle_size": 140)");
    EXPECT_EQ(valid.language, "en");
    EXPECT_EQ(valid.element_color_mode, "white");
    EXPECT_EQ(valid.connector_circle_size, 140);

    // An entry the reader does not know, here another language, a number in place of a text and a
    // size of 130, does not get the document refused. The field stays empty, and whoever applies
    // the document can see that nothing valid was stored.
    const LoadedDocument invalid =
        loaded(R"("meta_language": "fr", "meta_element_color_mode": 1, "meta_connector_circle_size": 130)");
    EXPECT_FALSE(invalid.language);
    EXPECT_FALSE(invalid.element_color_mode);
    EXPECT_FALSE(invalid.connector_circle_size);

    // A missing size is not the same as an invalid one: it gives 100, where the 130 above gave no
    // value.
    EXPECT_EQ(loaded("").connector_circle_size, 100);
}

TEST(DocumentReader, ARhombWithoutFieldsTakesEveryDefault) {
    // The three rhombs lean on each other: the first sets the counter to 6, the second takes 6 and
    // the third 7. Their order in the list therefore decides their numbers.
    const LoadedDocument d = loaded(R"("rhombs": [{"dict_rhomb_id": 5}, {},
        {"dict_rhomb_type": "rhomb_information", "dict_rhomb_symbol_key": "", "dict_rhomb_label_text": ""}])");
    ASSERT_EQ(d.rhombs.size(), 3u);
    const RhombRecord& plain = d.rhombs[1].record;
    EXPECT_EQ(plain.dict_rhomb_id, 6);  // the counter after rhomb 5
    EXPECT_EQ(plain.dict_rhomb_type, "rhomb_material");
    EXPECT_EQ(plain.dict_rhomb_log_x, 0);
    EXPECT_EQ(plain.dict_rhomb_log_y, 0);
    EXPECT_EQ(plain.dict_rhomb_log_size, 40);
    // The symbol depends on the type: this one for material, unklar_gelb for information further
    // down. The type has to be settled before the symbol is chosen.
    EXPECT_EQ(plain.dict_rhomb_symbol_key, "unklar_blau");
    EXPECT_EQ(d.rhombs[1].label, "Name/Menge");
    const LoadedRhomb& information = d.rhombs[2];
    EXPECT_EQ(information.record.dict_rhomb_id, 7);
    EXPECT_EQ(information.record.dict_rhomb_symbol_key, "unklar_gelb");
    EXPECT_EQ(information.label, "Name/Menge");
}

TEST(DocumentReader, RhombsAreReadFromFormatThreeOn) {
    // The same list under two versions, so the version alone makes the difference. The piece
    // starts with the comma behind the version and closes the document.
    const char* rhombs = R"(, "rhombs": [{"dict_rhomb_id": 1}]})";
    // In format 2 the list is passed over without a refusal.
    EXPECT_TRUE(read(std::string(R"({"version": 2)") + rhombs).document->rhombs.empty());
    EXPECT_EQ(read(std::string(R"({"version": 3)") + rhombs).document->rhombs.size(), 1u);
}

TEST(DocumentReader, ConnectorLabelsSymbolsAndDashesTakeTheDefaultsOfTheirType) {
    // One connector each for material, information and boxes, as the defaults differ between them.
    // Null counts as a missing entry.
    const LoadedDocument d = loaded(R"("connectors": [
        {"dict_connector_id": 1, "dict_connector_type": "push_material_connector", "dict_connector_log_x1": 0,
         "dict_connector_log_y1": 0, "dict_connector_log_x2": 100, "dict_connector_log_y2": 0,
         "dict_connector_text_fifo": null, "dict_connector_text_quantity": "", "dict_connector_symbol_key": null},
        {"dict_connector_id": 2, "dict_connector_type": "pull_info_connector", "dict_connector_log_x1": 0,
         "dict_connector_log_y1": 0, "dict_connector_log_x2": 100, "dict_connector_log_y2": 0,
         "dict_connector_symbol_key": "", "dict_connector_dash": [4, 2.0]},
        {"dict_connector_id": 3, "dict_connector_type": "box_connector", "dict_connector_log_x1": 0,
         "dict_connector_log_y1": 0, "dict_connector_log_x2": 100, "dict_connector_log_y2": 0,
         "dict_connector_text_top": "oben", "dict_connector_symbol_key": "lkw"}])");
    ASSERT_EQ(d.connectors.size(), 3u);
    const LoadedConnector& material = d.connectors[0];
    EXPECT_EQ(material.labels.top, "Bedingung");
    // The stored null gives way to the default, just as the missing frequency does further down.
    EXPECT_EQ(material.labels.fifo, "mit/ohne FIFO");
    EXPECT_EQ(material.labels.quantity, "");
    EXPECT_EQ(material.labels.frequency, "Häufigkeit");
    EXPECT_EQ(material.record.dict_connector_symbol_key, "unklar_blau");
    // No dash was stored, so this is the default of a material connector. The information
    // connector below has its own pair, with 2.0 read as a whole number, and the box connector has
    // none.
    EXPECT_EQ(material.record.dict_connector_dash, (std::pair{5, 5}));
    EXPECT_EQ(d.connectors[1].record.dict_connector_symbol_key, "unklar_gelb");
    EXPECT_EQ(d.connectors[1].record.dict_connector_dash, (std::pair{4, 2}));
    EXPECT_EQ(d.connectors[1].labels.quantity, "T&B-Mengen");
    EXPECT_EQ(d.connectors[2].record.dict_connector_symbol_key, "lkw");
    EXPECT_FALSE(d.connectors[2].record.dict_connector_dash);
    // A stored label is read for a box connector as well. Which labels a type shows and writes
    // back is not settled by the reader.
    EXPECT_EQ(d.connectors[2].labels.top, "oben");
}

TEST(DocumentReader, OnlyDockingPairsWithBothNumbersCountInTheirOrder) {
    // The start has three candidates. The box pair lacks its port index and drops out; the marker
    // pair is written before the rhomb pair in the document.
    const LoadedDocument d = loaded(R"("connectors": [
        {"dict_connector_id": 1, "dict_connector_type": "push_info_connector", "dict_connector_log_x1": 0,
         "dict_connector_log_y1": 0, "dict_connector_log_x2": 100, "dict_connector_log_y2": 0,
         "dict_connector_start_box_id": 4, "dict_connector_start_box_port_index": null,
         "dict_connector_start_marker_id": 2, "dict_connector_start_marker_port_index": 3,
         "dict_connector_start_rhomb_id": 9, "dict_connector_start_rhomb_port_index": 7,
         "dict_connector_end_connector_id": 2, "dict_connector_end_connector_port_index": 0}])");
    ASSERT_EQ(d.connectors.size(), 1u);
    // The rhomb comes first although the document names the marker first: the order goes by the
    // kind of element and not by the place in the file. It matters because the loader takes the
    // first pair that leads to an existing port.
    EXPECT_EQ(d.connectors[0].start_dockings,
              (std::vector<StoredDocking>{{ElementKind::rhomb, 9, 7}, {ElementKind::marker, 2, 3}}));
    // Connector 2 is not in this document. The reader hands the pair on as stored, and whether its
    // target exists is found out when the document is applied.
    EXPECT_EQ(d.connectors[0].end_dockings, (std::vector<StoredDocking>{{ElementKind::connector, 2, 0}}));
}

TEST(DocumentReader, AMeanderSumWithoutValuesShowsItsStoredCellsByHand) {
    // Neither a mode nor a manual or automatic value is stored, just the texts of the two cells
    // and a list of meanders that names number 2 twice.
    const LoadedDocument d = loaded(R"("meander_sums": [{"dict_meander_sum_id": 1, "dict_meander_sum_log_x": 0,
        "dict_meander_sum_log_y": 0, "dict_meander_sum_log_width": 200, "dict_meander_sum_log_height": 80,
        "dict_meander_sum_fields": {"left_top": "12,5", "left_bottom": "3"},
        "dict_meander_sum_auto_top_meander_ids": [2, 1, 2]}])");
    ASSERT_EQ(d.meander_sums.size(), 1u);
    const MeanderSumRecord& sum = d.meander_sums[0].record;
    EXPECT_EQ(d.meander_sums[0].title, "DLZ-Mäander Summen");
    EXPECT_EQ(sum.dict_meander_sum_display_top_mode, "manual");
    EXPECT_EQ(sum.dict_meander_sum_display_bottom_mode, "manual");
    // The text of the cell becomes the manual value, so that the sum goes on showing what it
    // showed when it was stored. The decimal comma stays as it is.
    EXPECT_EQ(sum.dict_meander_sum_manual_top_value, "12,5");
    EXPECT_EQ(sum.dict_meander_sum_manual_bottom_value, "3");
    EXPECT_EQ(sum.dict_meander_sum_auto_top_value, "");
    // The repeated number is dropped and the first mention keeps its place, so the list is not
    // sorted.
    EXPECT_EQ(sum.dict_meander_sum_auto_top_meander_ids, (std::vector<int>{2, 1}));
    EXPECT_TRUE(sum.dict_meander_sum_auto_bottom_meander_ids.empty());
}

TEST(DocumentReader, MissingTextsOfFramesSwimlanesAndMeandersTakeTheirDefaults) {
    // The positions and sizes are given, and what is left out is what has a default. The
    // swimlane's text is null to show that this counts as missing.
    const LoadedDocument d = loaded(R"(
        "frames": [{"dict_frame_id": 1, "dict_frame_log_x": 0, "dict_frame_log_y": 0, "dict_frame_log_width": 100,
                    "dict_frame_log_height": 50}],
        "swimlanes": [{"dict_swimlane_id": 1, "dict_swimlane_log_x": 20, "dict_swimlane_log_y": 0,
                       "dict_swimlane_log_width": 60, "dict_swimlane_log_height": 240, "dict_swimlane_text": null}],
        "meanders": [{"dict_meander_id": 1, "dict_meander_type": "meander_up", "dict_meander_log_x1": 0,
                      "dict_meander_log_y1": 0, "dict_meander_log_x2": 200, "dict_meander_log_y2": 0}],
        "nodes": [{"dict_node_id": 1, "dict_node_log_x": 0, "dict_node_log_y": 0}],
        "markers": [{"dict_marker_id": 1, "dict_marker_type": "pacemaker", "dict_marker_log_x": 0,
                     "dict_marker_log_y": 0}])");
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.frames[0].title, "Rahmen");
    EXPECT_EQ(d.swimlanes[0].dict_swimlane_text, "Swimlane Fachbereich ABC (neu)");
    EXPECT_EQ(d.meanders[0].dict_meander_text, "Durchlaufzeit");
    EXPECT_EQ(d.nodes[0].dict_node_log_radius, 20);
    const MarkerRecord& marker = d.markers[0];
    EXPECT_EQ(marker.dict_marker_log_radius, 20);
    EXPECT_FALSE(marker.dict_marker_is_fixated);
    // A marker that is not fixated has no target: the optional fields stay empty and are not
    // filled with a zero or a text.
    EXPECT_FALSE(marker.dict_marker_fix_target_type);
    EXPECT_FALSE(marker.dict_marker_fix_target_id);
    EXPECT_FALSE(marker.dict_marker_fix_target_connector_id);
    EXPECT_FALSE(marker.dict_marker_fixpoint_key);
}

TEST(DocumentReader, ABoxRemembersWhetherItsValuesWereStoredById) {
    // One box with values by name, as older documents have them, and one with values by id.
    const LoadedDocument d = loaded(R"("boxes": [
        {"dict_box_id": 1, "dict_box_type": "production", "dict_box_log_x": 0, "dict_box_log_y": 0,
         "dict_box_data": {"Mitarbeiteranzahl": "3"}},
        {"dict_box_id": 2, "dict_box_type": "production", "dict_box_log_x": 0, "dict_box_log_y": 0,
         "dict_box_field_values": {"mitarbeiteranzahl": "4"}}])");
    ASSERT_EQ(d.boxes.size(), 2u);
    // The flag lets the loader tell a box that never had values by id from one that has them,
    // since the two are completed in different ways.
    EXPECT_FALSE(d.boxes[0].field_values_stored);
    EXPECT_EQ(*d.boxes[0].record.dict_box_data.find("Mitarbeiteranzahl"), "3");
    EXPECT_TRUE(d.boxes[1].field_values_stored);
    EXPECT_EQ(*d.boxes[1].record.dict_box_field_values.find("mitarbeiteranzahl"), "4");
}

TEST(DocumentReader, AnOlderFormatIsMigratedBeforeItIsChecked) {
    // Format 6 still keeps boxes under their old keys.
    const DocumentReadResult result =
        read(R"({"version": 6, "boxes": [{"id": 4, "type": "production", "log_x": 20, "log_y": 40}]})");
    // The box would be refused for its missing dict_box_id if the check came before the migration,
    // because the old key is just id.
    ASSERT_TRUE(result.document);
    ASSERT_EQ(result.document->boxes.size(), 1u);
    // The migration changes the entries, but the version reported is still the one in the file.
    EXPECT_EQ(result.document->version, 6);
    EXPECT_EQ(result.document->boxes[0].record.dict_box_id, 4);
    EXPECT_EQ(result.document->boxes[0].record.dict_box_log_y, 40);
}

// ---- Texts longer than 1 MiB ---------------------------------------------------

constexpr std::size_t MIB = 1024 * 1024;

// Joins copies of a unit that may be several bytes long, such as an umlaut or a JSON escape. The
// result has count times the unit's size in bytes.
std::string repeated(std::size_t count, std::string_view unit) {
    std::string text;
    text.reserve(count * unit.size());
    for (std::size_t i = 0; i < count; ++i) text += unit;
    return text;
}

// A document of the given format whose one box holds a value, written into
// the file as it stands (escapes included).
std::string document_with_value(const std::string& written, int version = 12) {
    // The value is put between the quotes unchanged, so the caller has to write whatever JSON
    // needs escaped. That is how the tests decide between a character and its escape.
    return R"({"version": )" + std::to_string(version) +
           R"(, "boxes": [{"dict_box_id": 1, "dict_box_type": "production", "dict_box_log_x": 40,
              "dict_box_log_y": 60, "dict_box_field_values": {"sonstiges": ")" +
           written + R"("}}]})";
}

// An escaped umlaut takes six bytes in the file and two in the text, so half a MiB of them fills 3
// MiB of the file and is still exactly at the limit. A surrogate pair takes twelve bytes for four.
TEST(DocumentText, ATextOfExactlyTheLimitOpensHoweverItIsWritten) {
    // Escapes take more room in the file than the text they stand for.
    const std::pair<const char*, std::string> cases[] = {
        {"ascii", repeated(MIB, "a")},
        {"two-byte characters", repeated(MIB / 2, "ä")},
        {"escaped two-byte characters", repeated(MIB / 2, "\\u00e4")},
        {"escaped surrogate pairs", repeated(MIB / 4, "\\ud83d\\ude00")},
        {"escaped quotes and line feeds", repeated(MIB / 2, "\\\"\\n")},
    };
    for (const auto& [name, written] : cases) {
        // Names the case in a failure message; the text itself would be a megabyte long.
        SCOPED_TRACE(name);
        const JsonReadResult json = read_json_text(document_with_value(written));
        ASSERT_TRUE(json.value) << json.error;
        EXPECT_EQ(json.fault, JsonReadFault::none);
        std::ostringstream console;
        const DocumentReadResult result = _read_document(*json.value, translate, console);
        ASSERT_TRUE(result.document);
        ASSERT_EQ(result.document->boxes.size(), 1u);
        const QString* value = result.document->boxes[0].record.dict_box_field_values.find("sonstiges");
        ASSERT_TRUE(value);
        // Measured in UTF-8, the unit of the limit. QString's own size counts UTF-16 units and
        // would give just half of it for the umlauts.
        EXPECT_EQ(std::size_t(value->toUtf8().size()), MIB);
    }
}

TEST(DocumentText, ADocumentWithATextOneByteOverTheLimitIsRefusedWhole) {
    const std::string box = R"({"dict_box_id": 1, "dict_box_type": "production", "dict_box_log_x": 40, "dict_box_log_y": 60})";
    // The unescaped umlauts go two bytes over, as one more of them cannot add less; the escaped
    // ones get a single letter and go over by one byte. The last two cases put the long text
    // outside the boxes, once as a value and once as a key.
    const std::pair<const char*, std::string> cases[] = {
        {"ascii", document_with_value(repeated(MIB + 1, "a"))},
        {"two-byte characters", document_with_value(repeated(MIB / 2 + 1, "ä"))},
        {"escaped two-byte characters", document_with_value(repeated(MIB / 2, "\\u00e4") + "a")},
        {"an older format, before it is migrated", document_with_value(repeated(MIB + 1, "a"), 6)},
        // The whole document goes, also for a text no record reads.
        {"an entry no record reads", R"({"version": 12, "boxes": [)" + box + R"(], "notiz": ")" +
                                         repeated(MIB + 1, "a") + R"("})"},
        {"a key", R"({"version": 12, "boxes": [)" + box + R"(], ")" + repeated(MIB + 1, "a") + R"(": 1})"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // The file's text is refused before a value of it is built.
        const JsonReadResult json = read_json_text(text);
        EXPECT_FALSE(json.value);
        EXPECT_EQ(json.fault, JsonReadFault::text_too_long);

        // A document that arrives parsed is refused by the reader, with the
        // reason the open-failure box names.
        const ordered_json parsed = ordered_json::parse(text);
        std::ostringstream console;
        const DocumentReadResult result = _read_document(parsed, translate, console);
        EXPECT_FALSE(result.document);
        ASSERT_TRUE(result.refusal);
        EXPECT_EQ(result.refusal->reason, DocumentRefusalReason::text_too_long);
        EXPECT_FALSE(result.refusal->information);
        EXPECT_EQ(result.refusal->title, "Error");
        EXPECT_EQ(result.refusal->text, "Not a document:\nein Text ist länger als 1 MiB");
    }
    // The refusal a caller shows for a text the JSON reader refused is the same.
    EXPECT_EQ(_text_too_long_refusal(translate).text, "Not a document:\nein Text ist länger als 1 MiB");
}

// The reason code is what code can decide by, without looking at translated words. Depth and
// broken syntax are faults of the JSON parser and come before any document exists.
TEST(DocumentText, OtherRefusalsKeepTheirReasons) {
    EXPECT_EQ(read(R"({"boxes": []})").refusal->reason, DocumentRefusalReason::format_one);
    EXPECT_EQ(read(R"({"version": 13})").refusal->reason, DocumentRefusalReason::unknown_version);
    EXPECT_EQ(read_with(R"("boxes": {})").refusal->reason, DocumentRefusalReason::malformed);
    // A hundred open brackets are also an unfinished text, but the depth is noticed first, before
    // the end is reached.
    EXPECT_EQ(read_json_text(std::string(100, '[')).fault, JsonReadFault::too_deep);
    EXPECT_EQ(read_json_text("{").fault, JsonReadFault::unreadable);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// Words a language table gives for its keys, for one language.
std::function<QString(std::string_view)> in_language(const char* language) {
    return [language](std::string_view key) { return table().text(language, key); };
}

TEST(DocumentReasons, AreWordedByTheLanguageTableInEachLanguage) {
    // Stops at once if the table could not be read, instead of reporting a list of wrong wordings
    // with the same cause.
    ASSERT_TRUE(table().loaded());
    const std::string box_without_number =
        R"("boxes": [{"dict_box_type": "production", "dict_box_log_x": 0, "dict_box_log_y": 0}])";
    const std::string twice = R"("boxes": [)" + std::string(BOX) + ", " + BOX + "]";
    const std::string far_away = R"("frames": [{"dict_frame_id": 1, "dict_frame_log_x": 1e300, "dict_frame_log_y": 0,
        "dict_frame_log_width": 100, "dict_frame_log_height": 50}])";
    // A language, the entries of a document and the reason expected in that language.
    struct Case {
        const char* language;
        std::string entries;
        const char* reason;
    };
    // The same faulty entries go through three languages. In Spanish the missing number reads
    // "falta" with the place behind it, where the German has the place in front, so the table has
    // to give the whole sentence with the place put in, not an ending to hang on.
    const Case cases[] = {
        {"de", twice, "boxes[1].dict_box_id ist 1, diese Nummer kommt zweimal vor"},
        {"en", twice, "boxes[1].dict_box_id is 1, a number that occurs twice"},
        {"es", twice, "boxes[1].dict_box_id es 1, un número que aparece dos veces"},
        {"de", far_away,
         "frames[0].dict_frame_log_x liegt nicht im erlaubten Bereich von -1000000000 bis 1000000000: 1e+300"},
        {"en", far_away,
         "frames[0].dict_frame_log_x is outside the allowed range from -1000000000 to 1000000000: 1e+300"},
        {"es", far_away,
         "frames[0].dict_frame_log_x está fuera del rango permitido de -1000000000 a 1000000000: 1e+300"},
        {"es", box_without_number, "falta boxes[0].dict_box_id"},
        {"en", R"("meanders": 5)", "meanders is not a list"},
    };
    for (const Case& c : cases) {
        const JsonReadResult json = read_json_text(R"({"version": 12, )" + c.entries + "}");
        ASSERT_TRUE(json.value);
        std::ostringstream console;
        const DocumentReadResult result = _read_document(*json.value, in_language(c.language), console);
        ASSERT_TRUE(result.refusal) << c.entries;
        QString expected = table().text(c.language, "language_popup_text_document_invalid");
        // Builds the expected message from the table's frame and the reason written above. The
        // reasons contain accented letters, hence the conversion from UTF-8.
        expected.replace("{reason}", QString::fromUtf8(c.reason));
        EXPECT_EQ(result.refusal->text, expected) << c.language;
        EXPECT_EQ(result.refusal->title, table().text(c.language, "language_popup_title_error"));
    }
    // The frame and the sentence as the English user reads them, whole.
    const JsonReadResult json = read_json_text(R"({"version": 12, )" + twice + "}");
    std::ostringstream console;
    // The loop takes the frame from the same table as the reader and would follow a change in it.
    // This comparison is written out, so a changed frame or a wrong placeholder is noticed.
    EXPECT_EQ(_read_document(*json.value, in_language("en"), console).refusal->text,
              "The file is not a valid value stream document and was not opened:\n"
              "boxes[1].dict_box_id is 1, a number that occurs twice");
}

TEST(DocumentReasons, AnUnreadableTextIsNamedInTheUsersWordsWithTheParsersAfterThem) {
    ASSERT_TRUE(table().loaded());
    // A reason has up to two parts: the words of the table, which depend on the language, and
    // behind them those of the parser, which do not.
    struct Case {
        const char* language;
        std::string text;
        const char* reason_start;   // the table's words
        const char* parser_words;   // what must follow them; empty: nothing
    };
    const Case cases[] = {
        {"en", "{\n  \"a\": x\n}", "the content is not valid JSON (line 2, column 8):\n",
         "[json.exception.parse_error.101] parse error at line 2, column 8"},
        {"de", "{\n  \"a\": x\n}", "der Inhalt ist kein gültiges JSON (Zeile 2, Spalte 8):\n",
         "[json.exception.parse_error.101]"},
        // The column counts characters, not the bytes of UTF-8.
        {"es", "{\"äöü\": x}", "el contenido no es un JSON válido (línea 1, columna 9):\n",
         "[json.exception.parse_error.101]"},
        {"en", "", "the file is empty", ""},
        {"de", " \n\t", "die Datei ist leer", ""},
        {"es", "{\"a\": 1e400}", "un número es demasiado grande para este programa:\n",
         "[json.exception.out_of_range.406] number overflow parsing '1e400'"},
        {"en", std::string(100, '['), "the file is nested more than 64 levels deep", ""},
        {"es", "{\"a\": \"" + std::string(std::size_t(MAX_TEXT_BYTES) + 1, 'a') + "\"}", "un texto supera 1 MiB", ""},
    };
    for (const Case& c : cases) {
        const JsonReadResult json = read_json_text(c.text);
        // Shows the first 40 bytes at most, because one of the texts is longer than a MiB.
        ASSERT_FALSE(json.value) << c.text.substr(0, 40);
        const QString reason = _json_read_reason(json, in_language(c.language));
        const QString start = QString::fromUtf8(c.reason_start);
        EXPECT_TRUE(reason.startsWith(start)) << reason.toStdString();
        // Tests the first character of the expected words. When there are none the reason has to
        // equal the table's words exactly, so stray parser text behind them fails.
        if (*c.parser_words)
            EXPECT_TRUE(reason.mid(start.size()).startsWith(QString::fromUtf8(c.parser_words))) << reason.toStdString();
        else
            EXPECT_EQ(reason, start);
    }
    // A text that was read without fault has no reason to give.
    EXPECT_TRUE(_json_read_reason(read_json_text("{}"), in_language("de")).isEmpty());
}

TEST(DocumentReasons, AFileThatCannotBeOpenedOrARecoveryCopyThatIsNoDocumentIsNamedToo) {
    ASSERT_TRUE(table().loaded());
    // The system's words are passed in and put on a line of their own, untranslated.
    EXPECT_EQ(_file_open_reason("Permission denied", in_language("en")), "the file cannot be opened:\nPermission denied");

    QTemporaryDir dir;
    // Writes a file into the temporary directory and returns its path. The QFile is closed when
    // the function returns, so the bytes are on disk before the copy is read.
    const auto copy_with = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    };
    // A list is valid JSON, so this is not a parser fault; the copy is refused because its
    // outermost value is not an object.
    EXPECT_EQ(_recovery_copy_reason(read_recovery_copy(copy_with("liste.qelt", "[1, 2]")), in_language("es")),
              "el contenido del archivo no es un objeto JSON");
    EXPECT_TRUE(_recovery_copy_reason(read_recovery_copy(copy_with("kaputt.qelt", "{")), in_language("de"))
                    .startsWith("der Inhalt ist kein gültiges JSON (Zeile 1, Spalte 2):\n[json.exception.parse_error"));
    // This file is never written, so opening it fails for real and the system gives the words.
    const QString gone = _recovery_copy_reason(read_recovery_copy(dir.filePath("fehlt.qelt")), in_language("en"));
    EXPECT_TRUE(gone.startsWith("the file cannot be opened:\n")) << gone.toStdString();
    // Those words differ between systems, so the test checks that something follows and not what.
    EXPECT_GT(gone.size(), QString("the file cannot be opened:\n").size()) << "the system's words follow";
    // An empty object passes here: at this point a copy is asked to be a JSON object, not to state
    // a version.
    EXPECT_TRUE(_recovery_copy_reason(read_recovery_copy(copy_with("gut.qelt", "{}")), in_language("en")).isEmpty());
}

}  // namespace
}  // namespace zv
