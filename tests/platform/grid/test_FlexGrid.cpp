/*
 * These tests drive a FlexGrid through its own row and column numbers, in which row 0 and column 0
 * are the headers, and check the result both there and in the QTableWidget it shows. Data cells
 * sit one lower in the table: grid cell (1, 1) is table item (0, 0). User input is sent as real
 * clicks and keys to the table, and handlers connected to the edit signals veto or record what
 * follows. The fixture gives each test a fresh, shown grid of four rows and four columns, headers
 * included.
 */
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FlexGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setCols(4);
        grid.setRows(4);
        grid.resize(600, 300);
        grid.show();
    }
    // The table counts data cells only, so both numbers drop by one: (2, 2) becomes model index
    // (1, 1). The point is in viewport coordinates, so clicks must go to the viewport, not to the
    // table. A header cell has no such index.
    QPoint cellCentre(int row, int col) const
    {
        QTableWidget *t = grid.table();
        return t->visualRect(t->model()->index(row - 1, col - 1)).center();
    }

    FlexGrid grid;
};

} // namespace

TEST_F(FlexGridTest, FixedRowAndColumnAreTheHeaders)
{
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.cols(), 4);
    grid.setText(0, 0, "#");
    grid.setText(0, 2, "Command");
    grid.setText(2, 0, "2");
    grid.setText(2, 2, "cell");
    // A cell outside the grid is ignored on writing and reads back as an empty string.
    grid.setText(9, 9, "outside");
    EXPECT_EQ(grid.text(0, 0), "#");
    EXPECT_EQ(grid.table()->horizontalHeaderItem(1)->text(), "Command");
    EXPECT_EQ(grid.table()->verticalHeaderItem(1)->text(), "2");
    EXPECT_EQ(grid.table()->item(1, 1)->text(), "cell");
    EXPECT_EQ(grid.text(9, 9), QString());

    // Tabs split the text over the cells from column 0 on; the fifth field has no column in a grid
    // of four and is dropped. The row is appended as row 4, and the insertion at row 1 then pushes
    // it to row 5.
    grid.addRow("x\ty\tz\tw\tbeyond");
    grid.addRow("first", 1);
    ASSERT_EQ(grid.rows(), 6);
    EXPECT_EQ(grid.text(1, 0), "first");
    EXPECT_EQ(grid.text(5, 0), "x");
    EXPECT_EQ(grid.text(5, 3), "w");
    EXPECT_EQ(grid.text(3, 2), "cell");

    // The header row cannot be removed, and with six rows the last valid number is 5.
    EXPECT_FALSE(grid.removeRow(0));
    EXPECT_FALSE(grid.removeRow(6));
    EXPECT_TRUE(grid.removeRow(1));
    EXPECT_EQ(grid.text(2, 2), "cell");

    // Moving carries the row's header and every cell; rows between shift by one.
    EXPECT_TRUE(grid.moveRow(4, 1));
    // The appended row had come to row 4 when row 1 was removed, and now stands in row 1, which
    // pushes "cell" from row 2 to row 3.
    EXPECT_EQ(grid.text(1, 0), "x");
    EXPECT_EQ(grid.text(1, 1), "y");
    EXPECT_EQ(grid.text(3, 2), "cell");
    EXPECT_FALSE(grid.moveRow(0, 2));
    EXPECT_FALSE(grid.moveRow(1, 9));
}

TEST_F(FlexGridTest, SelectionCornersFromTheUser)
{
    // The corners are given bottom right first; selection() puts them in order as top row, left
    // column, bottom row, right column.
    grid.select(3, 3, 1, 1);
    EXPECT_EQ(grid.selection(), (FlexGrid::Selection{1, 1, 3, 3}));
    EXPECT_EQ(grid.table()->selectedRanges().size(), 1);
    EXPECT_EQ(grid.table()->selectedRanges().first().rowCount(), 3);

    // The spy starts after select(), so it counts the signals of the user's clicks alone.
    QSignalSpy changed(&grid, &FlexGrid::currentCellChanged);
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCentre(2, 2));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 2);
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(3, 1));
    // After a Shift click, row() and col() are the cell just clicked, while rowSel() and colSel()
    // stay at the cell clicked before. The selection spans the two: rows 2 to 3, columns 1 to 2.
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(grid.col(), 1);
    EXPECT_EQ(grid.rowSel(), 2);
    EXPECT_EQ(grid.colSel(), 2);
    EXPECT_EQ(grid.selection(), (FlexGrid::Selection{2, 1, 3, 2}));

    // By rows, a click selects from the first data column to the last.
    grid.setSelectionMode(FlexGrid::SelectionByRow);
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, {}, cellCentre(1, 2));
    EXPECT_EQ(grid.selection(), (FlexGrid::Selection{1, 1, 1, 3}));

    // Removing rows keeps the corners' numbers inside the grid, and the view shows them.
    grid.setRows(6);
    grid.select(2, 1, 3, 3);
    // Rows 0 to 4 remain, so corners 2 and 3 still exist and keep their numbers, though other rows
    // now stand there. In the table these are rows 1 and 2.
    grid.removeRow(2);
    EXPECT_EQ(grid.selection(), (FlexGrid::Selection{2, 1, 3, 3}));
    ASSERT_EQ(grid.table()->selectedRanges().size(), 1);
    EXPECT_EQ(grid.table()->selectedRanges().first().topRow(), 1);
    EXPECT_EQ(grid.table()->selectedRanges().first().bottomRow(), 2);
    grid.setRows(2);
    // Only data row 1 is left, so both row corners are pulled back to 1 while the columns stay as
    // they were.
    EXPECT_EQ(grid.selection(), (FlexGrid::Selection{1, 1, 1, 3}));
}

TEST_F(FlexGridTest, EditsCanBeVetoed)
{
    grid.setText(1, 1, "old");
    QTableWidget *t = grid.table();
    bool refuseOpen = true, refuseText = false;
    QList<std::pair<int, int>> after;
    // The handler runs directly within the emit, so the grid can read the veto as soon as the
    // signal returns.
    QObject::connect(&grid, &FlexGrid::beforeEdit, [&](int, int, bool *cancel) { *cancel = refuseOpen; });
    QObject::connect(&grid, &FlexGrid::validateEdit, [&](int row, int col, const QString &text, bool *cancel) {
        EXPECT_EQ(std::pair(row, col), std::pair(1, 1));
        *cancel = refuseText || text == "bad";
    });
    QObject::connect(&grid, &FlexGrid::afterEdit, [&](int row, int col) { after.append({row, col}); });

    // Returns false when no editor opened and true once an opened editor has closed; whether the
    // text was accepted is left to the caller to check.
    auto typeInto = [&](const QString &text) {
        t->setCurrentCell(0, 0);
        t->editItem(t->item(0, 0));
        auto *editor = qobject_cast<QLineEdit *>(t->indexWidget(t->model()->index(0, 0)));
        if (!editor)
            return false;
        editor->setText(text);
        // The view closes its editor on the next turn of the event loop.
        QSignalSpy closed(t->itemDelegate(), &QAbstractItemDelegate::closeEditor);
        QTest::keyClick(editor, Qt::Key_Return);
        return closed.wait(2000);
    };

    // Not editable: no editor at all.
    EXPECT_FALSE(typeInto("x"));
    grid.setEditable(true);
    EXPECT_FALSE(typeInto("x"));
    refuseOpen = false;
    ASSERT_TRUE(typeInto("bad"));
    // The editor did open and close, but validateEdit cancelled the text, so the cell keeps its
    // old one and afterEdit stays silent.
    EXPECT_EQ(grid.text(1, 1), "old");
    EXPECT_TRUE(after.isEmpty());
    ASSERT_TRUE(typeInto("new"));
    EXPECT_EQ(grid.text(1, 1), "new");
    EXPECT_EQ(after, (QList<std::pair<int, int>>{{1, 1}}));
}

TEST_F(FlexGridTest, CheckBoxCells)
{
    EXPECT_EQ(grid.cellChecked(1, 2), FlexGrid::NoCheckBox);
    grid.setCellChecked(1, 2, FlexGrid::Unchecked);
    grid.setCellChecked(0, 2, FlexGrid::Checked); // the header has no check boxes
    EXPECT_EQ(grid.cellChecked(0, 2), FlexGrid::NoCheckBox);
    EXPECT_EQ(grid.cellChecked(1, 2), FlexGrid::Unchecked);

    bool refuse = true;
    int afterEdits = 0;
    QObject::connect(&grid, &FlexGrid::beforeEdit, [&](int, int, bool *cancel) { *cancel = refuse; });
    QObject::connect(&grid, &FlexGrid::afterEdit, [&](int, int) { ++afterEdits; });
    auto pressSpace = [&] {
        grid.table()->setCurrentCell(0, 1);
        grid.table()->setFocus();
        QTest::keyClick(grid.table(), Qt::Key_Space);
    };
    pressSpace(); // not editable
    grid.setEditable(true);
    pressSpace(); // vetoed
    // Neither press got through: the first came while the grid was not editable, the second was
    // cancelled by beforeEdit.
    EXPECT_EQ(grid.cellChecked(1, 2), FlexGrid::Unchecked);
    refuse = false;
    pressSpace();
    EXPECT_EQ(grid.cellChecked(1, 2), FlexGrid::Checked);
    EXPECT_EQ(afterEdits, 1);

    grid.setCellChecked(1, 2, FlexGrid::NoCheckBox);
    EXPECT_EQ(grid.cellChecked(1, 2), FlexGrid::NoCheckBox);
}

TEST_F(FlexGridTest, WidthsInTwipsAndColours)
{
    grid.setColumnWidth(2, 1500);
    // A twip is 1/1440 inch, so at 96 dpi 1500 twips make 1500 * 96 / 1440 = 100 pixels.
    EXPECT_EQ(grid.table()->columnWidth(1), 1500 * grid.logicalDpiX() / 1440);
    EXPECT_EQ(grid.columnWidth(2), 1500);
    grid.setColumnWidth(0, 600);
    EXPECT_EQ(grid.columnWidth(0), 600);

    EXPECT_EQ(FlexGrid::toColor(0x0000FF), QColor(255, 0, 0));
    // Colours hold red in the low byte, then green, then blue: 0xFF8000 is blue 0xFF, green 0x80,
    // red 0.
    EXPECT_EQ(FlexGrid::toColor(0xFF8000), QColor(0, 0x80, 0xFF));
    EXPECT_EQ(FlexGrid::fromColor(QColor(1, 2, 3)), 0x030201u);
    grid.setCellBackColor(1, 1, 0x00FF00);
    EXPECT_EQ(grid.table()->item(0, 0)->background().color(), QColor(0, 255, 0));
    grid.setBackColor(0x0000FF);
    EXPECT_EQ(grid.table()->palette().color(QPalette::Base), QColor(255, 0, 0));
}

TEST_F(FlexGridTest, BooleanColumnReadsAndWritesTheText)
{
    grid.setColumnKind(1, FlexGrid::BooleanColumn);
    const struct {
        QString text;
        FlexGrid::CheckState shown;
    } cases[] = {{"True", FlexGrid::Checked}, {"true", FlexGrid::Checked}, {"1", FlexGrid::Checked},
                 {"-1", FlexGrid::Checked},   {"0", FlexGrid::Unchecked},   {"yes", FlexGrid::Unchecked},
                 {"", FlexGrid::Unchecked},   {"False", FlexGrid::Unchecked}};
    // The check state is derived from the text, which itself stays exactly as it was set, even
    // "yes" or an empty string.
    for (const auto &c : cases) {
        grid.setText(1, 1, c.text);
        EXPECT_EQ(grid.cellChecked(1, 1), c.shown) << c.text.toStdString();
        EXPECT_EQ(grid.text(1, 1), c.text);
    }
    EXPECT_EQ(grid.cellChecked(1, 2), FlexGrid::NoCheckBox);

    // Space toggles the box and writes the text; the header stays as it is.
    QList<std::pair<int, int>> after;
    QObject::connect(&grid, &FlexGrid::afterEdit, [&](int row, int col) { after.append({row, col}); });
    grid.setText(1, 1, "1");
    grid.setEditable(true);
    grid.table()->setCurrentCell(0, 0);
    grid.table()->setFocus();
    QTest::keyClick(grid.table(), Qt::Key_Space);
    EXPECT_EQ(grid.text(1, 1), "0");
    QTest::keyClick(grid.table(), Qt::Key_Space);
    // Toggling writes "0" and "-1", so the "1" the cell began with does not come back.
    EXPECT_EQ(grid.text(1, 1), "-1");
    // Two entries for two key presses: the setText() call made after connecting did not count as
    // an edit.
    EXPECT_EQ(after, (QList<std::pair<int, int>>{{1, 1}, {1, 1}}));
    // No text editor opens in a Boolean cell.
    QTableWidget *t = grid.table();
    t->editItem(t->item(0, 0));
    EXPECT_EQ(t->indexWidget(t->model()->index(0, 0)), nullptr);
}

// A column as narrow as "Enabled" at 700 twips still shows its heading whole, in whatever
// font the header has once shown; the width set is the one read back (and saved), a column
// of no width stays hidden, and a width the user dragged is the user's.
TEST_F(FlexGridTest, AShownColumnShowsItsWholeHeadingAndReadsBackItsWidth)
{
    QHeaderView *header = grid.table()->horizontalHeader();
    const int dpi = grid.logicalDpiX();
    grid.setText(0, 1, "Enabled");
    // At 96 dpi this is 20 pixels, less than the heading needs, so the section must be shown wider
    // than the width set.
    grid.setColumnWidth(1, 300);
    grid.setText(0, 2, "Hidden");
    grid.setColumnWidth(2, 0);
    grid.setText(0, 3, "Description");
    grid.setColumnWidth(3, 6000);
    for (const double scale : {1.0, 2.5, 0.8}) {
        SCOPED_TRACE(scale);
        // Starting from the application's font in each pass keeps the scales from multiplying; the
        // last one checks a font smaller than the first.
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * scale);
        grid.setFont(font);
        EXPECT_GE(header->sectionSize(0), header->sectionSizeHint(0));
        EXPECT_GT(header->sectionSize(0), 300 * dpi / 1440);
        EXPECT_EQ(grid.columnWidth(1), 300);
        EXPECT_EQ(header->sectionSize(1), 0);
        EXPECT_EQ(grid.columnWidth(2), 0);
        EXPECT_EQ(header->sectionSize(2), 6000 * dpi / 1440) << "a wide column keeps its width";
        EXPECT_EQ(grid.columnWidth(3), 6000);
    }
    // A heading set once the grid shows widens its column too.
    grid.setText(0, 3, QString(60, QLatin1Char('W')));
    EXPECT_GE(header->sectionSize(2), header->sectionSizeHint(2));
    EXPECT_EQ(grid.columnWidth(3), 6000);

    header->resizeSection(0, 12);
    // Once the section is resized directly, the width read back comes from its pixels: at 96 dpi,
    // 12 pixels are 180 twips. The font change below must not widen it again.
    EXPECT_EQ(grid.columnWidth(1), 12 * 1440 / dpi);
    grid.setFont(QApplication::font());
    EXPECT_EQ(header->sectionSize(0), 12) << "the user's width stays";
}
