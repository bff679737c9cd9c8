#pragma once
// The text fields dialog: every box type's fields at once, built in or added,
// with their names, whether they belong to the user and/or to the diagram,
// their visibility rule, one rule for all, and their order, changed by
// dragging a row's handle. It edits a copy of the dialog model and hands it
// back on OK; what OK does with it is the caller's.

#include "textfields/field_dialog_model.h"
#include "textfields/formulas.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;

namespace zv {

struct TextfieldsDialogLook {
    TranslateFunction translate;
    FieldLabelFunction field_label;
    // Box type -> fill colour in the colour mode in force; "#ffffff" where missing.
    std::map<std::string, QString, std::less<>> type_colors;
    QImage move_icon;  // "Icon_MoveRow_64x64.png"; a drawn arrow where it is null
};

class TextfieldsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int AUTOSCROLL_MARGIN = 24;
    static constexpr int AUTOSCROLL_INTERVAL_MS = 60;
    static constexpr int ENTRY_WIDTH_CHARS = 42;
    static constexpr int DIALOG_HEIGHT = 620;
    static constexpr int BUTTON_WIDTH_CHARS = 14;
    static constexpr int COLUMN_COUNT = 11;

    // The widgets of one row, rebuilt with the content.
    struct RowWidgets {
        std::string box_type;
        std::string field_id;
        QLineEdit* entry = nullptr;
        QCheckBox* user = nullptr;   // none for built-in rows
        QCheckBox* state = nullptr;  // none for built-in rows
        std::array<QRadioButton*, 4> rules{};  // none for the first row
        QButtonGroup* rule_group = nullptr;
        QLabel* handle = nullptr;  // movable rows only
        std::vector<std::pair<QWidget*, int>> cells;  // widget and its column
        int grid_row = 0;
    };

    TextfieldsDialog(QWidget* parent, TextfieldDialogModel model, TextfieldsDialogLook look, QPoint pointer);

    // The edited model; after OK the one to apply.
    const TextfieldDialogModel& model() const { return model_; }

    // The rows of a type in display order.
    const std::vector<RowWidgets>& row_widgets(std::string_view box_type) const;
    QPushButton* add_button(std::string_view box_type) const;
    QRadioButton* overall_button(std::string_view rule) const;
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    QScrollArea* scroll_area() const { return scroll_; }
    // The message line under the rows; empty while nothing was refused.
    QLabel* message_label() const { return message_; }
    bool drag_running() const { return drag_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct DragState {
        std::string box_type;
        QLabel* handle = nullptr;
        std::vector<std::size_t> order;  // order[p]: the row (before the drag) now at position p
        std::size_t position = 0;        // where the dragged row is now
        std::size_t low = 0, high = 0;   // the positions it may take
        std::vector<int> grid_rows;      // grid row of each position before the drag
        std::array<QFrame*, 4> lines{};
        QPoint last_global;
    };

    void rebuild_content();
    void sync_model_from_widgets();
    void update_overall_choice();
    void choose_overall_rule(std::string_view rule);
    void add_field(const std::string& box_type);
    // OK: refused, the dialog staying open, while an added field has no name,
    // a name is longer than MAX_TEXT_BYTES or two fields of a type share one.
    void confirm();
    // OK refused while two fields of one type share a name: says which, and
    // puts the focus into an entry of the pair that can be renamed.
    bool refuse_duplicate_name();
    void show_message(std::string_view text_key);

    void begin_drag(QLabel* handle, QPoint global);
    void drag_to(QPoint global);
    void end_drag(bool keep_order);
    void autoscroll_tick();
    void place_drag_frame();
    void put_row_at_grid_row(const RowWidgets& row, int grid_row);
    int middle_of_field_cell(const RowWidgets& row) const;
    const RowWidgets* row_of_handle(const QLabel* handle) const;

    TextfieldDialogModel model_;
    TextfieldsDialogLook look_;
    std::array<int, COLUMN_COUNT> column_widths_{};
    std::map<std::string, std::vector<RowWidgets>, std::less<>> rows_;
    std::map<std::string, QPushButton*, std::less<>> add_buttons_;
    std::vector<std::pair<std::string, QRadioButton*>> overall_buttons_;
    std::string overall_rule_;
    // Fields added while the dialog is open: their names must not be empty on OK.
    std::vector<std::pair<std::string, std::string>> added_fields_;
    std::optional<std::pair<std::string, std::string>> pending_focus_;
    std::optional<DragState> drag_;

    QScrollArea* scroll_ = nullptr;
    QWidget* rows_widget_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* autoscroll_ = nullptr;
};

// Runs the dialog modally; the edited model after OK, nothing after Cancel or
// closing the window.
std::optional<TextfieldDialogModel> run_textfields_dialog(QWidget* parent, TextfieldDialogModel model,
                                                          TextfieldsDialogLook look, QPoint pointer);

}  // namespace zv
