#pragma once

// The symbol tables of the symbol overview document, generated from the
// catalogue: every picture with its translated name.

#include "elements/symbol_catalogue.h"
#include "tools/resource_images/translation_table.h"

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

}  // namespace zv::resources
