#pragma once
// The nine element kinds. Code passes the enum; the strings appear only where
// a kind meets a canvas tag or a document, converted here.

#include <array>
#include <optional>
#include <string_view>

namespace zv {

// In registry order, the order of every walk over the registries.
enum class ElementKind { box, node, marker, connector, rhomb, frame, swimlane, meander, meander_sum };

inline constexpr std::array<ElementKind, 9> ELEMENT_KINDS = {
    ElementKind::box,   ElementKind::node,     ElementKind::marker,  ElementKind::connector,  ElementKind::rhomb,
    ElementKind::frame, ElementKind::swimlane, ElementKind::meander, ElementKind::meander_sum};

// The kinds with four ports (top, right, bottom, left).
inline constexpr std::array<ElementKind, 3> ALL_4_PORT_ELEMENT_KINDS = {ElementKind::box, ElementKind::node,
                                                                        ElementKind::marker};

// "box", "meander_sum", ...: the kind tag of canvas items and documents.
std::string_view kind_name(ElementKind kind);
std::optional<ElementKind> kind_from_name(std::string_view name);

bool is_four_port_kind(ElementKind kind);

}  // namespace zv
