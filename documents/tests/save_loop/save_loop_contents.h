#pragma once
// The two contents the save loop alternates between: documents of a few
// megabytes that differ in every box, so that any mix of the two is caught.

#include <string>

namespace zv::testing {

inline std::string large_document(int variant) {
    std::string text = "{\n  \"version\": 12,\n  \"boxes\": [\n";
    for (int i = 1; i <= 20000; ++i) {
        text += "    {\"dict_box_id\": " + std::to_string(i) + ", \"dict_box_type\": \"production\", " +
                "\"dict_box_field_values\": {\"prozessname_produktion\": \"Montage " + std::to_string(i) +
                (variant == 0 ? " Schicht Früh" : " Schicht Spät") + "\"}}";
        text += i < 20000 ? ",\n" : "\n";
    }
    text += "  ]\n}\n";
    return text;
}

}  // namespace zv::testing
