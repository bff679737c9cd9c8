#pragma once
// The file text of a capture written straight from the records: byte for
// byte what document_text(_get_state(...)) gives, without building the JSON
// tree, dumping it and freeing it.

#include "documents/document_capture.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Writes the values it is given as document_text writes a tree of them:
// two-space indentation, ": " between key and value, `{}` and `[]` for empty
// ones, UTF-8 with non-ASCII characters as they are, quotes, backslashes
// and control characters escaped, invalid UTF-8 replaced by U+FFFD, numbers
// in the library's shortest round-trip form (non-finite ones as null).
class DocumentTextWriter final : public DocumentSink {
public:
    // `expected_size`: the text's likely length, reserved at once.
    explicit DocumentTextWriter(std::size_t expected_size = 0);

    void begin_object(std::string_view key, std::size_t size) override;
    void begin_array(std::string_view key, std::size_t size) override;
    void end() override;
    void put_null(std::string_view key) override;
    void put_integer(std::string_view key, std::int64_t value) override;
    void put_number(std::string_view key, double value) override;
    void put_bool(std::string_view key, bool value) override;
    void put_text(std::string_view key, std::string_view text) override;
    void put_text(std::string_view key, const QString& text) override;
    void put_tree(std::string_view key, nlohmann::ordered_json value) override;

    // The text with its final newline, once the outermost value is closed.
    std::string take_text();

private:
    struct Level {
        bool is_object = false;
        bool has_values = false;
    };

    void begin_value(std::string_view key);
    void open(std::string_view key, bool is_object);
    void write_tree(std::string_view key, const nlohmann::ordered_json& value);

    std::string out_;
    std::vector<Level> open_;
};

// document_text(_get_state(diagram, meta)), written without the tree.
std::string _get_state_text(const Diagram& diagram, const CaptureMetadata& meta);

}  // namespace zv
