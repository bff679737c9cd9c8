#pragma once
// Operations over every element, in registry order (boxes, nodes, markers,
// connectors, rhombs, frames, swimlanes, meanders, meander sums): the bulk
// re-layout of zoom, world growth and relabelling, the recolouring, and the
// growth of the world itself. They only request the layering pass, so the
// canvas applies it once for the whole run.

#include "elements/element_context.h"

namespace zv {

// The geometry update of one element of any kind; nothing for an unknown one.
void _update_element_canvas_geometry(ElementContext& ctx, ElementKind kind, int id);

// The geometry update of every element in registry order, then every docked
// connector end back onto its port.
void relayout_all_elements(ElementContext& ctx);

// Repaints the fills of boxes, nodes and markers and the letters of nodes and
// markers for the colour mode in force (`ctx.box_type_colors` already rebuilt).
// The other kinds take their fills from the colour mode in their geometry
// updates, so a re-layout after this repaints the whole diagram.
void recolor_all_four_port_elements(ElementContext& ctx);

// Sets every marker's letter to the translation in force.
void relabel_all_marker_letters(ElementContext& ctx);

enum class WorldEdge { top, bottom, left, right };

// Grows the world by `delta` logical units at an edge. Growth at the top or
// left moves every element by `delta`, so that it keeps its place in the
// drawing; the caller redraws (`_redraw_after_world_change`).
void _expand_world(WorldState& world, Diagram& diagram, WorldEdge edge, double delta);

}  // namespace zv
