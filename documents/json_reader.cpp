#include "documents/json_reader.h"

#include "core/constants.h"

#include <exception>

namespace zv {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// UTF-8 bytes of the code unit of a \u escape whose four digits begin the
// text; a high surrogate counts for its whole pair, the low one for nothing.
std::size_t escaped_unit_bytes(std::string_view digits) {
    unsigned unit = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int d = i < digits.size() ? hex_digit(digits[i]) : -1;
        if (d < 0) return 1;  // not JSON; the parser says so
        unit = unit * 16 + unsigned(d);
    }
    if (unit < 0x80) return 1;
    if (unit < 0x800) return 2;
    if (unit >= 0xD800 && unit <= 0xDBFF) return 4;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return 0;
    return 3;
}

// One pass over the text, outside and inside strings, that stops at the
// first fault: nesting deeper than the limit, or a string whose decoded
// length is over the text limit (escapes are never longer than what they
// stand for, so raw bytes alone would refuse texts within it).
JsonReadFault scan_json_text(std::string_view text) {
    constexpr auto longest = std::size_t(MAX_TEXT_BYTES);
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            std::size_t bytes = 0;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] != '\\') {
                    ++bytes;
                } else if (++i < text.size() && text[i] == 'u') {
                    bytes += escaped_unit_bytes(text.substr(i + 1, 4));
                    i += std::min<std::size_t>(4, text.size() - i - 1);
                } else {
                    ++bytes;
                }
            }
            if (bytes > longest) return JsonReadFault::text_too_long;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_JSON_NESTING) return JsonReadFault::too_deep;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return JsonReadFault::none;
}

}  // namespace

JsonReadResult read_json_text(std::string_view text) {
    JsonReadResult result;
    switch (scan_json_text(text)) {
        case JsonReadFault::too_deep:
            result.fault = JsonReadFault::too_deep;
            result.error = "JSON zu tief verschachtelt";
            return result;
        case JsonReadFault::text_too_long:
            result.fault = JsonReadFault::text_too_long;
            result.error = "ein Text ist länger als 1 MiB";
            return result;
        case JsonReadFault::none:
        case JsonReadFault::unreadable:
            break;
    }
    try {
        result.value = nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {  // parse, range (1e400) and allocation errors alike
        result.value.reset();
        result.error = e.what();
        result.fault = JsonReadFault::unreadable;
    }
    return result;
}

}  // namespace zv
