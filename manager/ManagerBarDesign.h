#pragma once

#include "platform/bars/BarDesign.h"

#include <span>

// The session manager's bar abSM: the toolbar band mnuSM and the pop-up bands popView,
// popFile and popNewSession.
std::span<const BarDesignRow> ManagerBarDesign();
