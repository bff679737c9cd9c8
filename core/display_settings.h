#pragma once
// Display settings held once per process; changed at run time by the
// settings setters.

#include <string>

namespace zv {

struct DisplaySettings {
    int UI_FONT_SIZE = 10;
    std::string ELEMENT_COLOR_MODE = "color";  // "color" or "white"
    int CONNECTOR_CIRCLE_SIZE = 100;
};

}  // namespace zv
