#include "elements/symbol_dialog.h"

#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>

namespace zv {
namespace {

// Every catalogue key with a master of its own colour, as a full load gives.
class SymbolDialogTest : public testing::Test {
protected:
    SymbolDialogTest() {
        int n = 0;
        for (const SymbolEntry& entry : symbol_catalogue()) {
            QImage master(256, 256, QImage::Format_RGBA8888);
            const QColor colour = QColor::fromHsv((n++ * 37) % 360, 200, 220);
            master.fill(colour);
            colours_[entry.key.toStdString()] = colour;
            images_.connector_symbol_master[entry.key.toStdString()] = master;
            images_.connector_symbol_images[entry.key.toStdString()];
        }
    }

    std::vector<std::string> keys(ElementKind kind, const char* type) const {
        return keys_with_master_image(images_, symbol_keys_for_element_type(kind, type));
    }

    // Button counts per row, in button order: a button starts a new row when
    // its middle lies clearly below the one before (a flatter button sits
    // centred in its row, a pixel off when the heights differ by an odd amount).
    static std::vector<int> row_sizes(const SymbolDialog& dialog) {
        std::vector<int> sizes;
        int last_middle = 0;
        for (const QToolButton* button : dialog.buttons()) {
            const int middle = button->geometry().center().y();
            if (sizes.empty() || middle > last_middle + 10) {
                sizes.push_back(0);
                last_middle = middle;
            }
            ++sizes.back();
        }
        return sizes;
    }

    static std::vector<std::string> names(const SymbolDialog& dialog) {
        std::vector<std::string> result;
        for (const QToolButton* button : dialog.buttons()) result.push_back(button->objectName().toStdString());
        return result;
    }

    QWidget parent_;
    SymbolImages images_;
    std::map<std::string, QColor> colours_;
};

TEST_F(SymbolDialogTest, MaterialConnectorOffersNineteenButtonsFivePerRow) {
    const std::vector<std::string> offered = keys(ElementKind::connector, "push_material_connector");
    SymbolDialog dialog(&parent_, "Symbol wählen", QPoint(300, 200), offered, images_);
    dialog.show();
    ASSERT_EQ(dialog.buttons().size(), 19u);
    EXPECT_EQ(names(dialog), offered);
    EXPECT_EQ(row_sizes(dialog), (std::vector<int>{5, 5, 5, 4}));

    // Left to right, then the next row; 4 px at the edge, 4 + 4 between buttons.
    const QRect first = dialog.buttons()[0]->geometry();
    const QRect second = dialog.buttons()[1]->geometry();
    const QRect sixth = dialog.buttons()[5]->geometry();
    EXPECT_EQ(first.topLeft(), QPoint(4, 4));
    EXPECT_EQ(second.left() - first.right() - 1, 8);
    EXPECT_EQ(second.top(), first.top());
    EXPECT_EQ(sixth.left(), first.left());
    EXPECT_EQ(sixth.top() - first.bottom() - 1, 8);
    const QRect last = dialog.buttons()[18]->geometry();
    EXPECT_EQ(dialog.width() - last.right() - 1, 4 + first.width() + 8);  // the empty fifth place of the last row
    EXPECT_EQ(dialog.height() - last.bottom() - 1, 4);

    // Each button shows its own symbol, 64 wide.
    for (const QToolButton* button : dialog.buttons()) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->iconSize(), QSize(64, 64));
        const QImage shown = button->icon().pixmap(QSize(64, 64)).toImage();
        EXPECT_EQ(shown.pixelColor(32, 32).rgb(), colours_.at(button->objectName().toStdString()).rgb());
    }
    EXPECT_EQ(dialog.windowTitle(), "Symbol wählen");
    EXPECT_EQ(dialog.parentWidget(), &parent_);
    EXPECT_TRUE(dialog.isWindow());
    EXPECT_EQ(dialog.pos(), QPoint(300, 200));
}

// Opened at the pointer near the screen's lower right corner, the dialog
// moves just enough to show every button; elsewhere it stays where it opened.
TEST_F(SymbolDialogTest, NearTheScreensEdgeItMovesOntoTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::vector<std::string> offered = keys(ElementKind::connector, "push_material_connector");
    SymbolDialog dialog(&parent_, "", area.bottomRight() - QPoint(10, 10), offered, images_);
    dialog.show();
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();
    EXPECT_EQ(dialog.frameGeometry().right(), area.right());  // moved no further than needed

    SymbolDialog beyond(&parent_, "", area.topLeft() - QPoint(50, 50), offered, images_);
    beyond.show();
    EXPECT_EQ(beyond.pos(), area.topLeft());
}

TEST_F(SymbolDialogTest, InformationRhombOffersFiveButtonsInOneRow) {
    SymbolDialog dialog(&parent_, "", QPoint(), keys(ElementKind::rhomb, "rhomb_information"), images_);
    dialog.show();
    EXPECT_EQ(names(dialog), (std::vector<std::string>{"unklar_gelb", "rhomb_information_00", "rhomb_information_01",
                                                       "rhomb_information_02", "rhomb_information_03"}));
    EXPECT_EQ(row_sizes(dialog), (std::vector<int>{5}));
}

TEST_F(SymbolDialogTest, KeyWithoutPreviewLeavesNoGap) {
    images_.connector_symbol_master["push_material_01"] = QImage();  // no preview can be made of it
    // A master half as high gives a preview half as high.
    QImage flat(256, 128, QImage::Format_RGBA8888);
    flat.fill(Qt::black);
    images_.connector_symbol_master["push_material_02"] = flat;
    SymbolDialog dialog(&parent_, "", QPoint(), keys(ElementKind::connector, "push_material_connector"), images_);
    dialog.show();
    ASSERT_EQ(dialog.buttons().size(), 18u);
    EXPECT_EQ(dialog.buttons()[2]->objectName(), "push_material_02");
    EXPECT_EQ(dialog.buttons()[2]->iconSize(), QSize(64, 32));
    EXPECT_EQ(dialog.buttons()[1]->geometry().right() + 9, dialog.buttons()[2]->geometry().left());
    EXPECT_EQ(row_sizes(dialog), (std::vector<int>{5, 5, 5, 3}));
}

TEST_F(SymbolDialogTest, PressingAButtonAnswersItsKeyModally) {
    bool was_modal = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<SymbolDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        was_modal = dialog->isModal();
        dialog->findChild<QToolButton*>("pull_info_11")->click();
    });
    const std::optional<std::string> chosen =
        choose_symbol(&parent_, "Symbol", QPoint(10, 10), keys(ElementKind::connector, "pull_info_connector"), images_);
    EXPECT_EQ(chosen, "pull_info_11");
    EXPECT_TRUE(was_modal);
}

TEST_F(SymbolDialogTest, ClosingOtherwiseAnswersNothing) {
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->close();
    });
    EXPECT_EQ(choose_symbol(&parent_, "", QPoint(), keys(ElementKind::connector, "box_connector"), images_),
              std::nullopt);
}

TEST_F(SymbolDialogTest, NoDialogWhenNoKeyHasAnImage) {
    images_.connector_symbol_master.erase("unklar_grau");
    images_.connector_symbol_master.erase("verbinder");
    // Should a dialog open after all, close it so the test fails instead of hanging.
    bool opened = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = true;
            dialog->close();
        }
    });
    guard.start(0);
    EXPECT_EQ(choose_symbol(&parent_, "", QPoint(), {"unklar_grau", "verbinder"}, images_), std::nullopt);
    EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace zv
