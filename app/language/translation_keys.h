#pragma once
// Every translation key the program looks up: the fixed keys and the keys it
// composes at run time from the palette types, marker types, built-in field
// ids and symbol numbers, each taken from its own table.

#include <QString>
#include <QStringList>

#include <span>
#include <string_view>

namespace zv::language {

QString field_label_key(const QString& box_type, const QString& field_id);
QString palette_button_key(const QString& element_type);
QString marker_letter_key(const QString& marker_type);

// All keys, fixed ones first, then the composed families; each key once.
QStringList all_translation_keys();

}  // namespace zv::language
