#pragma once

class FlexGrid;

// What the importers of the variable and command-library files touch of the command
// repeater window, which implements it: its two grids (0 the commands, 1 the variables;
// row 0 the header, column 0 the row number), its mode, its tab strip and the reset of its
// variables' current values.
class IRepeaterImportTarget
{
public:
    virtual ~IRepeaterImportTarget() = default;

    virtual FlexGrid &grid(int index) = 0;
    // False: runtime mode for both grids; True: editor mode.
    virtual void EditGrid(bool bEnabled) = 0;
    // The page in front: 0 the commands, 1 the variables.
    virtual int currentTab() const = 0;
    virtual void setCurrentTab(int tab) = 0;
    // Every enabled variable's current value back to its start value.
    virtual void ResetRepeaterVariables() = 0;
};
