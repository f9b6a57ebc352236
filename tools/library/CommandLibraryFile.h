#pragma once

#include <QString>

class FlexGrid;
class frmCommandLibrary;

// The command library's file: the grid's look ("settings") and one "entry" with "command"
// and "description" per row ("library"). The writer first puts the window into runtime mode
// and drops its empty rows; the reader first puts it into runtime mode and empties the grid.
bool SaveCommandLibraryFile(frmCommandLibrary &window, const QString &path, FlexGrid &grid);
bool RecallCommandLibrary(frmCommandLibrary &window, const QString &path, FlexGrid &grid);
