#include "interaction/connector_interaction.h"

namespace zv {

void _connector_reset_state(ConnectorUiState& state) { state = ConnectorUiState{}; }

}  // namespace zv
