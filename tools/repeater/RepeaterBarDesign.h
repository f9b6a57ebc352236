#pragma once

#include "platform/bars/BarDesign.h"

#include <span>

// The bands and tools of the command repeater's bar abCR: the toolbar mnuCR and the pop-up
// bands popup, popOpen and popXport.
std::span<const BarDesignRow> RepeaterBarDesign();
