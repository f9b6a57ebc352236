/*
 * Covers the variable manager: replacing [NAME] tokens in a text, tidying and marking names as
 * they are typed, saving and recalling the table, and importing a file into the repeater. The
 * window's own grid is the store, with the name in column 1 and the value in column 2, so tests
 * fill it directly and call the functions that work on it. The replacement is gated by the global
 * objPreferences.VariableManagerEnabled, which the fixture switches on and off again.
 * EditGrid(true) enters the editor mode, where edits are made; tokens are posted in runtime mode.
 */
#include "ToolTestKit.h"

#include "tools/library/ToolDocumentFile.h"
#include "tools/library/ToolFileImport.h"
#include "tools/library/ToolSessionLinks.h"
#include "tools/library/VariableManagerFile.h"
#include "tools/library/frmVariableManager.h"
#include "tools/library/IRepeaterImportTarget.h"

#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keeps each posted text with its append flag instead of sending it, and reports success, so that
// a test can compare exactly what the window sent.
class PostingLinks : public ToolSessionLinks
{
public:
    QList<std::pair<QString, bool>> posted;
    bool ActiveSessionPostData(const QString &text, bool append) override
    {
        posted.append({text, append});
        return true;
    }
};

// The repeater's side of an import: its variable grid, a tab and the reset.
class ImportTarget : public IRepeaterImportTarget
{
public:
    // An imported variable fills columns 0 to 6, so both grids need seven columns beforehand.
    ImportTarget()
    {
        for (FlexGrid &g : grids)
            g.setCols(7);
    }
    FlexGrid grids[2];
    int tab = 0;
    int resets = 0;
    int runtimeSwitches = 0;
    FlexGrid &grid(int index) override { return grids[index]; }
    void EditGrid(bool bEnabled) override { runtimeSwitches += bEnabled ? 0 : 1; }
    int currentTab() const override { return tab; }
    void setCurrentTab(int t) override { tab = t; }
    void ResetRepeaterVariables() override { ++resets; }
};

// The detail names the kind of file. The default is the kind the variable manager accepts; a test
// passes another to have the file refused.
QByteArray document(const QByteArray &body, const QByteArray &detail = "Zelmor Variable Manager File")
{
    return tooltest::toolDocument(body, detail);
}

class VariableManagerTest : public ::testing::Test
{
protected:
    // Failed reads are remembered outside the test object and the preferences are global, so both
    // are set afresh for each test. Otherwise one test's damaged file could affect the next one's
    // write.
    VariableManagerTest()
    {
        ToolDocumentFile::forgetFailedReads();
        objPreferences.VariableManagerEnabled = true;
        objPreferences.FileVariableManager = path("vars.zvm");
    }
    ~VariableManagerTest() override { objPreferences.VariableManagerEnabled = false; }
    QString path(const QString &name) const { return dir.filePath(name); }
    void rows(const QList<QStringList> &list) { tooltest::fillRows(w.grid(), list); }
    void write(const QString &file, const QByteArray &data) { tooltest::writeFile(file, data); }
    QStringList titles() const { return tooltest::boxTitles(prompts); }
    bool visible(const char *band, const char *key) { return w.bar().tool(band, key)->visible(); }

    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
    PostingLinks links;
    // Must stay below links, which it is built with: members are constructed in this order and
    // destroyed in reverse. It also exists before the constructor body switches the preference on.
    frmVariableManager w{links};
};

} // namespace

TEST_F(VariableManagerTest, Substitution)
{
    // Matching ignores case, and one row replaces one token: a single FOO turns "[FOO]-[Foo]" into
    // "bar-[Foo]", while two rows named A fill two tokens in turn. Inserted text is not searched
    // again, so "x[A]" stays. A row without a name matches nothing, not even "[]", but an empty
    // value does remove its token. Spaces inside the brackets prevent a match, and a bracket that
    // is not closed is left alone.
    const struct {
        QList<QStringList> table;
        QString in, out;
        bool replaced;
    } cases[] = {
        {{{"FOO", "bar"}}, "show [foo]", "show bar", true},
        {{{"FOO", "bar"}}, "[FOO]-[Foo]", "bar-[Foo]", true},
        {{{"A", "1"}, {"A", "2"}}, "[A] [A]", "1 2", true},
        {{{"A", "x[A]"}}, "[A]", "x[A]", true},
        {{{"A", "1"}}, "[B] [ A ]", "[B] [ A ]", false},
        {{{"", "1"}, {"B", ""}}, "[] [b]!", "[] !", true},
        {{}, "[A]", "[A]", false},
        {{{"", ""}}, "[A]", "[A]", false},
        {{{"µS", "micro"}}, "[µs]", "micro", true},
        {{{"FOO", "bar"}}, "[FO[fOo]]", "[FObar]", true},
        {{{QString(70, 'N'), "long"}}, "x[" + QString(70, 'n') + "]", "xlong", true},
        {{{"AB", "1"}}, "[ab", "[ab", false},
        {{{"HIGH", QString::fromLatin1("\xe9\xff\x80")}}, "<[high]>", QString::fromLatin1("<\xe9\xff\x80>"), true},
    };
    for (const auto &c : cases) {
        rows(c.table);
        QString text = c.in;
        // The text is changed in place and the result tells whether anything was replaced, so each
        // case works on a copy of its input.
        EXPECT_EQ(w.ProcessString(text), c.replaced) << c.in.toStdString();
        EXPECT_EQ(text, c.out);
    }
    EXPECT_EQ(w.GetVariableCount(), 1);

    // Switched off: nothing, though variables exist.
    rows({{"FOO", "bar"}});
    objPreferences.VariableManagerEnabled = false;
    QString text = "show [foo]";
    EXPECT_FALSE(w.ProcessString(text));
    EXPECT_EQ(text, "show [foo]");
}

TEST_F(VariableManagerTest, NamesAndMarks)
{
    w.EditGrid(true);
    const auto type = [&](int row, const QString &name) {
        w.grid().setText(row, 1, name);
        emit w.grid().afterEdit(row, 1);
    };
    // The name is trimmed and put in capitals, and its square brackets become angle brackets
    // because square ones delimit a token. Filling the blank row also adds another: the header,
    // this row and the new one make three.
    type(1, " my[var] ");
    EXPECT_EQ(w.grid().text(1, 1), "MY<VAR>");
    EXPECT_EQ(w.grid().rows(), 3);
    // A name of spaces alone is left as typed, not trimmed to nothing.
    type(2, "   ");
    EXPECT_EQ(w.grid().text(2, 1), "   ");
    // Only the s is capitalised. Full Unicode rules would turn the micro sign into a Greek capital
    // letter.
    type(2, "µs");
    EXPECT_EQ(w.grid().text(2, 1), "µS");

    // As read from a file, then an edit.
    rows({{"A", "1"}, {"a", "2"}, {"A", "3"}, {"", ""}});
    EXPECT_FALSE(w.grid().cellFontBold(2, 1));
    type(4, "C");
    EXPECT_FALSE(w.grid().cellFontBold(1, 1));
    EXPECT_TRUE(w.grid().cellFontBold(2, 1));
    EXPECT_TRUE(w.grid().cellFontBold(3, 1));
    // Renaming a duplicate removes its mark, while row 3 stays bold because it still repeats row
    // 1.
    type(2, "b");
    EXPECT_FALSE(w.grid().cellFontBold(2, 1));
    EXPECT_TRUE(w.grid().cellFontBold(3, 1));

    // A pasted name keeps its text and is marked at once.
    w.grid().select(4, 1);
    // Pasting skips the tidying that typing gets, so the spaces and the small letter stay. The
    // second paste, a plain "a", is marked straight away as a repeat of the A in row 1.
    QApplication::clipboard()->setText(" a ");
    QTest::keyClick(w.grid().table(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.grid().text(4, 1), " a ");
    QApplication::clipboard()->setText("a");
    QTest::keyClick(w.grid().table(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(w.grid().cellFontBold(4, 1));
}

TEST_F(VariableManagerTest, FileTable)
{
    // Saving drops the blank row, keeps the half-empty one; read back gives two rows.
    w.EditGrid(true);
    // The second row has a space for its name and no value, which counts as blank and is not
    // written. The third has a value only and is kept. Saving also leaves the editor mode.
    rows({{"HOST", "10.0.0.1"}, {" ", ""}, {"", "x"}});
    ASSERT_TRUE(SaveVariableManagerFile(w, path("a.zvm"), w.grid()));
    EXPECT_FALSE(w.isEditorMode());
    // Three other rows, so that the result can only come from the file: recalling replaces them
    // and numbers the two rows read from 1.
    rows({{"OLD", "1"}, {"OLD2", "2"}, {"OLD3", "3"}});
    ASSERT_TRUE(RecallVariable(w, path("a.zvm"), w.grid()));
    ASSERT_EQ(w.grid().rows(), 3);
    EXPECT_EQ(w.grid().text(1, 0), "1");
    EXPECT_EQ(w.grid().text(2, 0), "2");
    EXPECT_EQ(w.grid().text(1, 1), "HOST");
    EXPECT_EQ(w.grid().text(1, 2), "10.0.0.1");
    EXPECT_EQ(w.grid().text(2, 1), "");
    EXPECT_EQ(w.grid().text(2, 2), "x");

    const struct {
        QByteArray file;
        bool result;
        QStringList boxes;
        int rows;
    } cases[] = {
        {document("<settings/><variables><variable/></variables>"), true, {}, 2},
        {document("<settings><BackColor>255</BackColor></settings>"), true, {}, 1},
        // Another kind: its box alone, no talk of a damaged file.
        {document("<settings/><library/>", "Zelmor Command Library File"), false, {"Error Loading File:"}, 1},
    };
    for (const auto &c : cases) {
        prompts.clear();
        // Each case starts with an old row that must be gone afterwards, even when the file is
        // refused. An empty <variable/> still makes a row, and a file without a list succeeds with
        // the header alone.
        rows({{"OLD", "1"}});
        write(path("b.zvm"), c.file);
        EXPECT_EQ(RecallVariable(w, path("b.zvm"), w.grid()), c.result) << c.file.toStdString();
        EXPECT_EQ(titles(), c.boxes);
        EXPECT_EQ(w.grid().rows(), c.rows);
    }
    prompts.clear();
    rows({{"OLD", "1"}});
    // A missing file also empties the grid, but returns false without a box.
    EXPECT_FALSE(RecallVariable(w, path("missing.zvm"), w.grid()));
    EXPECT_EQ(w.grid().rows(), 1);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(VariableManagerTest, ImportIntoTheRepeater)
{
    const QByteArray good = document("<settings/><variables><variable><name>A</name><value>5</value></variable>"
                                     "<variable><name>B</name><value>abc</value></variable></variables>");
    const struct {
        QByteArray file;
        bool result;
        QStringList boxes;
        int appended;
    } cases[] = {
        {good, true, {}, 2},
        {good, true, {}, 2}, // the same file again appends again
        {document("<settings/><library/>"), false, {"File Error"}, 0},
        {"<root><settings/><header/><variables/></root>", false, {"Zelmor", "File Error"}, 0},
    };
    ImportTarget repeater;
    FlexGrid &g = repeater.grids[1];
    // One row is already present, so the import has to append from row 2 instead of overwriting
    // it.
    g.setRows(2);
    g.setText(1, 2, "X");
    int resets = 0;
    for (const auto &c : cases) {
        prompts.clear();
        // Put back to the first tab each time, so that the check for tab 1 shows this import's own
        // switch. Failed imports switch too.
        repeater.tab = 0;
        const int before = g.rows();
        write(path("i.zvm"), c.file);
        EXPECT_EQ(ImportVariableManagerFile(path("i.zvm"), g, repeater), c.result);
        EXPECT_EQ(titles(), c.boxes);
        EXPECT_EQ(g.rows() - before, c.appended);
        EXPECT_EQ(repeater.tab, 1);
        // The expected count rises by one per round, so each import resets the variables exactly
        // once, whether or not it succeeded.
        EXPECT_EQ(repeater.resets, ++resets);
    }
    // These are the rows of the first import. The value 5 is taken over, while "abc" is not a
    // number and becomes 0; the remaining columns get the same fixed entries in both rows.
    const QStringList row2 = {"2", "1", "A", "5", "+", "0", "0"};
    const QStringList row3 = {"3", "1", "B", "0", "+", "0", "0"};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(g.text(2, c), row2[c]) << c;
        EXPECT_EQ(g.text(3, c), row3[c]) << c;
    }
    // A missing file: no box, still the variables tab and the reset.
    repeater.tab = 0;
    prompts.clear();
    EXPECT_FALSE(ImportVariableManagerFile(path("none.zvm"), g, repeater));
    EXPECT_EQ(repeater.tab, 1);
    EXPECT_EQ(repeater.resets, resets + 1);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(VariableManagerTest, WindowToolsAndDoubleClick)
{
    // Switched off before this second window is built, because the tools take their first
    // visibility from the preference. The fixture's own window already exists by then.
    objPreferences.VariableManagerEnabled = false;
    PostingLinks otherLinks;
    frmVariableManager off(otherLinks);
    EXPECT_TRUE(off.bar().tool("mnuVM", "disabled")->visible());
    EXPECT_FALSE(off.bar().tool("mnuVM", "enabled")->visible());
    EXPECT_FALSE(off.bar().tool("popup", "enabled")->visible());
    EXPECT_FALSE(off.bar().tool("popup", "format")->visible());
    EXPECT_EQ(off.bar().tool("mnuVM", "disabled")->toolTip(), "Disabel Variable Replacement");
    EXPECT_EQ(off.bar().tool("mnuVM", "remove")->toolTip(), "Remove Variabe(s)");
    // The tool keys name the state on display, not the action. Clicking "disabled" switches the
    // replacement on and hides that tool, and clicking "enabled" switches it off again.
    off.ToolClick("disabled");
    EXPECT_TRUE(objPreferences.VariableManagerEnabled);
    EXPECT_TRUE(off.bar().tool("popup", "enabled")->visible());
    EXPECT_FALSE(off.bar().tool("mnuVM", "disabled")->visible());
    off.ToolClick("enabled");
    EXPECT_FALSE(objPreferences.VariableManagerEnabled);

    // A double-click posts the token to the command box, in runtime mode only.
    rows({{"HOST", "10.0.0.1"}});
    w.grid().select(1, 1);
    // The name is posted in square brackets with the append flag set. The preference is off at
    // this point, so posting a token does not depend on the replacement being enabled.
    emit w.grid().doubleClicked();
    EXPECT_EQ(links.posted, (QList<std::pair<QString, bool>>{{"[HOST]", true}}));
    // In editor mode the same double-click must add nothing to the list, so its size stays at 1.
    w.EditGrid(true);
    w.grid().select(1, 1);
    emit w.grid().doubleClicked();
    EXPECT_EQ(links.posted.size(), 1);
    EXPECT_EQ(w.windowTitle(), " Variable Manager");
}
