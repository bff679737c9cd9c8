/*
 * Takes UTF-8 text through QString to trim and lower-case it by Unicode rules, and reads JSON
 * strings and numbers as text.
 */
#include "textfields/field_text.h"

#include <QString>

namespace zv::field_text {

namespace {

QString to_qstring(std::string_view text) {
    // The size goes along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string trimmed(std::string_view text) {
    return to_qstring(text).trimmed().toStdString();
}

bool lowercase_less(std::string_view a, std::string_view b) {
    // UTF-8 byte order is code point order.
    return to_qstring(a).toLower().toStdString() < to_qstring(b).toLower().toStdString();
}

std::string scalar_text(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return {};
}

}  // namespace zv::field_text
