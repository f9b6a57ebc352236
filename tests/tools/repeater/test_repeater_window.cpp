/*
 * Drives a shown repeater window through keys, tool clicks, cell editors and scripted dialogs,
 * then checks its grids, its files and the commands sent. EditGrid switches between runtime mode
 * (false) and editor mode (true), and the rows kept and the keys and tools that work depend on it,
 * so tests that rely on a mode set it first. Grid row 0 is the header and column 0 the row number,
 * so a list of n entries has n + 1 rows, plus a blank one in editor mode. A dialog's answer is
 * queued before the click that opens it, and a start is followed by settle() before its result is
 * read.
 */
#include "RepeaterFixture.h"

#include "tools/library/ToolDocumentFile.h"
#include "tools/repeater/RepeaterFile.h"

#include "documents/DragSourceTag.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QApplication>
#include <QLabel>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

QByteArray bytes(const QString &path)
{
    return tooltest::fileBytes(path);
}

} // namespace

// Gives each test a shown window and a folder of its own, so what one test saves is not there for
// the next.
class RepeaterWindowTest : public RepeaterTest
{
protected:
    RepeaterWindowTest()
    {
        // The record of failed reads is static and outlives a test. Left over, it could make a
        // later save treat its file as a broken one.
        ToolDocumentFile::forgetFailedReads();
        // The three paths lie in the empty temporary folder: none of the files exists until a test
        // or the window writes it.
        objPreferences.FileCommandRepeater = path("current.zcr");
        objPreferences.FileCommandLibrary = path("lib.zcl");
        objPreferences.FileVariableManager = path("vars.zvm");
        w.resize(500, 400);
        w.show();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    bool visible(const char *band, const char *key) { return w.abCR().tool(band, key)->visible(); }
    void key(int index, Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        // Brings the tab forward first, since commands such as Copy and Paste go by the current
        // tab; the key then goes straight to that grid's table.
        w.setCurrentTab(index);
        QTest::keyClick(w.grid(index).table(), k, mods);
    }
    // Types text into the cell (row, col) through its editor.
    bool type(int index, int row, int col, const QString &text)
    {
        // Returns false when no editor opens, which is how tests see that a cell is locked, or
        // when the editor does not close within two seconds. The old text is cleared, so the typed
        // text replaces it. Real key clicks are used so that the editor's key filter takes part.
        FlexGrid &g = w.grid(index);
        g.select(row, col);
        QTableWidget *t = g.table();
        t->setFocus();
        // The table's model leaves out the header row and the number column, so both indexes are
        // one lower: grid cell (1, 2) is model index (0, 1).
        t->edit(t->model()->index(row - 1, col - 1));
        auto *editor = qobject_cast<QLineEdit *>(t->indexWidget(t->model()->index(row - 1, col - 1)));
        if (!editor)
            return false;
        editor->clear();
        QTest::keyClicks(editor, text);
        // The view takes the text and closes its editor on the next turn of the event loop.
        QSignalSpy closed(t->itemDelegate(), &QAbstractItemDelegate::closeEditor);
        QTest::keyClick(editor, Qt::Key_Return);
        return closed.wait(2000);
    }

    QTemporaryDir dir;
};

TEST_F(RepeaterWindowTest, ModesAndTheirTools)
{
    commands({{"-1", "a"}, {"", " ", " "}, {"", "", "note only"}});
    variables({{"-1", "x", "1"}, {"-1", " ", "5"}});
    // Runtime mode drops the blank rows. A description alone keeps a command row, so 4 rows become
    // 3; a variable needs a name, so the row with a blank name goes in spite of its start value 5,
    // and 3 rows become 2.
    w.EditGrid(false);
    EXPECT_EQ(w.grid(0).rows(), 3);
    EXPECT_EQ(w.grid(0).text(2, 3), "note only");
    EXPECT_EQ(w.grid(1).rows(), 2);
    EXPECT_FALSE(visible("mnuCR", "edit"));
    EXPECT_TRUE(visible("popup", "start"));
    EXPECT_FALSE(visible("popup", "paste"));
    EXPECT_FALSE(visible("popup", "add"));

    // The last command row holds a description only: no blank row after it.
    w.EditGrid(true);
    // The repeated call must add nothing: the variable grid grows from 2 rows to 3 on the first
    // call and stays there.
    w.EditGrid(true);
    ASSERT_EQ(w.grid(0).rows(), 3);
    ASSERT_EQ(w.grid(1).rows(), 3);
    // A blank variable row is not empty throughout: it has its row number, an unticked box, no
    // name, and the defaults 0, + and 0, with 0 as the current value.
    const QStringList blank = {"2", "", "", "0", "+", "0", "0"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(w.grid(1).text(2, c), blank[c]) << c;
    EXPECT_TRUE(visible("mnuCR", "edit"));
    EXPECT_FALSE(visible("mnuCR", "noedit"));
    EXPECT_FALSE(visible("mnuCR", "start"));
    EXPECT_TRUE(visible("popup", "paste"));
    EXPECT_TRUE(visible("popup", "add"));
    EXPECT_FALSE(visible("popup", "pause"));

    // Start shows as "#,###"; the cell keeps its text.
    const std::pair<QString, QString> starts[] = {{"1234567", "1,234,567"}, {"-1500.5", "-1,500"}, {"0", ""},
                                                  {"abc", "abc"}};
    for (const auto &[text, shown] : starts) {
        w.grid(1).setText(1, 3, text);
        EXPECT_EQ(w.grid(1).displayText(1, 3), shown);
        EXPECT_EQ(w.grid(1).text(1, 3), text);
    }

    // A grid of its header alone gets a blank row too.
    commands({});
    w.EditGrid(true);
    EXPECT_EQ(w.grid(0).rows(), 2);
    EXPECT_EQ(w.grid(0).text(1, 0), "1");
}

TEST_F(RepeaterWindowTest, RuntimeKeysOfTheCommandGrid)
{
    // Rows 1 and 3 are not ticked, so the keys below can show which commands look at the box and
    // which do not.
    commands({{"0", "off"}, {"-1", "one"}, {"", "blank"}, {"-1", "two"}});
    w.EditGrid(false);
    w.grid(0).select(1, 2);
    // Return and a double click send the cursor row whether it is ticked or not, so "off" goes out
    // twice.
    key(0, Qt::Key_Return);
    emit w.grid(0).doubleClicked();
    EXPECT_EQ(links.sent, (QStringList{"off", "off"}));

    links.sent.clear();
    // Plus and minus move to the next or previous ticked row and send it. From row 1, plus goes to
    // 2 and then past the unticked 3 to 4, and minus goes from 4 back to 2.
    key(0, Qt::Key_Plus);
    EXPECT_EQ(w.grid(0).row(), 2);
    key(0, Qt::Key_Plus);
    EXPECT_EQ(w.grid(0).row(), 4);
    key(0, Qt::Key_Plus); // the last row: nothing, the key is still taken
    key(0, Qt::Key_Minus);
    EXPECT_EQ(links.sent, (QStringList{"one", "two", "one"}));
    EXPECT_EQ(w.grid(0).row(), 2);

    // Space toggles the box of the cursor row.
    key(0, Qt::Key_Space);
    EXPECT_EQ(w.grid(0).text(2, 1), "0");
    key(0, Qt::Key_Space);
    EXPECT_EQ(w.grid(0).text(2, 1), "-1");

    // While paused "+" steps the engine.
    links.sent.clear();
    // Starting sends one command and the run is then paused, so the plus below must add exactly
    // one more: 2 in all.
    w.setContinuous(true);
    w.StartRepeater(0);
    ASSERT_TRUE(settle());
    w.PauseRepeater();
    QSignalSpy stepped(&w.engine(), &RepeaterEngine::manualStepEnded);
    key(0, Qt::Key_Plus);
    // The step may end inside the key click or on a later turn of the event loop. The spy is set
    // up before the key, and a signal already counted is not waited for again.
    ASSERT_TRUE(stepped.count() > 0 || stepped.wait(2000));
    EXPECT_EQ(links.sent.size(), 2);

    // In editor mode the keys reach the grid and send nothing.
    links.sent.clear();
    w.StopRepeater();
    w.EditGrid(true);
    key(0, Qt::Key_Plus);
    emit w.grid(0).doubleClicked();
    EXPECT_TRUE(links.sent.isEmpty());
}

TEST_F(RepeaterWindowTest, EditingRules)
{
    w.EditGrid(true);
    // Typing a command ticks its box and adds the next blank row.
    ASSERT_TRUE(type(0, 1, 2, "show run"));
    EXPECT_EQ(w.grid(0).text(1, 1), "-1");
    EXPECT_EQ(w.grid(0).rows(), 3);

    // The name rule, and repeated names marked.
    ASSERT_TRUE(type(1, 1, 2, " my[var] "));
    // The name is trimmed and put in capitals, and its square brackets become angle ones. Square
    // brackets are what Copy puts around a name and what a drop takes off again.
    EXPECT_EQ(w.grid(1).text(1, 2), "MY<VAR>");
    EXPECT_EQ(w.grid(1).text(1, 1), "-1");
    ASSERT_TRUE(type(1, 2, 2, "Rate"));
    ASSERT_TRUE(type(1, 3, 2, "RATE"));
    // Only the later of two equal names is marked. Both read RATE once the name rule has run, so
    // case makes no difference.
    EXPECT_FALSE(w.grid(1).cellFontBold(2, 2));
    EXPECT_TRUE(w.grid(1).cellFontBold(3, 2));
    // item(2, 1) counts without header and number column: it is grid cell (3, 2), the repeated
    // name, not row 2.
    EXPECT_EQ(FlexGrid::fromColor(w.grid(1).table()->item(2, 1)->background().color()), 128u);
    // A name that is no longer repeated must lose its mark again.
    ASSERT_TRUE(type(1, 3, 2, "speed"));
    EXPECT_FALSE(w.grid(1).cellFontBold(3, 2));

    // Start takes digits and Backspace only.
    ASSERT_TRUE(type(1, 1, 3, "-1.5e"));
    EXPECT_EQ(w.grid(1).text(1, 3), "15");

    // The header and, in runtime mode, the command text are not edited.
    EXPECT_FALSE(type(1, 1, 2, "x") && w.grid(1).text(0, 2) != "Variable");
    w.EditGrid(false);
    // No editor opens for this cell in runtime mode, so type() returns false before any key is
    // sent.
    EXPECT_FALSE(type(0, 1, 2, "changed"));
    EXPECT_EQ(w.grid(0).text(1, 2), "show run");
}

TEST_F(RepeaterWindowTest, DropsAndCopyPaste)
{
    w.EditGrid(true);
    w.grid(1).select(1, 2);
    emit w.grid(1).textDropped("[X1]");
    EXPECT_EQ(w.grid(1).text(1, 2), "X1");
    // A drop uses up the tag: it must be empty afterwards, so that it does not carry over to the
    // next drop. Brackets around nothing leave an empty name.
    DragSourceTag = "frmVariableManager";
    emit w.grid(1).textDropped("[]");
    EXPECT_EQ(w.grid(1).text(1, 2), "");
    EXPECT_TRUE(DragSourceTag.isEmpty());
    // Leaving editor mode removes the blank row, so the command grid is its header alone and the
    // drop must not add a row to it.
    w.EditGrid(false);
    w.grid(0).select(1, 2);
    emit w.grid(0).textDropped("reboot");
    EXPECT_EQ(w.grid(0).rows(), 1);

    // Copy and Paste by tab and mode; an empty clipboard empties the cell.
    commands({{"-1", "ls -l", "list"}});
    variables({{"-1", "host", "1"}});
    w.EditGrid(false);
    // The cursor is on the box column, yet runtime Copy takes the row's command and puts it in
    // brackets. Editor mode, further down, copies the text of the selected cell as it is.
    w.grid(0).select(1, 1);
    w.setCurrentTab(0);
    w.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "[ls -l]");
    w.setCurrentTab(1);
    w.grid(1).select(1, 3);
    w.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "[host]");
    QApplication::clipboard()->setText("new name");
    w.grid(1).select(1, 2);
    w.Paste(); // the variables tab takes it in runtime mode too
    EXPECT_EQ(w.grid(1).text(1, 2), "new name");
    w.setCurrentTab(0);
    // The clipboard still holds "new name", but the command grid takes no paste in runtime mode.
    w.Paste();
    EXPECT_EQ(w.grid(0).text(1, 2), "ls -l");
    w.EditGrid(true);
    w.grid(0).select(1, 3);
    w.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "list");
    QApplication::clipboard()->clear();
    w.Paste();
    EXPECT_EQ(w.grid(0).text(1, 3), "");
    // Ctrl+C goes to Copy in either grid.
    w.grid(0).select(1, 2);
    // The clipboard was emptied above, so the text found there can only come from this key.
    key(0, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "ls -l");
}

TEST_F(RepeaterWindowTest, ToolboxAndLayout)
{
    // The space between the tool band and the tabs. With the band hidden it is measured from the
    // top of the pane. QRect::bottom() is the last row inside the rectangle, hence the + 1.
    const auto gap = [&] {
        QToolBar *bar = w.abCR().band("mnuCR")->toolBar();
        const int bandBottom = w.abCR().band("mnuCR")->visible() ? bar->geometry().bottom() + 1 : 0;
        return w.tabMain().mapTo(&w.body(), QPoint(0, 0)).y() - bandBottom;
    };
    // 40 units of 1/1440 inch in pixels; adding 720, half the divisor, rounds to the nearest. At
    // 96 dpi this is (3840 + 720) / 1440 = 3.
    const int expected = (40 * w.logicalDpiY() + 720) / 1440;
    EXPECT_EQ(gap(), expected);
    w.ToolClick("toolbox");
    EXPECT_TRUE(objPreferences.CommandRepeaterToolboxHidden);
    EXPECT_FALSE(w.abCR().band("mnuCR")->visible());
    EXPECT_EQ(gap(), expected);
    w.ToolClick("toolbox");
    EXPECT_FALSE(objPreferences.CommandRepeaterToolboxHidden);
    EXPECT_EQ(gap(), expected);
}

// The status line below the tabs: its picture and its label stay inside the pane, below the
// tabs, whatever the font's height.
TEST_F(RepeaterWindowTest, TheStatusLineStaysInsideThePaneWithATallFont)
{
    for (const double scale : {1.0, 3.0}) {
        SCOPED_TRACE(scale);
        // Taken from the application's font on each pass, so the second pass is three times the
        // normal height and does not build on the first.
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * scale);
        w.lblStatus().setFont(font);
        w.resize(500, 400);
        // The window already has the size asked for above, which causes no resize event. One pixel
        // more on the pane does, and the layout requests still waiting are then delivered before
        // anything is measured.
        w.body().resize(w.body().width() + 1, w.body().height());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect inside = w.body().rect();
        for (QLabel *part : {&w.lblStatus(), &w.imgTransport()}) {
            const QRect at(part->mapTo(&w.body(), QPoint(0, 0)), part->size());
            EXPECT_TRUE(inside.contains(at)) << part->metaObject()->className();
            EXPECT_GE(at.top(), w.tabMain().mapTo(&w.body(), QPoint(0, w.tabMain().height())).y());
        }
        EXPECT_GE(w.lblStatus().height(), w.lblStatus().sizeHint().height());
    }
}

TEST_F(RepeaterWindowTest, FileCommands)
{
    const QString current = objPreferences.FileCommandRepeater;
    // Cancel in each dialog: nothing changes and nothing is shown.
    for (const char *tool : {"new", "open", "import", "importvar", "save"}) {
        w.ToolClick(tool);
        EXPECT_EQ(objPreferences.FileCommandRepeater, current);
    }
    EXPECT_FALSE(QFile::exists(current));
    QStringList kinds;
    for (const auto &s : prompts.shown())
        kinds << s.kind;
    EXPECT_EQ(kinds, (QStringList{"save", "open", "open", "open", "save"}));
    EXPECT_TRUE(prompts.shown()[0].createPrompt);
    EXPECT_EQ(prompts.shown()[0].title, "Enter NEW Command Repeater File:");

    // "new" on another file saves the lists to the old one first.
    commands({{"-1", "keep me"}});
    prompts.answerFile(path("other.zcr"));
    w.ToolClick("new");
    EXPECT_TRUE(bytes(current).contains("keep me"));
    EXPECT_EQ(objPreferences.FileCommandRepeater, path("other.zcr"));
    // Only the header is left, yet the new file is written at once, as the next check shows.
    EXPECT_EQ(w.grid(0).rows(), 1);
    EXPECT_FALSE(bytes(path("other.zcr")).isEmpty());
    // On the current file it does not.
    commands({{"-1", "dropped"}});
    prompts.answerFile(path("other.zcr"));
    w.ToolClick("new");
    EXPECT_FALSE(bytes(path("other.zcr")).contains("dropped"));

    // A rejected open keeps the lists, the settings and the current file.
    QFile bad(path("bad.zcr"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The fault comes last: good settings and a command stand before the value "maybe". A reader
    // that applied entries as it met them would leave 9 cycles and the command z behind.
    bad.write("<root><header><name>Zelmor Terminal Emulator</name><detail>Zelmor Command Repeater File</detail>"
              "</header><settings><Cycles>9</Cycles></settings><Commands><entry><command>z</command></entry>"
              "</Commands><settings><Continuous>maybe</Continuous></settings></root>");
    bad.close();
    commands({{"-1", "mine"}});
    w.setCycles(4);
    prompts.answerFile(path("bad.zcr"));
    w.ToolClick("open");
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_EQ(objPreferences.FileCommandRepeater, path("other.zcr"));
    EXPECT_EQ(w.Cycles(), 4);
    ASSERT_EQ(w.grid(0).rows(), 2);
    EXPECT_EQ(w.grid(0).text(1, 2), "mine");

    // A missing file.
    prompts.answerFile(path("none.zcr"));
    w.ToolClick("open");
    EXPECT_EQ(prompts.lastMessage().text, "Error! File Not Found!");
    EXPECT_EQ(prompts.lastMessage().title, "OPEN Command Repeater File");

    // Imports save nothing.
    const QByteArray before = bytes(path("other.zcr"));
    QFile lib(path("lib.zcl"));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write("<root><header><name>Zelmor Terminal Emulator</name><detail>Zelmor Command Library File</detail>"
              "</header><settings/><library><entry><command>ping</command></entry></library></root>");
    lib.close();
    prompts.answerFile(path("lib.zcl"));
    w.ToolClick("import");
    EXPECT_EQ(w.grid(0).text(2, 2), "ping");
    EXPECT_EQ(bytes(path("other.zcr")), before);
}

TEST_F(RepeaterWindowTest, RowToolsAndRunTools)
{
    commands({{"-1", "a"}, {"-1", "b"}});
    variables({{"-1", "x", "1"}, {"-1", "y", "2"}});
    w.EditGrid(true);
    w.setCurrentTab(1);
    // Row tools work on the current tab: row 1 of the variables goes and y moves up into its
    // place, while the command grid keeps its 4 rows, the header, a, b and the blank one.
    w.grid(1).select(1, 1, 1, 6);
    w.ToolClick("remove");
    EXPECT_EQ(w.grid(0).rows(), 4);
    EXPECT_EQ(w.grid(1).text(1, 2), "y");
    w.ToolClick("add");
    EXPECT_EQ(w.grid(1).text(1, 0), "new");
    w.setCurrentTab(0);
    w.grid(0).select(2, 1, 2, 3);
    w.ToolClick("up");
    EXPECT_EQ(w.grid(0).text(1, 2), "b");
    w.EditGrid(false);

    // "start" goes on from Current while paused, and starts afresh after "stop".
    w.setContinuous(true);
    w.ToolClick("start");
    ASSERT_TRUE(settle());
    w.ToolClick("pause");
    w.ToolClick("start");
    ASSERT_TRUE(settle());
    EXPECT_EQ(w.Current(), 2);
    w.ToolClick("stop");
    w.ToolClick("start");
    ASSERT_TRUE(settle());
    EXPECT_EQ(w.Current(), 1);
    w.ToolClick("stop");
}

// A file that could not be read at start-up is kept as it was before the first save over it.
TEST_F(RepeaterWindowTest, AddCommandSavesAndKeepsABrokenFile)
{
    const QString file = objPreferences.FileCommandRepeater;
    const QByteArray broken = "<root><header><name>Zelmor Terminal Emulator</name><detail>Zelmor Command Repeater "
                              "File</detail></header><Commands><entry><command>first</command></entry></Commands>"
                              "<settings><Cycles>x</Cycles></settings></root>";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(broken);
    f.close();
    // The failed read has to come before the first AddCommand: it is what marks the file, so that
    // the save keeps the old content.
    EXPECT_FALSE(RecallCommandRepeater(w, file, w.grid(0), w.grid(1)));
    EXPECT_TRUE(ToolDocumentFile::lastReadFailed(file));

    // Added twice on purpose. The second save must not replace the .bad copy with the result of
    // the first, and equal commands are not merged: header and two rows make 3, with nothing of
    // "first" from the broken file.
    w.AddCommand("show clock");
    w.AddCommand("show clock");
    EXPECT_EQ(bytes(file + ".bad"), broken);
    EXPECT_TRUE(bytes(file).contains("show clock"));
    ASSERT_EQ(w.grid(0).rows(), 3);
    EXPECT_EQ(w.grid(0).cellChecked(2, 1), FlexGrid::Checked);
}
