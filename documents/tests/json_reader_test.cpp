#include "documents/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

// The reader builds values on its own; they must be the values the library's
// parser builds, members in the file's order, a repeated key in its first
// place with its last value.
TEST(JsonReader, BuildsTheValuesOfTheFileInItsOrder) {
    struct Case {
        std::string text;
        std::string written;  // the value read, written compactly
    };
    const Case cases[] = {
        {R"({"z": 1, "a": [true, null, -2, 3.5, "x"], "m": {}})", R"({"z":1,"a":[true,null,-2,3.5,"x"],"m":{}})"},
        {R"({"a": 1, "b": 2, "a": 3})", R"({"a":3,"b":2})"},
        {R"({"a": {"k": 1, "k": {"n": [1, {"k": 2, "k": 3}]}}, "b": []})", R"({"a":{"k":{"n":[1,{"k":3}]}},"b":[]})"},
        {R"([[], [{}], [[1], {"": ""}]])", R"([[],[{}],[[1],{"":""}]])"},
        {"18446744073709551615", "18446744073709551615"},
        {R"("\u00fc\ud83d\ude00")", "\"\u00fc\U0001F600\""},
    };
    for (const Case& c : cases) {
        const JsonReadResult result = read_json_text(c.text);
        ASSERT_TRUE(result.value) << c.text;
        EXPECT_EQ(result.value->dump(), c.written) << c.text;
        EXPECT_EQ(*result.value, nlohmann::ordered_json::parse(c.text)) << c.text;
    }
}

// A record of many members, each with a nested value, comes out whole: the
// members are kept once the object is complete, not copied as it grows.
TEST(JsonReader, KeepsEveryMemberOfALargeObject) {
    std::string text = "{";
    for (int i = 0; i < 300; ++i) text += (i ? "," : "") + std::string("\"k") + std::to_string(i) + R"(":{"v":[)" + std::to_string(i) + "]}";
    text += R"(,"k7":"again"})";
    const JsonReadResult result = read_json_text(text);
    ASSERT_TRUE(result.value);
    ASSERT_EQ(result.value->size(), 300u);
    EXPECT_EQ(result.value->begin().key(), "k0");
    EXPECT_EQ((*result.value)["k299"]["v"][0], 299);
    EXPECT_EQ((*result.value)["k7"], "again");
    EXPECT_EQ(std::next(result.value->begin(), 7).key(), "k7");
}

TEST(JsonReader, RefusesWhatTheParserRefuses) {
    for (const char* text : {R"({"a": 1,})", R"({"a" 1})", "[1] 2", R"({"a": 1e400})", "[1, 2"}) {
        const JsonReadResult result = read_json_text(text);
        EXPECT_FALSE(result.value) << text;
        EXPECT_EQ(result.fault, JsonReadFault::unreadable) << text;
        EXPECT_FALSE(result.reason_key.empty()) << text;
    }
    EXPECT_EQ(read_json_text(R"({"a": 1e400})").reason_key, "language_popup_text_document_reason_number_too_large");
}

}  // namespace
}  // namespace zv
