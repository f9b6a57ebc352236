/*
 * Checks the settings dialog of the repeater in both directions: the constructor copies the
 * repeater's members into the controls, and OK copies the controls back. The members therefore
 * have to be set before the dialog is built, and nothing typed or clicked reaches the repeater
 * until cmdOK is clicked. If a number is refused at that point, the dialog is not accepted and the
 * repeater keeps its earlier values.
 */
#include "RepeaterFixture.h"

#include "tools/repeater/frmCommandRepeaterConfig.h"

#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/UpDownControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Gives the background as a colour number, which follows the enabled state in these tests:
// 16777215 for a box that can be used, 12632256 for one that is disabled.
quint32 back(const QLineEdit *box)
{
    return FlexGrid::fromColor(box->palette().color(QPalette::Base));
}

// Asks whether the widget would be visible if the dialog were. A plain isVisible() would be false
// for every control here, because the dialog is not shown in the test that uses this.
bool shown(const QWidget *w, const QWidget *in)
{
    return w->isVisibleTo(in);
}

} // namespace

using RepeaterConfigTest = RepeaterTest;

TEST_F(RepeaterConfigTest, MembersShownAndWritten)
{
    commands({{"-1", "a"}, {"-1", "b"}, {"-1", "c"}});
    w.setCycles(7);
    w.setDelay(2000);
    w.setContinuous(false);
    w.setSendEntireList(false);
    w.setResetCycleEnabled(true);
    w.setResetCycleCount(3);
    w.setSendCommandOn(1);
    // The blanks around the text survive into the dialog's box and are trimmed only when OK writes
    // it back, so "  ok> " ends as "ok>".
    w.setDataSendOn("  ok> ");
    w.setSendToAllSessions(true);

    frmCommandRepeaterConfig d(w);
    EXPECT_EQ(d.windowTitle(), "Command Repeater Settings");
    EXPECT_EQ(d.txtCycles->text(), "7");
    EXPECT_EQ(d.txtDelay->text(), "2000");
    EXPECT_TRUE(d.optContinuous[1]->isChecked());
    EXPECT_TRUE(d.optSendEntireList[1]->isChecked());
    EXPECT_TRUE(d.chkReset->isChecked());
    EXPECT_TRUE(shown(d.frameReset, &d));
    EXPECT_EQ(d.txtResetCycles->text(), "3");
    EXPECT_TRUE(d.optTiming[1]->isChecked());
    EXPECT_TRUE(d.txtDataRX->isEnabled());
    EXPECT_FALSE(d.txtDelay->isEnabled());
    EXPECT_FALSE(d.UpDown2->isEnabled());
    EXPECT_EQ(back(d.txtDataRX), 16777215u);
    EXPECT_EQ(back(d.txtDelay), 12632256u);
    EXPECT_TRUE(d.optTarget[1]->isChecked());
    EXPECT_EQ(d.txtDataRX->text(), "  ok> ");
    EXPECT_EQ(d.lblTotalCommands->text(), "3 total commands in list");
    // These controls belong to a run with a fixed number of cycles, so they are there now and go
    // away once the continuous option is chosen.
    for (QWidget *fixed : std::initializer_list<QWidget *>{d.txtCycles, d.lblCycle, d.udCycle, d.lblTotalCommands})
        EXPECT_TRUE(shown(fixed, &d));

    // Every choice the other way, then OK.
    d.optContinuous[0]->click();
    for (QWidget *fixed : std::initializer_list<QWidget *>{d.txtCycles, d.lblCycle, d.udCycle, d.lblTotalCommands})
        EXPECT_FALSE(shown(fixed, &d));
    d.optSendEntireList[0]->click();
    d.chkReset->click();
    EXPECT_FALSE(shown(d.frameReset, &d));
    d.optTiming[0]->click();
    EXPECT_FALSE(d.txtDataRX->isEnabled());
    EXPECT_FALSE(d.lblDataRX->isEnabled());
    EXPECT_TRUE(d.txtDelay->isEnabled());
    EXPECT_EQ(back(d.txtDataRX), 12632256u);
    EXPECT_EQ(back(d.txtDelay), 16777215u);
    d.optTarget[0]->click();
    // The box is hidden by now because the reset option is off, yet OK still reads it: the count
    // becomes 9 while resetting stays disabled.
    d.txtResetCycles->setText("9");
    d.cmdOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(w.Cycles(), 7);
    EXPECT_EQ(w.Delay(), 2000);
    EXPECT_TRUE(w.Continuous());
    EXPECT_TRUE(w.SendEntireList());
    EXPECT_FALSE(w.ResetCycleEnabled());
    EXPECT_EQ(w.ResetCycleCount(), 9);
    EXPECT_EQ(w.SendCommandOn(), 0);
    EXPECT_EQ(w.DataSendOn(), "ok>");
    EXPECT_FALSE(w.SendToAllSessions());
}

// OK with the numbers as typed: refused with a warning and nothing written, or taken.
TEST_F(RepeaterConfigTest, NumbersOnOK)
{
    // The reset count is read leniently: "12ab" gives its leading 12, "ab" gives 0, and halves
    // round to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. An exponent counts too,
    // which is why "1e12" is over the limit and not read as 1. An empty delay fails the minimum
    // check, whereas empty cycles fail the whole number check.
    const struct {
        QString cycles, delay, reset;
        QString refusal; // empty: taken
        qint32 resetWritten;
    } cases[] = {
        {"5", "49", "1", "Warning, the minimum delay allowed is 50 ms", 0},
        {"5", "", "1", "Warning, the minimum delay allowed is 50 ms", 0},
        {"5", "50", "12ab", "", 12},
        {"5", "50", "ab", "", 0},
        {"5", "50", "2.5", "", 2},
        {"5", "50", "3.5", "", 4},
        {"", "50", "1", "Warning, the number of cycles must be a whole number up to 2147483647", 0},
        {"99999999999", "50", "1", "Warning, the number of cycles must be a whole number up to 2147483647", 0},
        {"5", "99999999999", "1", "Warning, the delay must be a whole number of ms up to 2147483647", 0},
        {"5", "50", "1e12", "Warning, the reset cycle count must be a whole number up to 2147483647", 0},
    };
    for (const auto &c : cases) {
        // The values -7 and 1234 occur in no case, so finding them afterwards proves that a
        // refusal wrote neither member, even when the box at fault was a different one.
        w.setResetCycleCount(-7);
        w.setDelay(1234);
        prompts.clear();
        frmCommandRepeaterConfig d(w);
        d.txtCycles->setText(c.cycles);
        d.txtDelay->setText(c.delay);
        d.txtResetCycles->setText(c.reset);
        d.cmdOK->click();
        SCOPED_TRACE(c.cycles.toStdString() + " " + c.delay.toStdString() + " " + c.reset.toStdString());
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(w.ResetCycleCount(), c.resetWritten);
            EXPECT_EQ(w.Delay(), 50);
            EXPECT_TRUE(prompts.shown().isEmpty());
        } else {
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_EQ(w.ResetCycleCount(), -7);
            EXPECT_EQ(w.Delay(), 1234);
            EXPECT_EQ(prompts.lastMessage().text, c.refusal);
            EXPECT_EQ(prompts.lastMessage().title, "Warning");
            // The mask keeps only the icon part of the message box style, so the choice of buttons
            // does not matter here.
            EXPECT_EQ(prompts.lastMessage().style & 0x70, int(ui::vbExclamation));
        }
    }
}

TEST_F(RepeaterConfigTest, KeysFocusAndUpDowns)
{
    frmCommandRepeaterConfig d(w);
    // Focus and key handling need a window that is really shown.
    d.show();
    // Letters are dropped in the cycles and delay boxes; the reset box takes them.
    for (QLineEdit *box : {d.txtCycles, d.txtDelay, d.txtResetCycles}) {
        box->clear();
        box->setFocus();
        // Where letters are dropped, "1a2" becomes "12" and the backspace leaves "1"; in the reset
        // box the backspace takes the 2 off "1a2" and leaves "1a".
        QTest::keyClicks(box, "1a2");
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    EXPECT_EQ(d.txtCycles->text(), "1");
    EXPECT_EQ(d.txtDelay->text(), "1");
    EXPECT_EQ(d.txtResetCycles->text(), "1a");

    // Entering a number box selects its whole text.
    d.txtDelay->setText("1000");
    d.txtDelay->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(d.txtDelay->selectedText(), QString("1000"), 10000);

    // Arrows step within their range; typed values are not clamped.
    d.txtDelay->setText("59500");
    // A step down from 1000 lands on 50, so a step is at least 950 unless it varies; up from 59500
    // it stops at the upper limit of 60000.
    d.UpDown2->stepBy(1);
    EXPECT_EQ(d.txtDelay->text(), "60000");
    d.txtDelay->setText("1000");
    d.UpDown2->stepBy(-1);
    EXPECT_EQ(d.txtDelay->text(), "50");
    d.txtCycles->setText("998");
    d.udCycle->stepBy(1);
    EXPECT_EQ(d.txtCycles->text(), "1000");
    d.txtResetCycles->setText("1");
    // The count is already at its lowest value, so the arrow leaves it at 1.
    d.UpDown1->stepBy(-1);
    EXPECT_EQ(d.txtResetCycles->text(), "1");

    // The data option moves the focus into its box.
    d.optTiming[1]->click();
    QTRY_VERIFY_WITH_TIMEOUT(d.txtDataRX->hasFocus(), 10000);
}

TEST_F(RepeaterConfigTest, OddMembersAndTheTotalLabel)
{
    commands({{"-1", "a"}, {"-1", "b"}});
    // A value that matches neither timing option is shown as the first one, and OK then writes it
    // back as 0.
    w.setSendCommandOn(7);
    w.setContinuous(false);
    frmCommandRepeaterConfig d(w);
    EXPECT_TRUE(d.optTiming[0]->isChecked());
    EXPECT_FALSE(d.txtDataRX->isEnabled());
    // Clicking the total copies the number of listed commands into the cycles box, which gives one
    // cycle for each of the two commands.
    QTest::mouseClick(d.lblTotalCommands, Qt::LeftButton);
    EXPECT_EQ(d.txtCycles->text(), "2");
    d.txtDelay->setText("100");
    d.cmdOK->click();
    EXPECT_EQ(w.SendCommandOn(), 0);
    EXPECT_EQ(w.Cycles(), 2);
}
