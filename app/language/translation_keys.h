#pragma once
// Every translation key the program looks up: the fixed keys and the keys it
// composes at run time from type names, field ids and symbol numbers.

#include <QString>
#include <QStringList>

#include <span>
#include <string_view>

namespace zv::language {

// A built-in box field, named the way the field definitions name it.
struct BuiltinField {
    std::string_view box_type;
    std::string_view field_id;
};

// The built-in fields in table order. Kept here so that the key list does not
// depend on the field definitions module; the two must list the same fields.
std::span<const BuiltinField> builtin_fields();

// The 27 element types of the palette, top to bottom.
std::span<const std::string_view> palette_element_types();

// The five marker types; nodes carry no letter.
std::span<const std::string_view> marker_types();

QString field_label_key(const QString& box_type, const QString& field_id);
QString palette_button_key(const QString& element_type);
QString marker_letter_key(const QString& marker_type);

// All keys, fixed ones first, then the composed families; each key once.
QStringList all_translation_keys();

}  // namespace zv::language
