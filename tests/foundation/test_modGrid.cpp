/*
 * Checks how whole rows of a grid are moved up, moved down and deleted, according to the selected
 * rectangle. A table of cases runs against a freshly filled grid, and column 1 then shows the row
 * order, column 2 whether cells stayed with their row, and column 0 the renumbering. The last row
 * is an empty entry row that has to stay last whatever is selected.
 */
#include "foundation/modGrid.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

namespace {

enum class Op { Up, Down, Delete };

struct Case
{
    const char *name;
    Op op;
    FlexGrid::Selection select;
    QStringList expected;              // column 1 of the data rows, entry row included
    FlexGrid::Selection selectedAfter; // unchecked when row1 is -1
};

// Five data rows a..e and the empty entry row: R = 7, C = 3.
void fill(FlexGrid &grid)
{
    grid.setCols(3);
    grid.setRows(1);
    for (const char *text : {"1\ta\tA", "2\tb\tB", "3\tc\tC", "4\td\tD", "5\te\tE", "6"})
        grid.addRow(text);
}

QStringList column1(const FlexGrid &grid)
{
    QStringList texts;
    for (int r = 1; r < grid.rows(); ++r)
        texts.append(grid.text(r, 1));
    return texts;
}

} // namespace

TEST(modGrid, MovesAndDeletes)
{
    const QStringList unchanged{"a", "b", "c", "d", "e", ""};
    const FlexGrid::Selection none{-1, 0, 0, 0};
    // Rectangles are row1, col1, row2, col2. Moving 3-4 up takes c and d over b, giving a c d b e,
    // and the selection follows to 2-3. With 4-6 the entry row is left out, so d and e pass c. A
    // selection from column 1 to 1 misses the last column, and one starting at column 2 misses the
    // text column, so neither counts as whole rows.
    const Case cases[] = {
        {"up 3-4", Op::Up, {3, 1, 4, 2}, {"a", "c", "d", "b", "e", ""}, {2, 1, 3, 2}},
        {"up from column 0", Op::Up, {2, 0, 2, 2}, {"b", "a", "c", "d", "e", ""}, {1, 0, 1, 2}},
        {"up from row 1", Op::Up, {1, 1, 2, 2}, unchanged, {1, 1, 2, 2}},
        {"up with the entry row", Op::Up, {4, 1, 6, 2}, {"a", "b", "d", "e", "c", ""}, {3, 1, 4, 2}},
        {"up the entry row alone", Op::Up, {6, 1, 6, 2}, unchanged, none},
        {"up cells only", Op::Up, {3, 1, 4, 1}, unchanged, {3, 1, 4, 1}},
        {"down 2-3", Op::Down, {2, 1, 3, 2}, {"a", "d", "b", "c", "e", ""}, {3, 1, 4, 2}},
        {"down to the entry row", Op::Down, {4, 1, 5, 2}, unchanged, {4, 1, 5, 2}},
        {"down from column 2", Op::Down, {1, 2, 1, 2}, unchanged, none},
        {"delete 2-3", Op::Delete, {2, 1, 3, 2}, {"a", "d", "e", ""}, none},
        {"delete cells only", Op::Delete, {2, 1, 3, 1}, unchanged, none},
        {"delete everything", Op::Delete, {1, 1, 6, 2}, {""}, none},
        {"delete with the header", Op::Delete, {0, 0, 6, 2}, {""}, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid grid;
        fill(grid);
        // A wrong number in column 0 shows whether a change renumbers the rows; where nothing
        // moves, column 0 is not checked.
        grid.setText(3, 0, "stale");
        grid.select(c.select.row1, c.select.col1, c.select.row2, c.select.col2);
        switch (c.op) {
        case Op::Up: modGrid::MoveGridRowsUp(grid); break;
        case Op::Down: modGrid::MoveGridRowsDown(grid); break;
        case Op::Delete: modGrid::DeleteGridRows(grid); break;
        }
        EXPECT_EQ(column1(grid), c.expected);
        // Rows that moved keep their other cells.
        for (int r = 1; r < grid.rows(); ++r)
            EXPECT_EQ(grid.text(r, 2), grid.text(r, 1).toUpper()) << r;
        const bool changed = c.expected != unchanged;
        for (int r = 1; r < grid.rows() && changed; ++r)
            EXPECT_EQ(grid.text(r, 0), QString::number(r)) << r;
        if (c.selectedAfter.row1 >= 0) {
            EXPECT_EQ(grid.selection(), c.selectedAfter);
        }
    }
}

TEST(modGrid, DeleteOnHeaderOnlyGridAddsARow)
{
    FlexGrid grid;
    grid.setCols(3);
    grid.setRows(1);
    // Just the header is selected and there are no data rows, yet the grid must end up with one
    // row, numbered 1.
    grid.select(0, 0, 0, 2);
    modGrid::DeleteGridRows(grid);
    ASSERT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.text(1, 0), "1");
}
