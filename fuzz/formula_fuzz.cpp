// Fuzz target: the bytes (as UTF-8) are a stored text value. It is evaluated
// as a formula, shown as a German and an English interface would show it, and
// read as a plain number the way the workbook export does. The results are
// checked against the rules of the formula language and of the display text.

#include "fuzz/fuzz_check.h"
#include "textfields/formulas.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace {

using namespace Qt::StringLiterals;

const QString ERROR_TEXT = u"Formelfehler"_s;
const QString DIV0 = u"#DIV/0!"_s;

QString translate(std::string_view key) {
    ZV_FUZZ_CHECK(key == "language_formula_error");
    return ERROR_TEXT;
}

bool has_separator(const QString& text) { return text.contains(u',') || text.contains(u'.'); }

// The expression as the formula language takes it: trimmed, without the
// leading "=", trimmed again.
QString expression_of(const QString& text) {
    QString expression = text.trimmed();
    if (expression.startsWith(u'=')) expression = expression.mid(1).trimmed();
    return expression;
}

bool is_formula_character(QChar c) { return QStringView(u"0123456789.,+-*/() ").contains(c); }

void check_evaluation(const QString& text) {
    const zv::FormulaResult result = zv::_evaluate_formula(text, translate);
    const QString expression = expression_of(text);
    const bool rejected_text = expression.isEmpty() || expression.size() > 200 ||
                               !std::all_of(expression.begin(), expression.end(), is_formula_character) ||
                               (expression.contains(u',') && expression.contains(u'.'));
    if (rejected_text) {
        ZV_FUZZ_CHECK(!result.number && result.text == ERROR_TEXT);
    }
    if (!result.number) {
        ZV_FUZZ_CHECK(result.text == ERROR_TEXT || result.text == DIV0);
        ZV_FUZZ_CHECK(result.division_by_zero == (result.text == DIV0));
        ZV_FUZZ_CHECK(!result.decimal_separator);
        if (result.division_by_zero) ZV_FUZZ_CHECK(expression.contains(u'/'));
        return;
    }
    ZV_FUZZ_CHECK(result.text.isEmpty() && !result.division_by_zero);
    ZV_FUZZ_CHECK(std::isfinite(zv::to_double(*result.number)));
    const std::optional<QChar> separator = expression.contains(u',')   ? std::optional<QChar>(u',')
                                           : expression.contains(u'.') ? std::optional<QChar>(u'.')
                                                                       : std::nullopt;
    ZV_FUZZ_CHECK(result.decimal_separator == separator);
    // Exact integers exactly while neither a decimal number nor a division takes part.
    const bool integer_only = !has_separator(expression) && !expression.contains(u'/');
    ZV_FUZZ_CHECK(std::holds_alternative<zv::BigInteger>(*result.number) == integer_only);
}

void check_display(const QString& text, const QString& language) {
    const QString shown = zv::_get_formula_display_text(text, language, translate);
    if (!text.startsWith(u'=')) {
        ZV_FUZZ_CHECK(shown == text);
        return;
    }
    const zv::FormulaResult result = zv::_evaluate_formula(text, translate);
    if (!result.number) {
        ZV_FUZZ_CHECK(shown == result.text);
        return;
    }
    // At most four decimals, no trailing zero, never "-0".
    static const QRegularExpression number_pattern(
        QRegularExpression::anchoredPattern(uR"(-?[0-9]+([.,][0-9]{0,3}[1-9])?)"_s));
    ZV_FUZZ_CHECK(number_pattern.match(shown).hasMatch());
    ZV_FUZZ_CHECK(shown != u"-0");
    const QChar separator = result.decimal_separator.value_or(language == u"en" ? QChar(u'.') : QChar(u','));
    ZV_FUZZ_CHECK(!shown.contains(separator == u',' ? u'.' : u','));

    QString plain = shown;
    plain.replace(u',', u'.');
    const double shown_value = std::strtod(plain.toLatin1().constData(), nullptr);
    const double value = zv::to_double(*result.number);
    ZV_FUZZ_CHECK(std::fabs(shown_value - value) <= 0.00005 * (1 + 1e-9) + std::fabs(value) * 1e-15);
}

void check_number_recognition(const QString& text) {
    static const QRegularExpression plain_number(
        QRegularExpression::anchoredPattern(uR"(-?(0|[1-9][0-9]*)([.,][0-9]+)?)"_s));
    static const QRegularExpression thousands(QRegularExpression::anchoredPattern(uR"(-?[1-9][0-9]*\.[0-9]{3})"_s));
    const std::optional<zv::Number> number = zv::_parse_number(text);
    const QString trimmed = text.trimmed();
    const bool is_number = plain_number.match(trimmed).hasMatch() && !thousands.match(trimmed).hasMatch();
    if (!is_number) {
        ZV_FUZZ_CHECK(!number);
        return;
    }
    if (!has_separator(trimmed)) {
        ZV_FUZZ_CHECK(number && std::holds_alternative<zv::BigInteger>(*number));
        // The pattern allows no leading zeros, so the digits are the text itself; -0 is 0.
        const QString digits = QString::fromStdString(std::get<zv::BigInteger>(*number).to_string());
        ZV_FUZZ_CHECK(digits == (trimmed == u"-0" ? u"0"_s : trimmed));
        return;
    }
    QString plain = trimmed;
    plain.replace(u',', u'.');
    errno = 0;
    const double expected = std::strtod(plain.toLatin1().constData(), nullptr);
    // A decimal beyond what a double can hold either way has no value to give.
    if (errno == ERANGE) return;
    ZV_FUZZ_CHECK(number && std::holds_alternative<double>(*number));
    ZV_FUZZ_CHECK(std::get<double>(*number) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check_evaluation(text);
    check_display(text, u"de"_s);
    check_display(text, u"en"_s);
    check_number_recognition(text);
    return 0;
}
