/*
 * Runs session windows inside the real main window and checks that its menu shows the state of the
 * window activated last, and that closing a window takes its keyboard hook away. Windows are
 * opened through the document registry and driven by direct calls or, like a script, by name
 * through the automation object. The outcome is then read from the menu tools, the session object
 * and the hook registry.
 */
#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentWindowArray.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/hooks/WindowsHook.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/window/frmSession.h"
#include "shell/frmMain.h"

#include "tests/session/window/MainWindowFixture.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Session windows in the real main window: the main menu follows the active window's views.
class TerminalModeMainTest : public MainWindowFixture
{
protected:

    // What Add returns for kind 4 is the key that finds the window; the fresh session object is
    // opened on it before any test touches the window.
    frmSession *openObject()
    {
        auto *w = dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
        w->OpenSessionObject(SessionRef::create());
        return w;
    }

    CommandTool *menuTool(const char *band, const char *key) { return main->abMenu()->tool(band, key); }

    ui::ScriptedPrompts prompts;
};

TEST_F(TerminalModeMainTest, MainMenuFollowsTheActiveWindow)
{
    frmSession *a = openObject();
    a->widgets().RT->appendText("1\r\n2\r\n3");
    a->RT_HIGHLIGHT(1);
    a->RT_LINENUMBER(1);
    frmSession *b = openObject();
    b->Form_Activate();
    EXPECT_FALSE(menuTool("popView", "highlight")->checked());
    EXPECT_FALSE(menuTool("popView", "linenumber")->checked());
    // Added while b was activated last. The lines are now 1 to 4, so a highlight that moves on to
    // the last line reads 3, counted from zero.
    a->widgets().RT->appendText("\r\n4");
    a->Form_Activate();
    EXPECT_TRUE(menuTool("popView", "highlight")->checked());
    EXPECT_TRUE(menuTool("popView", "linenumber")->checked());
    EXPECT_EQ(a->widgets().RT->highlightedLine(), 3);

    // The view switches by name, as the dispatcher and scripts call them.
    automation::ObjectRef object = a->automationObject();
    object->call(u"ToggleTerminalMode");
    EXPECT_TRUE(a->objSession->TerminalActive);
    EXPECT_TRUE(menuTool("popSession", "linearmode")->enabled());
    EXPECT_FALSE(menuTool("popSession", "terminalmode")->enabled());
    EXPECT_FALSE(menuTool("popSession", "cleardataaboveline")->visible());
    object->call(u"StandardTerminalMode");
    EXPECT_FALSE(a->objSession->TerminalActive);
    EXPECT_FALSE(menuTool("popSession", "linearmode")->enabled());
    EXPECT_TRUE(menuTool("popSession", "terminalmode")->enabled());
    EXPECT_TRUE(menuTool("popSession", "cleardataaboveline")->visible());
    EXPECT_TRUE(automation::CBool(object->call(u"RT_HIGHLIGHT", {automation::Variant(-1)})));
}

TEST_F(TerminalModeMainTest, ClosingRemovesTheHook)
{
    frmSession *w = openObject();
    w->DirectTerminalMode();
    w->AddKeyboardHook();
    // Asserted first, so that the false after CloseMe can only mean a removal.
    ASSERT_TRUE(objWindowsHook().isInstalled(WindowsHook::Keyboard, w));
    w->CloseMe();
    EXPECT_FALSE(objWindowsHook().isInstalled(WindowsHook::Keyboard, w));
    EXPECT_FALSE(w->state().bKeyboardHooked);
    // The window is still read after CloseMe, so its deletion has to come later; the QPointer
    // turns null once the widget is destroyed.
    QPointer<QWidget> gone(w);
    EXPECT_TRUE(settle([&] { return gone.isNull(); }));
}

} // namespace
