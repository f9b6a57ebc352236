// The grid tool windows in the main window's load and shut-down: their files read at
// start-up, their panes docked, their files written at shut-down unless the read failed.

#include "tests/tools/repeater/ToolWindowsLoadFixture.h"
#include "tests/tools/library/ToolTestKit.h"

#include "tools/library/ToolDocumentFile.h"
#include "tools/library/frmCommandLibrary.h"
#include "tools/library/frmVariableManager.h"
#include "tools/repeater/frmCommandRepeater.h"
#include "tools/converter/frmDataConvert.h"
#include "tools/library/MacroTableArray.h"
#include "tools/library/modXMLMacros.h"

#include "documents/DocumentRegistry.h"
#include "documents/ToolServices.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/MainLoadServices.h"
#include "shell/frmMain.h"
#include "shell/modSelectedText.h"

#include <QApplication>
#include <QDockWidget>

#include <memory>

namespace {

const char *const kLibrary = "My Command Library.zcl";
const char *const kVariables = "My Variables.zvm";
const char *const kRepeater = "My Command Repeater.zcr";

} // namespace

TEST_F(ToolWindowsLoadTest, TheLoadReadsTheFilesAndDocksThePanesAndTheShutDownWritesThem)
{
    writeFile(file(kLibrary), tooltest::toolDocument("<library><entry><command>ls -l</command><description>list"
                                                     "</description></entry></library>",
                                                     "Zelmor Command Library File"));
    writeFile(file(kVariables), tooltest::toolDocument("<variables><variable><name>HOST</name><value>10.0.0.1</value>"
                                                       "</variable></variables>",
                                                       "Zelmor Variable Manager File"));
    // Both files must be on disk before this call, because the load it runs is what reads them.
    frmMain &w = showMain();
    EXPECT_TRUE(prompts.shown().isEmpty());
    // Row 0 is the heading row, so the one entry in the file makes two rows and its command is
    // found at row 1.
    ASSERT_EQ(w.commandLibrary()->grid().rows(), 2);
    EXPECT_EQ(w.commandLibrary()->grid().text(1, 1), "ls -l");
    ASSERT_EQ(w.variableManager()->grid().rows(), 2);
    EXPECT_EQ(w.variableManager()->grid().text(1, 2), "10.0.0.1");
    EXPECT_EQ(w.commandRepeater()->grid(0).rows(), 1); // no repeater file yet
    EXPECT_FALSE(w.commandRepeater()->abCR().band("mnuCR")->visible());
    EXPECT_TRUE(w.commandLibrary()->bar().band("mnuCL")->visible());

    const struct {
        const char *pane;
        Qt::DockWidgetArea edge;
    } panes[] = {
        {"frmCommandLibrary.FDPane1", Qt::LeftDockWidgetArea},
        {"frmCommandRepeater.FDPane1", Qt::BottomDockWidgetArea},
        {"frmVariableManager.FDPane1", Qt::RightDockWidgetArea},
    };
    for (const auto &p : panes) {
        QDockWidget *pane = w.pane(p.pane);
        // A missing pane ends the test here, since the lines below dereference the pointer.
        ASSERT_NE(pane, nullptr) << p.pane;
        EXPECT_EQ(w.dockWidgetArea(pane), p.edge) << p.pane;
        EXPECT_TRUE(pane->isVisible()) << p.pane;
    }
    // The pane commands flip a docked pane where it stands.
    toolServices().togglePane.value("commandrepeater")();
    EXPECT_FALSE(w.pane("frmCommandRepeater.FDPane1")->isVisible());
    toolServices().togglePane.value("commandrepeater")();
    EXPECT_TRUE(w.pane("frmCommandRepeater.FDPane1")->isVisible());
    // Hiding and showing must bring the pane back to the edge it was docked at, not merely back on
    // screen.
    EXPECT_EQ(w.dockWidgetArea(w.pane("frmCommandRepeater.FDPane1")), Qt::BottomDockWidgetArea);

    w.commandLibrary()->AddCommand("uname -a");
    tooltest::fillRows(w.commandRepeater()->grid(0), {{"-1", "show clock"}});
    tooltest::fillRows(w.variableManager()->grid(), {{"HOST", "10.0.0.2"}});
    closeMain();
    EXPECT_TRUE(readFile(file(kLibrary)).contains("uname -a"));
    // No repeater file existed at start-up, and the shut-down still creates one: a file that is
    // absent does not count as a failed read.
    EXPECT_TRUE(readFile(file(kRepeater)).contains("show clock"));
    EXPECT_TRUE(readFile(file(kVariables)).contains("10.0.0.2"));
    // The library was read without error, so no copy of the old file is put aside when it is
    // written again.
    EXPECT_FALSE(QFile::exists(file(kLibrary) + ".bad"));
}

// The load also reads the macro file, places the data converter and the session manager
// where their pane commands reach them, and hands selected text to the converter.
TEST_F(ToolWindowsLoadTest, TheLoadReadsTheMacrosAndPlacesTheConverterAndManagerPanes)
{
    MacroTable.clear();
    MacroTable[1] = MacroEntry{"greet", "hello", true};
    ASSERT_TRUE(SaveMacroFile(file("My Command Macros.zmf")));
    // Emptied between the save and the load, so that the entry compared below can only have come
    // from the file.
    MacroTable.clear();
    frmMain &w = showMain();
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(MacroTable[1], (MacroEntry{"greet", "hello", true}));

    for (const char *key : {"dataconverter", "sessionmanager"}) {
        const QString name = QString(key) == "dataconverter" ? "frmDataConverter.FDPane1" : "frmManager.FDPane1";
        QDockWidget *pane = w.pane(name);
        ASSERT_NE(pane, nullptr) << key;
        // The two panes need not start in the same state, so the test remembers what it finds and
        // expects the first call to reverse it and the second to restore it.
        const bool shown = pane->isVisible();
        // A key that is not registered yields an empty function, and calling that would throw, so
        // the entry is tested before it is used.
        ASSERT_TRUE(toolServices().togglePane.value(key)) << key;
        toolServices().togglePane.value(key)();
        EXPECT_EQ(pane->isVisible(), !shown) << key;
        toolServices().togglePane.value(key)();
        EXPECT_EQ(pane->isVisible(), shown) << key;
    }
    // The docked pane is itself the converter window, which is why a cast of the dock widget
    // reaches its data.
    auto *converter = qobject_cast<frmDataConvert *>(w.pane("frmDataConverter.FDPane1"));
    ASSERT_NE(converter, nullptr);
    SendTextToDataConverter("AB");
    EXPECT_EQ(converter->DataConverted, QByteArray("AB"));
    closeMain();
    // The macro table is global to the test process, so it is left empty for whichever test runs
    // next.
    MacroTable.clear();
}

TEST_F(ToolWindowsLoadTest, FilesThatFailToLoadAreKeptWhole)
{
    // This text ends inside an open element and cannot be parsed at all.
    const QByteArray brokenLibrary = "<root><header>not closed";
    // This one is well formed and holds a good command; it is the Cycles value "x" that makes its
    // read fail.
    const QByteArray brokenRepeater = "<root><header><name>Zelmor Terminal Emulator</name><detail>Zelmor Command "
                                      "Repeater File</detail></header><Commands><entry><command>first</command>"
                                      "</entry></Commands><settings><Cycles>x</Cycles></settings></root>";
    writeFile(file(kLibrary), brokenLibrary);
    writeFile(file(kRepeater), brokenRepeater);
    frmMain &w = showMain();
    // Each reader showed its own failure box.
    QString boxes;
    // The texts are joined before they are searched, so the order in which the readers fail does
    // not matter.
    for (const auto &shown : prompts.shown())
        boxes += shown.text + "\n";
    EXPECT_TRUE(boxes.contains("Unable to open this Command Library File")) << boxes.toStdString();
    EXPECT_TRUE(boxes.contains("Unable to open this Command Repeater File")) << boxes.toStdString();

    // A command added from selected text saves the repeater file, the broken one kept first.
    AddTextToCommandRepeater("show clock\r\n");
    // The copy must match the broken file byte for byte, because the save that follows replaces
    // the only other one.
    ASSERT_EQ(readFile(file(kRepeater) + ".bad"), brokenRepeater);
    EXPECT_TRUE(readFile(file(kRepeater)).contains("show clock"));
    // The added command is the last row, so this finds it whether or not the entry of the broken
    // file reached the grid.
    const int row = w.commandRepeater()->grid(0).rows() - 1;
    EXPECT_EQ(w.commandRepeater()->grid(0).text(row, 2), "show clock");
    EXPECT_EQ(w.commandRepeater()->grid(0).cellChecked(row, 1), FlexGrid::Checked);

    // The library, never saved since its read failed, is left as it was.
    closeMain();
    // Writing the library now would replace the user's damaged but perhaps recoverable file with
    // what little was read, so its bytes must be unchanged.
    EXPECT_EQ(readFile(file(kLibrary)), brokenLibrary);
    EXPECT_FALSE(QFile::exists(file(kLibrary) + ".bad"));
    EXPECT_TRUE(readFile(file(kRepeater)).contains("show clock"));
}
