#pragma once

#include "platform/bars/BarDesign.h"

#include <vector>

// The main window's bar, abMenu: every band and tool in design order. Features add their
// rows here; frmMain builds abMenu from this table with buildBar().
const std::vector<BarDesignRow> &MainBarDesign();

// The View menu's entries that show or hide a toolbar, with the toolbar's band.
struct ViewToolbarEntry {
    const char *key;
    const char *band;
};
const std::vector<ViewToolbarEntry> &ViewToolbarEntries();
