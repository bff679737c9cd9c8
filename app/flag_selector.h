#pragma once
// The language selector: a flag with a drop-down arrow that opens a list of
// the three flags. Used in the header bar and in the settings dialog.

#include <QFrame>
#include <QImage>
#include <QPointer>

#include <functional>
#include <map>
#include <string>

class QLabel;

namespace zv {

inline constexpr const char* FLAG_SELECTOR_BORDER = "#7a7a7a";
inline constexpr const char* FLAG_SELECTOR_HOVER = "#cce8ff";
inline const char* const FLAG_LANGUAGES[] = {"de", "en", "es"};

class FlagSelector;

// The open list: an undecorated top-level window with one row per language.
// While open it holds the mouse and keyboard grab of the program.
class FlagList : public QFrame {
    Q_OBJECT
public:
    FlagList(FlagSelector& selector, QWidget* window);
    ~FlagList() override;

    // The row widgets in the order "de", "en", "es".
    const std::vector<QLabel*>& rows() const { return rows_; }
    // Releases the grab, gives it back to its former holder and goes away.
    void close_list();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int row_at(QPoint global) const;
    void set_hover(int row);

    FlagSelector& selector_;
    std::vector<QLabel*> rows_;
    int hover_ = -1;
    bool closed_ = false;
    // Who held the input before the list took it: an explicit grab, or the
    // modal dialog that blocks the rest of the program.
    QPointer<QWidget> previous_mouse_grabber_;
    QPointer<QWidget> previous_keyboard_grabber_;
    QPointer<QWidget> previous_modal_;
};

class FlagSelector : public QFrame {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const std::string& language)>;
    FlagSelector(const std::map<std::string, QImage>& flags, const std::string& initial_language, OnSelect on_select,
                 bool boxed, QWidget* parent = nullptr);
    ~FlagSelector() override;

    const std::string& language() const { return language_; }
    void set_language(const std::string& language);  // shows the flag; calls nothing
    bool boxed() const { return boxed_; }
    FlagList* open_list() const { return list_; }
    void show_list();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class FlagList;
    QImage flag_of(const std::string& language) const;
    void choose(const std::string& language);

    std::map<std::string, QImage> flags_;
    std::string language_;
    OnSelect on_select_;
    bool boxed_;
    QLabel* flag_label_ = nullptr;
    QPointer<FlagList> list_;
};

// The selector, showing `initial_language` (the German flag for a code
// without a flag). Choosing a flag shows it and calls `on_select` once the
// event loop is idle, also for the flag already shown.
FlagSelector* _create_flag_selector(QWidget* parent, const std::string& initial_language,
                                    FlagSelector::OnSelect on_select, const std::map<std::string, QImage>& flags,
                                    bool boxed = true);

}  // namespace zv
