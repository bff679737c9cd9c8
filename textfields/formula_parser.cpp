#include "textfields/formula_parser.h"

#include <charconv>
#include <string>
#include <type_traits>

namespace zv {

namespace {

// Deeper than any expression of MAX_FORMULA_LENGTH characters can nest (each
// level takes at least one character); it keeps the recursion bounded even if
// the parser is handed a longer text.
constexpr int MAX_NESTING_DEPTH = 256;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_zero(const Number& number)
{
    return std::visit([](const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, double>) {
            return value == 0.0;
        } else {
            return value.is_zero();
        }
    }, number);
}

// Integers stay exact under "+", "-" and "*"; a double on either side makes
// the result a double.
template <typename Operation>
Number combine(const Number& a, const Number& b, Operation operation)
{
    const auto* exact_a = std::get_if<BigInteger>(&a);
    const auto* exact_b = std::get_if<BigInteger>(&b);
    if (exact_a && exact_b) {
        return operation(*exact_a, *exact_b);
    }
    return operation(to_double(a), to_double(b));
}

class FormulaParser {
public:
    explicit FormulaParser(std::string_view text) : text_(text) {}

    ParsedFormula parse()
    {
        ParsedFormula result;
        std::optional<Number> value = expression();
        skip_spaces();
        if (!value || position_ != text_.size()) {
            return result;
        }
        if (divided_by_zero_) {
            result.outcome = ParsedFormula::Outcome::division_by_zero;
            return result;
        }
        result.outcome = ParsedFormula::Outcome::number;
        result.number = std::move(*value);
        return result;
    }

private:
    std::optional<Number> expression()
    {
        std::optional<Number> value = term();
        while (value) {
            const char op = peek();
            if (op != '+' && op != '-') {
                break;
            }
            ++position_;
            const std::optional<Number> right = term();
            if (!right) {
                return std::nullopt;
            }
            value = op == '+' ? combine(*value, *right, [](auto x, auto y) { return x + y; })
                              : combine(*value, *right, [](auto x, auto y) { return x - y; });
        }
        return value;
    }

    std::optional<Number> term()
    {
        std::optional<Number> value = factor();
        while (value) {
            const char op = peek();
            if (op != '*' && op != '/') {
                break;
            }
            ++position_;
            const std::optional<Number> right = factor();
            if (!right) {
                return std::nullopt;
            }
            value = op == '*' ? combine(*value, *right, [](auto x, auto y) { return x * y; })
                              : divide(*value, *right);
        }
        return value;
    }

    std::optional<Number> factor()
    {
        if (depth_ >= MAX_NESTING_DEPTH) {
            return std::nullopt;
        }
        ++depth_;
        std::optional<Number> value = signed_or_grouped_or_number();
        --depth_;
        return value;
    }

    std::optional<Number> signed_or_grouped_or_number()
    {
        const char c = peek();
        if (c == '+' || c == '-') {
            ++position_;
            std::optional<Number> operand = factor();
            if (operand && c == '-') {
                operand = std::visit([](const auto& v) { return Number{-v}; }, *operand);
            }
            return operand;
        }
        if (c == '(') {
            ++position_;
            std::optional<Number> inner = expression();
            if (!inner || peek() != ')') {
                return std::nullopt;
            }
            ++position_;
            return inner;
        }
        return number();
    }

    std::optional<Number> number()
    {
        skip_spaces();
        const std::string_view integer_digits = take_digits();
        if (position_ >= text_.size() || text_[position_] != '.') {
            if (integer_digits.empty()) {
                return std::nullopt;
            }
            // 007 is not a number, but 0 and 00 are.
            if (integer_digits.size() > 1 && integer_digits.front() == '0' &&
                integer_digits.find_first_not_of('0') != std::string_view::npos) {
                return std::nullopt;
            }
            return Number{*BigInteger::from_digits(integer_digits)};
        }
        ++position_;  // the point
        const std::string_view fraction_digits = take_digits();
        if (integer_digits.empty() && fraction_digits.empty()) {
            return std::nullopt;
        }
        // "1." and ".5" are numbers; complete them so any reader accepts them.
        const std::string literal = std::string(integer_digits.empty() ? "0" : integer_digits) +
                                    "." +
                                    std::string(fraction_digits.empty() ? "0" : fraction_digits);
        double value = 0.0;
        std::from_chars(literal.data(), literal.data() + literal.size(), value);
        return Number{value};
    }

    // "/" always divides as doubles. Integers beyond 2^53 are rounded to a
    // double before dividing, which may differ in the last bit from rounding
    // the exact quotient; shown results have 4 decimals, so it never shows.
    // A division by zero is remembered and the parse goes on, since a later
    // syntax error still makes the whole text an error.
    Number divide(const Number& dividend, const Number& divisor)
    {
        if (is_zero(divisor)) {
            divided_by_zero_ = true;
            return 0.0;
        }
        return to_double(dividend) / to_double(divisor);
    }

    std::string_view take_digits()
    {
        const std::size_t start = position_;
        while (position_ < text_.size() && is_digit(text_[position_])) {
            ++position_;
        }
        return text_.substr(start, position_ - start);
    }

    // The next character that is not a space, or '\0' at the end.
    char peek()
    {
        skip_spaces();
        return position_ < text_.size() ? text_[position_] : '\0';
    }

    void skip_spaces()
    {
        while (position_ < text_.size() && text_[position_] == ' ') {
            ++position_;
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
    int depth_ = 0;
    bool divided_by_zero_ = false;
};

}  // namespace

ParsedFormula parse_formula_expression(std::string_view expression)
{
    return FormulaParser(expression).parse();
}

}  // namespace zv
