#pragma once
// Small text helpers of the field definitions: trimming and case folding as
// the field names need them, and reading JSON scalars as text.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zv::field_text {

// Without surrounding white space (Unicode white space, not only ASCII).
std::string trimmed(std::string_view text);

// Whether a comes before b when both are converted to lower case and compared
// character by character by code point (field names are sorted this way).
bool lowercase_less(std::string_view a, std::string_view b);

// A JSON string as it is, a number as its JSON text; anything else "".
std::string scalar_text(const nlohmann::ordered_json& value);

}  // namespace zv::field_text
