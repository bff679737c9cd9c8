#include "documents/document_writer.h"

#include <QByteArray>
#include <QStringView>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zv {

using nlohmann::ordered_json;

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// A guess at a document's length per element, generous: reserving more than
// is written costs address space only, growing copies the text written so far.
constexpr std::size_t EXPECTED_BYTES_PER_ELEMENT = 2560;
constexpr std::size_t EXPECTED_BYTES_BESIDE_ELEMENTS = 64 * 1024;

// The ASCII bytes a string holds as they are: all but the control
// characters, the quotation mark and the backslash.
constexpr std::array<bool, 128> PLAIN_ASCII = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

bool is_plain(unsigned char byte) { return byte < 0x80 && PLAIN_ASCII[byte]; }

// Whole words at a time where a text is plain (most are): eight bytes, or
// four UTF-16 code units. A lane is found below `n` by the borrow it leaves
// in its top bit, equal to `c` by a zero after the exclusive or.
constexpr std::uint64_t BYTE_ONES = 0x0101010101010101;
constexpr std::uint64_t BYTE_TOPS = 0x8080808080808080;
constexpr std::uint64_t UNIT_ONES = 0x0001000100010001;
constexpr std::uint64_t UNIT_TOPS = 0x8000800080008000;

constexpr std::uint64_t lanes_below(std::uint64_t word, std::uint64_t ones, std::uint64_t tops, std::uint64_t n) {
    return (word - ones * n) & ~word & tops;
}
constexpr std::uint64_t lanes_equal(std::uint64_t word, std::uint64_t ones, std::uint64_t tops, std::uint64_t c) {
    return lanes_below(word ^ (ones * c), ones, tops, 1);
}

bool bytes_plain(std::uint64_t word) {
    return ((word & BYTE_TOPS) | lanes_below(word, BYTE_ONES, BYTE_TOPS, 0x20) |
            lanes_equal(word, BYTE_ONES, BYTE_TOPS, '"') | lanes_equal(word, BYTE_ONES, BYTE_TOPS, '\\')) == 0;
}

bool units_plain(std::uint64_t word) {
    return ((word & (UNIT_ONES * 0xFF80)) | lanes_below(word, UNIT_ONES, UNIT_TOPS, 0x20) |
            lanes_equal(word, UNIT_ONES, UNIT_TOPS, '"') | lanes_equal(word, UNIT_ONES, UNIT_TOPS, '\\')) == 0;
}

std::uint64_t load_word(const void* from) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    return word;
}

// Four plain code units as their four bytes, in order.
void put_units_narrowed(char* to, const char16_t* units) {
    for (int k = 0; k < 4; ++k) to[k] = char(units[k]);
}

// The escape of an ASCII byte that is not plain; `to` has room for six.
char* put_escape(char* to, unsigned char byte) {
    *to++ = '\\';
    switch (byte) {
        case '\b': *to++ = 'b'; return to;
        case '\t': *to++ = 't'; return to;
        case '\n': *to++ = 'n'; return to;
        case '\f': *to++ = 'f'; return to;
        case '\r': *to++ = 'r'; return to;
        case '"': *to++ = '"'; return to;
        case '\\': *to++ = '\\'; return to;
        default: break;
    }
    constexpr const char* HEX = "0123456789abcdef";
    *to++ = 'u';
    *to++ = '0';
    *to++ = '0';
    *to++ = HEX[byte >> 4];
    *to++ = HEX[byte & 0xF];
    return to;
}

void append_escape(std::string& out, unsigned char byte) {
    char escape[6];
    out.append(escape, std::size_t(put_escape(escape, byte) - escape));
}

// One multi-byte sequence from `p` on, copied when it is well-formed UTF-8,
// else one replacement character: a sequence cut short by a byte that cannot
// continue it ends before that byte (which starts the next), a byte that
// starts none is dropped. Answers where the next sequence starts.
const char* append_sequence(std::string& out, const char* p, const char* end) {
    const auto lead = static_cast<unsigned char>(*p);
    int length = 0;
    // The range of the second byte; the others are 80..BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        out += REPLACEMENT_CHARACTER;
        return p + 1;
    }
    for (int i = 1; i < length; ++i) {
        if (p + i == end) {
            out += REPLACEMENT_CHARACTER;
            return end;
        }
        const auto byte = static_cast<unsigned char>(p[i]);
        if (byte < low || byte > high) {
            out += REPLACEMENT_CHARACTER;
            return p + i;
        }
        low = 0x80;
        high = 0xBF;
    }
    out.append(p, std::size_t(length));
    return p + length;
}

// UTF-8 bytes as a JSON string's content.
void append_escaped(std::string& out, std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const char* run = p;
        while (end - p >= 8 && bytes_plain(load_word(p))) p += 8;
        while (p != end && is_plain(static_cast<unsigned char>(*p))) ++p;
        out.append(run, std::size_t(p - run));
        if (p == end) break;
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80) {
            append_escape(out, byte);
            ++p;
        } else {
            p = append_sequence(out, p, end);
        }
    }
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool is_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// A QString's text as a JSON string's content, encoded as toStdString
// encodes it without making that copy first. A lone surrogate is left to Qt:
// from there on the text goes through Qt's encoding and the UTF-8 check.
void append_escaped(std::string& out, const QString& text) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    // Written through a small buffer: one append per few hundred characters.
    char buffer[512];
    char* to = buffer;
    const auto flush = [&] {
        out.append(buffer, std::size_t(to - buffer));
        to = buffer;
    };
    for (qsizetype i = 0; i < size; ++i) {
        // Room for the longest a code unit or pair becomes (an escape: six).
        if (buffer + sizeof buffer - to < 6) flush();
        if (size - i >= 4 && units_plain(load_word(p + i))) {
            put_units_narrowed(to, p + i);
            to += 4;
            i += 3;
            continue;
        }
        const char16_t unit = p[i];
        if (unit < 0x80) {
            if (is_plain(static_cast<unsigned char>(unit)))
                *to++ = char(unit);
            else
                to = put_escape(to, static_cast<unsigned char>(unit));
        } else if (unit < 0x800) {
            *to++ = char(0xC0 | (unit >> 6));
            *to++ = char(0x80 | (unit & 0x3F));
        } else if (!is_surrogate(unit)) {
            *to++ = char(0xE0 | (unit >> 12));
            *to++ = char(0x80 | ((unit >> 6) & 0x3F));
            *to++ = char(0x80 | (unit & 0x3F));
        } else if (is_high_surrogate(unit) && i + 1 < size && is_low_surrogate(p[i + 1])) {
            const char32_t code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
            *to++ = char(0xF0 | (code >> 18));
            *to++ = char(0x80 | ((code >> 12) & 0x3F));
            *to++ = char(0x80 | ((code >> 6) & 0x3F));
            *to++ = char(0x80 | (code & 0x3F));
            ++i;
        } else {
            flush();
            const QByteArray rest = QStringView(text).mid(i).toUtf8();
            append_escaped(out, std::string_view(rest.constData(), std::size_t(rest.size())));
            return;
        }
    }
    flush();
}

std::size_t expected_text_size(const Registries& registries) {
    std::size_t elements = 0;
    registries.for_each_registry([&](const auto& registry) { elements += registry.size(); });
    return EXPECTED_BYTES_BESIDE_ELEMENTS + elements * EXPECTED_BYTES_PER_ELEMENT;
}

}  // namespace

DocumentTextWriter::DocumentTextWriter(std::size_t expected_size) { out_.reserve(expected_size); }

void DocumentTextWriter::begin_value(std::string_view key) {
    if (open_.empty()) return;  // the outermost value
    Level& level = open_.back();
    out_ += level.has_values ? ",\n" : "\n";
    level.has_values = true;
    out_.append(2 * open_.size(), ' ');
    if (!level.is_object) return;
    out_ += '"';
    append_escaped(out_, key);
    out_ += "\": ";
}

void DocumentTextWriter::open(std::string_view key, bool is_object) {
    begin_value(key);
    out_ += is_object ? '{' : '[';
    open_.push_back({is_object, false});
}

void DocumentTextWriter::begin_object(std::string_view key, std::size_t) { open(key, true); }

void DocumentTextWriter::begin_array(std::string_view key, std::size_t) { open(key, false); }

void DocumentTextWriter::end() {
    const Level level = open_.back();
    open_.pop_back();
    if (level.has_values) {
        out_ += '\n';
        out_.append(2 * open_.size(), ' ');
    }
    out_ += level.is_object ? '}' : ']';
}

void DocumentTextWriter::put_null(std::string_view key) {
    begin_value(key);
    out_ += "null";
}

void DocumentTextWriter::put_integer(std::string_view key, std::int64_t value) {
    begin_value(key);
    char digits[24];
    out_.append(digits, std::size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

void DocumentTextWriter::put_number(std::string_view key, double value) {
    begin_value(key);
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    // The library's own conversion (Grisu2 and its layout of the digits):
    // documents must not change by a digit with the way they are written.
    char digits[64];
    out_.append(digits, std::size_t(nlohmann::detail::to_chars(digits, digits + sizeof digits, value) - digits));
}

void DocumentTextWriter::put_bool(std::string_view key, bool value) {
    begin_value(key);
    out_ += value ? "true" : "false";
}

void DocumentTextWriter::put_text(std::string_view key, std::string_view text) {
    begin_value(key);
    out_ += '"';
    append_escaped(out_, text);
    out_ += '"';
}

void DocumentTextWriter::put_text(std::string_view key, const QString& text) {
    begin_value(key);
    out_ += '"';
    append_escaped(out_, text);
    out_ += '"';
}

void DocumentTextWriter::put_tree(std::string_view key, ordered_json value) { write_tree(key, value); }

void DocumentTextWriter::write_tree(std::string_view key, const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::object:
            begin_object(key, value.size());
            for (const auto& [name, member] : value.get_ref<const ordered_json::object_t&>()) write_tree(name, member);
            end();
            return;
        case ordered_json::value_t::array:
            begin_array(key, value.size());
            for (const ordered_json& item : value.get_ref<const ordered_json::array_t&>()) write_tree({}, item);
            end();
            return;
        case ordered_json::value_t::string: put_text(key, value.get_ref<const std::string&>()); return;
        case ordered_json::value_t::boolean: put_bool(key, value.get<bool>()); return;
        case ordered_json::value_t::number_integer: put_integer(key, value.get<std::int64_t>()); return;
        case ordered_json::value_t::number_unsigned: {
            begin_value(key);
            char digits[24];
            const auto number = value.get<std::uint64_t>();
            out_.append(digits, std::size_t(std::to_chars(digits, digits + sizeof digits, number).ptr - digits));
            return;
        }
        case ordered_json::value_t::number_float: put_number(key, value.get<double>()); return;
        case ordered_json::value_t::null: put_null(key); return;
        case ordered_json::value_t::binary:
        case ordered_json::value_t::discarded: {
            // No document holds these: written as the library writes them.
            begin_value(key);
            nlohmann::detail::serializer<ordered_json> serializer(nlohmann::detail::output_adapter<char>(out_), ' ',
                                                                  ordered_json::error_handler_t::replace);
            serializer.dump(value, true, false, 2, unsigned(2 * open_.size()));
            return;
        }
    }
}

std::string DocumentTextWriter::take_text() {
    out_ += '\n';
    return std::move(out_);
}

std::string _get_state_text(const Diagram& diagram, const CaptureMetadata& meta) {
    DocumentTextWriter writer(expected_text_size(diagram.registries));
    _write_state(diagram, meta, writer);
    return writer.take_text();
}

}  // namespace zv
