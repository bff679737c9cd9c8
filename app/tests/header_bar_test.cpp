// The header bar, its icons and the main menu.

#include "app/flag_selector.h"
#include "app/header_bar.h"
#include "app/header_icons.h"
#include "app/main_menu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sstream>

namespace zv {
namespace {

// ------------------------------------------------------------------ icons

// 48 × 48 with a transparent margin around an opaque 36 × 24 flag whose left
// half is red and right half blue.
QImage flag_with_margin() {
    // The format carries an alpha channel, which the crop needs to tell the margin from the flag.
    QImage image(48, 48, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    // The loops paint rows 12 to 35 and columns 6 to 41, which gives 24 rows and 36 columns. The
    // colour changes at column 24, 18 columns into the flag, so both halves are equally wide.
    for (int y = 12; y < 36; ++y)
        for (int x = 6; x < 42; ++x) image.setPixelColor(x, y, x < 24 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    return image;
}

// The picture is saved under the Spanish flag's file name and comes back under the key "es". The
// cropped 36 × 24 has the same 3:2 shape as 24 × 16, so both sides shrink by two thirds and
// nothing is distorted.
TEST(HeaderIcons, FlagIsCroppedToItsVisiblePixelsThenResizedTo24x16) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A failed save has to stop the test here, because the loader would then report a missing flag
    // and the later checks would judge its replacement.
    ASSERT_TRUE(flag_with_margin().save(dir.filePath("Icon_Flag_Spain_48x48.png")));
    std::ostringstream console;
    const HeaderIcons icons = _load_header_icons(dir.path(), console);

    const QImage& flag = icons.flags.at("es");
    // The size check is fatal because the pixel reads below go up to (23, 15) and need that many
    // columns and rows.
    ASSERT_EQ(flag.size(), QSize(24, 16));
    EXPECT_EQ(flag.format(), QImage::Format_RGBA8888);
    // Without the crop the corners would be the transparent margin.
    for (const QPoint corner : {QPoint(0, 0), QPoint(23, 0), QPoint(0, 15), QPoint(23, 15)})
        EXPECT_EQ(flag.pixelColor(corner).alpha(), 255) << corner.x() << "," << corner.y();
    // The red/blue border lies in the middle, as in the cropped flag.
    EXPECT_GT(flag.pixelColor(2, 8).red(), 240);
    // After scaling, the colour border lies at column 12. Columns 2 and 21 are far enough away
    // that blending at the border does not reach them, and the limits 240 and 15 leave some room
    // for resampling.
    EXPECT_LT(flag.pixelColor(2, 8).blue(), 15);
    EXPECT_GT(flag.pixelColor(21, 8).blue(), 240);
    EXPECT_LT(flag.pixelColor(21, 8).red(), 15);
}

TEST(HeaderIcons, CropKeepsOnlyTheAlphaBoundingBox) {
    // The visible pixels span columns 6 to 41 and rows 12 to 35, so the box is 36 × 24 with
    // nothing of the margin left.
    const QImage cropped = _crop_to_alpha_box(flag_with_margin());
    EXPECT_EQ(cropped.size(), QSize(36, 24));
    QImage blank(10, 10, QImage::Format_RGBA8888);
    blank.fill(Qt::transparent);
    EXPECT_EQ(_crop_to_alpha_box(blank).size(), QSize(10, 10));  // nothing visible: nothing to crop to
}

// A single icon file is written, so one load shows both outcomes: the save icon arrives, while the
// menu icon and the German flag are named on the console.
TEST(HeaderIcons, IconsKeepTheirSizeAsRgbaAndMissingOnesAreReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // RGB32 has no alpha channel, so the format check below proves that the loader converts the
    // picture.
    QImage rgb(20, 18, QImage::Format_RGB32);
    rgb.fill(QColor("#336699"));
    ASSERT_TRUE(rgb.save(dir.filePath("Icon_Save_small.png")));
    std::ostringstream console;
    const HeaderIcons icons = _load_header_icons(dir.path(), console);

    EXPECT_EQ(icons.save.size(), QSize(20, 18));
    EXPECT_EQ(icons.save.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(icons.save.pixelColor(3, 3), QColor("#336699"));
    EXPECT_TRUE(icons.menu.isNull());
    EXPECT_TRUE(icons.move_row.isNull());
    // The report must contain the full path, built here with QDir so that its separators match,
    // and not just the file name.
    EXPECT_NE(console.str().find(QDir(dir.path()).filePath("Icon_Menu_small.png").toStdString()), std::string::npos);
    EXPECT_NE(console.str().find("Icon_Flag_German_48x48.png"), std::string::npos);
    EXPECT_EQ(console.str().find("Icon_Save_small.png"), std::string::npos);
    // A missing icon is a null image, but a missing flag still has an entry in the map; at() would
    // throw without one.
    EXPECT_EQ(icons.flags.at("de").size(), QSize(24, 16));  // the selector keeps its size
}

// ------------------------------------------------------------------- menu

TEST(MainMenu, EntriesInOrderWithSeparators) {
    // An empty string stands for a separator. The list has 28 entries with separators at 2, 13,
    // 18, 22 and 26, and the tests here address menu entries by these positions, so inserting one
    // shifts the numbers used below.
    const std::vector<std::string> expected = {
        "language_menu_undo", "language_menu_redo", "",
        "language_menu_open_file", "language_menu_open_recent", "language_menu_open_example",
        "language_menu_save", "language_menu_save_as", "language_menu_export_png",
        "language_menu_export_pdf", "language_menu_export_svg", "language_menu_print",
        "language_menu_close_new", "",
        "language_menu_expand_left", "language_menu_expand_right", "language_menu_expand_top",
        "language_menu_expand_bottom", "",
        "language_menu_textfields_setup", "language_menu_textfields_tables", "language_menu_textfields_excel", "",
        "language_menu_open_instructions", "language_menu_open_symbols", "language_menu_open_terms_of_use", "",
        "language_menu_open_settings"};
    std::vector<std::string> keys;
    for (const MenuEntry& entry : main_menu_entries()) {
        keys.emplace_back(entry.label_key);
        // This holds in both directions: a separator has no command, and a labelled entry must
        // have one, even the one for the recent files.
        EXPECT_EQ(entry.label_key.empty(), !entry.command.has_value()) << entry.label_key;
    }
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(main_menu_entries()[0].command, MenuCommand::undo);
    EXPECT_EQ(main_menu_entries()[1].command, MenuCommand::redo);
    EXPECT_EQ(main_menu_entries()[6].command, MenuCommand::save);
    EXPECT_EQ(main_menu_entries()[27].command, MenuCommand::open_settings);
}

// Replaces the real translation. The brackets make it visible which key was looked up, and the one
// text with an ampersand serves to check how such a character reaches the menu.
QString bracketed(std::string_view key) {
    if (key == "language_menu_close_new") return "Close & new";
    return "[" + QString::fromLatin1(key.data(), key.size()) + "]";
}

// Checks the built menu twice over, first through its actions and then with real clicks on the
// open popup, so that the disabled state is proven by behaviour as well as by the flag.
TEST(MainMenu, BuildsTranslatedEntriesWithShortcutsAndKeepsDisabledOnesDisabled) {
    QWidget window;
    window.setGeometry(20, 20, 300, 60);
    auto* button = new QPushButton("menu", &window);
    button->setGeometry(10, 10, 40, 24);
    window.show();
    // The popup position is worked out from the button's place on the screen, so the window has to
    // be up before that is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QMenu menu;
    std::vector<MenuCommand> ran;
    QFont font(QApplication::font().family());
    font.setPointSize(11);
    // PNG export is the one command reported as disabled; its neighbour "save as" stays enabled
    // and serves as the counter-check.
    const auto enabled = [](MenuCommand c) { return c != MenuCommand::export_png; };
    const auto shortcut = [](MenuCommand c) {
        // Commands other than save get an empty key sequence, and their text must then end without
        // a tab, as the check of the undo entry shows.
        return c == MenuCommand::save ? QKeySequence("Ctrl+S") : QKeySequence();
    };
    // Built twice, as after a language change: no entry doubles, disabled stays disabled.
    for (int i = 0; i < 2; ++i)
        _build_main_menu(menu, bracketed, font, [&](MenuCommand c) { ran.push_back(c); }, enabled, shortcut);

    const QList<QAction*> actions = menu.actions();
    // Fatal because the indexes below go up to 27. If the second build appended instead of
    // replacing, there would be 56 actions.
    ASSERT_EQ(actions.size(), 28);
    for (int i : {2, 13, 18, 22, 26}) EXPECT_TRUE(actions[i]->isSeparator()) << i;
    EXPECT_EQ(actions[0]->text(), "[language_menu_undo]");
    EXPECT_EQ(actions[3]->text(), "[language_menu_open_file]");
    EXPECT_EQ(actions[4]->menu(), recent_documents_menu(menu));  // the recent files, a submenu
    EXPECT_EQ(actions[5]->text(), "[language_menu_open_example]");
    // The shortcut is part of the text, after a tab, which QMenu draws in its shortcut column. The
    // expected part is also made with NativeText because its spelling differs between platforms.
    EXPECT_EQ(actions[6]->text(), "[language_menu_save]\t" + QKeySequence("Ctrl+S").toString(QKeySequence::NativeText));
    EXPECT_EQ(actions[27]->text(), "[language_menu_open_settings]");
    // iconText() is derived from the text with mnemonic marks removed. A doubled ampersand comes
    // back as a single one, whereas an undoubled one would be lost.
    EXPECT_EQ(actions[12]->iconText(), "Close & new");  // shown with its "&", not as a mnemonic
    EXPECT_FALSE(actions[8]->isEnabled());
    EXPECT_TRUE(actions[7]->isEnabled());
    EXPECT_FALSE(menu.isTearOffEnabled());
    EXPECT_EQ(menu.font().pointSize(), 11);

    _show_main_menu_popup(menu, *button);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // The popup opens at the button's lower left corner. The button sits at (10, 10) and is 24
    // high, so that is (10, 34) inside the window.
    EXPECT_EQ(menu.geometry().topLeft(), button->mapToGlobal(QPoint(0, button->height())));
    // The disabled entry is clicked first because the menu must still be open for the second
    // click; triggering an enabled entry closes it.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(actions[8]).center());
    EXPECT_TRUE(ran.empty());  // the disabled export
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(actions[7]).center());
    // One click gives exactly one call although the menu was built twice, so the first build
    // leaves no second handler behind.
    EXPECT_EQ(ran, std::vector<MenuCommand>{MenuCommand::save_as});
}

TEST(MainMenu, TheRecentFilesSubmenuListsItsPathsAndIsGreyedWithoutAny) {
    QMenu menu;
    // The command callback is empty and the other two are left out, so the menu must also build
    // without them.
    _build_main_menu(menu, bracketed, QApplication::font(), {});
    QMenu* recent = recent_documents_menu(menu);
    // Fatal because the pointer is dereferenced in the next lines.
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(recent->menuAction()->isEnabled());
    EXPECT_EQ(recent->menuAction()->text(), "[language_menu_open_recent]");

    std::vector<QString> opened;
    const auto open = [&](const QString& path) { opened.push_back(path); };
    // The second path has an umlaut, an ampersand and a deeper folder, so numbering, escaping and
    // the folder column are covered by two entries.
    _fill_recent_documents_menu(menu, {"/werk/Linie 1.qelt", "/werk/alt/Prüfen & Packen.qelt"}, open);
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_TRUE(recent->menuAction()->isEnabled());
    // The text is the position counted from 1, two spaces, the file name, a tab and the folder.
    EXPECT_EQ(recent->actions()[0]->text(), "1  Linie 1.qelt\t/werk");
    // The ampersand is doubled for display, or the menu would take it as a mnemonic.
    EXPECT_EQ(recent->actions()[1]->text(), "2  Prüfen && Packen.qelt\t/werk/alt");
    recent->actions()[1]->trigger();
    // The callback gets the path as it was passed in, with a single ampersand, and not something
    // read back from the label.
    EXPECT_EQ(opened, std::vector<QString>{"/werk/alt/Prüfen & Packen.qelt"});

    // Refilled, not added to; a rebuilt menu has one fresh, empty submenu.
    _fill_recent_documents_menu(menu, {"/werk/Linie 1.qelt"}, open);
    // Filling again reuses the same submenu, so the old pointer still serves here.
    EXPECT_EQ(recent->actions().size(), 1);
    // Rebuilding replaces the submenu. From here on the old pointer is just compared and not
    // dereferenced, and the submenu is fetched anew for every check.
    _build_main_menu(menu, bracketed, QApplication::font(), {});
    ASSERT_NE(recent_documents_menu(menu), nullptr);
    EXPECT_NE(recent_documents_menu(menu), recent);
    EXPECT_TRUE(recent_documents_menu(menu)->actions().isEmpty());
    _fill_recent_documents_menu(menu, {}, open);
    // Filling with an empty list greys the entry, just as a freshly built menu does.
    EXPECT_FALSE(recent_documents_menu(menu)->menuAction()->isEnabled());
}

// ------------------------------------------------------------- header bar

TEST(HeaderBar, FileBaseNameIsTheLastPathComponent) {
    // Slashes and backslashes both separate, whatever the platform running the test. A name
    // without a separator comes back whole, and an empty path gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/anna/Werk 3/Linie A.qelt", "Linie A.qelt"},
        {"C:\\Users\\anna\\Wertstrom.qelt", "Wertstrom.qelt"},
        {"Neuer Wertstrom.qelt", "Neuer Wertstrom.qelt"},
        {"", ""},
    };
    for (const auto& [path, base] : cases) EXPECT_EQ(file_base_name(path), base) << path;
}

// Holds the translations for the looks it creates. The translate function captures this object by
// pointer, so a Texts must outlive any header bar that uses one of its looks.
struct Texts {
    std::map<std::string, std::map<std::string, QString>> by_language = {
        {"de", {{"language_app_name", "Werkzeug"}, {"language_header_search", "Suche:"},
                {"language_header_file", "Datei:"}}},
        {"en", {{"language_app_name", "Tool"}, {"language_header_search", "Search:"},
                {"language_header_file", "File:"}}},
    };
    HeaderLook look(const std::string& language, int font_size = 10) {
        HeaderLook look;
        // The language is captured by copy, so a look stays bound to its language after the call
        // returns. The lookup uses operator[], so an unknown key gives an empty text instead of an
        // exception.
        look.translate = [this, language](std::string_view key) { return by_language[language][std::string(key)]; };
        look.font_family = QApplication::font().family();
        look.ui_font_size = font_size;
        look.palette_width = 260;
        look.language = language;
        return look;
    }
};

// Gives each icon set here its own plain colour, so that one pixel of a button tells which icon it
// shows. Green is the idle search icon and blue the running one.
HeaderIcons solid_icons() {
    HeaderIcons icons;
    const auto solid = [](const char* color) {
        QImage image(16, 16, QImage::Format_RGBA8888);
        image.fill(QColor(color));
        return image;
    };
    icons.menu = solid("#101010");
    icons.save = solid("#202020");
    icons.zoom_in = solid("#303030");
    icons.zoom_out = solid("#404040");
    icons.search_start = solid("#00ff00");
    icons.search_stop = solid("#0000ff");
    icons.align = solid("#505050");
    icons.flags = {{"de", solid("#000000")}, {"en", solid("#000080")}, {"es", solid("#ffcc00")}};
    return icons;
}

// Turns each callback into an entry in one shared list, so a test can compare which callbacks ran,
// how often and in what order. Tests that act on the bar first clear the list to drop what the
// preparation added.
class HeaderBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        callbacks_.menu = [this] { calls_.push_back("menu"); };
        callbacks_.save = [this] { calls_.push_back("save"); };
        callbacks_.align = [this] { calls_.push_back("align"); };
        callbacks_.zoom_out = [this] { calls_.push_back("zoom_out"); };
        callbacks_.zoom_in = [this] { calls_.push_back("zoom_in"); };
        callbacks_.search_toggle = [this] { calls_.push_back("search_toggle"); };
        callbacks_.search_return = [this] { calls_.push_back("search_return"); };
        callbacks_.search_escape = [this] { calls_.push_back("search_escape"); };
        // Callbacks with an argument record it after a prefix, so a wrong text or language shows
        // up in the comparison too.
        callbacks_.search_text_changed = [this](const QString& t) { calls_.push_back("text:" + t.toStdString()); };
        callbacks_.choose_language = [this](const std::string& l) { calls_.push_back("language:" + l); };
        header_ = std::make_unique<HeaderBar>(texts_.look("de"), solid_icons(), callbacks_);
        header_->resize(1600, header_->sizeHint().height());
        header_->show();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test sends clicks to
        // a window that is not shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(header_.get()));
    }

    // Reads the centre of the icon drawn at 16 × 16, the size of the test icons, well away from
    // the edges.
    static QColor icon_colour(QAbstractButton* button) {
        return button->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
    }

    Texts texts_;
    HeaderCallbacks callbacks_;
    std::vector<std::string> calls_;
    // Declared last and therefore destroyed first, while the texts and the call list that its
    // functions refer to still exist.
    std::unique_ptr<HeaderBar> header_;
};

TEST_F(HeaderBarTest, ControlsCallTheirCommands) {
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {header_->menu_button(), "menu"},       {header_->save_button(), "save"},
        {header_->align_button(), "align"},     {header_->zoom_out_button(), "zoom_out"},
        {header_->zoom_in_button(), "zoom_in"}, {header_->search_toggle(), "search_toggle"},
    };
    for (const auto& [button, name] : buttons) {
        // Cleared for every button, so the comparison below also fails when one click runs two
        // commands.
        calls_.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(calls_, std::vector<std::string>{name});
    }
    calls_.clear();
    // The letters are sent one by one, so the text callback runs twice, with "a" and then "ab".
    // Return and Escape must not add a text change of their own.
    QTest::keyClicks(header_->search_entry(), "ab");
    QTest::keyClick(header_->search_entry(), Qt::Key_Return);
    QTest::keyClick(header_->search_entry(), Qt::Key_Escape);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(calls_, (std::vector<std::string>{"text:a", "text:ab", "search_return", "search_escape"}));
}

TEST_F(HeaderBarTest, RightPartReadsInOrderWithItsGaps) {
    // Positions are taken in window coordinates because the widgets need not share a parent, and
    // x() alone is relative to the parent.
    auto left_of = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).x(); };
    auto right_of = [&](QWidget* w) { return left_of(w) + w->width(); };
    QWidget* order[] = {header_->menu_button(), header_->save_button(),    header_->align_button(),
                        header_->zoom_out_button(), header_->zoom_in_button(), header_->zoom_label(),
                        header_->language_selector()};
    // Seven widgets have six gaps, where entry i lies between widget i and its right neighbour.
    // The last one, 15, is between the zoom label and the language selector.
    const int gaps[] = {30, 30, 30, 10, 10, 15};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(left_of(order[i + 1]) - right_of(order[i]), gaps[i]) << i;
    EXPECT_EQ(header_->width() - right_of(header_->language_selector()), 10 + 5);
    // The left part takes its width from palette_width in the look, which is 260 here.
    EXPECT_EQ(header_->findChild<QFrame*>("header_left")->width(), 260);
    EXPECT_TRUE(header_->title_label()->font().bold());
    // The title is four points larger than the interface font: 10 gives 14 here, and 12 gives 16
    // in the rebuild test.
    EXPECT_EQ(header_->title_label()->font().pointSize(), 14);
    EXPECT_TRUE(header_->search_label()->font().bold());
    // The mask drops the vertical flags, so the check does not depend on how the label is aligned
    // vertically.
    EXPECT_EQ(header_->zoom_label()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_FALSE(header_->language_selector()->boxed());
}

TEST_F(HeaderBarTest, FileLabelShowsTheBaseNameOnly) {
    header_->set_file_name("/srv/werke/Halle 2/Montage.qelt");
    EXPECT_EQ(header_->file_label()->text(), "Montage.qelt");
    header_->set_file_name("");
    EXPECT_EQ(header_->file_label()->text(), "");
}

TEST_F(HeaderBarTest, RebuildInAnotherLanguageTranslatesAndKeepsZoomFileAndSearch) {
    header_->set_zoom_text("130%");
    header_->set_file_name("/tmp/Linie.qelt");
    // Typing adds four text entries to the call list, which is why it is cleared before the
    // rebuild.
    QTest::keyClicks(header_->search_entry(), "Ofen");
    header_->set_search_running(true);
    calls_.clear();

    // Language and font size change together, so both must come from the new look while the state
    // set above is carried over.
    header_->rebuild(texts_.look("en", 12));

    EXPECT_TRUE(calls_.empty());  // rebuilding is no change of the search text
    EXPECT_EQ(header_->title_label()->text(), "Tool");
    EXPECT_EQ(header_->search_label()->text(), "Search:");
    EXPECT_EQ(header_->file_caption()->text(), "File:");
    EXPECT_EQ(header_->title_label()->font().pointSize(), 16);
    EXPECT_EQ(header_->zoom_label()->text(), "130%");
    EXPECT_EQ(header_->file_label()->text(), "Linie.qelt");
    EXPECT_EQ(header_->search_entry()->text(), "Ofen");
    EXPECT_EQ(header_->language_selector()->language(), "en");
    // Blue is the running icon, so the search state survives the rebuild as well.
    EXPECT_EQ(icon_colour(header_->search_toggle()), QColor("#0000ff"));
    // A second line edit would mean that the old controls are still in the bar. No events are
    // processed in between, so they must be gone as soon as rebuild() returns.
    EXPECT_EQ(header_->findChildren<QLineEdit*>().size(), 1);

    // The entry is fetched again after the rebuild. Backspace removes the last letter of "Ofen",
    // which also shows that the cursor stands at the end of the restored text.
    QTest::keyClick(header_->search_entry(), Qt::Key_Backspace);
    EXPECT_EQ(calls_, std::vector<std::string>{"text:Ofe"});  // one notification, not one per build
}

TEST_F(HeaderBarTest, SearchStateSwitchesIconAndTextColour) {
    // The pointer can be kept for the whole test because nothing here rebuilds the bar.
    QLineEdit* entry = header_->search_entry();
    EXPECT_EQ(icon_colour(header_->search_toggle()), QColor("#00ff00"));
    EXPECT_EQ(entry->palette().color(QPalette::Text), QColor("#000000"));
    header_->set_search_running(true);
    EXPECT_EQ(icon_colour(header_->search_toggle()), QColor("#0000ff"));
    EXPECT_EQ(entry->palette().color(QPalette::Text), QColor("#FF0000"));
    header_->set_search_running(false);
    EXPECT_EQ(icon_colour(header_->search_toggle()), QColor("#00ff00"));
    EXPECT_EQ(entry->palette().color(QPalette::Text), QColor("#000000"));
}

TEST_F(HeaderBarTest, ChoosingAFlagCallsTheLanguageSetterWhenIdle) {
    FlagSelector* selector = header_->language_selector();
    // The click goes to the native window instead of the widget, so Qt finds the receiver itself
    // as with a real mouse. The position therefore has to be in window coordinates.
    QTest::mouseClick(selector->window()->windowHandle(), Qt::LeftButton, {},
                      selector->mapTo(selector->window(), selector->rect().center()));
    ASSERT_NE(selector->open_list(), nullptr);
    FlagList* list = selector->open_list();
    // The rows follow the order de, en, es, so index 2 is the Spanish flag.
    QLabel* row_es = list->rows()[2];
    QTest::mouseClick(list, Qt::LeftButton, {}, row_es->mapTo(list, row_es->rect().center()));
    // The choice is queued and not reported from inside the click. The callback runs once events
    // are processed, when the list has finished handling the mouse.
    EXPECT_TRUE(calls_.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls_, std::vector<std::string>{"language:es"});
}

TEST_F(HeaderBarTest, RebuildWithTheFlagListOpenClosesItAndFreesTheInput) {
    header_->language_selector()->show_list();
    // Confirms that the open list holds the mouse; without this the checks after the rebuild would
    // pass without proving anything.
    ASSERT_NE(QWidget::mouseGrabber(), nullptr);
    header_->rebuild(texts_.look("en"));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(header_->window()->findChildren<FlagList*>().size(), 0);
    QTest::mouseClick(header_->save_button(), Qt::LeftButton);
    // The click reaches the new save button, and the list has no language entry, so closing it
    // this way does not count as a choice.
    EXPECT_EQ(calls_, std::vector<std::string>{"save"});
}

}  // namespace
}  // namespace zv
