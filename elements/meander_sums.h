#pragma once
// Meander sums: small tables that add up the texts of chosen meanders into a
// top and a bottom value and show their total and the share of each.

#include "elements/element_context.h"

#include <optional>
#include <vector>

namespace zv {

inline constexpr const char* MEANDER_SUM_FIELD_NAMES[] = {"left_top", "left_bottom", "mid", "right_top",
                                                          "right_bottom"};

// A new sum with its top left corner on the snapped canvas point; returns its
// number, 0 when the numbers are used up.
int _create_meander_sum(ElementContext& ctx, double canvas_x, double canvas_y);

// Draws the items of a record holding number, position, size, title, values,
// lists and modes (creation, copy, loading), stores it, tags and lays it out
// and shows its values; returns the number, 0 when the number is not positive
// or already taken. The five fields keep the texts the record brings for
// them (by name) until the values are shown.
int _register_meander_sum(ElementContext& ctx, MeanderSumRecord record);

// Re-lays background, border, title and the five fields at the current zoom.
// A text wider than its field, or a title wider than the sum, is drawn
// smaller until it fits.
void _update_meander_sum_canvas_geometry(ElementContext& ctx, int meander_sum_id);

// A new title: the record's, its text item's, fitted into the sum.
void _set_meander_sum_title(ElementContext& ctx, int meander_sum_id, const QString& title);

enum class MeanderSumTarget { auto_top, auto_bottom };

// Sums what the target list's meanders show (their texts through the
// formula display, from their records) where it reads as a number: one
// decimal with a comma, or empty when none did.
void _recalculate_meander_sum_auto_value(ElementContext& ctx, int meander_sum_id, MeanderSumTarget target);

// left_top and left_bottom show the automatic value in mode "auto", else the
// manual one.
void _refresh_meander_sum_display_fields(ElementContext& ctx, int meander_sum_id);

// mid, right_top and right_bottom from what the left fields show.
void _update_meander_sum_fields(ElementContext& ctx, int meander_sum_id);

// After a meander's text changed: recomputes every sum listing it. Returns
// the sums that changed, so that an open popup can rewrite its entries.
std::vector<int> _refresh_meander_sum_auto_values_for_meander(ElementContext& ctx, int meander_id);

// After a meander was deleted: drops it from every sum's lists and recomputes
// those sums; returns them.
std::vector<int> _remove_meander_from_all_meander_sum_references(ElementContext& ctx, int meander_id);

// The sum whose frame rectangle carries the element tag of this item.
std::optional<int> meander_sum_of_item(const ElementContext& ctx, ItemId item);

}  // namespace zv
