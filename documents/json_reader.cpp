#include "documents/json_reader.h"

#include "core/constants.h"

#include <algorithm>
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

bool only_white_space(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Line and column (from 1, the column in characters) of the byte at
// `offset`, where the parser stopped.
std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {  // not a continuation byte of UTF-8
            ++column;
        }
    }
    return {line, column};
}

void refuse(JsonReadResult& result, JsonReadFault fault, std::string console, const char* reason_key,
            std::vector<std::pair<std::string, std::string>> fill = {}) {
    result.value.reset();
    result.fault = fault;
    result.error = std::move(console);
    result.reason_key = reason_key;
    result.reason_fill = std::move(fill);
}

// Builds the value as the library's own parser does (a key named twice keeps
// its first place and its last value), but fills each object once its
// members are known: an object's members cannot be moved when its storage
// grows (their keys are const), so the library's parser copies every member
// read so far, whole element lists included, each time an object grows.
class ValueBuilder {
public:
    using json = nlohmann::ordered_json;

    bool null() { return put(json()); }
    bool boolean(bool value) { return put(json(value)); }
    bool number_integer(json::number_integer_t value) { return put(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return put(json(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return put(json(value)); }
    bool string(json::string_t& value) { return put(json(std::move(value))); }
    bool binary(json::binary_t& value) { return put(json::binary(std::move(value))); }

    bool start_object(std::size_t) {
        frames_.emplace_back();
        frames_.back().is_object = true;
        return true;
    }
    bool key(json::string_t& name) {
        frames_.back().key = std::move(name);
        return true;
    }
    bool end_object() {
        json object = filled_object(std::move(frames_.back().members));
        frames_.pop_back();
        return put(std::move(object));
    }
    bool start_array(std::size_t) {
        frames_.emplace_back();
        frames_.back().array = json::array();
        return true;
    }
    bool end_array() {
        json array = std::move(frames_.back().array);
        frames_.pop_back();
        return put(std::move(array));
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;  // as the library's parser: read_json_text words it
    }

    json take() { return std::move(root_); }

private:
    using Members = std::vector<std::pair<std::string, json>>;

    struct Frame {
        bool is_object = false;
        json array;
        Members members;
        std::string key;
    };

    bool put(json value) {
        if (frames_.empty()) {
            root_ = std::move(value);
        } else if (Frame& top = frames_.back(); top.is_object) {
            top.members.emplace_back(std::move(top.key), std::move(value));
        } else {
            top.array.get_ref<json::array_t&>().push_back(std::move(value));
        }
        return true;
    }

    static bool has_repeated_key(const Members& members) {
        if (members.size() < 2) return false;
        std::vector<std::string_view> keys;
        keys.reserve(members.size());
        for (const auto& member : members) keys.emplace_back(member.first);
        std::sort(keys.begin(), keys.end());
        return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
    }

    static json filled_object(Members members) {
        json object = json::object();
        auto& map = object.get_ref<json::object_t&>();
        map.reserve(members.size());
        if (!has_repeated_key(members)) {
            for (auto& [key, value] : members) map.emplace_back(std::move(key), std::move(value));
        } else {
            for (auto& [key, value] : members) map[std::move(key)] = std::move(value);
        }
        return object;
    }

    std::vector<Frame> frames_;
    json root_;
};

}  // namespace

JsonReadResult read_json_text(std::string_view text) {
    JsonReadResult result;
    switch (scan_json_text(text)) {
        case JsonReadFault::too_deep:
            refuse(result, JsonReadFault::too_deep, "JSON zu tief verschachtelt",
                   "language_popup_text_document_reason_too_deep", {{"max", std::to_string(MAX_JSON_NESTING)}});
            return result;
        case JsonReadFault::text_too_long:
            refuse(result, JsonReadFault::text_too_long, "ein Text ist länger als 1 MiB",
                   "language_popup_text_document_text_too_long");
            return result;
        case JsonReadFault::none:
        case JsonReadFault::unreadable:
            break;
    }
    if (only_white_space(text)) {
        refuse(result, JsonReadFault::unreadable, "die Datei ist leer", "language_popup_text_document_reason_empty");
        return result;
    }
    try {
        ValueBuilder builder;
        nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &builder);
        result.value = builder.take();
    } catch (const nlohmann::ordered_json::parse_error& e) {
        // The parser counts the byte it stopped at from 1.
        const auto [line, column] = line_and_column(text, e.byte == 0 ? 0 : e.byte - 1);
        refuse(result, JsonReadFault::unreadable, e.what(), "language_popup_text_document_reason_not_json",
               {{"line", std::to_string(line)}, {"column", std::to_string(column)}, {"detail", e.what()}});
    } catch (const nlohmann::ordered_json::out_of_range& e) {  // a number such as 1e400
        refuse(result, JsonReadFault::unreadable, e.what(), "language_popup_text_document_reason_number_too_large",
               {{"detail", e.what()}});
    } catch (const std::exception& e) {  // allocation and any other errors
        refuse(result, JsonReadFault::unreadable, e.what(), "language_popup_text_document_reason_internal",
               {{"detail", e.what()}});
    }
    return result;
}

QString _reason_text(std::string_view key, const ReasonFill& fill, const ReasonTranslate& translate) {
    QString text = translate(key);
    QString detail;
    for (const auto& [name, value] : fill) {
        const QString filled = QString::fromUtf8(value.data(), qsizetype(value.size()));
        if (name == "detail")
            detail = filled;
        else
            text.replace("{" + QString::fromStdString(name) + "}", filled);
    }
    // A library's words last, so that nothing in them is taken for a
    // placeholder; they follow even a translation without room for them.
    if (text.contains(QStringLiteral("{detail}")))
        text.replace(QStringLiteral("{detail}"), detail);
    else if (!detail.isEmpty())
        text += QStringLiteral("\n") + detail;
    return text;
}

QString _json_read_reason(const JsonReadResult& result, const ReasonTranslate& translate) {
    if (result.reason_key.empty()) return {};
    return _reason_text(result.reason_key, result.reason_fill, translate);
}

QString _file_open_reason(const QString& system_error, const ReasonTranslate& translate) {
    return _reason_text("language_popup_text_document_reason_unopenable", {{"detail", system_error.toStdString()}},
                        translate);
}

}  // namespace zv
