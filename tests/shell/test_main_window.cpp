/*
 * Checks a newly built main window, with no document opened: its title, its MDI area as the
 * central widget, and the command bar's bands and tools, each looked up by key.
 */
#include <vector>
#include "shell/frmMain.h"

#include <QMdiArea>
#include <gtest/gtest.h>

TEST(MainWindow, IsTitledAndHostsAnMdiArea)
{
    frmMain w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral(" Zelmor Terminal Emulator"));
    // Stops here on null, since two null pointers would compare equal in the last check.
    ASSERT_NE(w.mdiArea(), nullptr);
    EXPECT_EQ(w.centralWidget(), w.mdiArea());
}

#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

TEST(MainWindow, CarriesTheBandsAndToolsThePreferencesUse)
{
    frmMain w;
    CommandBar &bar = *w.abMenu();
    const struct {
        const char *band;
        std::vector<const char *> tools;
    } expected[] = {
        {"tbRecentSessions", {}},
        {"tbQuickConnect", {"QuickConnect", "QCTelnet", "QCSSH", "QCComPort", "QCComBaud", "QCComParity", "QCComData",
                            "QCComStop", "QCWeb", "QCModemSelect", "QCModemDial", "QCTerminalEmulation", "QCConnect"}},
        {"QCMethod", {"QCTelnetSel", "QCSSHSel", "QC232Sel", "QC422Sel", "QC485Sel", "QCModemSel", "QCWebSel", "QCFTPSel"}},
        {"tbWindowStates", {"slot1", "slot2", "slot3", "slot4", "slot5"}},
        {"tbMacros", {}},
        {"tbFind", {"findtext"}},
        {"popView", {"toolbarrecent", "toolbarquickconnect", "toolbarwindowstate", "toolbarmacros", "toolbarfind"}},
        {"popWindowSlot", {"slot1", "slot2", "slot3", "slot4", "slot5", "slotsave"}},
    };
    // An empty tool list checks the band alone. A failed lookup shows as an exception, and EXPECT
    // lets the loop go on, so one run names every missing band and tool.
    for (const auto &e : expected) {
        for (const char *key : e.tools)
            EXPECT_NO_THROW(bar.tool(e.band, key)) << e.band << " " << key;
        EXPECT_NO_THROW(bar.band(e.band)) << e.band;
    }
    EXPECT_EQ(bar.tool("tbQuickConnect", "QCTerminalEmulation")->listCount(), 4);
    EXPECT_EQ(bar.tool("tbQuickConnect", "QCTerminalEmulation")->text(), "None");
    // -1 means that no entry of the modem list is chosen yet.
    EXPECT_EQ(bar.tool("tbQuickConnect", "QCModemSelect")->listIndex(), -1);
}
