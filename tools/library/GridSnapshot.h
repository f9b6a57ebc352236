#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class FlexGrid;

// What a grid holds and how it looks (cell texts, the five colours, column widths), taken
// before a read that may fail and put back when it does.
class GridSnapshot
{
public:
    explicit GridSnapshot(const FlexGrid &grid);
    void restore(FlexGrid &grid) const;

private:
    int m_rows = 1, m_cols = 1;
    std::vector<QString> m_cells;
    quint32 m_colors[5] = {};
    std::vector<int> m_widths;
};
