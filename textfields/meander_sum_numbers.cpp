#include "textfields/meander_sum_numbers.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace zv {

namespace {

// std::to_chars writes as printf does in the C locale ("%.1f", "%g"), rounding
// the exact binary value (0.25 gives 0.2), whatever locale the process runs in.
QString c_format(double value, std::chars_format format, int precision) {
    char buffer[400];  // enough for any double in fixed notation
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (error != std::errc()) return {};
    return QString::fromLatin1(buffer, static_cast<qsizetype>(end - buffer));
}

}  // namespace

std::optional<double> read_meander_sum_number(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?$)"));
    QString candidate = text.trimmed();
    candidate.replace(u',', u'.');
    if (!number.match(candidate).hasMatch()) return std::nullopt;
    // QString::toDouble reads in the C locale, unlike strtod.
    bool ok = false;
    const double value = candidate.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString format_meander_sum_value(double value) {
    return c_format(value, std::chars_format::fixed, 1).replace(u'.', u',');
}

QString format_meander_sum_total(double value) { return c_format(value, std::chars_format::general, 6); }

QString format_meander_sum_share(double percent) { return format_meander_sum_value(percent) + u'%'; }

}  // namespace zv
