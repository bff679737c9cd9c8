/*
 * Checks that text written straight through a DocumentSink matches, byte for byte, what
 * document_text makes of the equivalent JSON tree. Single values go through written(), which gives
 * a put call a fresh writer, and are compared with the same value wrapped in ordered_json. Whole
 * diagrams are filled by the fixture and compared along two routes: _get_state_text directly, and
 * _get_state followed by document_text. A few literal expectations pin the format itself, since
 * two routes that changed together would still agree.
 */
#include "documents/document_writer.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/element_text_edits.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "elements/tests/element_fixture.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zv::testing {
namespace {

using nlohmann::ordered_json;

// What the writer makes of one value given at the outermost level.
template <class Put>
std::string written(Put put) {
    // A new writer for each value means nothing carries over between comparisons. The text is
    // taken last, and it includes the line break that closes a document, so literal expectations
    // end in \n.
    DocumentTextWriter writer;
    put(writer);
    return writer.take_text();
}

// ---- Numbers -------------------------------------------------------------------

TEST(DocumentTextWriterTest, NumbersAreWrittenAsTheLibraryWritesThem) {
    const double denormal_min = std::numeric_limits<double>::denorm_min();
    // Covers zeros of both signs, values too large for every integer to be exact (9007199254740993
    // is 2^53 + 1 and rounds to 9007199254740992), and both ends of the normal and denormal
    // ranges.
    const std::vector<double> table = {
        0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 2.5, -7.25, 100.0, 123.456, 1.0 / 3.0, 240.0, 1e15, 1e16, 1e17, 1e21, 1e22,
        123456789012345.0, 1234567890123456.0, 12345678901234567.0, 9007199254740993.0, 1e-4, 1e-5, 1.5e-5,
        0.0001234, 0.000123, 1e300, -1e300, 1e308, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(), denormal_min, -denormal_min, 4.9406564584124654e-320,
        2.2250738585072009e-308, 5e-324, 0.30000000000000004, 1.7976931348623157e308,
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    };
    // Comparing texts rather than numbers is what makes this strict: 0.0 == -0.0 holds for
    // doubles, and NaN equals nothing, yet each has one expected spelling. The empty first
    // argument stands where a key would go, as a value at the outermost level has none.
    for (const double value : table)
        EXPECT_EQ(written([&](DocumentSink& s) { s.put_number({}, value); }), document_text(ordered_json(value)))
            << value;
    // The non-finite ones are null, as the library writes them.
    EXPECT_EQ(written([](DocumentSink& s) { s.put_number({}, std::nan("")); }), "null\n");
    EXPECT_EQ(written([](DocumentSink& s) { s.put_number({}, 1e16); }), "1e+16\n");
    EXPECT_EQ(written([](DocumentSink& s) { s.put_number({}, -0.0); }), "-0.0\n");

    // Any bit pattern: denormals, every exponent, NaNs with payloads.
    std::mt19937_64 random(26);
    // The fixed seed repeats the same values on each run. ASSERT stops at the first mismatch,
    // where EXPECT could report thousands.
    for (int i = 0; i < 20000; ++i) {
        const double value = std::bit_cast<double>(random());
        // A failure prints the raw bits, because a decimal print would not tell one NaN payload
        // from another or show every digit of a double.
        ASSERT_EQ(written([&](DocumentSink& s) { s.put_number({}, value); }), document_text(ordered_json(value)))
            << std::bit_cast<std::uint64_t>(value);
    }
}

// The smallest 64-bit value is the hard case: it has no positive counterpart, so code that negates
// first and then writes digits would overflow. The value -2147483648 is the same edge for 32 bits.
TEST(DocumentTextWriterTest, IntegersAtTheirLimits) {
    using Limits = std::numeric_limits<std::int64_t>;
    for (const std::int64_t value : {std::int64_t(0), std::int64_t(-1), std::int64_t(7), std::int64_t(-2147483648LL),
                                     Limits::min(), Limits::max()})
        EXPECT_EQ(written([&](DocumentSink& s) { s.put_integer({}, value); }), document_text(ordered_json(value)));
}

// ---- Texts -----------------------------------------------------------------------

// Bytes that are no UTF-8 or only a part of it, and everything that is escaped.
const std::vector<std::string> BYTE_TEXTS = {
    "",
    "plain",
    "Größe, año, Straße, €, 😀",
    "\"quoted\" and back\\slash /",
    std::string("\x00\x01\x08\x09\x0a\x0b\x0c\x0d\x1e\x1f\x20\x7f", 12),
    "\xff",
    "abc\xff",
    "\x80 lone continuation",
    "\xc0\xaf overlong slash",
    "\xc1\xbf",
    "\xe0\x80\xaf overlong",
    "\xe0\xa0",
    "\xed\xa0\x80 surrogate",
    "\xed\x9f\xbf last before surrogates",
    "\xf0\x8f\xbf\xbf overlong four",
    "\xf4\x90\x80\x80 above U+10FFFF",
    "\xf4\x8f\xbf\xbf",
    "\xf5\x80\x80\x80",
    "\xe2\x82",
    "\xe2\x82\x41",
    "\xe2\x28\xa1",
    "\xf0\x9f\x98",
    "\xf0\x9f\x98\x22 quote after a cut sequence",
    "\xc3\x0a newline after a cut sequence",
    "\xc3\xa4\xc3",
};

TEST(DocumentTextWriterTest, BytesAreEscapedAndRepairedAsTheLibraryDoes) {
    // A byte that breaks a sequence must be read again on its own. For e2 82 41 the library writes
    // one U+FFFD for the cut sequence and then A; if the next byte is a quote, it still has to be
    // escaped. The failure message uses the replace handler because a plain dump() throws on
    // invalid UTF-8.
    for (const std::string& text : BYTE_TEXTS)
        EXPECT_EQ(written([&](DocumentSink& s) { s.put_text({}, text); }), document_text(ordered_json(text)))
            << ordered_json(text).dump(-1, ' ', true, ordered_json::error_handler_t::replace);
    EXPECT_EQ(written([](DocumentSink& s) { s.put_text({}, std::string_view("\x1f\"\\\t")); }),
              "\"\\u001f\\\"\\\\\\t\"\n");
    // The lone ff turns into U+FFFD, whose UTF-8 bytes are ef bf bd. The literals are split
    // because b is a hex digit and would otherwise be taken into the escape before it.
    EXPECT_EQ(written([](DocumentSink& s) { s.put_text({}, std::string_view("a\xff" "b")); }),
              "\"a\xef\xbf\xbd" "b\"\n");

    // Random mixes of the bytes that matter (ASCII, escapes, leads and
    // continuations) with plain runs long enough to be read a word at a time.
    const std::string alphabet("a\"\\\x01\n\x7f\x80\x9f\xa0\xbf\xc2\xc3\xdf\xe0\xe1\xed\xef\xf0\xf4\xf5\xff", 21);
    std::mt19937 random(26);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Joins zero to five pieces, so the empty text occurs too. A piece is either a run of up
        // to 11 equal characters from '!' to 'z', a range that includes the quote and the
        // backslash, or one byte of the alphabet, which lets sequences be completed or cut by
        // chance.
        for (int piece = int(random() % 6); piece > 0; --piece)
            text += random() % 2 ? std::string(random() % 12, char('!' + random() % 90))
                                 : std::string(1, alphabet[random() % alphabet.size()]);
        ASSERT_EQ(written([&](DocumentSink& s) { s.put_text({}, text); }), document_text(ordered_json(text)))
            << ordered_json(text).dump(-1, ' ', true, ordered_json::error_handler_t::replace);
    }
}

TEST(DocumentTextWriterTest, QStringsAreWrittenAsTheirUtf8) {
    // The null and the empty QString must both come out as an empty JSON text. The single code
    // units sit on the UTF-8 length limits: 7f takes one byte, 80 and 7ff two, 800 and ffff three.
    // The last entry is a valid pair, dbff dfff, which is U+10FFFF.
    const std::vector<QString> texts = {
        QString(),
        "",
        "Größe prüfen, año, Straße",
        QString::fromUtf8("Emoji 😀 und 🇩🇪"),
        "Tab\tZeile\nWagen\r\"Zitat\" C:\\Pfad",
        QString(QChar(0x1f)) + QChar(0x7f) + QChar(0x80) + QChar(0x7ff) + QChar(0x800) + QChar(0xfffd) + QChar(0xffff),
        // Lone surrogates: a high one at the end, a low one, a high one before a letter.
        QString("vor ") + QChar(0xd83d),
        QString(QChar(0xde00)) + " nach",
        QString("a") + QChar(0xd83d) + "b" + QString::fromUtf8("ä😀"),
        QString(QChar(0xdbff)) + QChar(0xdfff),
    };
    // The expected text goes through toStdString(), so Qt's own conversion decides what a lone
    // surrogate becomes and the writer has to agree with it.
    for (const QString& text : texts)
        EXPECT_EQ(written([&](DocumentSink& s) { s.put_text({}, text); }),
                  document_text(ordered_json(text.toStdString())))
            << text.toStdString();

    // Random mixes of the code units that matter (escapes, the encodings'
    // limits, surrogates) with plain runs read a word at a time.
    const char16_t alphabet[] = {u'a', u' ', u'~', u'"', u'\\', 0x01, 0x1f, 0x7f, 0x80, 0xe4, 0x7ff,
                                 0x800, 0x20ac, 0xd83d, 0xde00, 0xdbff, 0xdc00, 0xfffd, 0xffff};
    std::mt19937 random(26);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // Surrogates are drawn one at a time, so they mostly stay alone, but d83d followed by de00
        // makes the real character U+1F600. Both outcomes have to be handled.
        for (int piece = int(random() % 6); piece > 0; --piece)
            text += random() % 2 ? QString(qsizetype(random() % 12), QChar(char16_t(u'!' + random() % 90)))
                                 : QString(QChar(alphabet[random() % std::size(alphabet)]));
        ASSERT_EQ(written([&](DocumentSink& s) { s.put_text({}, text); }),
                  document_text(ordered_json(text.toStdString())))
            << text.toStdString();
    }
}

TEST(DocumentTextWriterTest, AMegabyteWordIsWrittenWhole) {
    const QString word = QString(1 << 20, QChar('x')) + QString::fromUtf8("ä") + QString(1 << 19, QChar(0x00e9));
    const std::string text = written([&](DocumentSink& s) { s.put_text({}, word); });
    // One byte for each x, two for ä, two for each é, two quotes and the final line break: 1048576
    // + 2 + 1048576 + 2 + 1 = 2097157. The size is checked apart from the content, so a lost or
    // doubled block shows up as a plain number.
    EXPECT_EQ(text.size(), (std::size_t(1) << 20) + 2 + 2 * (std::size_t(1) << 19) + 2 + 1);
    EXPECT_EQ(text, document_text(ordered_json(word.toStdString())));
}

// ---- Layout ----------------------------------------------------------------------

TEST(DocumentTextWriterTest, TreesKeepTheLibrarysLayout) {
    // The number 18446744073709551615 is 2^64 - 1 and fits only an unsigned 64-bit integer, while
    // the negative one is the signed minimum, so a tree needs both kinds kept apart. Empty
    // containers appear as members and as array elements, and one key needs escaping.
    const ordered_json tree = ordered_json::parse(R"({
        "empty_object": {}, "empty_array": [], "nested": {"a": [[], {}, [1, 2.5, -3], {"b": null}]},
        "flags": [true, false], "big": 18446744073709551615, "negative": -9223372036854775808,
        "Schlüssel \"mit\" Zeichen": "Wert", "last": "x"})");
    EXPECT_EQ(written([&](DocumentSink& s) { s.put_tree({}, tree); }), document_text(tree));
    EXPECT_EQ(written([](DocumentSink& s) { s.put_tree({}, ordered_json::object()); }), "{}\n");
    EXPECT_EQ(written([](DocumentSink& s) { s.put_tree({}, ordered_json::array()); }), "[]\n");
    // Opened and closed by hand: the same text.
    const std::string by_hand = written([](DocumentSink& s) {
        // The number passed when opening is the count of members that follow: two here, none for
        // the list, one for the map. Each end() closes the innermost open container, so the calls
        // must nest.
        s.begin_object({}, 2);
        s.begin_array("list", 0);
        s.end();
        s.begin_object("map", 1);
        s.put_bool("on", true);
        s.end();
        s.end();
    });
    // An empty container stays on one line as [], while a filled one puts each member on its own
    // line, indented two spaces per level.
    EXPECT_EQ(by_hand, "{\n  \"list\": [],\n  \"map\": {\n    \"on\": true\n  }\n}\n");
}

// ---- Whole documents ---------------------------------------------------------------

class DocumentWriterTest : public ElementFixture {
protected:
    // The metadata also carries quotes, umlauts and an emoji, so the document's head is tested for
    // escaping as well as its elements.
    DocumentWriterTest() {
        meta.created_at = "2026-12-21T14:03:59";
        meta.file_name = "/home/anna/Wertströme/Linie \"2\".qelt";
        meta.program_title = QString::fromUtf8("Zuvudever – Übersicht 😀").toStdString();
        meta.user_email = "anna@example.org";
        meta.language = "de";
        meta.element_color_mode = "white";
        meta.connector_circle_size = 140;
    }

    // Registers the end at the port and then moves the end there. The connector and the port's
    // owner must already exist, since both are referred to by id.
    void dock(int connector_id, ConnectorEnd end, ItemId port) {
        register_docked_end(ctx, port, {connector_id, end});
        _move_connector_end_to_port(ctx, connector_id, end, port);
    }

    // Every kind with every field set, docked and fixed ends, and texts
    // that need escaping or repair.
    void fill_diagram() {
        diagram.fields = _create_initial_field_setup({});
        // Combines quotes, a backslash, a tab, a character outside the 16-bit range, a control
        // character and a lone high surrogate. It is reused in many fields so that each one is
        // tested for escaping and repair.
        const QString tricky = QString::fromUtf8("Größe \"Los\" C:\\Teile\t😀\x01 ") + QChar(0xd800) + "Ende";
        _create_box(ctx, "heading", 0, 0);
        // The newest box is found as next_id - 1, which holds only while no other box is created
        // in between. Record references in this function are not used after another record of the
        // same kind is created, so nothing depends on records staying in place.
        BoxRecord& heading = *registries.boxes.find(registries.boxes.next_id - 1);
        heading.dict_box_data.insert_or_assign("Überschrift", QString::fromUtf8("Wertstrom „Linie 2“"));
        heading.dict_box_data.insert_or_assign("Unternehmen & Bereich", tricky);
        _create_box(ctx, "production", 100.5, -40.25);
        const int box = registries.boxes.next_id - 1;
        BoxRecord& production = *registries.boxes.find(box);
        production.dict_box_field_values.insert_or_assign("prozessname_produktion", tricky);
        // This single value of 2^20 characters is what carries the document past the size checked
        // at the end of the last test.
        production.dict_box_field_values.insert_or_assign("sonstiges", QString(1 << 20, QChar('w')));
        production.dict_box_field_values.insert_or_assign("Feld \"eigen\" ä", "\n\r\b\f");
        // These two sizes need exponent notation and are looked for later as 1e-05 and 1e+16.
        production.dict_box_log_width = 1e-5;
        production.dict_box_log_height = 1e16;
        _create_box(ctx, "note", 1e15, 123.456);
        // A box without any field values or data must still be written with empty objects, which
        // the last test looks for.
        registries.boxes.find(box + 1)->dict_box_field_values = {};
        registries.boxes.find(box + 1)->dict_box_data = {};

        _create_node(ctx, 300, 100);
        _create_marker(ctx, "pacemaker", 400, 100);
        _create_marker(ctx, "waiting_time", 500, 100);
        _create_rhomb(ctx, "rhomb_material", 600, 100);
        const int named = _create_rhomb(ctx, "rhomb_information", 700, 100);
        _set_rhomb_label(ctx, named, tricky);
        material = _create_connector(ctx, "push_material_connector", 0, 300, 400, 300);
        const int info = _create_connector(ctx, "pull_info_connector", 0, 0, 100, 0);
        const int flow = _create_connector(ctx, "push_info_connector", 10, 10, 90, 10);
        // Looked up only after all three connectors exist. The null text, the accented text and
        // the fraction 1/3, which needs a long run of digits, cover different ways of writing a
        // member.
        ConnectorRecord& c = *registries.connectors.find(material);
        c.dict_connector_text_top = tricky;
        c.dict_connector_text_fifo = QString();
        c.dict_connector_text_quantity = QString::fromUtf8("20 Stück");
        c.dict_connector_log_x2 = 1.0 / 3.0;
        // Between them the docks cover ports of a box, another connector, a rhomb, a node and a
        // marker, because the document names the target by its kind. The material connector's end
        // stays undocked, so a free end is covered too.
        dock(material, ConnectorEnd::start, registries.boxes.find(box)->dict_box_ports[1]);
        dock(info, ConnectorEnd::start, registries.connectors.find(material)->dict_connector_ports[0]);
        dock(info, ConnectorEnd::end, registries.rhombs.find(named)->dict_rhomb_ports[2]);
        dock(flow, ConnectorEnd::start, registries.nodes.find(1)->dict_node_ports[3]);
        dock(flow, ConnectorEnd::end, registries.markers.find(1)->dict_marker_ports[1]);
        // The target is stored as a type and an id, and the document is expected to show that id
        // under a key for connectors. Marker 1 stays unfixed for contrast.
        MarkerRecord& fixed = *registries.markers.find(2);
        fixed.dict_marker_is_fixated = true;
        fixed.dict_marker_fix_target_type = "connector";
        fixed.dict_marker_fix_target_id = material;
        fixed.dict_marker_fixpoint_key = "E";

        const int frame = _create_frame(ctx, 0, 400);
        _set_frame_text(ctx, frame, tricky);
        _create_frame(ctx, 300, 400);
        registries.frames.find(frame + 1)->dict_frame_text = QString();
        const int lane = _create_swimlane(ctx, 0, 600);
        registries.swimlanes.find(lane)->dict_swimlane_text = tricky;
        const int nameless = _create_swimlane(ctx, 0, 900);
        registries.swimlanes.find(nameless)->dict_swimlane_text = QString();
        const int meander = _create_meander(ctx, "meander_down", 100, 1200);
        registries.meanders.find(meander)->dict_meander_text = "=2+3";
        _create_meander(ctx, "meander_up", 300, 1200);
        const int sum = _create_meander_sum(ctx, 400, 1200);
        MeanderSumRecord& s = *registries.meander_sums.find(sum);
        s.dict_meander_sum_title = tricky;
        s.dict_meander_sum_manual_top_value = QString("7");
        // The bottom value is left unset while the top one is "7", so an absent optional and a
        // present one are both written.
        s.dict_meander_sum_manual_bottom_value.reset();
        s.dict_meander_sum_auto_top_value = "2,5";
        s.dict_meander_sum_auto_top_meander_ids = {meander, meander + 1};
        s.dict_meander_sum_display_top_mode = "auto";
        s.dict_meander_sum_display_bottom_mode.clear();
        s.dict_meander_sum_field_items.front().text = tricky;
        s.dict_meander_sum_field_items.pop_back();  // a cell the record lacks
        _create_meander_sum(ctx, 800, 1200);
        // Comes last, once every element exists, and before either route captures the diagram, so
        // both read the same prepared field setup.
        _prepare_field_setup_for_capture(diagram);
    }

    // The reference route: builds the full tree on each call and turns it into text, using the
    // same diagram and metadata as the direct route.
    std::string tree_text() const { return document_text(_get_state(diagram, meta)); }

    CaptureMetadata meta;
    int material = 0;  // the connector the marker is fixed at
};

TEST_F(DocumentWriterTest, EmptyDiagramIsWrittenAsItsTree) {
    EXPECT_EQ(_get_state_text(diagram, meta), tree_text());
    // Guards against both routes leaving the list out: an empty registry still gives its key with
    // an empty array.
    EXPECT_NE(tree_text().find("\"boxes\": [],\n"), std::string::npos);
}

TEST_F(DocumentWriterTest, DiagramOfEveryKindIsWrittenAsItsTree) {
    fill_diagram();

    const std::string text = _get_state_text(diagram, meta);

    EXPECT_EQ(text, tree_text());
    // The diagram holds what the text must get right.
    const std::string fixed_at = "\"dict_marker_fix_target_connector_id\": " + std::to_string(material);
    // Equality alone would pass if both routes dropped the same member, so these pieces must
    // really be present. The box id is 2 because the docked box was the second one created. The
    // entries are C strings, so fixed_at has to outlive the loop.
    for (const std::string part : {"\\\"Los\\\" C:\\\\Teile\\t😀\\u0001", "\"dict_box_data\": {}", "1e+16", "1e-05",
                                   fixed_at.c_str(), "\"dict_connector_start_box_id\": 2",
                                   "\"dict_connector_end_rhomb_port_index\": 2", "\"dict_connector_end_marker_id\": 1",
                                   "Swimlane Fachbereich ABC (neu)", "\"right_bottom\": \"\""})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The long word alone has 2^20 characters, so a shorter document would mean it was cut.
    EXPECT_GT(text.size(), std::size_t(1) << 20);
}

}  // namespace
}  // namespace zv::testing
