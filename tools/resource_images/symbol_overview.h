#pragma once

// The symbol tables of the symbol overview document, generated from the
// catalogue: every picture with its translated name.

#include "elements/symbol_catalogue.h"
#include "tools/resource_images/translation_table.h"

#include <QImage>
#include <QString>
#include <QTextCursor>

namespace zv::resources {

// The name the program shows for a symbol key in its tables; the box
// connector's own symbol is named after the box connector.
QString symbol_display_name(const SymbolEntry& entry, const QString& language, const TranslationTable& translations);

// Inserts the table of one group at the cursor: "general" (the unclear
// symbols and the box connector's) or a family key such as "push_material".
// False for an unknown group.
bool insert_symbol_table(QTextCursor& cursor, const QString& group, const QString& language,
                         const TranslationTable& translations);

// The width a symbol is shown at on the drawing surface at 100 % zoom and
// the default circle size: a flow's circle of radius 25 holds it 45 wide,
// which the image cache takes down to 44; the box connector's circle of
// radius 15 and a rhomb of half diagonal 40 likewise.
int shown_symbol_width(const SymbolEntry& entry);

// `symbol` scaled smoothly to `width` pixels square, as the program scales it.
QImage symbol_at_width(const QImage& symbol, int width);

// A contact sheet of every symbol of one language and colour mode as the
// drawing surface shows it, in its connector circle or rhomb, at the width
// of a 1× screen and beside it at twice that for a 2× screen, each with its
// number and name. For looking at the pictures as the user meets them.
QImage render_symbol_sheet(const QString& language, ColorMode mode);

}  // namespace zv::resources
