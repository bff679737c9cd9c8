#pragma once
// The one way outside JSON (user data file, documents) is read: never throws,
// refuses nesting deeper than any file of ours holds, so that a hostile file
// can neither abort the program nor exhaust its stack when the value is later
// copied, compared or written, and refuses a text (a string or a key) longer
// than MAX_TEXT_BYTES before parsing, so that one huge text costs no more
// than the file's own bytes.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zv {

// Files of ours nest a few levels deep; this leaves generous room.
inline constexpr int MAX_JSON_NESTING = 64;

// Why a text was refused, for a caller that words it for the user.
enum class JsonReadFault {
    none,           // read
    unreadable,     // not JSON
    too_deep,       // nested deeper than MAX_JSON_NESTING
    text_too_long,  // a string or key longer than MAX_TEXT_BYTES once its escapes are decoded
};

struct JsonReadResult {
    std::optional<nlohmann::ordered_json> value;  // empty when the text is unreadable
    std::string error;                            // why, for the console
    JsonReadFault fault = JsonReadFault::none;
};

JsonReadResult read_json_text(std::string_view text);

}  // namespace zv
