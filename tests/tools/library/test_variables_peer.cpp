// The variable manager of the main window with a session window on a real peer.

#include "tests/tools/library/ToolPeerFixture.h"

#include "tools/library/frmVariableManager.h"

#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "shell/frmMain.h"

#include <QComboBox>

using VariablesPeerTest = ToolPeerFixture;

// Replacement works on text on its way out, so the grid can be filled while it is off and takes
// effect with the switch alone.
TEST_F(VariablesPeerTest, TokensAreReplacedOnlyWhileSwitchedOn)
{
    frmVariableManager &v = *main->variableManager();
    tooltest::fillRows(v.grid(), {{"HOST", "10.0.0.1"}, {"Unit", QString::fromLatin1("\xB5s \xE9t\xE9")}});
    ASSERT_FALSE(objPreferences.VariableManagerEnabled);
    EXPECT_TRUE(v.bar().tool("mnuVM", "disabled")->visible());

    w->SendData("echo [HOST]");
    EXPECT_EQ(sent(), "echo [HOST]\r\n");
    // Each tool is named after the state it shows: clicking "disabled" turns replacement on, and
    // clicking "enabled" turns it off.
    v.ToolClick("disabled"); // switches replacement on
    // The row is named Unit and the token is [unit], so names match without regard to case.
    w->SendData("echo [HOST] [unit]");
    EXPECT_EQ(sent(), "echo 10.0.0.1 \xB5s \xE9t\xE9\r\n"); // bytes above 127 unchanged
    v.ToolClick("enabled"); // and off again
    w->SendData("echo [HOST]");
    EXPECT_EQ(sent(), "echo [HOST]\r\n");
}

TEST_F(VariablesPeerTest, ADoubleClickPostsToTheActiveSessionsCommandBox)
{
    frmVariableManager &v = *main->variableManager();
    tooltest::fillRows(v.grid(), {{"HOST", "10.0.0.1"}});
    w->cbCMD()->setEditText("ping ");
    v.EditGrid(false);
    v.grid().select(1, 1);
    emit v.grid().doubleClicked();
    EXPECT_EQ(w->cbCMD()->currentText(), "ping [HOST]");
    // In edit mode the same double click leaves the box alone, so it still holds a single [HOST].
    v.EditGrid(true);
    v.grid().select(1, 1);
    emit v.grid().doubleClicked();
    EXPECT_EQ(w->cbCMD()->currentText(), "ping [HOST]");
    EXPECT_EQ(sent(), "");
}
