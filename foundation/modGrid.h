#pragma once

class FlexGrid;

// Row commands shared by the grid editors. Their grids have the header in row 0, the row
// number in column 0 and a free entry row last, which the moves leave in place. Only a
// selection of whole rows (from column 0 or 1 to the last column) is moved or deleted.
class modGrid
{
public:
    // Moves the selected rows one up / down, renumbers and selects the moved block.
    static void MoveGridRowsUp(FlexGrid &grid);
    static void MoveGridRowsDown(FlexGrid &grid);
    // Removes the selected rows and renumbers; a grid left with its header alone gets one
    // row numbered 1.
    static void DeleteGridRows(FlexGrid &grid);
    // Writes 1, 2, ... into column 0 of the data rows.
    static void RenumberGridRows(FlexGrid &grid);
};
