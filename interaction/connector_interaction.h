#pragma once
// The state of the connector interaction: idle, a connector selected, or one
// of its ends selected for docking.

#include "elements/records.h"

#include <optional>

namespace zv {

struct ConnectorUiState {
    enum class Mode { idle, connector_selected, end_selected };
    Mode mode = Mode::idle;
    std::optional<int> connector_id;
    std::optional<ConnectorEnd> end;
};

// Back to idle, nothing selected.
void _connector_reset_state(ConnectorUiState& state);

}  // namespace zv
