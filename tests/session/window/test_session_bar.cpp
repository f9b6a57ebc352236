/*
 * Builds session windows and checks the command bar each one comes up with: the order of bands and
 * tools, their texts, tags and pictures, and the boxes hosted in the toolbar. The expected values
 * are tables written into the tests, so a change to the bar's design needs the matching row
 * changed here too. Apart from the timer test, which builds SessionTimers alone, each test makes a
 * frmSession, reaches the bar through its widgets and looks tools up by band name and key. No
 * session is opened, so what is compared is the state a window has straight after construction.
 */
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "preferences/clsProgramPreferences.h"
#include "session/window/SessionBarDesign.h"
#include "session/window/frmSession.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

QStringList keysOf(CommandBand *band)
{
    // Keys come in the order the band holds its tools, so one comparison of the list catches a
    // moved, a missing and an extra tool.
    QStringList keys;
    for (int i = 0; i < band->tools().count(); ++i)
        keys << band->tools().item(i)->key();
    return keys;
}

} // namespace

TEST(SessionBar, BandsAndToolbarInDesignOrder)
{
    frmSession w;
    CommandBar &bar = *w.widgets().abSession;
    QStringList bands;
    for (int i = 0; i < bar.bandCount(); ++i)
        bands << bar.bandAt(i)->name();
    EXPECT_EQ(bands, QStringList({"tbS", "popConnection", "popDataType", "popProperties", "popMain", "popCMD",
                                  "popSyntaxColor", "popControl", "popLog", "popCommandWrapper", "popTerminalMode",
                                  "popSelectedText", "popCmdText"}));
    EXPECT_EQ(keysOf(bar.band("tbS")),
              QStringList({"toggleterminalmode", "commandwrapper", "commandprefix", "cb", "commandsuffix",
                           "sendcommanddata", "connection", "datatype", "pause", "sessionproperties2"}));
    EXPECT_EQ(bar.band("popMain")->caption(), "Main Menu");
    EXPECT_EQ(bar.band("popCMD")->caption(), "Command");
    EXPECT_EQ(bar.band("popControl")->caption(), "Transmit Control Codes");
    // This is the place before any session is bound; opening a session can move the toolbar to the
    // bottom through its bAttachToolbartoTop setting.
    EXPECT_EQ(bar.band("tbS")->dockingArea(), int(CommandBand::DockTop));
}

TEST(SessionBar, ControlCodeToolsCarryTheirCodeInTheTag)
{
    frmSession w;
    CommandBand *pop = w.widgets().abSession->band("popControl");
    // Stops the test on a wrong count, because the last loop takes items 0 to 31 by index.
    ASSERT_EQ(pop->tools().count(), 32);
    // Spot checks by key: a letter's code is its place in the alphabet, so controlM, the
    // thirteenth letter, carries 13, and the signs after Z go on from 27.
    const struct {
        const char *key;
        int code;
    } cases[] = {{"control@", 0}, {"controlA", 1}, {"controlM", 13}, {"controlZ", 26},
                 {"control[", 27}, {"control\\", 28}, {"control^", 30}, {"controlDEL", 31}};
    for (const auto &c : cases)
        EXPECT_EQ(pop->tool(c.key)->tag().toInt(), c.code) << c.key;
    // Position and tag are the same number for all 32 tools, so moving a tool within the band
    // fails here even if its own tag is right.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(pop->tools().item(i)->tag().toInt(), i);
}

TEST(SessionBar, TextsStandAsDesigned)
{
    frmSession w;
    CommandBar &bar = *w.widgets().abSession;
    // The caption is compared with its & marks and leading spaces, while shown is the plain text
    // expected from the action: "  &Auto Reconnect" gives "Auto Reconnect", and a doubled && gives
    // one &. A null shown means that only the caption is checked.
    const struct {
        const char *band, *key, *caption, *shown;
    } cases[] = {
        {"popCommandWrapper", "commandprefixandsuffixenable", "Enable Command Prefix && Suffix",
         "Enable Command Prefix & Suffix"},
        {"popMain", "repeat_last", "  Repeat &Last Transmission", "Repeat Last Transmission"},
        {"popControl", "controlD", "CTRL-D    EOT (end of tranmission)", nullptr},
        {"popMain", "findnext", "  Find Next", nullptr},
        {"popConnection", "autoreconnect", "  &Auto Reconnect", "Auto Reconnect"},
        {"popDataType", "groupbytes", "Grouping ", nullptr},
    };
    for (const auto &c : cases) {
        CommandTool *tool = bar.tool(c.band, c.key);
        EXPECT_EQ(tool->caption(), c.caption) << c.key;
        if (c.shown) {
            EXPECT_EQ(tool->action()->iconText(), c.shown) << c.key;
        }
    }
    EXPECT_EQ(bar.tool("popMain", "findnext")->description(), "Find next occurance of a search string");
    EXPECT_EQ(bar.tool("popMain", "copy")->category(), "Edit");
    EXPECT_EQ(bar.tool("popTerminalMode", "terminalmode")->toolTip(),
              "Switch to Terminal Emulation Mode (Screen Emualtion)");
    EXPECT_EQ(bar.tool("popDataType", "mix")->toolTip(), "Mixed Hex & Ascii");
    CommandTool *group = bar.tool("popDataType", "groupbytes");
    EXPECT_EQ(group->listCount(), 3);
    // The list counts from 0, so index 2 is the last of the three entries.
    EXPECT_EQ(group->listText(2), "Dword");
}

TEST(SessionBar, EveryDesignedPictureIsShipped)
{
    frmSession w;
    CommandBar &bar = *w.widgets().abSession;
    int pictures = 0;
    for (const BarDesignRow &row : SessionBarDesign()) {
        // A row without a key gives no tool to look up, and one without a picture has nothing to
        // draw.
        if (!row.key || !row.picture)
            continue;
        ++pictures;
        EXPECT_FALSE(bar.tool(row.band, row.key)->picture(0).pixmap(16).isNull()) << row.band << " " << row.key;
    }
    // Without this the test would pass on a design table with no pictures at all, since the loop
    // would then check nothing.
    EXPECT_GT(pictures, 0);
    EXPECT_FALSE(w.widgets().ImageList1.value(1).isNull()) << "approval mark";
}

TEST(SessionBar, LoadHostsTheCommandBoxes)
{
    frmSession w;
    SessionWidgets &ws = w.widgets();
    CommandBar &bar = *ws.abSession;
    const struct {
        const char *key, *caption;
        QWidget *box;
    } cases[] = {{"cb", "Combo", ws.cbCMD}, {"commandprefix", "Prefix", ws.commandWrapper[0]},
                 {"commandsuffix", "Suffix", ws.commandWrapper[1]}};
    for (const auto &c : cases) {
        CommandTool *tool = bar.tool("tbS", c.key);
        EXPECT_EQ(tool->type(), int(CommandTool::HostedControl)) << c.key;
        EXPECT_EQ(tool->caption(), c.caption);
        // Compared by pointer: the tool must hold the very box that the rest of the window reads
        // and fills, not another one of the same kind.
        EXPECT_EQ(tool->hostedControl(), c.box);
    }
    EXPECT_EQ(bar.tool("tbS", "commandprefix")->toolTip(), "Command Prefix");
    EXPECT_EQ(ws.cbCMD->toolTip(), "Type command to send here and press the ENTER key to submit.");
    EXPECT_EQ(bar.clientControl(), static_cast<QWidget *>(ws.RT));
    EXPECT_TRUE(w.state().bNewLineTracking);
    EXPECT_TRUE(w.state().tmrSendQueue);
    EXPECT_TRUE(w.state().objConv);
}

TEST(SessionTimers, ThirteenDisabledWithTheirIntervals)
{
    SessionTimers timers;
    const struct {
        const char *name;
        qint32 interval;
    } expected[] = {{"tmrProcessData", 75},   {"tmrPoll", 60},           {"tmrLog", 60000},
                    {"tmrAutoConnect", 100},  {"tmrAutoLogon", 500},     {"tmrPromptLogin", 500},
                    {"tmrAutoSendCommands", 500}, {"tmrAutoReconnect", 30000}, {"tmrRC", 1000},
                    {"tmrModemPoll", 250},    {"tmrModemReListen", 3000}, {"tmrPauseCommands", 1000},
                    {"tmrFocus", 50}};
    const auto all = timers.all();
    // The loop below uses one index for both lists, so a longer list of timers would read past the
    // end of the expected table.
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->Name(), expected[i].name);
        EXPECT_EQ(all[i]->Interval(), expected[i].interval) << expected[i].name;
        EXPECT_FALSE(all[i]->Enabled()) << expected[i].name;
    }
}

TEST(SessionBar, ApprovalToolsFollowThePreferenceAtLoad)
{
    // objPreferences is shared by the tests in this process, so the value is put back at the end.
    const bool saved = objPreferences.LineApproval;
    for (const bool on : {false, true}) {
        objPreferences.LineApproval = on;
        // A new window is built for each value, after the preference is set, because the tools are
        // compared as construction left them. The separator has to follow its tool, or it would
        // stand alone when the tool is hidden.
        frmSession w;
        CommandBand *popMain = w.widgets().abSession->band("popMain");
        EXPECT_EQ(popMain->tool("approvedata")->visible(), on);
        EXPECT_EQ(popMain->tool("approvedatasep")->visible(), on);
    }
    objPreferences.LineApproval = saved;
}
