#pragma once

#include <QString>

class FlexGrid;
class frmVariableManager;

// The variable manager's file: the grid's look ("settings") and one "variable" with "name"
// and "value" per row ("variables"). The writer first puts the window into runtime mode and
// drops its empty rows; the reader first puts it into runtime mode and empties the grid.
bool SaveVariableManagerFile(frmVariableManager &window, const QString &path, FlexGrid &grid);
bool RecallVariable(frmVariableManager &window, const QString &path, FlexGrid &grid);
