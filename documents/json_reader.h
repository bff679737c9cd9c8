#pragma once
// The one way outside JSON (user data file, documents) is read: never throws,
// refuses nesting deeper than any file of ours holds, so that a hostile file
// can neither abort the program nor exhaust its stack when the value is later
// copied, compared or written, and refuses a text (a string or a key) longer
// than MAX_TEXT_BYTES before parsing, so that one huge text costs no more
// than the file's own bytes.

#include <QString>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // Why, for the user: the language table's key of the sentence and what
    // fills its placeholders ({line} and {column} where the parser stopped,
    // counted from 1; {max}; {detail}, the parser's own words). Empty when read.
    std::string reason_key;
    std::vector<std::pair<std::string, std::string>> reason_fill;
};

JsonReadResult read_json_text(std::string_view text);

using ReasonTranslate = std::function<QString(std::string_view key)>;
using ReasonFill = std::vector<std::pair<std::string, std::string>>;

// A reason in the language of `translate`: the sentence of `key` with its
// placeholders ({name}) filled from `fill`; the entry "detail", a library's
// own words, goes last, at {detail} or after the sentence on a line of its
// own, so that it follows the program's words and never stands alone.
QString _reason_text(std::string_view key, const ReasonFill& fill, const ReasonTranslate& translate);

// The reason a text was not read, in the language of `translate`: the
// sentence of `reason_key`, the parser's own words after it. What the
// open-failure box shows as its reason.
QString _json_read_reason(const JsonReadResult& result, const ReasonTranslate& translate);

// The reason a file could not be opened for reading: the language table's
// sentence, then the system's words (`system_error`, such as a QFile's
// errorString()).
QString _file_open_reason(const QString& system_error, const ReasonTranslate& translate);

}  // namespace zv
