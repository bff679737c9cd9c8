#pragma once
// The header bar across the top of the main window: the application name,
// the search field, the file name and the most used commands.

#include "app/header_icons.h"

#include <QAbstractButton>
#include <QFrame>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QToolButton;

namespace zv {

class FlagSelector;

// What the header's texts and sizes depend on; a change of any of them means
// a rebuild.
struct HeaderLook {
    std::function<QString(std::string_view key)> translate;
    QString font_family;
    int ui_font_size = 10;
    int palette_width = 260;  // the left part is exactly as wide as the palette
    std::string language = "de";
};

// What the controls call. Cancelling an armed palette insert before a command
// is the caller's part of each callback.
struct HeaderCallbacks {
    std::function<void()> menu, save, align, zoom_out, zoom_in;
    std::function<void()> search_toggle, search_return, search_escape;
    std::function<void(const QString& text)> search_text_changed;
    std::function<void(const std::string& language)> choose_language;  // runs once the event loop is idle
};

// The base name (last path component) of a file name, "/" or "\" separated.
QString file_base_name(const QString& file_name);

class HeaderBar : public QFrame {
    Q_OBJECT
public:
    HeaderBar(const HeaderLook& look, const HeaderIcons& icons, HeaderCallbacks callbacks,
              QWidget* parent = nullptr);

    // Builds the controls anew (after a change of language or font size).
    // File name, zoom text, search text and search state stay; the getters
    // answer the new widgets. Not to be called from a header control's own
    // event handler (the language choice is deferred for that reason).
    void rebuild(const HeaderLook& look);

    void set_file_name(const QString& current_filename);  // shows the base name only
    void set_zoom_text(const QString& text);
    // The pause icon and red search text while a search runs, else play and black.
    void set_search_running(bool running);
    void set_language(const std::string& language);  // shows the flag, calls nothing

    QLineEdit* search_entry() const { return search_entry_; }
    QAbstractButton* search_toggle() const;
    QLabel* title_label() const { return title_; }
    QLabel* search_label() const { return search_label_; }
    QLabel* file_caption() const { return file_caption_; }
    QLabel* file_label() const { return file_label_; }
    QLabel* zoom_label() const { return zoom_label_; }
    QAbstractButton* menu_button() const;  // the main menu opens below it
    QAbstractButton* save_button() const;
    QAbstractButton* align_button() const;
    QAbstractButton* zoom_in_button() const;
    QAbstractButton* zoom_out_button() const;
    FlagSelector* language_selector() const { return language_selector_; }
    bool search_running() const { return search_running_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QToolButton* icon_button(const QImage& icon, const char* object_name, const std::function<void()>& callback,
                             QWidget* parent);

    HeaderLook look_;
    HeaderIcons icons_;
    HeaderCallbacks callbacks_;
    QString file_name_;
    QString zoom_text_ = QStringLiteral("100%");
    QString search_text_;
    bool search_running_ = false;

    QWidget* body_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* search_label_ = nullptr;
    QLineEdit* search_entry_ = nullptr;
    QToolButton* search_toggle_ = nullptr;
    QLabel* file_caption_ = nullptr;
    QLabel* file_label_ = nullptr;
    QToolButton* menu_button_ = nullptr;
    QToolButton* save_button_ = nullptr;
    QToolButton* align_button_ = nullptr;
    QToolButton* zoom_out_button_ = nullptr;
    QToolButton* zoom_in_button_ = nullptr;
    QLabel* zoom_label_ = nullptr;
    FlagSelector* language_selector_ = nullptr;
};

}  // namespace zv
