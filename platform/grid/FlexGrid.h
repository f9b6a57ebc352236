#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QMimeData;
class QTableWidget;
class QTableWidgetItem;
class FlexGridDelegate;

// The grid of the tool windows and dialogs: rows and columns counted from 0, row 0 the
// fixed header and column 0 the fixed (number) column, both shown as the table's headers.
// Cell text, check-box cells, the current cell and the selection's other corner, moving,
// adding and removing rows, column widths in twips, colours with red in the low byte, and
// edit events whose handlers can veto the edit; mouse, key and double-click events, and
// plain-text drags out of and into the grid.
class FlexGrid : public QWidget
{
    Q_OBJECT

public:
    // SelectionListBox picks one whole row at a time, as a list box does.
    enum SelectionMode { SelectionFree = 0, SelectionByRow = 1, SelectionByColumn = 2, SelectionListBox = 3 };
    enum CheckState { NoCheckBox = 0, Checked = 1, Unchecked = 2 };
    // A Boolean column shows a check box in each data cell, drawn from the cell's text
    // (checked when the text reads as true: "True" in any letter case or a non-zero
    // number); the text itself is not shown. A click on the box, or Space, writes "-1" or
    // "0" into the text (asking beforeEdit first, then raising afterEdit); no text editor
    // opens in such a cell.
    enum ColumnKind { TextColumn = 0, BooleanColumn = 1 };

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

    // A column whose cells are edited by choosing from a drop-down list (empty: typed).
    void setColumnList(int col, const QStringList &items);
    QStringList columnList(int col) const;
    // How a column's cells show their text (the text itself stays as set).
    using DisplayFormat = std::function<QString(const QString &text)>;
    void setColumnDisplay(int col, DisplayFormat format);
    QString displayText(int row, int col) const;
    void setColumnKind(int col, ColumnKind kind);
    ColumnKind columnKind(int col) const;
    // Whether a Boolean cell's text reads as true.
    static bool isTrueText(const QString &text);

    // A Boolean column's cell answers from its text.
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

    // Column width in twips (15 per pixel at 96 dpi). A data column with a width shows at
    // least its whole heading while the grid is shown (in the header's font and style of
    // the moment); the width set is still the one read back, unless the user resized it.
    int columnWidth(int col) const;
    void setColumnWidth(int col, int twips);

    // Colours with red in the low byte, green in the next, blue in the third. A value with
    // the top bit set names a system colour by its index in the low byte (0x8000000F the
    // face of buttons): it is shown through the application's palette, and the getters
    // give it back as it was set.
    static QColor toColor(quint32 color);
    static quint32 fromColor(const QColor &color);
    quint32 backColor() const { return m_backColor; }
    quint32 foreColor() const { return m_foreColor; }
    quint32 backColorFixed() const { return m_backColorFixed; }
    quint32 foreColorFixed() const { return m_foreColorFixed; }
    quint32 backColorAlternate() const { return m_backColorAlternate; }
    // Every other data row on this background.
    void setBackColorAlternate(quint32 color);
    void setBackColor(quint32 color);
    void setForeColor(quint32 color);
    void setBackColorSel(quint32 color);
    void setForeColorSel(quint32 color);
    void setBackColorFixed(quint32 color);
    void setForeColorFixed(quint32 color);
    void setCellBackColor(int row, int col, quint32 color);
    void setCellForeColor(int row, int col, quint32 color);
    // The background, text colour and bold setting of one cell given to another.
    void copyCellLook(int fromRow, int fromCol, int toRow, int toCol);
    bool cellFontBold(int row, int col) const;
    void setCellFontBold(int row, int col, bool bold);

    // The fixed column of row numbers shown or hidden.
    bool isColumn0Hidden() const;
    void setColumn0Hidden(bool hidden);

    // The row under the mouse at its last move or press over the cells; -1 when it was
    // not over a data row.
    int mouseRow() const { return m_mouseRow; }

    // Opens the editor of the current cell (asking beforeEdit first).
    void editCell();

    // Drags of plain text. armDrag() (from a mousePressed handler) lets the press start a
    // drag once the pointer moves past the drag distance with the button still held; the
    // drag then asks dragStarting for its text and carries it when there is one. Releasing
    // the button first ends the chance, so clicks and double-clicks go on as usual.
    void armDrag();
    // Plain text dropped on the cells comes as textDropped.
    void setDropsAccepted(bool accepted);
    // Runs a drag with data (takes it); QDrag unless a test installed its own.
    using DragRunner = std::function<void(QMimeData *data)>;
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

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
    // A cell's text changed through the user's edit (not through setText).
    void cellChanged(int row, int col);
    // A key typed into an open cell editor, as its character code; set *drop to keep it
    // from the editor.
    void keyPressEdit(int row, int col, int keyAscii, bool *drop);
    // The current cell or the selection changed through the user.
    void currentCellChanged();
    void selectionChanged();
    // Mouse and keys over the cells (button as Qt::MouseButton, shift as the modifiers;
    // x and y in pixels within the cells).
    void mousePressed(int button, int shift, int x, int y);
    void mouseMoved(int buttons, int shift, int x, int y);
    void doubleClicked();
    // Set *consumed to keep the key from the grid.
    void keyPressed(int key, int shift, bool *consumed);
    void keyReleased(int key, int shift);
    // A drag is starting: set *text to what it carries (nothing is dragged while empty).
    void dragStarting(QString *text);
    void textDropped(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class FlexGridDelegate;

    QTableWidgetItem *item(int row, int col, bool create) const;
    void syncFromView();
    void showSelection();
    void clampCorners();
    void startDrag();
    void fitHeading(int col);
    void fitHeadings();

    QTableWidget *m_table = nullptr;
    FlexGridDelegate *m_delegate = nullptr;
    QString m_cornerText;
    int m_row = 0, m_col = 0, m_rowSel = 0, m_colSel = 0;
    Selection m_block;
    SelectionMode m_selectionMode = SelectionFree;
    bool m_editable = false;
    int m_updating = 0;
    // The system colours of window, window text, button face and button text.
    quint32 m_backColor = 0x80000005, m_foreColor = 0x80000008, m_backColorFixed = 0x8000000F,
            m_foreColorFixed = 0x80000012, m_backColorAlternate = 0x80000005;
    bool m_alternate = false;
    // Column widths as set, kept while the view still shows them.
    std::vector<int> m_twips;
    // The pixel width each was last shown at (-1: none yet).
    std::vector<int> m_shown;
    std::vector<ColumnKind> m_kinds;
    std::vector<QStringList> m_lists;
    std::vector<DisplayFormat> m_displays;
    int m_mouseRow = -1;
    bool m_dragArmed = false;
    QPoint m_dragFrom;
    DragRunner m_dragRunner;
};
