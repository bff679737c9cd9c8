#pragma once
// The element palette: a scrollable column of framed buttons, one per palette
// type, in six labelled sections, at the left of the main window.

#include "core/constants.h"
#include "elements/palette_types.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QScrollArea;

namespace zv {

// Palette width in pixels for a font size and language, scroll bar included.
int _get_element_column_width(int ui_font_size, std::string_view language);

// One framed button: a border frame whose background shows as a one-pixel
// outline around a flat label button. It carries its palette type.
class PaletteButton : public QFrame {
    Q_OBJECT
public:
    using PressHandler = std::function<void(PaletteButton* button, QPoint screen_pos)>;
    PaletteButton(const QString& text, const QString& color, std::string element_type, const QString& font_family,
                  int font_size, PressHandler on_press, QWidget* parent);

    const std::string& element_type() const { return element_type_; }
    QString text() const;
    QColor face_color() const;
    QColor border_color() const;
    void set_border_color(const QColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string element_type_;
    QLabel* label_;
    PressHandler on_press_;
};

struct PaletteLook {
    std::function<QString(std::string_view key)> translate;
    std::function<QString(std::string_view type, const char* color)> button_color;  // resolved fill
    QString font_family;
    int font_size = 10;
};

// The palette frame: fixed width, rebuilt on every language, font-size or
// colour-mode change.
class ElementPalette : public QFrame {
    Q_OBJECT
public:
    explicit ElementPalette(QWidget* parent = nullptr);

    void _build_element_column(const PaletteLook& look, const PaletteButton::PressHandler& on_press);
    const std::vector<PaletteButton*>& buttons() const { return buttons_; }
    PaletteButton* button_for(std::string_view element_type) const;
    QScrollArea* scroll_area() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* scroll_ = nullptr;
    std::vector<PaletteButton*> buttons_;
};

}  // namespace zv
