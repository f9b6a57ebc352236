#include "TestGridKind.h"
#include "ToolTestKit.h"

#include "tools/library/ToolSessionLinks.h"
#include "tools/library/frmVariableManager.h"

#include <QFont>
#include <QHeaderView>
#include <QTableWidget>

using namespace testkind;

namespace {

// Column widths read from a file are the widths the grid reports and the next save
// writes, however narrow and whatever the grid's font.
TEST_F(Fixture, ColumnWidthsReadAreKeptAndWrittenBack)
{
    const struct {
        const char *name;
        int points; // the grid's font size; 0 leaves it
        int twips;
    } cases[] = {
        {"narrow", 0, 100},
        {"one pixel", 0, 15},
        {"nothing", 0, 0},
        {"large font", 72, 1485},
        {"large font, narrow", 72, 300},
    };
    for (const auto &c : cases) {
        const QString file = path("widths.ztf");
        writeBytes(file, document("<settings><columnwidths><columnwidth index=\"1\">" + QByteArray::number(c.twips)
                                  + "</columnwidth></columnwidths></settings>"));
        FlexGrid grid;
        grid.setCols(3);
        if (c.points > 0) {
            QFont font = grid.font();
            font.setPointSize(c.points);
            grid.setFont(font);
        }
        ASSERT_TRUE(readGrid(file, grid)) << c.name;
        EXPECT_EQ(grid.columnWidth(1), c.twips) << c.name;
        EXPECT_EQ(grid.table()->columnWidth(0), c.twips * grid.logicalDpiX() / 1440) << c.name << ": shown so";
        ASSERT_TRUE(writeGrid(file, grid));
        EXPECT_TRUE(readBytes(file).contains("<columnwidth index=\"1\">" + QByteArray::number(c.twips) + "</columnwidth>"))
            << c.name;
    }
}

// Empty rows are rows of blanks only: a tab, a line end, a no-break space or a line
// separator is text, and its row stays.
TEST(GridBlankRows, OnlySpacesMakeARowEmpty)
{
    ToolSessionLinks links;
    frmVariableManager w{links};
    tooltest::fillRows(w.grid(), {{"\t", ""},
                                  {"A", "1"},
                                  {QString(QChar(0x00A0)), ""},
                                  {"   ", " "},
                                  {"", "\r\n"},
                                  {QString(QChar(0x2028)), ""},
                                  {"", ""}});
    w.ClearErroniousRows();
    QStringList names;
    for (int r = 1; r < w.grid().rows(); ++r)
        names << w.grid().text(r, 1) + "|" + w.grid().text(r, 2);
    EXPECT_EQ(names, (QStringList{"\t|", "A|1", QString(QChar(0x00A0)) + "|", "|\r\n", QString(QChar(0x2028)) + "|"}));
}

} // namespace
