#pragma once
// The one way outside JSON (user data file, documents) is read: never throws,
// refuses nesting deeper than any file of ours holds, so that a hostile file
// can neither abort the program nor exhaust its stack when the value is later
// copied, compared or written.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zv {

// Files of ours nest a few levels deep; this leaves generous room.
inline constexpr int MAX_JSON_NESTING = 64;

struct JsonReadResult {
    std::optional<nlohmann::ordered_json> value;  // empty when the text is unreadable
    std::string error;                            // why, for the console
};

JsonReadResult read_json_text(std::string_view text);

}  // namespace zv
