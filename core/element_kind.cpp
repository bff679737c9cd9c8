/*
 * Converts element kinds to their names and back through one table, and tests for the four-port
 * kinds. An enum value is the index of its name, which serves both directions.
 */
#include "core/element_kind.h"

#include <algorithm>

namespace zv {

namespace {

// Must keep the order of the enum: connector has the value 3 and reads entry 3.
constexpr std::array<std::string_view, 9> KIND_NAMES = {"box",   "node",     "marker",  "connector",  "rhomb",
                                                        "frame", "swimlane", "meander", "meander_sum"};

}  // namespace

std::string_view kind_name(ElementKind kind) { return KIND_NAMES[static_cast<std::size_t>(kind)]; }

std::optional<ElementKind> kind_from_name(std::string_view name) {
    const auto it = std::find(KIND_NAMES.begin(), KIND_NAMES.end(), name);
    if (it == KIND_NAMES.end()) return std::nullopt;
    return static_cast<ElementKind>(it - KIND_NAMES.begin());
}

bool is_four_port_kind(ElementKind kind) {
    return std::find(ALL_4_PORT_ELEMENT_KINDS.begin(), ALL_4_PORT_ELEMENT_KINDS.end(), kind) !=
           ALL_4_PORT_ELEMENT_KINDS.end();
}

}  // namespace zv
