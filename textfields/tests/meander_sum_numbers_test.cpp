/*
 * Checks the conversions between numbers and text for the meander sum. Reading is lenient about
 * comma, point and surrounding blanks, but must use up the whole text. The three formatting
 * functions deliberately differ: values and shares have one decimal and a comma, the total has a
 * point and as many digits as it needs.
 */
#include "textfields/meander_sum_numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Readable failures for texts.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace zv {
namespace {

TEST(MeanderSumNumbers, ReadsTrimmedTextsWithCommaOrPointAndExponents) {
    const struct {
        const char* text;
        double value;
    } numbers[] = {
        {" 7,5 ", 7.5}, {"7.5", 7.5}, {"-2", -2}, {"+3", 3}, {"1e3", 1000},
        {"2,5E-1", 0.25}, {".5", 0.5}, {"5.", 5}, {"\t12\n", 12},
    };
    for (const auto& [text, value] : numbers) {
        const auto read = read_meander_sum_number(QString::fromUtf8(text));
        // ASSERT guards the dereference in the next line.
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_DOUBLE_EQ(*read, value) << text;
    }
}

// Includes texts that common number parsers would take, such as "inf", "nan" and "0x10". "1e999"
// is well formed but exceeds a double.
TEST(MeanderSumNumbers, AnythingThatDoesNotReadCompletelyIsNoNumber) {
    for (const char* text : {"", "   ", "???", "7,5x", "1,5,3", "1 000", "e3", "1e", "--2", "abc", "inf", "nan",
                             "0x10", "1e999", "=2*3", "\u0663"})
        EXPECT_EQ(read_meander_sum_number(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(MeanderSumNumbers, ValuesHaveOneDecimalWithAComma) {
    EXPECT_EQ(format_meander_sum_value(7.5), "7,5");
    EXPECT_EQ(format_meander_sum_value(12), "12,0");
    EXPECT_EQ(format_meander_sum_value(0.25), "0,2");  // the exact binary half goes to even
    EXPECT_EQ(format_meander_sum_value(-1.06), "-1,1");
    EXPECT_EQ(format_meander_sum_value(1234567.89), "1234567,9");
}

// Six significant digits without trailing zeros. 123456 still fits, while 1234567 needs seven
// digits and switches to an exponent, as do values below 0.0001.
TEST(MeanderSumNumbers, TheTotalUsesTheGeneralFormatWithAPoint) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.5, "12.5"}, {100, "100"}, {10, "10"}, {1234567, "1.23457e+06"}, {0.1 + 0.2, "0.3"},
        {123456, "123456"}, {0.0001, "0.0001"}, {0.00001234, "1.234e-05"}, {-7.5, "-7.5"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_meander_sum_total(value), text) << value;
}

// The argument is already in per cent: 62.5 means 62,5%, not 0.625.
TEST(MeanderSumNumbers, SharesAreWrittenInPerCent) {
    EXPECT_EQ(format_meander_sum_share(62.5), "62,5%");
    EXPECT_EQ(format_meander_sum_share(100.0 / 3), "33,3%");
    EXPECT_EQ(format_meander_sum_share(75), "75,0%");
}

}  // namespace
}  // namespace zv
