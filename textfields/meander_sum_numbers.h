#pragma once
// The number rules of meander sums: how a shown text reads as a number and
// how the computed values are written. Pure, no canvas.

#include <QString>

#include <optional>

namespace zv {

// The text with surrounding white space removed and every comma read as a
// point, as a floating-point number (optional sign, digits, optional
// fraction, optional exponent). Empty texts, "???" and anything that does not
// read completely give nothing, and so does a value too large to be finite.
std::optional<double> read_meander_sum_number(const QString& text);

// Exactly one decimal, the point written as a comma: 7,5 and 12,0.
QString format_meander_sum_value(double value);

// The general format of the total: at most 6 significant digits, trailing
// zeros removed, exponent notation for very large or small values, a point
// as separator: 12.5, 100, 1.23457e+06.
QString format_meander_sum_total(double value);

// A share in per cent with one decimal and a comma: 62,5%.
QString format_meander_sum_share(double percent);

}  // namespace zv
