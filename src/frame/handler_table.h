// The table of handlers that the library hands to the host.
#pragma once

#include <array>

#include "korvex/ka.h"

using HandlerTable = std::array<GatewayHandler, KLFcnTable::slotCount>;

/// The handlers by slot. The names that are bound to the slots are the host's.
extern const HandlerTable builtinsHandlerTable;
