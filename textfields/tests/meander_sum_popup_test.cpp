/*
 * Checks the popup that edits a meander sum: its texts, placement, alignment, signals and the ways
 * it ends. The fixture opens a modeless popup with known values, the tests click and type into it,
 * and signal spies record what it reports to its owner. Expected values are mostly the opened ones
 * with a few fields changed, so a comparison also catches fields that changed by mistake. The
 * popup deletes itself after closing, which is why the fixture holds it through a QPointer.
 */
#include "textfields/meander_sum_popup.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

// GoogleTest finds PrintTo through the namespace of the argument's type. QString lives in the
// global namespace, so this overload has to stand outside zv.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace zv {

// Lets a failed comparison of two value sets show their fields as text. It stands in zv, beside
// the type it prints, for the same lookup reason.
static void PrintTo(const MeanderSumPopupValues& v, std::ostream* out) {
    const auto mode = [](MeanderSumDisplayMode m) { return m == MeanderSumDisplayMode::manual ? "manual" : "auto"; };
    *out << "{title " << v.title.toStdString() << ", auto " << v.auto_top.toStdString() << " / "
         << v.auto_bottom.toStdString() << ", manual " << v.manual_top.toStdString() << " / "
         << v.manual_bottom.toStdString() << ", modes " << mode(v.top_mode) << " / " << mode(v.bottom_mode) << "}";
}

namespace {

// The German texts of the language table for the popup's keys.
const std::map<std::string, QString> GERMAN = {
    {"language_meandersum_dialog_title", "DLZ-Summe bearbeiten"},
    {"language_meandersum_label_title", "Titel:"},
    {"language_meandersum_frame_auto", "Automatisch (Summe der gewählten Mäander)"},
    {"language_meandersum_frame_manual", "Manuell"},
    {"language_meandersum_frame_display", "Anzeige"},
    {"language_meandersum_label_auto_top", "Wert oben:"},
    {"language_meandersum_label_display_top", "Oben anzeigen:"},
    {"language_meandersum_label_display_bottom", "Unten anzeigen:"},
    {"language_meandersum_radio_auto", "automatisch"},
    {"language_meandersum_radio_manual", "manuell"},
    {"language_button_ok", "OK"},
    {"language_button_cancel", "Abbrechen"},
};

// A key without an entry in the table comes back as itself, so an untranslated text shows up in
// the popup under its key. The map is searched with a std::string because its default ordering
// does not accept a string_view.
QString german(std::string_view key) {
    const auto it = GERMAN.find(std::string(key));
    return it != GERMAN.end() ? it->second : QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// The ring colour expected around the active list; GREY is the one for the list that is not
// active.
const QColor RED("#FF0000");
const QColor GREY("#555555");

using Side = MeanderSumSide;
using Mode = MeanderSumDisplayMode;

class MeanderSumPopupTest : public ::testing::Test {
protected:
    // The two sides get different modes and different texts, so that a mix-up of top and bottom
    // shows. The automatic bottom value is empty, which lets a test type into it without clearing
    // it first.
    MeanderSumPopupTest() {
        opened.title = "Durchlaufzeit";
        opened.auto_top = "7,5";
        opened.auto_bottom = "";
        opened.manual_top = "3";
        opened.manual_bottom = "4";
        opened.top_mode = Mode::automatic;
        opened.bottom_mode = Mode::manual;
        popup = new MeanderSumPopup(nullptr, german, opened, QApplication::font().family(), 10);
        popup->show_by_pointer({20, 200});
    }
    // If the popup has already deleted itself, the QPointer is null and deleting null does
    // nothing. Otherwise this frees it, since it has no parent to do so.
    ~MeanderSumPopupTest() override { delete popup.data(); }

    // Searches the labels at any depth below the popup, so labels inside the groups are found too.
    // The text must match exactly.
    bool has_label(const QString& text) const {
        for (const QLabel* label : popup->findChildren<QLabel*>())
            if (label->text() == text) return true;
        return false;
    }
    bool has_group(const QString& title) const {
        for (const QGroupBox* box : popup->findChildren<QGroupBox*>())
            if (box->title() == title) return true;
        return false;
    }

    // The values as handed to the popup. The tests copy them to build their expectations and leave
    // the original unchanged.
    MeanderSumPopupValues opened;
    QPointer<MeanderSumPopup> popup;
};

TEST_F(MeanderSumPopupTest, ShowsTheTranslatedTextsAndTheValuesItWasGiven) {
    EXPECT_EQ(popup->windowTitle(), "DLZ-Summe bearbeiten");
    for (const char* label : {"Titel:", "Wert oben:", "Oben anzeigen:", "Unten anzeigen:"})
        EXPECT_TRUE(has_label(label)) << label;
    for (const char* group : {"Automatisch (Summe der gewählten Mäander)", "Manuell", "Anzeige"})
        EXPECT_TRUE(has_group(group)) << group;
    EXPECT_EQ(popup->mode_choice(Side::top, Mode::automatic)->text(), "automatisch");
    EXPECT_EQ(popup->mode_choice(Side::bottom, Mode::manual)->text(), "manuell");
    EXPECT_EQ(popup->ok_button()->text(), "OK");
    EXPECT_EQ(popup->cancel_button()->text(), "Abbrechen");

    // Before any edit the popup must give back all it was given, including the empty automatic
    // value.
    EXPECT_EQ(popup->values(), opened);
    EXPECT_TRUE(popup->mode_choice(Side::top, Mode::automatic)->isChecked());
    EXPECT_TRUE(popup->mode_choice(Side::bottom, Mode::manual)->isChecked());
}

TEST_F(MeanderSumPopupTest, OpensModelessBesideThePointerAtItsNaturalSizeWithTheTitleSelected) {
    EXPECT_FALSE(popup->isModal());
    EXPECT_EQ(popup->windowModality(), Qt::NonModal);
    EXPECT_TRUE(popup->isVisible());
    // The pointer was at (20, 200): the popup opens 180 pixels to its right at the same height.
    EXPECT_EQ(popup->pos(), QPoint(200, 200));
    EXPECT_EQ(popup->size(), popup->sizeHint());
    EXPECT_EQ(popup->minimumSize(), popup->maximumSize());  // not resizable
    // focusWidget() names the child that holds the focus within this window, whether or not the
    // window itself is active.
    EXPECT_EQ(popup->focusWidget(), popup->title_entry());
    EXPECT_EQ(popup->title_entry()->selectedText(), "Durchlaufzeit");
}

TEST(MeanderSumPopupLayout, TheTitleEntryLinesUpWithTheEntriesInTheGroups) {
    // Labels shorter and longer than the 20 characters the label column takes at the least.
    const auto short_labels = [](std::string_view key) { return german(key); };
    // Returns the raw key for the label texts, which makes them long:
    // "language_meandersum_label_title" has 31 characters, against 6 in "Titel:". All other texts
    // stay German.
    const auto long_labels = [](std::string_view key) {
        return key.starts_with("language_meandersum_label_") ? QString::fromUtf8(key.data(), qsizetype(key.size()))
                                                             : german(key);
    };
    // Wrapping both lambdas in Translate gives the two pairs the same type, which a braced list in
    // a range-for needs.
    for (const auto& [what, translate] : {std::pair{"short", MeanderSumPopup::Translate(short_labels)},
                                          std::pair{"long", MeanderSumPopup::Translate(long_labels)}}) {
        for (const int points : {10, 12}) {
            MeanderSumPopup popup(nullptr, translate, {}, QApplication::font().family(), points);
            popup.show_by_pointer({0, 0});
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
            // Left and right edge of an entry in the popup's coordinates. The entries sit in
            // different parent widgets, so their own x() values could not be compared with each
            // other.
            const auto span = [&](const QWidget* entry) {
                const QPoint left = entry->mapTo(&popup, QPoint(0, 0));
                return std::pair{left.x(), left.x() + entry->width()};
            };
            const auto title = span(popup.title_entry());
            for (const QLineEdit* entry : {popup.auto_entry(Side::top), popup.auto_entry(Side::bottom),
                                           popup.manual_entry(Side::top), popup.manual_entry(Side::bottom)})
                EXPECT_EQ(span(entry), title) << what << " labels at " << points << " pt";
        }
    }
}

TEST_F(MeanderSumPopupTest, TheTopListIsActiveFirstAndAClickIntoAnAutomaticEntryMakesItsListActive) {
    EXPECT_EQ(popup->active_side(), Side::top);
    EXPECT_EQ(popup->ring_color(Side::top), RED);
    EXPECT_EQ(popup->ring_color(Side::bottom), GREY);

    // The spy is connected after the popup has opened, so it counts just the signals that follow
    // from the clicks.
    QSignalSpy chosen(popup.data(), &MeanderSumPopup::side_chosen);
    QTest::mouseClick(popup->auto_entry(Side::bottom), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    // The first index picks the signal, the second its argument.
    EXPECT_EQ(chosen[0][0].value<MeanderSumSide>(), Side::bottom);
    EXPECT_EQ(popup->ring_color(Side::bottom), RED);
    EXPECT_EQ(popup->ring_color(Side::top), GREY);

    QTest::mouseClick(popup->auto_entry(Side::top), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1][0].value<MeanderSumSide>(), Side::top);
    EXPECT_EQ(popup->ring_color(Side::top), RED);
}

// The signal carries the top text first and the bottom text second, whichever entry was edited.
TEST_F(MeanderSumPopupTest, EveryKeyInAManualEntryReportsBothManualTexts) {
    QSignalSpy edited(popup.data(), &MeanderSumPopup::manual_values_edited);
    QTest::keyClick(popup->manual_entry(Side::bottom), Qt::Key_End);
    QTest::keyClicks(popup->manual_entry(Side::bottom), ",5");
    // Two keys give two signals: the bottom text goes from "4" to "4," and then to "4,5", while
    // the top stays "3".
    ASSERT_EQ(edited.size(), 2);
    EXPECT_EQ(edited[0][0].toString(), "3");
    EXPECT_EQ(edited[0][1].toString(), "4,");
    EXPECT_EQ(edited[1][1].toString(), "4,5");
    // Removes the sole character of the top entry. An empty text is reported like any other, along
    // with the bottom text from before.
    QTest::keyClick(popup->manual_entry(Side::top), Qt::Key_Backspace);
    ASSERT_EQ(edited.size(), 3);
    EXPECT_EQ(edited[2][0].toString(), "");
    EXPECT_EQ(edited[2][1].toString(), "4,5");
}

TEST_F(MeanderSumPopupTest, ChoosingAModeReportsAllFourEntriesAndBothModes) {
    QSignalSpy chosen(popup.data(), &MeanderSumPopup::display_mode_chosen);
    // What was typed into an automatic entry goes along.
    popup->auto_entry(Side::bottom)->setFocus();
    QTest::keyClicks(popup->auto_entry(Side::bottom), "1");
    QTest::mouseClick(popup->mode_choice(Side::top, Mode::manual), Qt::LeftButton);
    // One click changes two radio buttons, as automatic goes off when manual goes on, yet the
    // owner must hear of it once.
    ASSERT_EQ(chosen.size(), 1);
    MeanderSumPopupValues expected = opened;
    expected.auto_bottom = "1";
    expected.top_mode = Mode::manual;
    EXPECT_EQ(chosen[0][0].value<MeanderSumPopupValues>(), expected);
}

// The ways the popup ends, each reported once, each closing it.
struct Ending {
    const char* name;
    std::function<void(MeanderSumPopup&)> act;
    // True if this way of ending must emit accepted_values, false if it must emit cancelled.
    bool ok;
};

// Prints the name in test listings in place of the raw bytes of the struct.
void PrintTo(const Ending& c, std::ostream* out) { *out << c.name; }

// Joins the opened popup of the fixture with one Ending per test run.
class MeanderSumPopupEndingTest : public MeanderSumPopupTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(MeanderSumPopupEndingTest, TellsItsOwnerOnceAndCloses) {
    QSignalSpy accepted(popup.data(), &MeanderSumPopup::accepted_values);
    QSignalSpy cancelled(popup.data(), &MeanderSumPopup::cancelled);
    QTest::keyClicks(popup->title_entry(), "Neu");  // replaces the selected title
    GetParam().act(*popup);
    EXPECT_EQ(accepted.size(), GetParam().ok ? 1 : 0);
    EXPECT_EQ(cancelled.size(), GetParam().ok ? 0 : 1);
    if (GetParam().ok) {
        MeanderSumPopupValues expected = opened;
        expected.title = "Neu";
        EXPECT_EQ(accepted[0][0].value<MeanderSumPopupValues>(), expected);
    }
    // Deletion is deferred, so right after closing the object still exists and its visibility can
    // be read.
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->isVisible());
    // It goes away by itself.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popup);
    // The spies keep their records after the popup is gone, so this also covers signals sent while
    // it was being destroyed.
    EXPECT_EQ(accepted.size() + cancelled.size(), 1);
}

// The last argument turns each name into part of the test's name, so the names must be unique and
// consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Endings, MeanderSumPopupEndingTest,
    ::testing::Values(
        Ending{"OkButton", [](MeanderSumPopup& p) { QTest::mouseClick(p.ok_button(), Qt::LeftButton); }, true},
        Ending{"Return", [](MeanderSumPopup& p) { QTest::keyClick(p.title_entry(), Qt::Key_Return); }, true},
        Ending{"ReturnOnTheCancelButton",
               [](MeanderSumPopup& p) {
                   // Return counts as OK even with the focus on Cancel, hence the true below.
                   p.cancel_button()->setFocus();
                   QTest::keyClick(p.cancel_button(), Qt::Key_Return);
               },
               true},
        Ending{"CancelButton", [](MeanderSumPopup& p) { QTest::mouseClick(p.cancel_button(), Qt::LeftButton); },
               false},
        Ending{"Escape", [](MeanderSumPopup& p) { QTest::keyClick(p.manual_entry(MeanderSumSide::top), Qt::Key_Escape); },
               false},
        Ending{"WindowButton", [](MeanderSumPopup& p) { p.close(); }, false}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv
