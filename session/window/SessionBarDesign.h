#pragma once

#include "platform/bars/BarDesign.h"

#include <span>

class CommandBar;

// The design of a session window's bar abSession: the toolbar tbS and the pop-up menus, one
// row per band and tool in design order. Features add rows here, never bands in code.
std::span<const BarDesignRow> SessionBarDesign();

// Builds abSession from the design: bands, tools, pictures, the sub-menus they open; tbS
// starts docked at the top.
void BuildSessionBar(CommandBar &bar);
