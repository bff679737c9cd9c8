/*
 * Gathers default sizes, zoom limits, type names, colours and permitted settings as compile-time
 * values, so there is no state and no order of initialisation to observe. Several entries depend
 * on each other by value: sizes derive from the grid pitch or the box width, and the round element
 * names recur in three tables that must be changed together.
 */
#pragma once
// Named constants and colours used across the program. Lengths are logical
// units (one canvas pixel at zoom 1.0).

#include <array>
#include <string>
#include <string_view>

namespace zv {

// Kept apart from the number a document stores under "version", which is DOCUMENT_FORMAT_VERSION.
inline constexpr const char* SOFTWARE_VERSION = "2.43";

// Both the snapping pitch and, times the zoom, the pitch of the drawn grid; changing it also
// resizes the rhomb defaults below.
inline constexpr int GRID_SIZE = 20;
inline constexpr int TEXT_FONT_SIZE = 10;
// The longest text the editor takes, in UTF-8 bytes: no value stream needs
// more, and it bounds what one field can cost to lay out, store and export.
inline constexpr int MAX_TEXT_BYTES = 1024 * 1024;
inline constexpr int SNAP_PICK_RADIUS = 5;
inline constexpr int BOX_DEFAULT_WIDTH = 200;
inline constexpr int BOX_DEFAULT_HEIGHT = 100;
// Four grid steps, 4 x 20 = 80, so a new rhomb spans whole grid cells.
inline constexpr int RHOMB_DEFAULT_WIDTH = 4 * GRID_SIZE;
inline constexpr int RHOMB_DEFAULT_HEIGHT = 4 * GRID_SIZE;
// Follows the box width: 200 + 40 = 240, wide enough for a default box with 40 units to spare.
inline constexpr int FRAME_DEFAULT_WIDTH = BOX_DEFAULT_WIDTH + 40;
inline constexpr int FRAME_DEFAULT_HEIGHT = 140;
inline constexpr int SWIMLANE_DEFAULT_WIDTH = 60;
inline constexpr int SWIMLANE_DEFAULT_HEIGHT = 240;
inline constexpr int MEANDER_DEFAULT_WIDTH = 200;
inline constexpr int MEANDER_DEFAULT_HEIGHT = 20;
inline constexpr int MEANDER_SUM_DEFAULT_WIDTH = 200;
inline constexpr int MEANDER_SUM_DEFAULT_HEIGHT = 80;
inline constexpr int CONNECTOR_DEFAULT_WIDTH = 160;
inline constexpr int CONNECTOR_DEFAULT_HEIGHT = 40;
inline constexpr int CONNECTOR_CIRCLE_RADIUS = 25;
// The first step, 100, is also the default of DisplaySettings::CONNECTOR_CIRCLE_SIZE.
inline constexpr std::array<int, 6> CONNECTOR_CIRCLE_SIZE_STEPS = {100, 120, 140, 160, 180, 200};
inline constexpr double SYMBOL_SIZE_FACTOR = 1.8;
inline constexpr int HANDLE_SIZE = 4;

inline constexpr double ZOOM_MIN = 0.3;
inline constexpr double ZOOM_MAX = 1.5;
// Must not fall below the tenths that zoom_after_step rounds to: from 1.0, a step of 0.04 would
// round back to 1.0 and change nothing.
inline constexpr double ZOOM_STEP = 0.1;

// The extents and the growth step are multiples of GRID_SIZE (220, 155 and 20 cells), so the last
// grid line falls on the world's edge at zoom 1.0.
inline constexpr int WORLD_INITIAL_WIDTH = 4400;
inline constexpr int WORLD_INITIAL_HEIGHT = 3100;
inline constexpr int WORLD_GROWTH_STEP = 400;

inline constexpr int MAIN_WINDOW_WIDTH = 1600;
inline constexpr int MAIN_WINDOW_HEIGHT = 1000;

inline constexpr std::string_view NODE_TYPE = "node";
inline constexpr std::array<std::string_view, 5> MARKER_TYPES = {"pacemaker", "time_spread", "waiting_time",
                                                                 "bottleneck", "priority"};
// NODE_TYPE followed by MARKER_TYPES in the same order, written out by hand; a new marker type has
// to be added to both arrays and to ROUND_ELEMENT_FILL_COLORS.
inline constexpr std::array<std::string_view, 6> ROUND_ELEMENT_TYPES = {
    "node", "pacemaker", "time_spread", "waiting_time", "bottleneck", "priority"};

// Colours.
inline constexpr const char* COLOR_TEXT_1 = "#000000";
inline constexpr const char* COLOR_TEXT_2 = "#555555";
inline constexpr const char* COLOR_ELEMENT_HEADLINE = "#c4c4c4";
inline constexpr const char* COLOR_ELEMENT_CUSTOMER_SUPPLIER = "#c4c4c4";
inline constexpr const char* COLOR_ELEMENT_PRODUCTION = "#d8f5d0";
inline constexpr const char* COLOR_ELEMENT_LOGISTIC = "#cfe8ff";
inline constexpr const char* COLOR_ELEMENT_STEERING = "#fff7c7";
inline constexpr const char* COLOR_ELEMENT_ADMINISTRATION = "#ffe285";
inline constexpr const char* COLOR_ELEMENT_PROBLEM = "#ffd6e8";
inline constexpr const char* COLOR_ELEMENT_HINT = "#ffffff";
inline constexpr const char* COLOR_ELEMENT_INFORMATION = "#e6e6e6";
inline constexpr const char* COLOR_RHOMB_MATRIAL = "#cfe8ff";
inline constexpr const char* COLOR_RHOMB_INFORMATION = "#FFF7C7";

struct RoundElementFill {
    std::string_view type;
    const char* color;
};
// One entry for each name in ROUND_ELEMENT_TYPES. Raising the array size without adding an entry
// still compiles, but leaves an empty type and a null colour at the end.
inline constexpr std::array<RoundElementFill, 6> ROUND_ELEMENT_FILL_COLORS = {{
    {"node", "#E6E6E6"},
    {"pacemaker", "#FFFF66"},
    {"time_spread", "#F6C6AD"},
    {"waiting_time", "#F1A077"},
    {"bottleneck", "#E59EDD"},
    {"priority", "#FF6D6D"},
}};

// Parsed by QColor in _draw_grid, which reads hex digits in either case; compared as text,
// "#FFF7C7" and "#fff7c7" above would differ.
inline constexpr const char* COLOR_GRID = "#f2f2f2";
inline constexpr const char* COLOR_VERTICAL_LINES = "#6699ff";
inline constexpr const char* COLOR_BUTTON_FRAME = "#555555";
inline constexpr const char* COLOR_BOX_FRAME = "#969696";
inline constexpr const char* COLOR_ROUND_ELEMENT_RING = "#000000";
inline constexpr const char* COLOR_ROUND_ELEMENT_RING_FIX = "#969696";
inline constexpr const char* COLOR_FIXATION_RING = "#aaaaaa";
inline constexpr const char* COLOR_MATERIAL_CONNECTOR_LINES = "#969696";
inline constexpr const char* COLOR_INFO_CONNECTOR_LINES = "#969696";
inline constexpr const char* COLOR_BOX_CONNECTOR_LINES = "#aaaaaa";
inline constexpr const char* COLOR_CONNECTOR_CIRCLES = "#969696";
inline constexpr const char* COLOR_FRAME_LINES = "#808080";
inline constexpr const char* COLOR_FRAME_BOXES = "#E6E6E6";
inline constexpr const char* COLOR_MEANDER_LINES = "#333333";
inline constexpr const char* COLOR_MEANDER_BOXES = "#E6E6E6";
inline constexpr const char* COLOR_SWIMLANE_LINE = "#C4C4C4";
inline constexpr const char* COLOR_SWIMLANE_BOXLINE = "#C4C4C4";
inline constexpr const char* COLOR_SWIMLANE_BOX = "#C4C4C4";
inline constexpr const char* COLOR_SWIMLANE_HANDLELINE = "#808080";
inline constexpr const char* COLOR_SWIMLANE_HANDLE = "#E6E6E6";
inline constexpr const char* COLOR_PORTS = "#555555";
inline constexpr const char* COLOR_DOTS_BLACK = "#000000";
inline constexpr const char* COLOR_DOTS_GREEN = "#00aa00";
inline constexpr const char* COLOR_DOTS_RED = "#FF0000";
inline constexpr const char* COLOR_SELECTION = "#FF0000";
inline constexpr const char* COLOR_CANVAS_BACKGROUND = "#ffffff";

// Values the display settings may take: what the start-up accepts from the
// user data file and what the settings dialog offers.
inline constexpr std::array<std::string_view, 3> SUPPORTED_LANGUAGES = {"de", "en", "es"};
// Holds the same spellings as DisplaySettings::ELEMENT_COLOR_MODE, whose default is "color".
inline constexpr std::array<std::string_view, 2> ELEMENT_COLOR_MODES = {"color", "white"};
// Has to keep 10, the default of DisplaySettings::UI_FONT_SIZE, for the default to stay among the
// permitted sizes.
inline constexpr std::array<int, 4> UI_FONT_SIZES = {9, 10, 11, 12};


}  // namespace zv
