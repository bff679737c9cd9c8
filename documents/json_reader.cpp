/*
 * Turns JSON text into a value or an error message, scanning the raw characters for nesting first
 * so that too deep a text never reaches the parser.
 */
#include "documents/json_reader.h"

#include <exception>

namespace zv {

namespace {

// Deepest nesting of arrays and objects, counted outside strings; stops early
// once past the limit.
int nesting_depth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // With limit 64 the 65th open bracket returns 65, which the caller's > test refuses;
            // exactly 64 passes.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            // Stray closers can take this below zero; the parser rejects such text.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

JsonReadResult read_json_text(std::string_view text) {
    JsonReadResult result;
    if (nesting_depth(text, MAX_JSON_NESTING) > MAX_JSON_NESTING) {
        result.error = "JSON zu tief verschachtelt";
        return result;
    }
    try {
        result.value = nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {  // parse, range (1e400) and allocation errors alike
        result.value.reset();
        result.error = e.what();
    }
    return result;
}

}  // namespace zv
