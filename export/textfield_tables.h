#pragma once
// The diagram's texts as tables: one per box type, one per rhomb type, the
// material and information connectors and a marker overview, each row with
// the element's links (docked ends, connected problem and note boxes, fixed
// markers, the swimlane of an administration box). The table window and the
// workbook export show exactly these tables. Reads the diagram, every text
// from its record, and the canvas only for the stacking order of the swimlane
// rectangles; changes nothing.

#include "canvas/item_canvas.h"
#include "core/display_settings.h"
#include "core/item_id.h"
#include "elements/diagram.h"
#include "elements/element_context.h"

#include <QString>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

// The language table as the tables need it: the language in force, and any of
// the three languages (default texts are recognised in all three).
class TableTexts {
public:
    virtual ~TableTexts() = default;
    virtual QString translate(std::string_view key) const = 0;
    virtual QString translate_in(std::string_view language, std::string_view key) const = 0;  // "de", "en", "es"
    virtual QString translate_field_label(std::string_view box_type, std::string_view field_id,
                                          const QString& field_name) const = 0;
};

struct TableRow {
    int element_id = 0;          // the first cell
    std::vector<QString> cells;  // the other cells, in column order from column 1
};

struct TextfieldTable {
    std::string key;  // "production", "rhomb_material", "material_connector", "marker_uebersicht", ...
    std::vector<QString> column_titles;
    std::vector<TableRow> rows;
};

// In table key order (box types, rhomb types, material connectors, information
// connectors, marker overview), only tables with rows.
using TableSet = std::vector<TextfieldTable>;

using TableColumnsAndRows = std::pair<std::vector<QString>, std::vector<TableRow>>;

struct TableContext {
    const Diagram& diagram;
    const canvas::ItemCanvas& canvas;
    const TableTexts& texts;
    const BoxTypeColors& box_type_colors;
    const DisplaySettings& settings;
};

// The elements joined directly through connectors to a list of ports; each
// group holds each number once, ascending.
struct ConnectedElements {
    std::vector<int> process;    // boxes of every type but problem and note
    std::vector<int> problem;
    std::vector<int> note;
    std::vector<int> rhomb;
    std::vector<int> connector;  // material connectors whose own port is joined
    std::vector<int> marker;
};

// ---- Tables ------------------------------------------------------------------

TableSet _build_all_tables(const TableContext& ctx);

// Columns and rows of one box type's table; "marker_uebersicht" gives the
// marker overview.
TableColumnsAndRows _build_table_rows_for_box_type(const TableContext& ctx, std::string_view box_type);
// "rhomb_material" or "rhomb_information".
TableColumnsAndRows _build_table_rows_for_rhomb_type(const TableContext& ctx, std::string_view rhomb_type);
TableColumnsAndRows _build_table_rows_for_material_connectors(const TableContext& ctx);
TableColumnsAndRows _build_table_rows_for_info_connectors(const TableContext& ctx);
TableColumnsAndRows _build_table_rows_for_markers(const TableContext& ctx);

// The translated title of a table.
QString _get_table_title(const TableContext& ctx, std::string_view table_key);
// "#rrggbb" (or the case the colour table gives); "#ffffff" in colour mode
// "white" except for the marker overview.
QString _get_table_color(const TableContext& ctx, std::string_view table_key);
// The translated titles of the columns that are shown wider.
std::set<QString> _get_wide_column_titles(const TableContext& ctx);
// Positions (from 0, the element number at 0) of the columns holding text
// fields that may be formulas.
std::vector<int> _get_text_field_column_indices(const TableContext& ctx, std::string_view table_key);

// ---- Descriptions ------------------------------------------------------------

// The translated name of a symbol key; "" for an empty key.
QString _translate_symbol_name(const TableContext& ctx, std::string_view symbol_key);
// "ID = 3: <primary field value>", or "ID = 3" without a value or box.
QString _get_box_id_and_name(const TableContext& ctx, int box_id);
// "ID = 2: <name>" of the topmost swimlane whose band holds the box's top edge; "" for none.
QString _get_swimlane_of_box(const TableContext& ctx, int box_id);
ConnectedElements _get_elements_connected_to_ports(const TableContext& ctx, const std::vector<ItemId>& ports);
// target_kind: "box", "rhomb" or "connector".
QString _get_fixed_marker_letters(const TableContext& ctx, std::string_view target_kind, int target_id);
// A text as the user entered it, trimmed; "" when it equals the translation
// of one of `default_keys` in any of the three languages.
QString _get_user_text(const TableContext& ctx, const QString& text, const std::vector<std::string_view>& default_keys);
// kind: "box", "rhomb", "connector" or "marker"; an unknown number gives "".
QString _get_element_description(const TableContext& ctx, std::string_view kind, int element_id);
// The element at which a connector end is docked; "" for a free end.
QString _get_docked_element_description(const TableContext& ctx, std::optional<ItemId> port);
QString _join_box_ids_and_names(const TableContext& ctx, const std::vector<int>& box_ids);
QString _join_element_descriptions(const TableContext& ctx, std::string_view kind, const std::vector<int>& ids);

}  // namespace zv
