/*
 * Runs the formula evaluator and its display function on input too varied to list by hand.
 * expect_sound knows no expected value, so it checks what must hold for whatever text comes in,
 * and both the random texts and the nesting cases go through it. ExpressionGenerator works the
 * other way: it writes an expression and computes its value alongside, and to_decimal turns that
 * value into digits for an exact comparison. The random engines have constant seeds, so a failing
 * run can be repeated with the same standard library.
 */
#include "textfields/formulas.h"
#include "textfields/formula_parser.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <random>
#include <string>
#include <string_view>

namespace {

const QString ERROR_TEXT = QStringLiteral("Formelfehler");
const QString DIV0 = QStringLiteral("#DIV/0!");

// Ignores the key, so an error text equal to ERROR_TEXT shows that the result went through the
// translator that was passed in.
QString translate(std::string_view)
{
    return ERROR_TEXT;
}

// A shown result: error, division by zero, or a number with at most 4 decimals.
bool is_display_result(const QString& text)
{
    // Static because the pattern is needed up to 200,000 times and compiling it is slow. It
    // accepts "3", "-0.25" and "0,3333", but not ".5", "1." or "0.33333".
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+([.,][0-9]{1,4})?")));
    return text == ERROR_TEXT || text == DIV0 || number.match(text).hasMatch();
}

void expect_sound(const QString& value, const QString& language)
{
    // The evaluator is also called for texts without a leading "=", since it has to return a
    // consistent result for them too.
    const zv::FormulaResult result = zv::_evaluate_formula(value, translate);
    // A result has either a number and an empty text, or no number and a text. The number must be
    // finite as a double: a product of integers has no more digits than its factors together, so
    // 200 characters stay well below 1e308.
    if (result.number) {
        EXPECT_TRUE(result.text.isEmpty());
        EXPECT_TRUE(std::isfinite(zv::to_double(*result.number))) << value.toStdString();
    } else {
        EXPECT_TRUE(result.text == (result.division_by_zero ? DIV0 : ERROR_TEXT))
            << value.toStdString();
        EXPECT_FALSE(result.decimal_separator);
    }

    const QString shown = zv::_get_formula_display_text(value, language, translate);
    // The display function returns a text unchanged unless "=" is its very first character, even
    // if that text would evaluate.
    if (!value.startsWith(u'=')) {
        EXPECT_EQ(shown, value);
        return;
    }
    EXPECT_TRUE(is_display_result(shown)) << value.toStdString() << " -> " << shown.toStdString();
    // The separator typed in the formula wins over the language: "=1.0/3" must not show a comma
    // even in "de".
    if (result.decimal_separator && result.number) {
        const QChar other = *result.decimal_separator == u',' ? u'.' : u',';
        EXPECT_FALSE(shown.contains(other)) << value.toStdString() << " -> " << shown.toStdString();
    }
}

TEST(FormulaFuzz, RandomTextsGiveANumberOrAnErrorText)
{
    // Most texts use only formula characters with one kind of separator, so
    // that they reach the parser; the rest mix in everything else.
    static constexpr std::string_view ALPHABETS[] = {
        "0123456789000111..+-*/+-*/(()) ",
        "0123456789000111,,+-*/+-*/(()) ",
        "0123456789.,+-*/() ==  abxE\t",
    };
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> alphabet(0, 2);
    // Goes slightly past the limit of 200 characters after the "=", so that the length check is
    // hit as well as the parser.
    std::uniform_int_distribution<int> long_length(0, 205);
    std::uniform_int_distribution<int> short_length(0, 12);
    std::bernoulli_distribution is_short(0.5);
    std::bernoulli_distribution formula(0.85);
    std::bernoulli_distribution english(0.5);

    for (int i = 0; i < 200'000; ++i) {
        const std::string_view characters = ALPHABETS[alphabet(random)];
        // Both bounds are inclusive, hence size() - 1. It is built anew per text because the
        // alphabets differ in length. Characters that are repeated in an alphabet are drawn more
        // often.
        std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
        std::string text = formula(random) ? "=" : "";
        for (int n = is_short(random) ? short_length(random) : long_length(random); n > 0; --n) {
            text += characters[pick(random)];
        }
        expect_sound(QString::fromStdString(text), english(random) ? "en" : "de");
        // EXPECT does not stop the test, so this ends the run at the first bad text instead of
        // reporting thousands.
        if (HasFailure()) {
            return;
        }
    }
}

TEST(FormulaFuzz, DeepNestingNeitherCrashesNorRecursesWithoutBound)
{
    const auto repeat = [](const char* piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += piece;
        }
        return text;
    };
    // At most 200 characters follow the "=" in these texts, so the length limit does not turn them
    // away before the parser. For example, 66 times "-(" plus "1" plus 66 times ")" makes 199. The
    // first and third are unbalanced on purpose.
    const std::string cases[] = {
        "=" + repeat("(", 200),
        "=" + repeat("(", 99) + "1" + repeat(")", 99),
        "=" + repeat("(", 100) + "1" + repeat(")", 99),
        "=" + repeat("-", 199) + "1",
        "=" + repeat("-(", 66) + "1" + repeat(")", 66),
    };
    for (const std::string& text : cases) {
        expect_sound(QString::fromStdString(text), "de");
    }
    EXPECT_EQ(zv::_get_formula_display_text(QString::fromStdString(cases[1]), "de", translate), "1");
    // 199 minus signs are an odd number, so the value is -1.
    EXPECT_EQ(zv::_get_formula_display_text(QString::fromStdString(cases[3]), "de", translate), "-1");

    // The length limit keeps formulas shallow; the parser guards itself too.
    using Outcome = zv::ParsedFormula::Outcome;
    // The parentheses balance, so the nesting depth is the one reason to refuse this text. The
    // parser is called directly here, without "=" and without the length limit.
    EXPECT_EQ(zv::parse_formula_expression(repeat("(", 100'000) + "1" + repeat(")", 100'000)).outcome,
              Outcome::syntax_error);
    EXPECT_EQ(zv::parse_formula_expression(repeat("-", 100'000) + "1").outcome, Outcome::syntax_error);
    // 250 signs must still parse, which keeps the parser's own depth limit above what a 200
    // character formula can reach.
    EXPECT_EQ(zv::parse_formula_expression(repeat("-", 250) + "1").outcome, Outcome::number);
}

// Random well-formed integer expressions against an independent evaluation in
// 128-bit arithmetic: spacing, signs and parentheses must not change results.
class ExpressionGenerator {
public:
    explicit ExpressionGenerator(unsigned seed) : random_(seed) {}

    // Writes an expression of at most `leaves` numbers (each below 1000, so
    // every value fits in 128 bits) and returns its value.
    __int128 generate(int leaves, std::string& out)
    {
        // One leaf must end the recursion, because the split below needs at least two. With 12
        // leaves the largest product is 999^12, about 9.9e35, while a signed 128-bit integer holds
        // about 1.7e38.
        if (leaves <= 1 || chance(0.2)) {
            return leaf(out);
        }
        // Both sides get at least one leaf: with 5 leaves the left side takes 1 to 4 and the right
        // side the rest.
        const int left_leaves = std::uniform_int_distribution<int>(1, leaves - 1)(random_);
        static constexpr char OPERATORS[] = "+-*";
        const char op = OPERATORS[std::uniform_int_distribution<int>(0, 2)(random_)];
        const bool grouped = chance(0.5);
        if (grouped) {
            out += "(";
        }
        // A sum on the left of "*" needs parentheses of its own.
        out += op == '*' ? "(" : "";
        // The left operand must be generated before the right one, since both append to the same
        // text and draw from the same random engine. Without parentheses a left "5-(3)" followed
        // by "-(2)" reads as (5-3)-2, which is what left - right computes.
        const __int128 left = generate(left_leaves, out);
        out += op == '*' ? ")" : "";
        space(out);
        out += op;
        space(out);
        // Parenthesise the right operand: the evaluation reads left to right.
        out += "(";
        const __int128 right = generate(leaves - left_leaves, out);
        out += ")";
        if (grouped) {
            out += ")";
        }
        return op == '+' ? left + right : op == '-' ? left - right : left * right;
    }

private:
    __int128 leaf(std::string& out)
    {
        const int value = std::uniform_int_distribution<int>(0, 999)(random_);
        const bool negated = chance(0.3);
        if (negated) {
            out += "-";
            space(out);
        }
        out += std::to_string(value);
        return negated ? -value : value;
    }

    void space(std::string& out)
    {
        if (chance(0.3)) {
            out += " ";
        }
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    std::mt19937 random_;
};

std::string to_decimal(__int128 value)
{
    if (value == 0) {
        return "0";
    }
    const bool negative = value < 0;
    // Negating after the cast to unsigned avoids the overflow that the smallest signed value would
    // cause.
    unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(value) : value;
    std::string digits;
    for (; magnitude != 0; magnitude /= 10) {
        // Digits come out lowest first and are put in front: 120 gives "0", "20", "120". Zero
        // would give no digits, hence the early return above.
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    }
    return negative ? "-" + digits : digits;
}

TEST(FormulaFuzz, IntegerExpressionsAreExact)
{
    ExpressionGenerator generator(7);
    int checked = 0;
    while (checked < 20'000) {
        std::string text = "=";
        const __int128 expected = generator.generate(12, text);
        // 201 is the "=" plus the 200 characters allowed. Longer texts are not counted, so the
        // loop still checks 20,000 expressions.
        if (text.size() > 201) {
            continue;  // too long to be a formula
        }
        ++checked;
        ASSERT_EQ(zv::_get_formula_display_text(QString::fromStdString(text), "de", translate)
                      .toStdString(),
                  to_decimal(expected))
            << text;
    }
}

}  // namespace
