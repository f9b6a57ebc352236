/*
 * Copies a grid's size, texts, colours and column widths into plain members and writes them back
 * in the same order.
 */
#include "tools/library/GridSnapshot.h"

#include "platform/grid/FlexGrid.h"

GridSnapshot::GridSnapshot(const FlexGrid &grid)
    : m_rows(grid.rows())
    , m_cols(grid.cols())
{
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_cols; ++c)
            m_cells.push_back(grid.text(r, c));
    }
    // The slot numbers are a private agreement with restore; change the order in both places or
    // colours get swapped.
    m_colors[0] = grid.backColor();
    m_colors[1] = grid.backColorFixed();
    m_colors[2] = grid.backColorAlternate();
    m_colors[3] = grid.foreColorFixed();
    m_colors[4] = grid.foreColor();
    for (int c = 0; c < m_cols; ++c)
        m_widths.push_back(grid.columnWidth(c));
}

void GridSnapshot::restore(FlexGrid &grid) const
{
    // The size comes first, so that the rows and columns addressed below exist again.
    grid.setRows(m_rows);
    grid.setCols(m_cols);
    for (int r = 0; r < m_rows; ++r) {
        // The constructor stored the cells row by row: with 3 columns, row 2, column 1 is found at
        // 2 * 3 + 1 = 7.
        for (int c = 0; c < m_cols; ++c)
            grid.setText(r, c, m_cells[size_t(r * m_cols + c)]);
    }
    grid.setBackColor(m_colors[0]);
    grid.setBackColorFixed(m_colors[1]);
    grid.setBackColorAlternate(m_colors[2]);
    grid.setForeColorFixed(m_colors[3]);
    grid.setForeColor(m_colors[4]);
    for (int c = 0; c < m_cols; ++c)
        grid.setColumnWidth(c, m_widths[size_t(c)]);
}
