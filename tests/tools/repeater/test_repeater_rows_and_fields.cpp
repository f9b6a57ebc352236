#include "RepeaterFixture.h"

#include "tools/repeater/frmCommandRepeaterConfig.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

using RepeaterRowsTest = RepeaterTest;

QStringList column(FlexGrid &g, int col)
{
    QStringList texts;
    for (int r = 1; r < g.rows(); ++r)
        texts << g.text(r, col);
    return texts;
}

// Only rows of blanks are removed from either grid: tabs, line ends and other white space
// are text.
TEST_F(RepeaterRowsTest, BlankRowsAreRowsOfSpacesOnly)
{
    const QString nbsp(QChar(0x00A0));
    commands({{"-1", "\t"}, {"-1", "  ", " "}, {"-1", nbsp}, {"-1", "", "\r"}, {"-1", "a"}});
    variables({{"", "\t"}, {"", "   "}, {"", QString(QChar(0x2028))}, {"", "\n"}});
    w.ClearErroniousRows(0);
    w.ClearErroniousRows(1);
    EXPECT_EQ(column(w.grid(0), 2), (QStringList{"\t", nbsp, "", "a"}));
    EXPECT_EQ(column(w.grid(0), 3), (QStringList{"", "", "\r", ""}));
    EXPECT_EQ(column(w.grid(1), 2), (QStringList{"\t", QString(QChar(0x2028)), "\n"}));
}

// The settings count the commands of the list, never the blank row the editor keeps for a
// new one; the label's click puts that count into the cycles box.
TEST_F(RepeaterRowsTest, TheCommandCountLeavesOutTheEditRow)
{
    commands({{"-1", "only"}});
    for (bool editing : {true, false}) {
        w.EditGrid(editing);
        ASSERT_EQ(w.grid(0).rows(), editing ? 3 : 2);
        frmCommandRepeaterConfig d(w);
        EXPECT_EQ(d.lblTotalCommands->text(), "1 total commands in list") << editing;
        QTest::mouseClick(d.lblTotalCommands, Qt::LeftButton);
        EXPECT_EQ(d.txtCycles->text(), "1") << editing;
    }
}

// The number boxes of the settings and the number cells of the variable grid take the
// editing keys of any text box, and keep only the digits of a paste.
TEST_F(RepeaterRowsTest, NumberFieldsTakeEditingKeysAndFilterPastes)
{
    frmCommandRepeaterConfig d(w);
    d.show();
    for (QLineEdit *box : {d.txtCycles, d.txtDelay}) {
        box->setText("40");
        box->setFocus();
        box->end(false);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, "8");
        EXPECT_EQ(box->text(), "8") << "Ctrl+A selected the text";
        QTest::keyClick(box, Qt::Key_Home);
        QGuiApplication::clipboard()->setText("1a2 3\n");
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "1238");
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "8") << "undo";
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "8") << "copy";
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "") << "cut";
        QTest::keyClicks(box, "x5");
        EXPECT_EQ(box->text(), "5") << "typed letters are still dropped";
    }

    variables({{"", "v", "1"}});
    w.EditGrid(true);
    w.show();
    QTableWidget *t = w.grid(1).table();
    t->setCurrentCell(0, 2);
    t->editItem(t->item(0, 2));
    auto *cell = qobject_cast<QLineEdit *>(t->indexWidget(t->model()->index(0, 2)));
    ASSERT_NE(cell, nullptr);
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText("4x2");
    QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell->text(), "42");
    QTest::keyClicks(cell, "y");
    EXPECT_EQ(cell->text(), "42");
}

} // namespace
