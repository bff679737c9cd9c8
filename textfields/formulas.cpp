#include "textfields/formulas.h"

#include "textfields/formula_parser.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace zv {

namespace {

constexpr QStringView FORMULA_CHARACTERS = u"0123456789.,+-*/() ";

QString error_text(const TranslateFunction& translate)
{
    // Without a translator, show the key itself, as the lookup does for a
    // key missing in every language.
    if (!translate) {
        return QString::fromLatin1(FORMULA_ERROR_KEY.data(), FORMULA_ERROR_KEY.size());
    }
    return translate(FORMULA_ERROR_KEY);
}

FormulaResult error_result(const TranslateFunction& translate)
{
    FormulaResult result;
    result.text = error_text(translate);
    return result;
}

FormulaResult division_by_zero_result()
{
    FormulaResult result;
    result.text = QString::fromUtf16(DIVISION_BY_ZERO_TEXT);
    result.division_by_zero = true;
    return result;
}

std::optional<QChar> decimal_separator_of(const QString& expression)
{
    if (expression.contains(u',')) {
        return QChar(u',');
    }
    if (expression.contains(u'.')) {
        return QChar(u'.');
    }
    return std::nullopt;
}

// The number rounded to 4 decimals (to the nearest, ties to even, on the
// exact binary value), without trailing zeros; a whole result has no
// separator and a rounded -0 shows as "0".
QString format_rounded_decimal(double value, QChar separator)
{
    // Results stay below 1e201 (digits of at most 200 characters), so the
    // fixed form always fits.
    char buffer[512];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    if (error != std::errc{}) {
        return QString::number(value, 'g', 17);
    }
    const std::string_view text(buffer, end - buffer);
    const auto point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = text.substr(point + 1);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    if (fraction.empty()) {
        if (whole == "-0") {
            whole = "0";
        }
        return QString::fromLatin1(whole.data(), whole.size());
    }
    return QString::fromLatin1(whole.data(), whole.size()) + separator +
           QString::fromLatin1(fraction.data(), fraction.size());
}

}  // namespace

double to_double(const Number& number)
{
    if (const auto* exact = std::get_if<BigInteger>(&number)) {
        return exact->to_double();
    }
    return std::get<double>(number);
}

FormulaResult _evaluate_formula(const QString& text, const TranslateFunction& translate)
{
    QString expression = text.trimmed();
    if (expression.startsWith(u'=')) {
        expression = expression.mid(1).trimmed();
    }
    const bool well_formed_text =
        !expression.isEmpty() && expression.size() <= MAX_FORMULA_LENGTH &&
        std::all_of(expression.begin(), expression.end(),
                    [](QChar c) { return FORMULA_CHARACTERS.contains(c); });
    if (!well_formed_text || (expression.contains(u',') && expression.contains(u'.'))) {
        return error_result(translate);
    }

    std::string ascii = expression.toStdString();
    std::replace(ascii.begin(), ascii.end(), ',', '.');
    ParsedFormula parsed = parse_formula_expression(ascii);

    switch (parsed.outcome) {
    case ParsedFormula::Outcome::syntax_error:
        return error_result(translate);
    case ParsedFormula::Outcome::division_by_zero:
        return division_by_zero_result();
    case ParsedFormula::Outcome::number:
        break;
    }
    // Magnitudes stay within about 1e±200, so this never happens; it only
    // keeps "inf" or "nan" from ever reaching the screen or a workbook.
    if (const auto* decimal = std::get_if<double>(&parsed.number); decimal && !std::isfinite(*decimal)) {
        return error_result(translate);
    }
    FormulaResult result;
    result.number = std::move(parsed.number);
    result.decimal_separator = decimal_separator_of(expression);
    return result;
}

QString _get_formula_display_text(const QString& value, const QString& language,
                                  const TranslateFunction& translate)
{
    if (!value.startsWith(u'=')) {
        return value;
    }
    const FormulaResult result = _evaluate_formula(value, translate);
    if (!result.number) {
        return result.text;
    }
    if (const auto* exact = std::get_if<BigInteger>(&*result.number)) {
        return QString::fromStdString(exact->to_string());
    }
    const QChar separator =
        result.decimal_separator.value_or(language == u"en" ? QChar(u'.') : QChar(u','));
    return format_rounded_decimal(std::get<double>(*result.number), separator);
}

std::optional<Number> _parse_number(const QString& value)
{
    static const QRegularExpression plain_number(
        QRegularExpression::anchoredPattern(uR"(-?(0|[1-9][0-9]*)([.,][0-9]+)?)"_s));
    // 1.234 might mean a thousand and more; 1,234 or 0.125 cannot.
    static const QRegularExpression thousands_grouping(
        QRegularExpression::anchoredPattern(uR"(-?[1-9][0-9]*\.[0-9]{3})"_s));

    const QString text = value.trimmed();
    if (!plain_number.match(text).hasMatch() || thousands_grouping.match(text).hasMatch()) {
        return std::nullopt;
    }
    std::string ascii = text.toStdString();
    if (!text.contains(u'.') && !text.contains(u',')) {
        // Integers are exact at any length, as in formulas.
        const bool negative = ascii.front() == '-';
        const auto magnitude = BigInteger::from_digits(std::string_view(ascii).substr(negative ? 1 : 0));
        if (!magnitude) {
            return std::nullopt;
        }
        return Number{negative ? -*magnitude : *magnitude};
    }
    std::replace(ascii.begin(), ascii.end(), ',', '.');
    // A decimal beyond the range of a double, either way, has no value that
    // could stand for it; written as text it keeps every digit.
    double decimal = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), decimal);
    if (error != std::errc{} || end != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    return Number{decimal};
}

}  // namespace zv
