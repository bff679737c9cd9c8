#pragma once

// Numbers and formulas in text values. A value that begins with "=" is a small
// arithmetic formula (numbers, signs, + - * /, parentheses); it is stored as
// typed and shown as its result. The formula text is parsed by a small grammar
// and never run as code.

#include "textfields/formula_big_integer.h"

#include <QChar>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <variant>

namespace zv {

// A number of the formula language: an exact integer of any size (no 64-bit
// overflow), or a double once a decimal number or a division takes part.
using Number = std::variant<BigInteger, double>;

double to_double(const Number& number);

// Translation key of the text shown for a rejected or malformed formula.
inline constexpr std::string_view FORMULA_ERROR_KEY = "language_formula_error";
// The result of a formula that divides by zero anywhere, in every language.
inline constexpr char16_t DIVISION_BY_ZERO_TEXT[] = u"#DIV/0!";
// Expressions longer than this (after trimming and the "=") are rejected.
inline constexpr int MAX_FORMULA_LENGTH = 200;

// Looks up a translation key in the language in force (the application's
// `_translate`). Called only when the error text is needed.
using TranslateFunction = std::function<QString(std::string_view key)>;

struct FormulaResult {
    // The computed number; empty when the result is a text.
    std::optional<Number> number;
    // When there is no number: DIVISION_BY_ZERO_TEXT or the error text.
    QString text;
    bool division_by_zero = false;
    // ',' or '.' when the expression used one and the result is a number.
    std::optional<QChar> decimal_separator;
};

// Evaluates a formula text; a leading "=" (after trimming) is optional.
// Never throws: every malformed expression gives the translated error text.
FormulaResult _evaluate_formula(const QString& text, const TranslateFunction& translate);

// The text to show for a stored value: the value itself unless its very first
// character is "=", else the formula's result rounded to 4 decimals. A result
// whose expression had no separator uses "." when `language` is "en" and ","
// otherwise.
QString _get_formula_display_text(const QString& value, const QString& language,
                                  const TranslateFunction& translate);

// A plain numeric text as the workbook export writes it as a number: an
// integer without separator, a double with "." or ","; nothing for any other
// text, including 1.234 (the point could separate thousands).
std::optional<Number> _parse_number(const QString& value);

}  // namespace zv
