#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

// A toolbar box whose bar filters keys to digits takes the editing keys of any text box and
// keeps only the digits of a paste; a box whose filter drops every key stays unchanged.
TEST(FilteredComboTool, EditingKeysPassAndPastesAreFiltered)
{
    QMainWindow window;
    CommandBar bar(&window);
    bar.setKeyPressFilter([](CommandTool *tool, int key) {
        if (tool->key() == "locked")
            return 0;
        return key == 8 || (key >= '0' && key <= '9') ? key : 0;
    });
    CommandBand *band = bar.addBand("tbQuick", CommandBand::Toolbar);
    QComboBox *baud = band->tools().add("baud", QString(), CommandTool::ComboBox)->comboBox();
    QComboBox *locked = band->tools().add("locked", QString(), CommandTool::ComboBox)->comboBox();
    window.show();

    baud->setEditText("40");
    baud->setFocus();
    QTest::keyClick(baud, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(baud, "x8");
    EXPECT_EQ(baud->currentText(), "8");
    QTest::keyClick(baud, Qt::Key_Home);
    QApplication::clipboard()->setText("9 600 baud");
    QTest::keyClick(baud, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(baud->currentText(), "96008");
    QTest::keyClick(baud, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(baud->currentText(), "8");

    locked->setEditText("COM1");
    locked->setFocus();
    QTest::keyClick(locked, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(locked, Qt::Key_Backspace);
    QTest::keyClick(locked, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(locked->currentText(), "COM1");
}
