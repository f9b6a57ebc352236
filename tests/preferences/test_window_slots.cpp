/*
 * Checks how the main window's state and bounds go into the numbered slots of objPreferences and
 * come back, through direct calls, the toolbar tools and the dialog. SaveWindowSlot fills a slot
 * and renames its menu entries; ApplyWindowSlot puts the slot back on the window, or asks whether
 * to configure it when it is unassigned. The last test stands apart: it needs no fixture and
 * checks the quick connect fields.
 */
#include "PreferencesFixture.h"

#include "preferences/frmWindowSlot.h"
#include "preferences/modFormSlot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

class WindowSlots : public PreferencesFixture
{
};

TEST_F(WindowSlots, SavedSlotsRestoreTheMainWindow)
{
    frmMain &w = *window;
    w.move(20, 40);
    // Wide enough for every toolbar in one row.
    w.resize(900, 500);
    SaveWindowSlot(2, "Work", &w, {});
    // A reference to the slot itself, so the checks after the second save see the new contents.
    const clsWindowSlot &s = objPreferences.WindowSlot2;
    EXPECT_EQ(s.Name, "Work");
    EXPECT_EQ(s.WindowState, 0);
    // Slots store twips at 15 to the pixel: a width of 900 pixels is kept as 13500, a height of
    // 500 as 7500.
    EXPECT_EQ(s.Left, w.x() * 15);
    EXPECT_EQ(s.Top, w.y() * 15);
    EXPECT_EQ(s.Width, 900 * 15);
    EXPECT_EQ(s.Height, 500 * 15);
    // The menus show the name.
    EXPECT_EQ(tool("popWindowSlot", "slot2")->caption(), "Work");
    EXPECT_EQ(tool("tbWindowStates", "slot2")->caption(), "Work");
    // A slot without a name shows its number instead.
    EXPECT_EQ(tool("tbWindowStates", "slot1")->caption(), "1");

    const QPoint savedPos = w.pos();
    w.move(300, 300);
    w.resize(200, 100);
    ApplyWindowSlot(2, &w);
    EXPECT_EQ(w.pos(), savedPos);
    EXPECT_EQ(w.size(), QSize(900, 500));

    // Maximized: the state is saved and the earlier bounds stay.
    w.setWindowState(Qt::WindowMaximized);
    SaveWindowSlot(2, "Max", &w, {});
    EXPECT_EQ(s.WindowState, 2);
    EXPECT_EQ(s.Width, 900 * 15);
    // Back to normal first, or the next check would pass even if ApplyWindowSlot did nothing.
    w.setWindowState(Qt::WindowNoState);
    ApplyWindowSlot(2, &w);
    EXPECT_EQ(windowStateCode(&w), 2);

    // Minimized: only the warning.
    w.setWindowState(Qt::WindowMinimized);
    SaveWindowSlot(3, "Min", &w, {});
    EXPECT_EQ(prompts.lastMessage().text, "You cannot save a Window Size/Position Slot when program is minimized!");
    EXPECT_EQ(prompts.lastMessage().style, int(ui::vbExclamation));
    EXPECT_TRUE(objPreferences.WindowSlot3.Name.isEmpty());
}

TEST_F(WindowSlots, OptionsOffAndOddBounds)
{
    frmMain &w = *window;
    w.move(50, 60);
    w.resize(900, 300); // wider than the main window's smallest width
    // With both options off the bounds are stored as -1, which ApplyWindowSlot takes as "leave
    // this alone".
    SaveWindowSlot(1, "State", &w, {false, false});
    EXPECT_EQ(objPreferences.WindowSlot1.Left, -1);
    EXPECT_EQ(objPreferences.WindowSlot1.Height, -1);
    ApplyWindowSlot(1, &w);
    EXPECT_EQ(w.pos(), QPoint(50, 60));
    EXPECT_EQ(w.size(), QSize(900, 300));

    // A left edge below -1 counts as 1 twip; -1 leaves the edge.
    objPreferences.WindowSlot1 = {"Odd", 0, -5, -1, -1, -1};
    ApplyWindowSlot(1, &w);
    EXPECT_EQ(w.x(), 0);
    EXPECT_EQ(w.y(), 60);
}

TEST_F(WindowSlots, AnUnassignedSlotOffersTheDialog)
{
    qint16 shown = -1;
    mainWindowLinks().showWindowSlotDialog = [&](qint16 index) { shown = index; };
    // The answer has to be set before the call, because the question is asked inside
    // ApplyWindowSlot.
    prompts.answerMessage(ui::vbNo);
    ApplyWindowSlot(4, window.get());
    EXPECT_EQ(shown, -1);
    EXPECT_EQ(prompts.lastMessage().text,
              "Window State: 4 has not been assigned.\r\n\r\nWould you like to configure Window State 4 now ?");
    EXPECT_EQ(prompts.lastMessage().style, int(ui::vbYesNo | ui::vbQuestion));
    prompts.answerMessage(ui::vbYes);
    ApplyWindowSlot(4, window.get());
    EXPECT_EQ(shown, 4);
    prompts.answerMessage(ui::vbNo);
    // Slot 9 is out of range but gets the same question as an unassigned slot.
    ApplyWindowSlot(9, window.get());
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Window State: 9 has not been assigned."));
}

TEST_F(WindowSlots, DialogRefusesBlankNamesAndStoresTrimmedOnes)
{
    objPreferences.WindowSlot3.Name = "Three";
    frmWindowSlot dialog(window.get());
    EXPECT_EQ(dialog.windowTitle(), "Window Size/Position");
    EXPECT_EQ(dialog.comboSlot()->currentIndex(), 0);
    dialog.setIndex(3);
    EXPECT_EQ(dialog.txtName()->text(), "Three");
    // Index 0 selects no slot, so the name box must be emptied and not keep "Three".
    dialog.setIndex(0);
    EXPECT_EQ(dialog.txtName()->text(), "");

    dialog.setIndex(5);
    dialog.txtName()->setText("   ");
    dialog.cmdSave()->click();
    EXPECT_EQ(prompts.lastMessage().text, "You must enter a name for this state:");
    // Rejected is also the result of a dialog that was never closed, so this shows that the click
    // did not accept it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(objPreferences.WindowSlot5.Name.isEmpty());

    dialog.txtName()->setText("  Five  ");
    // The refusal leaves the dialog on slot 5, so a corrected name can be saved without choosing
    // the slot again.
    dialog.cmdSave()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(objPreferences.WindowSlot5.Name, "Five");
    EXPECT_EQ(tool("popWindowSlot", "slot5")->caption(), "Five");
}

TEST_F(WindowSlots, SlotToolsRunTheSlots)
{
    // 150 and 300 twips are 10 and 20 pixels; the sizes of -1 are left out of it.
    objPreferences.WindowSlot1 = {"One", 0, 150, 300, -1, -1};
    tool("tbWindowStates", "slot1")->action()->trigger();
    EXPECT_EQ(window->pos(), QPoint(10, 20));
}

// Choosing a method shows its own fields, hides those of other methods and puts its name on the
// connect button.
TEST(QuickConnectMethod, ShowsTheFieldsOfTheMethod)
{
    ui::ScriptedPrompts prompts;
    frmMain w;
    CommandBar &bar = *w.abMenu();
    qint32 ssh = qcSSH;
    SelectQuickConnectMethod(ssh);
    EXPECT_EQ(SelectedQuickConnectMethod, qcSSH);
    EXPECT_TRUE(bar.tool("tbQuickConnect", "QCSSH")->visible());
    EXPECT_TRUE(bar.tool("tbQuickConnect", "QCTerminalEmulation")->visible());
    EXPECT_FALSE(bar.tool("tbQuickConnect", "QCTelnet")->visible());
    EXPECT_FALSE(bar.tool("tbQuickConnect", "QCComPort")->visible());
    EXPECT_EQ(bar.tool("tbQuickConnect", "QuickConnect")->caption(), "SSH (Auto)");
    // A number other than the two named methods is still stored, and the SSH field stays visible
    // without a prompt.
    qint32 other = 12;
    SelectQuickConnectMethod(other);
    EXPECT_EQ(SelectedQuickConnectMethod, 12);
    EXPECT_TRUE(bar.tool("tbQuickConnect", "QCSSH")->visible());
    EXPECT_TRUE(prompts.shown().isEmpty());

    // Without a bar the call reports an error, and the earlier selection of 12 stays in force.
    setQuickConnectBar(nullptr);
    qint32 telnet = qcTelnet;
    SelectQuickConnectMethod(telnet);
    EXPECT_EQ(SelectedQuickConnectMethod, 12);
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Select quick connect method encoundered an error: \r\n"));
    EXPECT_EQ(prompts.lastMessage().title, "DEBUG");
}
