#pragma once
// The header's text search: which texts are highlighted and the colours they
// had before, so that stopping restores them exactly.

#include "core/item_id.h"

#include <QColor>
#include <QString>

#include <utility>
#include <vector>

namespace zv {

struct SearchState {
    bool search_highlight_active = false;
    QString search_highlight_text;
    std::vector<std::pair<ItemId, QColor>> search_highlight_original_fills;
    QString search_text;
};

}  // namespace zv
