/*
 * Drives the macro editor window through its grid and its toolbar keys, then checks the global
 * MacroTable, the macro file and the prompts that result. The window copies the table into its
 * grid while it is being built, so a test fills the table first and calls open() afterwards. Edits
 * live in the grid until the window closes or "save" is clicked, which is when the table and the
 * file named by objPreferences.FileMacros follow. The prompts answer from a script: a file
 * question with no answer queued counts as cancelled.
 */
#include "MacroFixture.h"

#include "tools/library/frmMacroEditor.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"

#include <QFileInfo>

using namespace macrotest;

namespace {

constexpr int kEnabled = frmMacroEditor::colEnabled;
constexpr int kCommand = frmMacroEditor::colCommand;
constexpr int kName = frmMacroEditor::colName;

// What the dispatcher does with one line of selected text: the first slot whose command is
// the line, or else the first slot with neither name nor command, then the menu and the file.
void addTextToMacros(const QString &line)
{
    // The search starts at slot 1 and passes over slot 0. A line that is already a command stores
    // nothing, and neither does a full table without a match, but the menu and the file are
    // refreshed in each case.
    for (int n = 1; n <= MacroTableArray::kSlots; ++n) {
        if (MacroTable[n].command == line)
            break;
        if (MacroTable[n].name.isEmpty() && MacroTable[n].command.isEmpty()) {
            MacroTable[n] = {line, line, true};
            break;
        }
    }
    RebuildMacroMenu();
    SaveMacroFile(objPreferences.FileMacros);
}

class MacroEditorTest : public Fixture
{
protected:
    MacroEditorTest()
    {
        // The window reaches these two services while it is built and while it closes, so they
        // must be in place before open(). The restore count is already 1 straight after
        // construction.
        documentServices().restoreFormPosition = [this](QWidget *) { ++restores; };
        documentServices().saveFormPosition = [this](QWidget *) { ++saves; };
    }
    void open() { w = std::make_unique<frmMacroEditor>(); }
    FlexGrid &grid() { return w->grid(); }
    // The text goes in first and the signal follows, so the editor's handler finds the new value
    // in the cell. That handler fills in the rest of the row and appends the next blank one.
    void type(int row, int col, const QString &text)
    {
        grid().setText(row, col, text);
        emit grid().afterEdit(row, col);
    }
    // Each row becomes "number|enabled|command|name", without the header in row 0. A blank row
    // keeps its number, so the row after three macros reads "4|||".
    QStringList rowTexts()
    {
        QStringList rows;
        for (int r = 1; r < grid().rows(); ++r)
            rows << QStringList{grid().text(r, 0), grid().text(r, kEnabled), grid().text(r, kCommand),
                                grid().text(r, kName)}
                        .join('|');
        return rows;
    }
    // Closing is the step that stores the grid. Tests that look at the table or the file after
    // plain edits have to call this first.
    void closeEditor()
    {
        w->show();
        w->close();
    }
    // The file FileMacros names, read into the table.
    int macrosInFile()
    {
        // Counts opening tags in the bytes on disk and leaves MacroTable alone. Neither the
        // enclosing <macros> nor an empty <macro/> matches the pattern.
        return int(readBytes(objPreferences.FileMacros).count("<macro>"));
    }

    int restores = 0, saves = 0;
    std::unique_ptr<frmMacroEditor> w;
};

TEST_F(MacroEditorTest, ThreeMacrosAndABlankRow)
{
    fillTable(3);
    // Set before open() so that the grid has a disabled macro to show. The last check of this test
    // then proves that the flag survives the way from table to grid and back.
    MacroTable[2].enabled = false;
    open();
    EXPECT_EQ(w->windowTitle(), "Macro Editor");
    EXPECT_EQ(restores, 1);
    QStringList keys;
    for (int i = 0; i < w->bar().band("mnuME")->tools().count(); ++i) {
        keys << w->bar().band("mnuME")->tools().item(i)->key();
        EXPECT_EQ(w->bar().band("mnuME")->tools().item(i)->toolTip(), "");
    }
    EXPECT_EQ(keys.join(' '), "new open save add remove up down close");
    EXPECT_EQ(grid().text(0, 1) + "," + grid().text(0, 2) + "," + grid().text(0, 3), "Enabled,Macro Command,Name");
    EXPECT_EQ(grid().columnWidth(0), 360);
    EXPECT_EQ(grid().columnWidth(2), 2805);
    EXPECT_EQ(rowTexts(), QStringList({"1|1|c1|m1", "2|0|c2|m2", "3|1|c3|m3", "4|||"}));
    EXPECT_EQ(grid().cellChecked(2, kEnabled), FlexGrid::Unchecked);
    EXPECT_EQ(grid().cellChecked(3, kEnabled), FlexGrid::Checked);

    closeEditor();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(macrosInFile(), 3);
    EXPECT_FALSE(MacroTable[2].enabled);
}

TEST_F(MacroEditorTest, FiftySlotsLeaveNoBlankRow)
{
    fillTable(50);
    open();
    // 51 is the header plus 50 macros. Elsewhere a blank row follows the last macro, but here it
    // would have no slot to be stored in, so neither an edit in row 50 nor "add" may create one.
    EXPECT_EQ(grid().rows(), 51);
    type(50, kName, "renamed");
    EXPECT_EQ(grid().rows(), 51);
    grid().select(2, kName);
    w->ToolClick("add");
    EXPECT_EQ(grid().rows(), 51) << "add refused at 50 rows";
    closeEditor();
    EXPECT_EQ(MacroTable[50].name, "renamed");
}

TEST_F(MacroEditorTest, TypingClearingAndUnchecking)
{
    fillTable(3);
    open();
    // One typed text completes the row: it is copied into the other text column, the macro is
    // enabled, and a new blank row appears below. The same holds when the name is typed instead of
    // the command.
    type(4, kCommand, "show run");
    EXPECT_EQ(rowTexts().mid(3), QStringList({"4|1|show run|show run", "5|||"}));
    type(5, kName, "ver");
    EXPECT_EQ(rowTexts().mid(4), QStringList({"5|1|ver|ver", "6|||"}));

    // Clearing the name switches the macro off by itself, whereas unchecking the box in row 2
    // leaves that row's name alone.
    type(1, kName, "");
    EXPECT_EQ(grid().text(1, kEnabled), "0");
    grid().setText(2, kEnabled, "0");
    emit grid().afterEdit(2, kEnabled);
    EXPECT_EQ(grid().text(2, kName), "m2");
    // A name whose command is cleared is not stored; the macros below it stay.
    type(3, kCommand, "");
    // Row 1 has lost its name and row 3 its command, so neither is stored. Rows 2, 4 and 5 close
    // the gaps and land in slots 1, 2 and 3.
    closeEditor();
    EXPECT_EQ(MacroTable[1], (MacroEntry{"m2", "c2", false}));
    EXPECT_EQ(MacroTable[2], (MacroEntry{"show run", "show run", true}));
    EXPECT_EQ(MacroTable[3], (MacroEntry{"ver", "ver", true}));
    EXPECT_EQ(MacroTable[4], MacroEntry());
    EXPECT_EQ(macrosInFile(), 3);
}

TEST_F(MacroEditorTest, RemovedRowsFreeTheirSlots)
{
    fillTable(5);
    open();
    // The selection covers rows 4 and 5 across all three data columns, and both rows go in one
    // click. The blank row is then renumbered from 6 to 4.
    grid().select(4, 1, 5, 3);
    w->ToolClick("remove");
    EXPECT_EQ(rowTexts(), QStringList({"1|1|c1|m1", "2|1|c2|m2", "3|1|c3|m3", "4|||"}));
    closeEditor();
    EXPECT_EQ(macrosInFile(), 3);
    EXPECT_EQ(MacroTable[5], MacroEntry());
    // If closing left old entries behind in slots 4 and 5, this line would not find slot 4 free.
    // It checks that the shortened list really clears the table's tail.
    addTextToMacros("added");
    EXPECT_EQ(MacroTable[4].command, "added");
    EXPECT_EQ(macrosInFile(), 4);
}

TEST_F(MacroEditorTest, AddInsertsARowWithItsNameInEdit)
{
    fillTable(5);
    open();
    w->show();
    grid().select(2, kCommand);
    w->ToolClick("add");
    // Eight rows are the header, five macros, the inserted row and the trailing blank one. The old
    // row 2 moves to 3, and m5 moves from row 5 to row 6.
    EXPECT_EQ(grid().rows(), 8);
    EXPECT_EQ(rowTexts().mid(0, 3), QStringList({"1|1|c1|m1", "2|||", "3|1|c2|m2"}));
    EXPECT_EQ(grid().text(6, kName), "m5");
    EXPECT_EQ(grid().row(), 2);
    EXPECT_EQ(grid().col(), kName);
}

TEST_F(MacroEditorTest, New)
{
    fillTable(3);
    open();
    // No answer is queued, so this click is a cancelled prompt. The table keeps its three macros,
    // and the grid its five rows with header and blank row.
    w->ToolClick("new");
    EXPECT_EQ(prompts.shown().last().title, "Enter NEW Macros File:");
    EXPECT_TRUE(prompts.shown().last().createPrompt);
    EXPECT_EQ(listed(), 3);
    EXPECT_EQ(grid().rows(), 5);

    prompts.answerFile(path("new.zmf"));
    // With an answer the file is created at once, holding an empty group, and both table and grid
    // are emptied before the editor is closed.
    w->ToolClick("new");
    EXPECT_EQ(objPreferences.FileMacros, path("new.zmf"));
    EXPECT_EQ(listed(), 0);
    EXPECT_EQ(rowTexts(), QStringList({"1|||"}));
    EXPECT_TRUE(readBytes(path("new.zmf")).contains("<macros/>"));
    closeEditor();
    // The count covers "new" and the close together: between them the menu is rebuilt exactly
    // once.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(listed(), 0);
}

TEST_F(MacroEditorTest, OpenDropsTheEditsAndRestoresTheTableAfterAFailure)
{
    writeBytes(path("other.zmf"), macroFile("<macros>" + macro("o", "other") + "</macros>"));
    writeBytes(path("kind.zmf"), macroFile("<macros/>", "Zelmor Variable Manager File"));
    writeBytes(path("sixty.zmf"), macroFile("<macros>" + macros(60) + "</macros>"));
    fillTable(2);
    const QString current = objPreferences.FileMacros;
    open();
    // This edit is never saved. Its absence from the rows checked below shows that even a failed
    // open discards what was typed.
    type(3, kName, "edit");

    // A file of another kind, and one the reader fails on: each with its box.
    for (const auto &[bad, box] : {std::pair{"kind.zmf", "Error Loading File:"}, std::pair{"sixty.zmf", "File Error"}}) {
        SCOPED_TRACE(bad);
        prompts.clear();
        prompts.answerFile(path(bad));
        w->ToolClick("open");
        EXPECT_EQ(prompts.lastMessage().title, box);
        EXPECT_EQ(objPreferences.FileMacros, current);
        // The reader stores macros as it goes, so the file with 60 has overwritten slots by the
        // time it fails. Two listed macros afterwards mean that the editor has put the earlier
        // table back.
        EXPECT_EQ(listed(), 2);
        EXPECT_EQ(rowTexts(), QStringList({"1|1|c1|m1", "2|1|c2|m2", "3|||"}));
    }
    EXPECT_EQ(rebuilds, 0);

    prompts.answerFile(path("missing.zmf"));
    w->ToolClick("open");
    EXPECT_EQ(prompts.lastMessage().text, "Error! File Not Found!");
    EXPECT_EQ(prompts.lastMessage().title, "OPEN Macro File");

    prompts.answerFile(path("other.zmf"));
    w->ToolClick("open");
    EXPECT_EQ(prompts.shown().last().title, "Enter Macros File to OPEN:");
    EXPECT_EQ(objPreferences.FileMacros, path("other.zmf"));
    EXPECT_EQ(rowTexts(), QStringList({"1|1|other|o", "2|||"}));
    // FileMacros now names other.zmf, so the edit made here is written there when the editor
    // closes.
    type(1, kCommand, "changed");
    closeEditor();
    EXPECT_TRUE(readBytes(path("other.zmf")).contains("<command>changed</command>"));
    EXPECT_FALSE(QFileInfo::exists(current)) << "the previous file is not written";
}

TEST_F(MacroEditorTest, SaveWritesTheGridToTheChosenFile)
{
    fillTable(2);
    open();
    type(3, kCommand, "third");
    // After the cancelled prompt the third macro is still only in the grid, so the table lists
    // two. The second click, with an answer, stores all three and makes the chosen file the
    // current one.
    w->ToolClick("save"); // cancelled
    EXPECT_EQ(listed(), 2);
    prompts.answerFile(path("saved.zmf"));
    w->ToolClick("save");
    EXPECT_EQ(prompts.shown().last().title, "Enter Macros File to SAVE:");
    EXPECT_EQ(objPreferences.FileMacros, path("saved.zmf"));
    EXPECT_EQ(listed(), 3);
    EXPECT_EQ(readBytes(path("saved.zmf")).count("<macro>"), 3);
}

TEST_F(MacroEditorTest, ABrokenFileAtStartUpIsKeptBeforeItIsWrittenOver)
{
    // The second macro's enabled text "yes" is not accepted, which makes the read fail part of the
    // way through.
    const QByteArray broken = macroFile("<macros>" + macro("a", "1") + macro("b", "2", "yes") + "</macros>");
    writeBytes(objPreferences.FileMacros, broken);
    // RecallMacros takes its path by reference and may replace it, so it is given a copy and not
    // the preference itself.
    QString p = objPreferences.FileMacros;
    EXPECT_FALSE(RecallMacros(p));
    // This saves over the file that could not be read. The damaged bytes must first have gone to
    // the ".bad" copy, or macros that could not be loaded would be lost for good.
    addTextToMacros("line");
    EXPECT_EQ(readBytes(objPreferences.FileMacros + ".bad"), broken);
    EXPECT_NE(readBytes(objPreferences.FileMacros), broken);
}

} // namespace
