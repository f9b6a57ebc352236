/*
 * Moves or deletes the selected whole rows of a grid, then numbers the rows anew. The selection is
 * read before the first change, since the row indexes shift afterwards. A moved block is selected
 * at its new place.
 */
#include "foundation/modGrid.h"

#include "platform/grid/FlexGrid.h"

namespace {

bool wholeRows(const FlexGrid &grid, const FlexGrid::Selection &s)
{
    return s.col1 <= 1 && s.col2 == grid.cols() - 1;
}

} // namespace

void modGrid::MoveGridRowsUp(FlexGrid &grid)
{
    const FlexGrid::Selection s = grid.selection();
    if (!wholeRows(grid, s))
        return;
    const int last = grid.rows() - 1;
    if (s.row1 <= 1 || s.row1 >= last)
        return;
    // The free entry row stays: with 6 rows and 3 to 5 selected, rows 3 and 4 move to 2 and 3.
    const int row2 = s.row2 == last ? s.row2 - 1 : s.row2;
    for (int r = s.row1; r <= row2; ++r)
        grid.moveRow(r, r - 1);
    RenumberGridRows(grid);
    grid.select(s.row1 - 1, s.col1, row2 - 1, s.col2);
}

void modGrid::MoveGridRowsDown(FlexGrid &grid)
{
    const FlexGrid::Selection s = grid.selection();
    if (!wholeRows(grid, s))
        return;
    if (s.row2 >= grid.rows() - 2)
        return;
    // From the bottom up, so the row below the block climbs one place per step and ends above it.
    for (int r = s.row2; r >= s.row1; --r)
        grid.moveRow(r, r + 1);
    RenumberGridRows(grid);
    grid.select(s.row1 + 1, s.col1, s.row2 + 1, s.col2);
}

void modGrid::DeleteGridRows(FlexGrid &grid)
{
    const FlexGrid::Selection s = grid.selection();
    if (wholeRows(grid, s)) {
        // From the bottom up, because a removal shifts the rows below it.
        for (int r = grid.rows() - 1; r >= 0; --r) {
            if (r >= s.row1 && r <= s.row2)
                grid.removeRow(r); // the header row is refused
        }
        RenumberGridRows(grid);
    }
    if (grid.rows() == 1)
        grid.addRow(QStringLiteral("1"));
}

void modGrid::RenumberGridRows(FlexGrid &grid)
{
    for (int r = 1; r < grid.rows(); ++r)
        grid.setText(r, 0, QString::number(r));
}
