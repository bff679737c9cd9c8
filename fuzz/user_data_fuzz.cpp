// Fuzz target: the bytes are the text of a user data file. It takes the path
// the program takes with such a file: parse it, pick the values of this
// system's keys, validate the start-up settings, rename German box type names
// as the start-up migration does, normalise the user's field definitions, and
// write the values back as the writer would. Each step is checked against
// what the user data file's rules promise, not against the code's constants.

#include "documents/user_data_file.h"
#include "fuzz/fuzz_check.h"
#include "textfields/field_definitions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using zv::UserData;

constexpr int FONT_SIZE_NOW = 11;  // not the built-in 10, so a default is told apart from a stored 10

bool among(const std::string& value, std::initializer_list<std::string_view> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

bool among(int value, std::initializer_list<int> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool has_surrounding_space(const std::string& text) {
    return !text.empty() && (is_ascii_space(text.front()) || is_ascii_space(text.back()));
}

// Whether the value is one of `allowed`, stored as a JSON whole number.
bool is_whole_number_among(const UserData& value, std::initializer_list<int> allowed) {
    if (!value.is_number_integer()) return false;
    const auto number = value.get<long long>();
    return std::find(allowed.begin(), allowed.end(), number) != allowed.end();
}

bool is_text_among(const UserData& value, std::initializer_list<std::string_view> allowed) {
    return value.is_string() && among(value.get<std::string>(), allowed);
}

void check_values(const UserData& stored, const UserData& values) {
    struct Key {
        const char* name;
        UserData absent;
    };
    const std::array<Key, 7> keys = {{{"bevorzugte_sprache", ""},
                                      {"elementfarbe_modus", "color"},
                                      {"verbinder_kreisgroesse", 100},
                                      {"schriftgroesse_programmfenster", FONT_SIZE_NOW},
                                      {"benutzer_email", ""},
                                      {"autospeichern_sekunden", 60},
                                      {"user_box_field_definitions", UserData::object()}}};
    ZV_FUZZ_CHECK(values.is_object());
    ZV_FUZZ_CHECK(values.size() == keys.size());
    for (const Key& key : keys) {
        ZV_FUZZ_CHECK(values.contains(key.name));
        const auto found = stored.find(key.name);
        const bool field_map_key = std::string_view(key.name) == "user_box_field_definitions";
        if (found == stored.end() || (field_map_key && !found->is_object()))
            ZV_FUZZ_CHECK(values[key.name] == key.absent);
        else
            ZV_FUZZ_CHECK(values[key.name] == *found);
    }
}

// Any whole number from 0 to an hour is honoured; anything else is 60.
void check_autosave_seconds(const UserData& values) {
    const UserData& stored = values["autospeichern_sekunden"];
    const int seconds = zv::autosave_seconds_from(stored);
    ZV_FUZZ_CHECK(seconds >= 0 && seconds <= 3600);
    if (stored.is_number_integer() && stored >= 0 && stored <= 3600)
        ZV_FUZZ_CHECK(seconds == stored.get<int>());
    else
        ZV_FUZZ_CHECK(seconds == 60);
}

void check_startup_settings(const UserData& values) {
    const zv::StartupSettings settings = zv::startup_settings_from(values);
    const UserData& language = values["bevorzugte_sprache"];
    const UserData& mode = values["elementfarbe_modus"];
    const UserData& circle = values["verbinder_kreisgroesse"];
    const UserData& font = values["schriftgroesse_programmfenster"];

    ZV_FUZZ_CHECK(among(settings.language, {"de", "en", "es"}));
    ZV_FUZZ_CHECK(among(settings.element_color_mode, {"color", "white"}));
    ZV_FUZZ_CHECK(among(settings.connector_circle_size, {100, 120, 140, 160, 180, 200}));
    ZV_FUZZ_CHECK(among(settings.ui_font_size, {9, 10, 11, 12}));

    // A valid stored value takes effect; any other leaves the built-in
    // default. Whether a fraction such as 120.0 counts as whole is not
    // promised, so only whole numbers and values of other types are checked.
    const bool valid_language = is_text_among(language, {"de", "en", "es"});
    ZV_FUZZ_CHECK(settings.language == (valid_language ? language.get<std::string>() : "de"));
    const bool valid_mode = is_text_among(mode, {"color", "white"});
    ZV_FUZZ_CHECK(settings.element_color_mode == (valid_mode ? mode.get<std::string>() : "color"));
    if (is_whole_number_among(circle, {100, 120, 140, 160, 180, 200}))
        ZV_FUZZ_CHECK(settings.connector_circle_size == circle.get<int>());
    else if (!circle.is_number_float())
        ZV_FUZZ_CHECK(settings.connector_circle_size == 100);
    if (is_whole_number_among(font, {9, 10, 11, 12}))
        ZV_FUZZ_CHECK(settings.ui_font_size == font.get<int>());
    else if (!font.is_number_float())
        ZV_FUZZ_CHECK(settings.ui_font_size == 10);
}

void check_field_definitions(const UserData& stored_fields) {
    // The start-up migration's renaming, then the lists as the loader builds them.
    UserData translated = UserData::object();
    for (const auto& [type, fields] : stored_fields.items()) translated[std::string(zv::english_type_name(type))] = fields;
    UserData lists = UserData::object();
    for (const std::string_view type : zv::BOX_FIELD_TYPES) {
        const auto found = translated.find(std::string(type));
        lists[std::string(type)] = found != translated.end() && found->is_array() ? *found : UserData::array();
    }

    const zv::FieldDefinitionsByBoxType normalized =
        zv::_normalize_box_field_definitions_by_box_type(lists, zv::SOURCE_USER);
    ZV_FUZZ_CHECK(normalized.size() == zv::BOX_FIELD_TYPES.size());
    std::size_t position = 0;
    for (const auto& [type, definitions] : normalized) {
        ZV_FUZZ_CHECK(type == zv::BOX_FIELD_TYPES[position]);
        ++position;
        ZV_FUZZ_CHECK(definitions.size() <= lists[type].size());
        for (std::size_t i = 0; i < definitions.size(); ++i) {
            const zv::FieldDefinition& definition = definitions[i];
            ZV_FUZZ_CHECK(!definition.field_id.empty() && !has_surrounding_space(definition.field_id));
            ZV_FUZZ_CHECK(!definition.field_name.empty() && !has_surrounding_space(definition.field_name));
            if (i == 0) continue;
            // Primary records first, each group by order index.
            const zv::FieldDefinition& before = definitions[i - 1];
            ZV_FUZZ_CHECK(before.is_primary || !definition.is_primary);
            if (before.is_primary == definition.is_primary) ZV_FUZZ_CHECK(before.order_index <= definition.order_index);
        }
    }
}

// What the writer stores reads back as the same values; a text that is not
// valid UTF-8 is refused by the writer, which is not a failure.
void check_written_text_reads_back(const UserData& values) {
    std::string text;
    try {
        text = values.dump(2, ' ', false);
    } catch (const UserData::exception&) {
        return;
    }
    const zv::UserDataContent again = zv::user_data_content_from_text(text);
    ZV_FUZZ_CHECK(again.error.empty());
    ZV_FUZZ_CHECK(again.object == values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zv::UserDataContent content = zv::user_data_content_from_text(text);
    ZV_FUZZ_CHECK(content.object.is_object());
    if (!content.error.empty()) ZV_FUZZ_CHECK(content.object.empty());

    const UserData values = zv::user_data_values_from(content.object, FONT_SIZE_NOW);
    check_values(content.object, values);
    check_startup_settings(values);
    check_autosave_seconds(values);
    check_field_definitions(values["user_box_field_definitions"]);
    check_written_text_reads_back(values);
    return 0;
}
