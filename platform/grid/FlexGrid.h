#pragma once

#include <QString>
#include <QWidget>

class QTableWidget;
class QTableWidgetItem;
class FlexGridDelegate;

// The grid of the tool windows and dialogs: rows and columns counted from 0, row 0 the
// fixed header and column 0 the fixed (number) column, both shown as the table's headers.
// Cell text, check-box cells, the current cell and the selection's other corner, moving,
// adding and removing rows, column widths in twips, colours with red in the low byte, and
// edit events whose handlers can veto the edit.
class FlexGrid : public QWidget
{
    Q_OBJECT

public:
    enum SelectionMode { SelectionFree = 0, SelectionByRow = 1, SelectionByColumn = 2 };
    enum CheckState { NoCheckBox = 0, Checked = 1, Unchecked = 2 };

    // A selection block with row1 <= row2 and col1 <= col2.
    struct Selection
    {
        int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
        bool operator==(const Selection &) const = default;
    };

    explicit FlexGrid(QWidget *parent = nullptr);
    ~FlexGrid() override;

    // Row and column counts, the fixed header row and column included (at least 1 each).
    int rows() const;
    void setRows(int rows);
    int cols() const;
    void setCols(int cols);
    static constexpr int fixedRows() { return 1; }
    static constexpr int fixedCols() { return 1; }

    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);

    CheckState cellChecked(int row, int col) const;
    void setCellChecked(int row, int col, CheckState state);

    // The current cell, and the other corner of the selection block (when the current cell
    // lies inside the block, as in a selection by rows, the far edge).
    int row() const { return m_row; }
    int col() const { return m_col; }
    int rowSel() const { return m_rowSel; }
    int colSel() const { return m_colSel; }
    Selection selection() const;
    // Makes (row, col) current and selects the block up to (rowSel, colSel).
    void select(int row, int col, int rowSel, int colSel);
    void select(int row, int col) { select(row, col, row, col); }

    // Adds a row at position at (at the end when at is below the first data row or past
    // the end); text fills its cells from column 0, tab-separated.
    void addRow(const QString &text = QString(), int at = -1);
    // Row changes keep the selection's row numbers (cut to the grid) and show it again.
    // Removes a data row; false for a fixed row or one that does not exist.
    bool removeRow(int row);
    // Moves a data row, with its cells, to position to; the rows between shift by one.
    bool moveRow(int from, int to);

    // Column width in twips (15 per pixel at 96 dpi).
    int columnWidth(int col) const;
    void setColumnWidth(int col, int twips);

    // Colours with red in the low byte, green in the next, blue in the third.
    static QColor toColor(quint32 color);
    static quint32 fromColor(const QColor &color);
    void setBackColor(quint32 color);
    void setForeColor(quint32 color);
    void setBackColorSel(quint32 color);
    void setForeColorSel(quint32 color);
    void setBackColorFixed(quint32 color);
    void setForeColorFixed(quint32 color);
    void setCellBackColor(int row, int col, quint32 color);
    void setCellForeColor(int row, int col, quint32 color);

    SelectionMode selectionMode() const { return m_selectionMode; }
    void setSelectionMode(SelectionMode mode);

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    QTableWidget *table() const { return m_table; }

signals:
    // Before a cell's editor opens or its check box toggles; set *cancel to refuse it.
    void beforeEdit(int row, int col, bool *cancel);
    // Before an edited text is taken; set *cancel to keep the old text.
    void validateEdit(int row, int col, const QString &newText, bool *cancel);
    // After an edit was taken (text or check box).
    void afterEdit(int row, int col);
    // The current cell or the selection changed through the user.
    void currentCellChanged();
    void selectionChanged();

private:
    friend class FlexGridDelegate;

    QTableWidgetItem *item(int row, int col, bool create) const;
    void syncFromView();
    void showSelection();
    void clampCorners();

    QTableWidget *m_table = nullptr;
    FlexGridDelegate *m_delegate = nullptr;
    QString m_cornerText;
    int m_row = 0, m_col = 0, m_rowSel = 0, m_colSel = 0;
    Selection m_block;
    SelectionMode m_selectionMode = SelectionFree;
    bool m_editable = false;
    int m_updating = 0;
};
