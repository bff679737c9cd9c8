/*
 * Pins down exact answers of the formula functions in tables of input and expected output. The
 * display cases go through the whole path from stored text to shown text, while the
 * EvaluateFormula tests look at the result in between, with its number, text and separator. The
 * ParseNumber tests cover a stricter reader for plain numbers that are not formulas. Integers and
 * doubles are expected as different kinds of Number, because integers stay exact at any length and
 * doubles do not.
 */
#include "textfields/formulas.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace zv {

// Lets failing expectations print exact integers as digits.
void PrintTo(const BigInteger& value, std::ostream* out)
{
    *out << value.to_string();
}

}  // namespace zv

namespace {

using zv::BigInteger;
using zv::Number;

const QString ERROR_TEXT = QStringLiteral("Formelfehler");
const QString DIV0 = QStringLiteral("#DIV/0!");

// Gives the German text for the error key alone and returns other keys as they are, so a lookup
// with a wrong key would be visible in the result. The size is passed because a string_view need
// not end in a null character.
QString translate(std::string_view key)
{
    return key == zv::FORMULA_ERROR_KEY ? ERROR_TEXT : QString::fromUtf8(key.data(), key.size());
}

// Builds a formula whose value is count and whose length is twice count, the "=" included: 3 gives
// "=1+1+1". This makes it easy to land exactly on the length limit.
QString sum_of_ones(int count)
{
    QString text = QStringLiteral("=1");
    for (int i = 1; i < count; ++i) {
        text += QStringLiteral("+1");
    }
    return text;
}

struct DisplayCase {
    QString value;
    QString language;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DisplayCase.
void PrintTo(const DisplayCase& c, std::ostream* out)
{
    *out << c.value.toStdString() << " (" << c.language.toStdString() << ")";
}

// Holds no state. It gives the table below its own suite, in which one row is one test.
class FormulaDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(FormulaDisplay, ShowsResultOfStoredText)
{
    const DisplayCase& c = GetParam();
    EXPECT_EQ(zv::_get_formula_display_text(c.value, c.language, translate), c.expected)
        << "value " << c.value.toStdString() << ", language " << c.language.toStdString();
}

// Some expected values need tracing. 1/32 is exactly 0.03125, a true tie, so it goes to the even
// 0,0312, and 3/32 = 0.09375 goes to 0.0938. 0,00005 is no tie, because its double lies slightly
// above, so it rounds up. sum_of_ones(100) + "0" ends in "+10", which makes 99 + 10 = 109 with
// exactly 200 characters after the "=". sum_of_ones(101) has 201.
INSTANTIATE_TEST_SUITE_P(Cases, FormulaDisplay, testing::Values(
    // The separator follows the expression, else the interface language.
    DisplayCase{"=1/3", "de", "0,3333"},
    DisplayCase{"=1/3", "es", "0,3333"},
    DisplayCase{"=1/3", "en", "0.3333"},
    DisplayCase{"=1,0/3", "en", "0,3333"},
    DisplayCase{"=1.0/3", "de", "0.3333"},
    DisplayCase{"=2,5/2", "de", "1,25"},
    // Whole results show no separator.
    DisplayCase{"=1,5*2", "de", "3"},
    DisplayCase{"=10-12", "de", "-2"},
    DisplayCase{"=--5", "de", "5"},
    DisplayCase{"=+5", "de", "5"},
    DisplayCase{"=-2*-3", "de", "6"},
    DisplayCase{"=- 5", "de", "-5"},
    DisplayCase{"= 2 * ( 3 + 4 ) ", "de", "14"},
    DisplayCase{"=\t1+2 \n", "de", "3"},
    DisplayCase{"=6/3", "en", "2"},
    // Rounding to 4 places on the exact binary value, exact ties to even.
    DisplayCase{"=0.00004", "de", "0"},
    DisplayCase{"=0,00005", "de", "0,0001"},
    DisplayCase{"=1/32", "de", "0,0312"},
    DisplayCase{"=3/32", "en", "0.0938"},
    DisplayCase{"=-0,00001", "de", "0"},
    DisplayCase{"=0*-1,5", "de", "0"},
    DisplayCase{"=-1/4", "en", "-0.25"},
    // Number forms and the leading-zero rule.
    DisplayCase{"=00", "de", "0"},
    DisplayCase{"=0.07", "de", "0.07"},
    DisplayCase{"=007.5", "de", "7.5"},
    DisplayCase{"=1.", "de", "1"},
    DisplayCase{".5", "de", ".5"},
    DisplayCase{"=.5", "de", "0.5"},
    DisplayCase{"=007", "de", ERROR_TEXT},
    DisplayCase{"=.", "de", ERROR_TEXT},
    DisplayCase{"=1.2.3", "de", ERROR_TEXT},
    DisplayCase{"=1 .5", "de", ERROR_TEXT},
    // Integers stay exact beyond 64 bits; a large double shows its own digits.
    DisplayCase{"=99999999999999999999*99999999999999999999", "de",
                "9999999999999999999800000000000000000001"},
    DisplayCase{"=100000000000000000000-1", "de", "99999999999999999999"},
    DisplayCase{"=-99999999999999999999999+99999999999999999999999", "de", "0"},
    DisplayCase{"=12345678901234567890,0", "de", "12345678901234567168"},
    // Division by zero anywhere, unless the text is malformed as well.
    DisplayCase{"=1/0", "de", DIV0},
    DisplayCase{"=1/(2-2)", "de", DIV0},
    DisplayCase{"=0,0/0", "en", DIV0},
    DisplayCase{"=1/0*0+7", "de", DIV0},
    DisplayCase{"=1/0 2", "de", ERROR_TEXT},
    // Rejected texts.
    DisplayCase{"=", "de", ERROR_TEXT},
    DisplayCase{"=   ", "de", ERROR_TEXT},
    DisplayCase{"=abc", "de", ERROR_TEXT},
    DisplayCase{"==1", "de", ERROR_TEXT},
    DisplayCase{"=1,5+2.5", "de", ERROR_TEXT},
    DisplayCase{"=2**3", "de", ERROR_TEXT},
    DisplayCase{"=7//2", "de", ERROR_TEXT},
    DisplayCase{"=2(3)", "de", ERROR_TEXT},
    DisplayCase{"=(1)(2)", "de", ERROR_TEXT},
    DisplayCase{"=1 2", "de", ERROR_TEXT},
    DisplayCase{"=1\t+2", "de", ERROR_TEXT},
    DisplayCase{"=(1+2", "de", ERROR_TEXT},
    DisplayCase{"=1+2)", "de", ERROR_TEXT},
    DisplayCase{"=()", "de", ERROR_TEXT},
    DisplayCase{"=1+", "de", ERROR_TEXT},
    DisplayCase{"=*2", "de", ERROR_TEXT},
    // 200 characters are allowed, 201 are not.
    DisplayCase{sum_of_ones(100) + "0", "de", "109"},
    DisplayCase{sum_of_ones(101), "de", ERROR_TEXT},
    // Not a formula: shown as typed.
    DisplayCase{" =1+1", "de", " =1+1"},
    DisplayCase{"12,5", "en", "12,5"},
    DisplayCase{"", "de", ""}));

TEST(EvaluateFormula, ReportsNumberKindAndSeparator)
{
    const zv::FormulaResult exact = zv::_evaluate_formula("=2*3", translate);
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(exact.number);
    EXPECT_EQ(*exact.number, Number{BigInteger(6)});
    EXPECT_FALSE(exact.decimal_separator);

    // Unlike the display function, the evaluator accepts spaces before the "=". One decimal
    // operand makes the whole product a double: 2 * 3,5 is 7.0, not the integer 7.
    const zv::FormulaResult comma = zv::_evaluate_formula(" =2*3,5 ", translate);
    ASSERT_TRUE(comma.number);
    EXPECT_EQ(*comma.number, Number{7.0});
    EXPECT_EQ(comma.decimal_separator, QChar(u','));

    // "/" always divides as doubles.
    const zv::FormulaResult division = zv::_evaluate_formula("=6/3", translate);
    ASSERT_TRUE(division.number);
    EXPECT_EQ(*division.number, Number{2.0});
    // The quotient is a double, yet no separator was typed, so none is reported and the display
    // has to take the one of the language.
    EXPECT_FALSE(division.decimal_separator);
}

TEST(EvaluateFormula, TextResultsCarryNoSeparator)
{
    // The comma was typed and the text is well formed, but a division by zero has no number to
    // write with it, so the separator is dropped.
    const zv::FormulaResult div0 = zv::_evaluate_formula("=1,0/0", translate);
    EXPECT_FALSE(div0.number);
    EXPECT_TRUE(div0.division_by_zero);
    EXPECT_EQ(div0.text, DIV0);
    EXPECT_FALSE(div0.decimal_separator);

    // The comma is read before the missing operand shows up. It must not remain in an error
    // result.
    const zv::FormulaResult error = zv::_evaluate_formula("=1,5+", translate);
    EXPECT_FALSE(error.number);
    EXPECT_FALSE(error.division_by_zero);
    EXPECT_EQ(error.text, ERROR_TEXT);
    EXPECT_FALSE(error.decimal_separator);
}

TEST(EvaluateFormula, WithoutTranslatorShowsTheKey)
{
    // A null translator is allowed. The key is spelled out here, so changing the value of
    // FORMULA_ERROR_KEY breaks this test.
    EXPECT_EQ(zv::_evaluate_formula("=abc", nullptr).text, "language_formula_error");
}

struct ParseCase {
    QString value;
    // Empty when the text must not be read as a number.
    std::optional<Number> expected;
};

class ParseNumber : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumber, ReadsOnlyPlainNumbers)
{
    const ParseCase& c = GetParam();
    // Comparing the optionals covers both directions: a number that should be refused and a
    // refusal that should be a number.
    EXPECT_EQ(zv::_parse_number(c.value), c.expected) << "value " << c.value.toStdString();
}

// A point followed by exactly three digits is refused as ambiguous, as in "1.234", but "0.125" is
// read because no thousands group starts with a lone 0, and "12.3456" because four digits are no
// group. A comma is decimal, so "1,234" is 1.234. The reader is also stricter than the formula
// parser: "+5", "1.", ".5" and "00" are valid after "=" but not here.
INSTANTIATE_TEST_SUITE_P(Cases, ParseNumber, testing::Values(
    ParseCase{"42", Number{BigInteger(42)}},
    ParseCase{" -7 ", Number{BigInteger(-7)}},
    ParseCase{"0", Number{BigInteger(0)}},
    ParseCase{"-0", Number{BigInteger(0)}},
    ParseCase{"123456789012345678901234567890",
              Number{*BigInteger::from_digits("123456789012345678901234567890")}},
    ParseCase{"-0,5", Number{-0.5}},
    ParseCase{"1,234", Number{1.234}},
    ParseCase{"12.3456", Number{12.3456}},
    ParseCase{"0.125", Number{0.125}},
    ParseCase{"12.5", Number{12.5}},
    ParseCase{"5.0", Number{5.0}},
    ParseCase{"5,0", Number{5.0}},
    // The point could separate thousands.
    ParseCase{"1.234", std::nullopt},
    ParseCase{"-12.500", std::nullopt},
    ParseCase{"1.000", std::nullopt},
    ParseCase{"1.2.3", std::nullopt},
    ParseCase{"007", std::nullopt},
    ParseCase{"00", std::nullopt},
    ParseCase{"+5", std::nullopt},
    ParseCase{"1.", std::nullopt},
    ParseCase{".5", std::nullopt},
    ParseCase{"1 000", std::nullopt},
    ParseCase{"=5", std::nullopt},
    ParseCase{"???", std::nullopt},
    ParseCase{"", std::nullopt},
    ParseCase{QString::fromUtf8("\u0661\u0662"), std::nullopt}));  // Arabic-Indic digits

}  // namespace

namespace {

using zv::BigInteger;
using zv::Number;

QString digits(char digit, int count)
{
    return QString(count, QLatin1Char(digit));
}

// Numbers beyond a double's range are not read as some other number: a
// decimal there is not a number at all, while integers stay exact at any
// length and only turn into the infinity of their sign as doubles.
TEST(ParseNumberRange, OutOfRangeDecimalsAreNoNumbersAndLongIntegersStayExact)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        QString value;
        std::optional<Number> expected;
        // Rows without an expected number carry 0 here, and it is not compared.
        double as_double;  // when a number
    };
    // The lengths sit on both sides of a double's limits. "1" with 309 zeros is 1e309, above the
    // maximum of about 1.8e308, while 308 zeros still fit. At the small end 1e-310 survives as a
    // subnormal value, but 1e-401 would become 0 and is refused instead of being read as zero.
    const Case cases[] = {
        {"310-digit decimal", "1" + digits('0', 309) + ",5", std::nullopt, 0},
        {"negative 310-digit decimal", "-9" + digits('9', 309) + ".25", std::nullopt, 0},
        {"decimal below the smallest double", "0," + digits('0', 400) + "1", std::nullopt, 0},
        {"309-digit decimal, within range", "1" + digits('0', 308) + ",0", Number{1e308}, 1e308},
        {"tiny decimal, within range", "0." + digits('0', 309) + "1", Number{1e-310}, 1e-310},
        {"400-digit integer", digits('9', 400), Number{*BigInteger::from_digits(digits('9', 400).toStdString())}, inf},
        {"negative 400-digit integer", "-" + digits('9', 400),
         Number{-*BigInteger::from_digits(digits('9', 400).toStdString())}, -inf},
        {"308-digit integer", "1" + digits('0', 307), Number{*BigInteger::from_digits("1" + std::string(307, '0'))},
         1e307},
    };
    for (const Case& c : cases) {
        const std::optional<Number> parsed = zv::_parse_number(c.value);
        // EXPECT lets the remaining rows run after a mismatch.
        EXPECT_EQ(parsed, c.expected) << c.what;
        // Both must be present before dereferencing. If just one is, the line above has already
        // reported it.
        if (parsed && c.expected) {
            EXPECT_EQ(zv::to_double(*parsed), c.as_double) << c.what;
        }
    }
}

}  // namespace
