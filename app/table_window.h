#pragma once
// The table window: every text-field table of the diagram one below the other
// in a scrollable top-level window. A double-click on a row opens the
// element's editor; afterwards the window refills its tables.

#include "export/textfield_tables.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QScrollArea;
class QTableWidget;

namespace zv {

// A cell's text wrapped into lines of at most `width` characters: line breaks
// and tabs count as blanks, lines break at blanks and after a hyphen inside a
// word, a longer word is split; blanks at the line ends are dropped.
QString _wrap_cell_text(const QString& text, int width = 35);

struct TableWindowLook {
    std::function<QString(std::string_view key)> translate;
    QString language = QStringLiteral("de");  // decides the decimal separator of formula results
    QString font_family;
    int font_size = 10;
};

class TableWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the element's editor at a screen position and returns when it has
    // closed. Called with the table key and the element number.
    using OpenEditor = std::function<void(const std::string& table_key, int element_id, QPoint screen_pos)>;

    // `ctx` gives the titles, colours and wide columns of the tables; it is
    // read only here. `build_tables` builds the table set, now and after
    // every edit made from the window.
    TableWindow(const TableContext& ctx, TableWindowLook look, std::function<TableSet()> build_tables,
                OpenEditor open_editor, QWidget* parent = nullptr);

    struct Section {
        std::string key;
        QLabel* heading = nullptr;
        QTableWidget* table = nullptr;
        QString title;
    };
    const std::vector<Section>& sections() const { return sections_; }
    QLabel* hint() const { return hint_; }
    QScrollArea* scroll_area() const { return scroll_; }

    // Builds the table set again and refills every table shown.
    void refresh_tables();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void add_section(const TextfieldTable& table, const QString& title, const QString& color,
                     const std::set<QString>& wide_titles);
    void fill_rows(Section& section, const std::vector<TableRow>& rows);
    QString heading_text(const Section& section, int count) const;
    bool scroll_by_wheel(QObject* watched, QEvent* event);
    bool open_editor_for_row(QTableWidget* table, QPoint local, QPoint global);

    TableWindowLook look_;
    std::function<TableSet()> build_tables_;
    OpenEditor open_editor_;
    QLabel* hint_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    std::vector<Section> sections_;
    int wheel_remainder_vertical_ = 0;
    int wheel_remainder_horizontal_ = 0;
};

}  // namespace zv
