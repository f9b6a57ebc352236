/*
 * Presents a QTableWidget as a grid whose row and column numbers include the fixed ones: the
 * table's headers play the fixed row and column, and each call shifts its numbers by fixedRows()
 * and fixedCols() on the way to the table. The current cell and the selected block are kept here
 * in grid numbers; showSelection pushes them to the view and syncFromView reads back what the user
 * did, with m_updating keeping the first from setting off the second. Widths are remembered in
 * twips beside the pixels shown. Keys, mouse and drops pass through eventFilter, which turns them
 * into signals.
 */
#include "platform/grid/FlexGrid.h"

#include "platform/grid/FlexGridDelegate.h"
#include "platform/grid/FlexGridTable.h"
#include "platform/ui/FilteredField.h"

#include "platform/automation/Conversions.h"
#include "platform/ui/ModalWait.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Counts a nested change, so the view's own signals are not taken for the user's.
class Updating
{
public:
    // A depth and not a flag: setRows holds one of these while showSelection makes another, and
    // the end of the inner one must not let the view's signals through early.
    explicit Updating(int &depth) : m_depth(depth) { ++m_depth; }
    ~Updating() { --m_depth; }

private:
    int &m_depth;
};

// Pixels are twips * dpi / 1440, rounded down: at 96 dpi 1500 twips make 100 pixels, and 1000
// twips make 66.
const int kTwipsPerInch = 1440;

} // namespace

FlexGrid::FlexGrid(QWidget *parent)
    : QWidget(parent)
    , m_table(new FlexGridTable(1, 1, this))
    , m_delegate(new FlexGridDelegate(*this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    static_cast<FlexGridTable *>(m_table)->setDelegate(m_delegate);
    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing by the user stays off until setEditable; editCell works regardless, since a direct
    // call of edit does not ask the triggers.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A column takes the width it is given, however narrow: the header's own minimum
    // (taken from its font) would widen it, and the width read back would not be the one set.
    m_table->horizontalHeader()->setMinimumSectionSize(0);
    // item() hands out header items but does not make them, so each section needs one from the
    // start: without it a heading's text or colour would have nowhere to go.
    m_table->setHorizontalHeaderItem(0, new QTableWidgetItem);
    m_table->setVerticalHeaderItem(0, new QTableWidgetItem);
    m_row = m_col = m_rowSel = m_colSel = 1;
    m_block = {1, 1, 1, 1};

    // The table itself receives the keys, while mouse and drag events of a scroll area arrive at
    // its viewport, so both are watched.
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    m_table->horizontalHeader()->installEventFilter(this);
    // A changed heading may need more or less room. The signal counts header sections, so the
    // fixed columns are added to get grid columns.
    connect(m_table->model(), &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Horizontal)
                    for (int c = first; c <= last; ++c)
                        fitHeading(c + fixedCols());
            });
    // The runner takes over the data, which the QDrag then owns. exec returns only when the drag
    // has ended, so the ModalWait lasts just as long.
    m_dragRunner = [this](QMimeData *data) {
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const ui::ModalWait wait;
        drag->exec(Qt::CopyAction);
    };

    // Both signals are needed, as the current cell can move without a change of selection and the
    // other way round. One click may raise both and so run syncFromView twice.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_updating)
            syncFromView();
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_updating)
            syncFromView();
    });
}

FlexGrid::~FlexGrid() = default;

int FlexGrid::rows() const
{
    return m_table->rowCount() + fixedRows();
}

void FlexGrid::setRows(int rows)
{
    // Removing rows can make the view move its current cell; held back here, that does not
    // overwrite the stored selection.
    Updating updating(m_updating);
    const int before = m_table->rowCount();
    // The count includes the fixed rows: with one fixed row, 5 gives the table 4 rows. A count
    // below the fixed rows leaves no data rows.
    m_table->setRowCount(std::max(rows, fixedRows()) - fixedRows());
    for (int r = before; r < m_table->rowCount(); ++r)
        m_table->setVerticalHeaderItem(r, new QTableWidgetItem);
    // The stored numbers may point past the new end, so they are brought inside before the view is
    // given them.
    clampCorners();
    showSelection();
}

int FlexGrid::cols() const
{
    return m_table->columnCount() + fixedCols();
}

void FlexGrid::setCols(int cols)
{
    Updating updating(m_updating);
    const int before = m_table->columnCount();
    m_table->setColumnCount(std::max(cols, fixedCols()) - fixedCols());
    for (int c = before; c < m_table->columnCount(); ++c)
        m_table->setHorizontalHeaderItem(c, new QTableWidgetItem);
    clampCorners();
    showSelection();
}

// The item of a cell: a header item for the fixed row and column, nothing for the corner
// or a cell outside the grid.
QTableWidgetItem *FlexGrid::item(int row, int col, bool create) const
{
    if (row < 0 || col < 0 || row >= rows() || col >= cols())
        return nullptr;
    if (row < fixedRows() && col < fixedCols())
        return nullptr;
    if (row < fixedRows())
        return m_table->horizontalHeaderItem(col - fixedCols());
    if (col < fixedCols())
        return m_table->verticalHeaderItem(row - fixedRows());
    QTableWidgetItem *cell = m_table->item(row - fixedRows(), col - fixedCols());
    // Data cells come into being only on demand; a reader passes create as false and takes a null
    // item for an empty cell.
    if (!cell && create) {
        cell = new QTableWidgetItem;
        m_table->setItem(row - fixedRows(), col - fixedCols(), cell);
    }
    return cell;
}

QString FlexGrid::text(int row, int col) const
{
    // The table has no item where its two headers meet, so this text is kept in a member of its
    // own.
    if (row == 0 && col == 0)
        return m_cornerText;
    const QTableWidgetItem *cell = item(row, col, false);
    return cell ? cell->text() : QString();
}

void FlexGrid::setText(int row, int col, const QString &text)
{
    if (row == 0 && col == 0) {
        m_cornerText = text;
        return;
    }
    if (col == 0 && row >= fixedRows() && row < rows()) {
        // A row's heading: a fresh item in its place tells the view which heading changed,
        // where a change of the item would have the table look for it among all of them.
        const QTableWidgetItem *old = m_table->verticalHeaderItem(row - fixedRows());
        // The clone carries the old heading's colours and font over. It must be made before the
        // replacement, because the table deletes the old item then.
        QTableWidgetItem *fresh = old ? old->clone() : new QTableWidgetItem;
        fresh->setText(text);
        m_table->setVerticalHeaderItem(row - fixedRows(), fresh);
        return;
    }
    // This serves the headings of the fixed row as well as data cells that already have an item.
    if (QTableWidgetItem *cell = item(row, col, false)) {
        cell->setText(text);
        return;
    }
    // A new cell is made with its text: one change for the view to follow, not two.
    if (row >= fixedRows() && col >= fixedCols() && row < rows() && col < cols())
        m_table->setItem(row - fixedRows(), col - fixedCols(), new QTableWidgetItem(text));
}

void FlexGrid::setColumnKind(int col, ColumnKind kind)
{
    if (col < 0)
        return;
    if (m_kinds.size() <= size_t(col))
        m_kinds.resize(col + 1, TextColumn);
    // Columns skipped by the growth count as text columns. The table's model knows nothing of
    // kinds, so the repaint has to be asked for.
    m_kinds[col] = kind;
    m_table->viewport()->update();
}

void FlexGrid::setColumnList(int col, const QStringList &items)
{
    if (col < 0)
        return;
    if (m_lists.size() <= size_t(col))
        m_lists.resize(col + 1);
    m_lists[col] = items;
}

void FlexGrid::setColumnDisplay(int col, DisplayFormat format)
{
    if (col < 0)
        return;
    if (m_displays.size() <= size_t(col))
        m_displays.resize(col + 1);
    m_displays[col] = std::move(format);
    m_table->viewport()->update();
}

QString FlexGrid::displayText(int row, int col) const
{
    const QString shown = text(row, col);
    // Formats change only what is shown: text() still returns the stored string. Headings and
    // columns without a format come through as they are.
    if (row < fixedRows() || col < 0 || size_t(col) >= m_displays.size() || !m_displays[col])
        return shown;
    return m_displays[col](shown);
}

QStringList FlexGrid::columnList(int col) const
{
    return col >= 0 && size_t(col) < m_lists.size() ? m_lists[col] : QStringList();
}

FlexGrid::ColumnKind FlexGrid::columnKind(int col) const
{
    return col >= 0 && size_t(col) < m_kinds.size() ? m_kinds[col] : TextColumn;
}

bool FlexGrid::isTrueText(const QString &text)
{
    // Text that parseBoolean gets no value from counts as false, an unchecked box.
    return automation::parseBoolean(text).value_or(false);
}

FlexGrid::CheckState FlexGrid::cellChecked(int row, int col) const
{
    // In a Boolean column the text decides, even where the cell has no item yet; elsewhere the
    // item's own check state does.
    if (columnKind(col) == BooleanColumn && row >= fixedRows() && row < rows())
        return isTrueText(text(row, col)) ? Checked : Unchecked;
    const QTableWidgetItem *cell = item(row, col, false);
    // The raw data has to be asked, because checkState() gives Unchecked for an item with no check
    // state as well.
    if (!cell || !cell->data(Qt::CheckStateRole).isValid())
        return NoCheckBox;
    return cell->checkState() == Qt::Checked ? Checked : Unchecked;
}

void FlexGrid::setCellChecked(int row, int col, CheckState state)
{
    if (row < fixedRows() || col < fixedCols())
        return;
    QTableWidgetItem *cell = item(row, col, true);
    if (!cell)
        return;
    if (state == NoCheckBox) {
        // An invalid value takes the box away altogether, where Unchecked would leave an empty
        // one.
        cell->setData(Qt::CheckStateRole, QVariant());
        cell->setFlags(cell->flags() & ~Qt::ItemIsUserCheckable);
    } else {
        cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
        cell->setCheckState(state == Checked ? Qt::Checked : Qt::Unchecked);
    }
}

FlexGrid::Selection FlexGrid::selection() const
{
    return m_block;
}

void FlexGrid::select(int row, int col, int rowSel, int colSel)
{
    // The first pair is the current cell and the second the opposite corner, in any order, while
    // the block is kept sorted: select(5, 3, 2, 4) stays at row 5, column 3, with a block of rows
    // 2 to 5 and columns 3 to 4. No selection signal is emitted, since showSelection holds the
    // view's signals back.
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    m_colSel = colSel;
    m_block = {std::min(row, rowSel), std::min(col, colSel), std::max(row, rowSel),
               std::max(col, colSel)};
    clampCorners();
    showSelection();
}

void FlexGrid::clampCorners()
{
    // The upper bound is kept at 0 or more, because std::clamp is undefined when its bounds cross,
    // as they would with a count of 0. Number 0 is allowed: the selection may lie in the fixed
    // cells. After a cut from 10 rows to 4, row 8 becomes row 3.
    auto clamp = [](int v, int count) { return std::clamp(v, 0, std::max(count - 1, 0)); };
    m_row = clamp(m_row, rows());
    m_rowSel = clamp(m_rowSel, rows());
    m_col = clamp(m_col, cols());
    m_colSel = clamp(m_colSel, cols());
    m_block.row1 = clamp(m_block.row1, rows());
    m_block.row2 = clamp(m_block.row2, rows());
    m_block.col1 = clamp(m_block.col1, cols());
    m_block.col2 = clamp(m_block.col2, cols());
}

// Shows the stored selection in the view: the part of the block that lies in data cells.
void FlexGrid::showSelection()
{
    Updating updating(m_updating);
    QItemSelectionModel *model = m_table->selectionModel();
    const Selection s = selection();
    // A block that reaches into the fixed cells is cut to its data part. With one fixed row, rows
    // 0 to 3 become table rows 0 to 2, while row 0 alone gives a bottom of -1 and so nothing to
    // select.
    const int top = std::max(s.row1, fixedRows()) - fixedRows();
    const int left = std::max(s.col1, fixedCols()) - fixedCols();
    const int bottom = s.row2 - fixedRows();
    const int right = s.col2 - fixedCols();
    // A fixed cell has no index in the table, so the nearest data cell stands in as the view's
    // current one; m_row and m_col keep their values.
    const QModelIndex current = m_table->model()->index(std::max(m_row - fixedRows(), 0),
                                                        std::max(m_col - fixedCols(), 0));
    // Moved without touching the selection, which the select call below replaces in one step.
    model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    if (top > bottom || left > right || bottom < 0 || right < 0) {
        model->clearSelection();
        return;
    }
    const QItemSelection block(m_table->model()->index(top, left),
                               m_table->model()->index(bottom, right));
    model->select(block, QItemSelectionModel::ClearAndSelect);
}

// Takes the current cell and the selection's corners from what the user did in the view.
void FlexGrid::syncFromView()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row() + fixedRows();
    const int col = current.column() + fixedCols();
    // Compared before the members are overwritten, as it decides whether currentCellChanged is
    // emitted.
    const bool moved = row != m_row || col != m_col;
    // Begins with the current cell alone, which remains the answer when the view has nothing
    // selected.
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    m_block = {row, col, row, col};
    const QItemSelection selected = m_table->selectionModel()->selection();
    if (!selected.isEmpty()) {
        // Starts with the bounds inside out, so the first range sets all four; the block then
        // becomes the rectangle around all ranges.
        int top = rows(), left = cols(), bottom = -1, right = -1;
        for (const QItemSelectionRange &range : selected) {
            top = std::min(top, range.top() + fixedRows());
            left = std::min(left, range.left() + fixedCols());
            bottom = std::max(bottom, range.bottom() + fixedRows());
            right = std::max(right, range.right() + fixedCols());
        }
        // The far corner is the edge the current cell is not on: for rows 2 to 5 it is row 5 when
        // the current row is 2, and row 2 when the current row is 5.
        m_rowSel = m_row == top ? bottom : top;
        m_colSel = m_col == left ? right : left;
        m_block = {top, left, bottom, right};
    }
    // Emitted last, so that handlers reading the selection find the new one complete.
    if (moved)
        emit currentCellChanged();
    emit selectionChanged();
}

void FlexGrid::addRow(const QString &text, int at)
{
    Updating updating(m_updating);
    // A position in the fixed rows or past the end means append.
    if (at < fixedRows() || at > rows())
        at = rows();
    const int tableRow = at - fixedRows();
    m_table->insertRow(tableRow);
    m_table->setVerticalHeaderItem(tableRow, new QTableWidgetItem);
    if (!text.isEmpty()) {
        // The tab-separated parts fill the row from column 0, so the first becomes the row's
        // heading where that column is fixed; parts beyond the last column are dropped.
        const QStringList parts = text.split(QLatin1Char('\t'));
        for (int c = 0; c < parts.size() && c < cols(); ++c)
            setText(at, c, parts.at(c));
    }
    // The selection stays at its row number and does not follow the row that was there, although
    // the view's own has shifted with the insertion.
    showSelection();
}

bool FlexGrid::removeRow(int row)
{
    if (row < fixedRows() || row >= rows())
        return false;
    Updating updating(m_updating);
    m_table->removeRow(row - fixedRows());
    clampCorners();
    showSelection();
    return true;
}

bool FlexGrid::moveRow(int from, int to)
{
    if (from < fixedRows() || from >= rows() || to < fixedRows() || to >= rows())
        return false;
    if (from == to)
        return true;
    Updating updating(m_updating);
    const int source = from - fixedRows();
    const int target = to - fixedRows();
    // The items are taken out of the table first, since removeRow deletes those still in it. Cells
    // without an item give null and stay empty after the move.
    QList<QTableWidgetItem *> cells;
    for (int c = 0; c < m_table->columnCount(); ++c)
        cells.append(m_table->takeItem(source, c));
    QTableWidgetItem *header = m_table->takeVerticalHeaderItem(source);
    m_table->removeRow(source);
    // The target counts after the removal, so the row ends up at number to in either direction:
    // moving the first of A B C D to the third place gives B C A D.
    m_table->insertRow(target);
    for (int c = 0; c < cells.size(); ++c) {
        if (cells.at(c))
            m_table->setItem(target, c, cells.at(c));
    }
    m_table->setVerticalHeaderItem(target, header ? header : new QTableWidgetItem);
    // As in addRow, the selection keeps its numbers and does not travel with the moved row.
    showSelection();
    return true;
}

int FlexGrid::columnWidth(int col) const
{
    if (col < 0 || col >= cols())
        return 0;
    const int pixels = col < fixedCols() ? m_table->verticalHeader()->width()
                                         : m_table->columnWidth(col - fixedCols());
    // A width set in twips reads back as set while the view still shows it (widened to its
    // heading or not).
    if (size_t(col) < m_twips.size() && m_twips[col] >= 0
        && (m_twips[col] * logicalDpiX() / kTwipsPerInch == pixels || m_shown[col] == pixels))
        return m_twips[col];
    return pixels * kTwipsPerInch / logicalDpiX();
}

void FlexGrid::setColumnWidth(int col, int twips)
{
    if (col < 0 || col >= cols())
        return;
    // Negative widths become 0, because -1 in m_twips means that no width was set.
    twips = std::max(0, twips);
    if (m_twips.size() <= size_t(col)) {
        // Both lists grow together, so a check against the size of m_twips covers m_shown too.
        m_twips.resize(col + 1, -1);
        m_shown.resize(col + 1, -1);
    }
    m_twips[col] = twips;
    if (col < fixedCols()) {
        m_table->verticalHeader()->setFixedWidth(twips * logicalDpiX() / kTwipsPerInch);
        return;
    }
    // Forgets the pixels shown before; otherwise fitHeading would see a column the user has
    // resized as one to leave alone, and the new width would have no effect.
    m_shown[col] = -1;
    fitHeading(col);
}

// A data column shows at least its heading once the header shows, with the font and style
// it is drawn with; the width set stays the one read back. A column set to nothing stays
// hidden, and one the user has resized keeps the user's width.
void FlexGrid::fitHeading(int col)
{
    if (col < fixedCols() || size_t(col) >= m_twips.size() || m_twips[col] < 0 || col >= cols())
        return;
    const int section = col - fixedCols();
    const int current = m_table->columnWidth(section);
    // The column no longer has the width last given to it here, so someone else has changed it.
    if (m_shown[col] >= 0 && current != m_shown[col])
        return;
    // Worked out from the twips each time and not from the current width, so a shorter heading
    // lets the column narrow again. At 96 dpi, 300 twips are 20 pixels; a heading that needs 45
    // makes the column 45, and columnWidth still answers 300.
    int pixels = m_twips[col] * logicalDpiX() / kTwipsPerInch;
    QHeaderView *header = m_table->horizontalHeader();
    if (pixels > 0 && header->isVisible())
        pixels = std::max(pixels, header->sectionSizeHint(section));
    // The next call compares this with the real width, which relies on the header's minimum
    // section size of 0: a width raised by the header would pass for the user's.
    m_shown[col] = pixels;
    if (pixels != current)
        m_table->setColumnWidth(section, pixels);
}

void FlexGrid::fitHeadings()
{
    for (int c = fixedCols(); c < cols(); ++c)
        fitHeading(c);
}

namespace {

// The palette colour that stands for a system colour index.
QPalette::ColorRole systemColorRole(int index)
{
    switch (index) {
    case 4: return QPalette::Window;           // menu
    case 5: return QPalette::Base;             // window
    case 7: return QPalette::WindowText;       // menu text
    case 8: return QPalette::Text;             // window text
    case 12: return QPalette::Dark;            // application workspace
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;          // button face
    case 16: return QPalette::Mid;             // button shadow
    case 17: return QPalette::PlaceholderText; // grey text
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;           // button highlight
    case 21: return QPalette::Shadow;
    case 22: return QPalette::Midlight;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    // An index without a case of its own gets the window colour.
    default: return QPalette::Window;
    }
}

} // namespace

QColor FlexGrid::toColor(quint32 color)
{
    // With the top bit set, the low byte is a system colour index: 0x80000005 gives the palette's
    // Base. It is looked up now, so a later change of palette does not alter a colour already set.
    if (color & 0x80000000u)
        return QApplication::palette().color(systemColorRole(int(color & 0xFF)));
    // Red is in the lowest byte: 0x00FF8000 is blue 255, green 128 and red 0.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

quint32 FlexGrid::fromColor(const QColor &color)
{
    // The reverse of the plain form in toColor; alpha is dropped, and the top bit stays clear, so
    // a system colour comes back as fixed red, green and blue.
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

namespace {

void setPaletteColor(QWidget *widget, QPalette::ColorRole role, quint32 color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, FlexGrid::toColor(color));
    widget->setPalette(palette);
}

} // namespace

void FlexGrid::setBackColor(quint32 color)
{
    m_backColor = color;
    setPaletteColor(m_table, QPalette::Base, color);
    // Until an alternate colour is set, the alternate rows follow the main one.
    if (!m_alternate)
        setPaletteColor(m_table, QPalette::AlternateBase, color);
}

void FlexGrid::setForeColor(quint32 color)
{
    m_foreColor = color;
    setPaletteColor(m_table, QPalette::Text, color);
}

void FlexGrid::setBackColorAlternate(quint32 color)
{
    m_backColorAlternate = color;
    // From now on setBackColor leaves the alternate rows alone.
    m_alternate = true;
    setPaletteColor(m_table, QPalette::AlternateBase, color);
    m_table->setAlternatingRowColors(true);
}

void FlexGrid::setBackColorSel(quint32 color)
{
    setPaletteColor(m_table, QPalette::Highlight, color);
}

void FlexGrid::setForeColorSel(quint32 color)
{
    setPaletteColor(m_table, QPalette::HighlightedText, color);
}

void FlexGrid::setBackColorFixed(quint32 color)
{
    m_backColorFixed = color;
    setPaletteColor(m_table->horizontalHeader(), QPalette::Button, color);
    setPaletteColor(m_table->verticalHeader(), QPalette::Button, color);
}

void FlexGrid::setForeColorFixed(quint32 color)
{
    m_foreColorFixed = color;
    setPaletteColor(m_table->horizontalHeader(), QPalette::ButtonText, color);
    setPaletteColor(m_table->verticalHeader(), QPalette::ButtonText, color);
}

void FlexGrid::setCellBackColor(int row, int col, quint32 color)
{
    // An empty data cell gets an item here to hold the colour. Headings are reached too; the
    // corner and cells outside the grid are skipped.
    if (QTableWidgetItem *cell = item(row, col, true))
        cell->setBackground(toColor(color));
}

void FlexGrid::setCellForeColor(int row, int col, quint32 color)
{
    if (QTableWidgetItem *cell = item(row, col, true))
        cell->setForeground(toColor(color));
}

void FlexGrid::copyCellLook(int fromRow, int fromCol, int toRow, int toCol)
{
    const QTableWidgetItem *from = item(fromRow, fromCol, false);
    QTableWidgetItem *to = item(toRow, toCol, true);
    if (!to)
        return;
    // A source without an item resets the target to the default look. Of the font only the
    // boldness is copied; the target keeps its family and size.
    to->setBackground(from ? from->background() : QBrush());
    to->setForeground(from ? from->foreground() : QBrush());
    QFont font = to->font();
    font.setBold(from && from->font().bold());
    to->setFont(font);
}

bool FlexGrid::cellFontBold(int row, int col) const
{
    const QTableWidgetItem *cell = item(row, col, false);
    return cell && cell->font().bold();
}

void FlexGrid::setCellFontBold(int row, int col, bool bold)
{
    if (QTableWidgetItem *cell = item(row, col, true)) {
        QFont font = cell->font();
        font.setBold(bold);
        cell->setFont(font);
    }
}

bool FlexGrid::isColumn0Hidden() const
{
    return m_table->verticalHeader()->isHidden();
}

void FlexGrid::setColumn0Hidden(bool hidden)
{
    // The table's vertical header plays column 0, so hiding it leaves the numbers of the other
    // columns unchanged.
    m_table->verticalHeader()->setHidden(hidden);
}

void FlexGrid::editCell()
{
    if (m_row < fixedRows() || m_col < fixedCols())
        return;
    const QModelIndex index = m_table->model()->index(m_row - fixedRows(), m_col - fixedCols());
    // edit does not move the current cell, so the view is brought to the stored one first.
    m_table->setCurrentIndex(index);
    m_table->edit(index);
}

void FlexGrid::armDrag()
{
    // Lasts until the next press, release, double click or start of a drag; eventFilter starts the
    // drag once the mouse has moved far enough.
    m_dragArmed = true;
}

void FlexGrid::setDropsAccepted(bool accepted)
{
    m_table->setAcceptDrops(accepted);
    // The drop events that eventFilter handles come through the viewport, so it has to accept them
    // as well.
    m_table->viewport()->setAcceptDrops(accepted);
}

void FlexGrid::startDrag()
{
    // Disarmed first, so mouse moves that arrive while the handler or the drag runs do not start a
    // second one.
    m_dragArmed = false;
    QString text;
    // The handler fills in the text through the pointer, which needs a direct connection; text
    // left empty calls the drag off.
    emit dragStarting(&text);
    if (text.isEmpty())
        return;
    auto *data = new QMimeData;
    data->setText(text);
    m_dragRunner(data);
}

bool FlexGrid::eventFilter(QObject *watched, QEvent *event)
{
    // An open cell editor: its typed keys first go to keyPressEdit.
    if (const QVariant cell = watched->property("flexGridCell"); cell.isValid()) {
        const QPoint at = cell.toPoint();
        // Editing keys work in every cell; a paste keeps what the cell's key rule lets through.
        const std::optional<bool> handled =
            ui::filteredFieldEvent(qobject_cast<QLineEdit *>(watched), event, [this, at](QChar c) {
                bool drop = false;
                emit keyPressEdit(at.y(), at.x(), int(c.unicode()), &drop);
                return !drop;
            });
        // A value is the final answer for this event; without one, a key press is still offered
        // below by its first character.
        if (handled)
            return *handled;
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys that type nothing, such as the arrows, go on to the editor without being asked
        // about.
        if (text.isEmpty())
            return false;
        bool drop = false;
        emit keyPressEdit(at.y(), at.x(), int(text.at(0).unicode()), &drop);
        return drop;
    }
    if (watched == m_table) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            bool consumed = false;
            emit keyPressed(key->key(), int(key->modifiers()), &consumed);
            if (consumed)
                return true;
            // Enter starts the editing of the current cell, as typing does; the before-edit
            // rule decides. The Enter that ends an editing comes here too, from the editor,
            // while that editor is still open.
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const QModelIndex current = m_table->currentIndex();
            // An open editor counts as the cell's index widget, so this test keeps the Enter that
            // closes an editor from opening it again. The keypad's Enter carries KeypadModifier,
            // hence the exception; with another modifier Enter is left to the view.
            if (enter && m_editable && current.isValid() && !m_table->indexWidget(current)
                && !(key->modifiers() & ~Qt::KeypadModifier)) {
                m_table->edit(current);
                // Enter is used up only if an editor did open; otherwise the view handles it as
                // usual.
                return m_table->indexWidget(current) != nullptr;
            }
            return false;
        }
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            emit keyReleased(key->key(), int(key->modifiers()));
        }
        return false;
    }
    if (watched == m_table->horizontalHeader()) {
        // The header has the font and style it is drawn with once it shows, and again after
        // either changes.
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            fitHeadings();
            break;
        default:
            break;
        }
        return false;
    }
    if (watched != m_table->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const int r = m_table->rowAt(at.y());
        // Below the last row there is none to report, so -1 is stored.
        m_mouseRow = r < 0 ? -1 : r + fixedRows();
        // Disarmed before the signal, so a mousePressed handler can call armDrag and have it hold
        // for this press.
        m_dragArmed = false;
        m_dragFrom = at;
        emit mousePressed(int(mouse->button()), int(mouse->modifiers()), at.x(), at.y());
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const int r = m_table->rowAt(at.y());
        m_mouseRow = r < 0 ? -1 : r + fixedRows();
        emit mouseMoved(int(mouse->buttons()), int(mouse->modifiers()), at.x(), at.y());
        // The distance counts both directions together from the point of the press: with a start
        // distance of 10, 6 across and 4 down are enough.
        if (m_dragArmed && mouse->buttons() != Qt::NoButton
            && (at - m_dragFrom).manhattanLength() >= QApplication::startDragDistance()) {
            startDrag();
            // Kept from the view, which would take the move as extending the selection.
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_dragArmed = false;
        return false;
    case QEvent::MouseButtonDblClick:
        m_dragArmed = false;
        // The view gets the event after the handlers have run, and may then open an editor if the
        // grid is editable.
        emit doubleClicked();
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag-enter event is a kind of drag-move event, so one cast serves both.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!drag->mimeData()->hasText())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasText())
            return false;
        drop->acceptProposedAction();
        // No cell is changed here; what becomes of the text is up to the receiver. Returning true
        // keeps the table's own drop handling out of it.
        emit textDropped(drop->mimeData()->text());
        return true;
    }
    default:
        return false;
    }
}

void FlexGrid::setSelectionMode(SelectionMode mode)
{
    m_selectionMode = mode;
    // None of the modes allows separate ranges, since m_block can hold just one rectangle; the
    // list box mode goes further and allows a single row.
    switch (mode) {
    case SelectionByRow:
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    case SelectionListBox:
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        break;
    case SelectionByColumn:
        m_table->setSelectionBehavior(QAbstractItemView::SelectColumns);
        m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    case SelectionFree:
        m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    }
}

void FlexGrid::setEditable(bool editable)
{
    // Read by eventFilter, which opens the editor on Enter; the triggers below cover double click,
    // the platform's edit key and typing.
    m_editable = editable;
    m_table->setEditTriggers(editable ? QAbstractItemView::DoubleClicked
                                            | QAbstractItemView::EditKeyPressed
                                            | QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}
