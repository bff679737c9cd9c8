// The settings dialog: its initial values, what OK changes, and the dialog
// itself driven with the keyboard and the mouse.

#include "app/settings_dialog.h"

#include "app/flag_selector.h"
#include "export/tests/language_table_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zv {
namespace {

// ------------------------------------------------------------ initial values

TEST(SettingsDialogValues, StartUpValuesComeFromTheUserDataWithTheirFallbacks) {
    // Each row pairs user data with the three start-up values expected from it. The diagram's
    // values and the font size come from the other two arguments and are checked for each row too,
    // to show that the user data does not reach them.
    struct Case {
        const char* user_data;
        std::string language;
        std::string color_mode;
        int circle_size;
    };
    // For the circle size, 0 and an empty string fall back to 100, the text "120" is read as the
    // number 120, and 130 is kept although it is not a step. A missing colour mode gives "color",
    // as an unknown one does.
    for (const Case& c : {
             Case{R"({"bevorzugte_sprache": "es", "elementfarbe_modus": "white", "verbinder_kreisgroesse": 160})",
                  "es", "white", 160},
             // Upper case and unknown codes show German; an empty mode "color".
             Case{R"({"bevorzugte_sprache": "EN", "elementfarbe_modus": "", "verbinder_kreisgroesse": 0})", "de",
                  "color", 100},
             Case{R"({"bevorzugte_sprache": "fr", "elementfarbe_modus": "bunt", "verbinder_kreisgroesse": ""})", "de",
                  "color", 100},
             // A whole number off the six steps is shown as it is.
             Case{R"({"bevorzugte_sprache": "", "verbinder_kreisgroesse": 130})", "de", "color", 130},
             Case{R"({"verbinder_kreisgroesse": "120"})", "de", "color", 120},
         }) {
        // The values in force differ from the fallbacks "de", "color" and 100, so a fallback that
        // slipped into the diagram's values would be noticed.
        DisplaySettings in_force;
        in_force.UI_FONT_SIZE = 11;
        in_force.ELEMENT_COLOR_MODE = "white";
        in_force.CONNECTOR_CIRCLE_SIZE = 180;
        const SettingsValues v = settings_dialog_initial_values(UserData::parse(c.user_data), "en", in_force);
        EXPECT_EQ(v.startup_language, c.language) << c.user_data;
        EXPECT_EQ(v.startup_color_mode, c.color_mode) << c.user_data;
        EXPECT_EQ(v.startup_circle_size, c.circle_size) << c.user_data;
        EXPECT_EQ(v.diagram_language, "en");
        EXPECT_EQ(v.diagram_color_mode, "white");
        EXPECT_EQ(v.diagram_circle_size, 180);
        EXPECT_EQ(v.ui_font_size, 11);
    }
    const SettingsValues mail =
        settings_dialog_initial_values(UserData::parse(R"({"benutzer_email": "ana@werk.es"})"), "de", {});
    EXPECT_EQ(mail.user_email, "ana@werk.es");
}

// ------------------------------------------------------------ what OK changes

SettingsValues opened() {
    // The common starting point: tests pass it as the opening values and change single fields of a
    // second call. Start-up and diagram values agree except for the circle size, 130 against 100,
    // so a mix-up of the two shows there.
    SettingsValues v;
    v.startup_language = "de";
    v.diagram_language = "de";
    v.startup_color_mode = "color";
    v.diagram_color_mode = "color";
    v.startup_circle_size = 130;  // off the steps, as a hand-edited file may hold it
    v.diagram_circle_size = 100;
    v.ui_font_size = 10;
    v.user_email = "ana@werk.es";
    return v;
}

TEST(SettingsToApply, StartUpValuesAreWrittenAndOnlyChangedDiagramValuesSet) {
    const SettingsToApply same = _settings_to_apply(opened(), opened());
    // The user data is filled in even when nothing was changed, and 130 is written back without
    // being rounded to a step.
    EXPECT_EQ(same.user_data, UserData::parse(R"({"bevorzugte_sprache": "de", "elementfarbe_modus": "color",
                                                  "verbinder_kreisgroesse": 130, "benutzer_email": "ana@werk.es",
                                                  "autospeichern_sekunden": 60})"));
    // These members are optional and stay empty while a value equals its opening value, so a
    // single one that is set makes the whole expression true.
    EXPECT_FALSE(same.language || same.element_color_mode || same.connector_circle_size || same.ui_font_size ||
                 same.user_email || same.autosave_seconds);

    // A start-up language apart from the diagram's changes only the file.
    SettingsValues startup_only = opened();
    startup_only.startup_language = "es";
    startup_only.startup_color_mode = "white";
    startup_only.startup_circle_size = 200;
    // Only start-up fields differ from the opening values, so the new values appear in user_data
    // and nothing is applied to the open diagram.
    const SettingsToApply file_only = _settings_to_apply(opened(), startup_only);
    EXPECT_EQ(file_only.user_data["bevorzugte_sprache"], "es");
    EXPECT_EQ(file_only.user_data["elementfarbe_modus"], "white");
    EXPECT_EQ(file_only.user_data["verbinder_kreisgroesse"], 200);
    EXPECT_FALSE(file_only.language || file_only.element_color_mode || file_only.connector_circle_size);

    SettingsValues diagram = opened();
    diagram.diagram_language = "en";
    diagram.diagram_color_mode = "white";
    diagram.diagram_circle_size = 200;
    diagram.ui_font_size = 12;
    diagram.user_email = "  jo@werk.de ";
    // The opposite case: the diagram's values are handed on to be applied, while the start-up
    // entries in the file keep "de" and 130. The address goes both ways, trimmed of the blanks
    // around it.
    const SettingsToApply all = _settings_to_apply(opened(), diagram);
    EXPECT_EQ(all.language, "en");
    EXPECT_EQ(all.element_color_mode, "white");
    EXPECT_EQ(all.connector_circle_size, 200);
    EXPECT_EQ(all.ui_font_size, 12);
    EXPECT_EQ(all.user_email, "jo@werk.de");
    EXPECT_EQ(all.user_data["bevorzugte_sprache"], "de");
    EXPECT_EQ(all.user_data["verbinder_kreisgroesse"], 130);
    EXPECT_EQ(all.user_data["benutzer_email"], "jo@werk.de");
}

TEST(SettingsToApply, AnUnmatchedColourModeCountsAsColour) {
    SettingsValues odd = opened();
    odd.startup_color_mode = "bunt";
    odd.diagram_color_mode = "bunt";
    SettingsValues white = opened();
    white.diagram_color_mode = "white";
    // Opening with "white" makes the result visible. The unknown "bunt" counts as "color", which
    // differs from "white", so the diagram's mode is set, and it is set to "color" rather than to
    // the unknown text.
    const SettingsToApply a = _settings_to_apply(white, odd);
    EXPECT_EQ(a.user_data["elementfarbe_modus"], "color");
    EXPECT_EQ(a.element_color_mode, "color");
}

// ------------------------------------------------------------ the dialog

std::map<std::string, QImage> test_flags() {
    std::map<std::string, QImage> flags;
    for (const char* code : FLAG_LANGUAGES) {
        QImage image(24, 16, QImage::Format_RGBA8888);
        // Making one side a std::string compares the characters; two plain pointers would be
        // compared by address.
        image.fill(QColor(code == std::string("en") ? "#000080" : "#000000"));
        flags[code] = image;
    }
    return flags;
}

SettingsDialogLook look() {
    // The translation hands each key back unchanged, so tests can compare labels with keys and
    // need no language table.
    return {[](std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }, test_flags()};
}

// Chooses a language in a selector of the open dialog through its list.
void choose_flag(FlagSelector* selector, int row) {
    selector->show_list();
    FlagList* list = selector->open_list();
    // An ASSERT leaves only this helper; the calling test runs on and fails at its own checks.
    ASSERT_NE(list, nullptr);
    QLabel* target = list->rows()[static_cast<std::size_t>(row)];
    // The click is sent to the list and not to the row's label, so the centre of the label has to
    // be converted into the list's coordinates.
    QTest::mouseClick(list, Qt::LeftButton, {}, target->mapTo(list, target->rect().center()));
}

std::vector<QString> items(const QComboBox* combo) {
    std::vector<QString> texts;
    for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i));
    return texts;
}

TEST(SettingsDialogWidget, ShowsEachValueInItsRow) {
    SettingsValues initial = opened();
    initial.diagram_language = "en";
    initial.diagram_color_mode = "white";
    initial.diagram_circle_size = 120;
    initial.ui_font_size = 11;
    SettingsDialog dialog(initial, look());
    EXPECT_EQ(dialog.windowTitle(), "language_settings_dialog_title");
    EXPECT_EQ(dialog.startup_language()->language(), "de");
    EXPECT_EQ(dialog.diagram_language()->language(), "en");
    EXPECT_EQ(dialog.startup_color()->currentText(), "language_settings_radio_color_standard");
    EXPECT_EQ(dialog.diagram_color()->currentText(), "language_settings_radio_color_white");
    // The opening value 130 is off the steps and gets an entry of its own in sorted place, seven
    // in all. The diagram's 120 is a step, so its list stays at six.
    EXPECT_EQ(items(dialog.startup_circle()),
              (std::vector<QString>{"100 %", "120 %", "130 %", "140 %", "160 %", "180 %", "200 %"}));
    EXPECT_EQ(dialog.startup_circle()->currentText(), "130 %");
    EXPECT_EQ(items(dialog.diagram_circle()),
              (std::vector<QString>{"100 %", "120 %", "140 %", "160 %", "180 %", "200 %"}));
    EXPECT_EQ(dialog.diagram_circle()->currentText(), "120 %");
    EXPECT_EQ(items(dialog.font_size()), (std::vector<QString>{"9", "10", "11", "12"}));
    EXPECT_EQ(dialog.font_size()->currentText(), "11");
    EXPECT_EQ(dialog.user_email()->text(), "ana@werk.es");
    for (const QComboBox* combo : dialog.findChildren<QComboBox*>()) EXPECT_FALSE(combo->isEditable());
    // Confirming without choosing gives back what it opened with.
    EXPECT_EQ(dialog.chosen(), initial);
}

// The width the drop-down gives its entry's text.
int text_room(const QComboBox* combo) {
    // The combo box's own function for filling this option is protected, so the fields that decide
    // the layout are set by hand. The style then tells how much is left for the text beside the
    // arrow and the frame.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
}

TEST(SettingsDialogWidget, EveryDropDownShowsItsLongestEntryWholeInEachLanguageAndFontSize) {
    const testing::LanguageTableTexts table(__FILE__);
    ASSERT_TRUE(table.loaded());
    // Runs three languages at two font sizes, 9 and 12 points, the ends of the font list. The real
    // language table is used because the keys from look() say nothing about the length of the
    // translated texts.
    for (const char* language : {"de", "en", "es"}) {
        for (const int points : {9, 12}) {
            SettingsDialogLook translated = look();
            translated.translate = [&table, language](std::string_view key) { return table.text(language, key); };
            SettingsDialog dialog(opened(), translated);
            QFont font = dialog.font();
            // The font is set before the dialog is shown, so the widths measured below come from a
            // layout made with it.
            font.setPointSize(points);
            dialog.setFont(font);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            for (const QComboBox* combo : dialog.findChildren<QComboBox*>()) {
                // Ten characters at the least.
                EXPECT_GE(combo->width(), 10 * combo->fontMetrics().horizontalAdvance(QLatin1Char('0')));
                // Checks each entry and not only the current one, since a later choice must fit
                // the same width.
                for (int i = 0; i < combo->count(); ++i)
                    EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)), text_room(combo))
                        << language << " " << points << " pt: " << combo->itemText(i).toStdString();
            }
        }
    }
}

TEST(SettingsDialogWidget, CancellingAfterChoosingAnswersNothing) {
    struct Way {
        const char* name;
        std::function<void(SettingsDialog&)> cancel;
    };
    for (const Way& way : {
             // Each way starts from the same changed dialog. Escape is sent to a drop-down and not
             // to the dialog, so it also shows that the key gets through from a child.
             Way{"button", [](SettingsDialog& d) { QTest::mouseClick(d.cancel_button(), Qt::LeftButton); }},
             Way{"escape", [](SettingsDialog& d) { QTest::keyClick(d.font_size(), Qt::Key_Escape); }},
             Way{"window closed", [](SettingsDialog& d) { d.close(); }},
         }) {
        SettingsDialog dialog(opened(), look());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        choose_flag(dialog.startup_language(), 1);
        choose_flag(dialog.diagram_language(), 2);
        QTest::keyClick(dialog.font_size(), Qt::Key_Down);
        QTest::keyClicks(dialog.user_email(), "x");
        // Makes sure the input above changed something; otherwise an empty answer would not show
        // that changes are dropped.
        ASSERT_NE(dialog.chosen(), opened()) << way.name;
        way.cancel(dialog);
        EXPECT_FALSE(dialog.isVisible()) << way.name;
        EXPECT_EQ(dialog.answer(), std::nullopt) << way.name;
        QCoreApplication::processEvents();
    }
}

TEST(SettingsDialogWidget, ReturnConfirmsWithDiagramAndStartUpValuesApart) {
    // run_settings_dialog returns only after the dialog has closed, so the input is queued
    // beforehand. The timer of zero fires in the dialog's own event loop, when it is the active
    // modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Should Return not confirm, the test fails instead of waiting for ever.
        QTimer::singleShot(5000, dialog, &QDialog::reject);
        choose_flag(dialog->startup_language(), 1);  // "en" at start-up, the diagram stays German
        QTest::keyClick(dialog->diagram_color(), Qt::Key_Down);
        // End jumps to the last entry, 200 %, and in the font list below to 12. The start-up
        // circle size is not touched and must stay 130.
        QTest::keyClick(dialog->diagram_circle(), Qt::Key_End);
        dialog->font_size()->setFocus();
        QTest::keyClick(dialog->font_size(), Qt::Key_End);
        QTest::keyClick(dialog->font_size(), Qt::Key_Return);
    });
    const std::optional<SettingsValues> answer = run_settings_dialog(nullptr, QPoint(300, 250), opened(), look());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->startup_language, "en");
    EXPECT_EQ(answer->diagram_language, "de");
    EXPECT_EQ(answer->startup_color_mode, "color");
    EXPECT_EQ(answer->diagram_color_mode, "white");
    EXPECT_EQ(answer->startup_circle_size, 130);
    EXPECT_EQ(answer->diagram_circle_size, 200);
    EXPECT_EQ(answer->ui_font_size, 12);

    const SettingsToApply apply = _settings_to_apply(opened(), *answer);
    EXPECT_EQ(apply.user_data["bevorzugte_sprache"], "en");
    EXPECT_EQ(apply.user_data["elementfarbe_modus"], "color");
    // Only the start-up language was changed, so "en" goes to the file and the diagram gets no new
    // language.
    EXPECT_FALSE(apply.language);
    EXPECT_EQ(apply.element_color_mode, "white");
    EXPECT_EQ(apply.connector_circle_size, 200);
    EXPECT_EQ(apply.ui_font_size, 12);
}

}  // namespace
}  // namespace zv
