#pragma once

// The grammar of the formula language, evaluated while it is parsed:
//
//   expression = term { ("+" | "-") term }
//   term       = factor { ("*" | "/") factor }
//   factor     = "+" factor | "-" factor | number | "(" expression ")"
//   number     = digits [ "." [ digits ] ] | "." digits
//
// Spaces may stand between tokens. The input uses "." as its only decimal
// point; mapping "," to "." is the caller's business.

#include "textfields/formulas.h"

#include <string_view>

namespace zv {

struct ParsedFormula {
    enum class Outcome { number, division_by_zero, syntax_error };
    Outcome outcome = Outcome::syntax_error;
    Number number;  // meaningful only with Outcome::number
};

// Parses and evaluates a whole expression. A syntax error anywhere wins over
// a division by zero, which wins over the number.
ParsedFormula parse_formula_expression(std::string_view expression);

}  // namespace zv
