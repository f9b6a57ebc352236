/*
 * Tests the command library window, its files and their import into a command repeater grid.
 * Commands go from a file through RecallCommandLibrary into the window's grid, and from there back
 * through SaveCommandLibraryFile or out through ToolSessionLinks. A recording object stands in for
 * the session and a pair of plain grids for the repeater, so results can be read directly. Much
 * depends on the window's editor mode: it adds a blank last row, takes drops and stops sending,
 * and saving ends it.
 */
#include "ToolTestKit.h"

#include "tools/library/CommandLibraryFile.h"
#include "tools/library/IRepeaterImportTarget.h"
#include "tools/library/ToolDocumentFile.h"
#include "tools/library/ToolFileImport.h"
#include "tools/library/ToolSessionLinks.h"
#include "tools/library/frmCommandLibrary.h"

#include "documents/DragSourceTag.h"
#include "foundation/BalloonTooltip.h"
#include "foundation/modTooltip.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QApplication>
#include <QAbstractItemDelegate>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keeps each text the window sends and reports success, so tests can count the sends without a
// connection.
class SendingLinks : public ToolSessionLinks
{
public:
    QStringList sent;
    bool ActiveSessionSendData(const QString &text) override
    {
        sent << text;
        return true;
    }
};

class ImportTarget : public IRepeaterImportTarget
{
public:
    ImportTarget()
    {
        // Grid 0 receives the import; its four columns take the row number, a 1, the command and
        // the description.
        grids[0].setCols(4);
        grids[1].setCols(7);
    }
    FlexGrid grids[2];
    int tab = 0;
    int resets = 0;
    FlexGrid &grid(int index) override { return grids[index]; }
    void EditGrid(bool) override {}
    int currentTab() const override { return tab; }
    void setCurrentTab(int t) override { tab = t; }
    void ResetRepeaterVariables() override { ++resets; }
};

QByteArray document(const QByteArray &body, const QByteArray &detail = "Zelmor Command Library File")
{
    return tooltest::toolDocument(body, detail);
}

QByteArray bytes(const QString &path)
{
    return tooltest::fileBytes(path);
}

class CommandLibraryTest : public ::testing::Test
{
protected:
    CommandLibraryTest()
    {
        // A read that failed in an earlier test would otherwise still be remembered when this
        // window saves.
        ToolDocumentFile::forgetFailedReads();
        objPreferences.FileCommandLibrary = path("lib.zcl");
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    void rows(const QList<QStringList> &list) { tooltest::fillRows(w.grid(), list); }
    void write(const QString &file, const QByteArray &data) { tooltest::writeFile(file, data); }
    QStringList titles() const { return tooltest::boxTitles(prompts); }
    void moveOver(int row)
    {
        QTableWidget *t = w.grid().table();
        // Grid row n is the table's item row n - 1, since the grid counts its header as row 0. A
        // row below 1 picks a point far beneath the rows, where there is no cell.
        const QPoint at = row >= 1 ? t->visualRect(t->model()->index(row - 1, 0)).center() : QPoint(5, 2000);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), t->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // The event goes straight to the viewport, so the place of the real mouse pointer does not
        // matter.
        QApplication::sendEvent(t->viewport(), &move);
    }

    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
    // Declared before w, which is built with it. Members are destroyed in reverse order, so links
    // outlives the window.
    SendingLinks links;
    frmCommandLibrary w{links};
};

} // namespace

TEST_F(CommandLibraryTest, FileTable)
{
    w.EditGrid(true);
    rows({{"show run", "the running config"}, {"reload", ""}, {"", ""}});
    ASSERT_TRUE(SaveCommandLibraryFile(w, path("a.zcl"), w.grid()));
    EXPECT_FALSE(w.isEditorMode());
    // The closing library tag directly after the reload entry shows that the blank third row was
    // not written. The empty description is still written, as an empty element.
    EXPECT_TRUE(bytes(path("a.zcl")).contains("<entry><command>reload</command><description/></entry></library>"));

    // An entry without a command still makes a row, with an empty command, and a file with
    // settings alone is valid and gives no rows.
    const struct {
        QByteArray file;
        bool result;
        QStringList boxes;
        QStringList commands;
    } cases[] = {
        {document("<settings/><library><entry><command>a</command></entry><entry><command>b</command></entry>"
                  "<entry><command>c</command></entry></library>"),
         true, {}, {"a", "b", "c"}},
        {document("<library><entry><description>only</description></entry></library>"), true, {}, {""}},
        {document("<settings/>"), true, {}, {}},
        // Another kind: its box alone, no talk of a damaged file.
        {document("<settings/><variables/>", "Zelmor Variable Manager File"), false, {"Error Loading File:"}, {}},
    };
    for (const auto &c : cases) {
        prompts.clear();
        // Ten old rows are more than any case loads, so rows that survive the read show up in the
        // count.
        rows(QList<QStringList>(10, {"old", "x"}));
        write(path("b.zcl"), c.file);
        EXPECT_EQ(RecallCommandLibrary(w, path("b.zcl"), w.grid()), c.result) << c.file.toStdString();
        EXPECT_EQ(titles(), c.boxes);
        ASSERT_EQ(w.grid().rows(), 1 + c.commands.size());
        for (int r = 0; r < c.commands.size(); ++r) {
            EXPECT_EQ(w.grid().text(r + 1, 0), QString::number(r + 1));
            EXPECT_EQ(w.grid().text(r + 1, 1), c.commands[r]);
        }
    }
    rows({{"old", "x"}});
    // The grid is emptied even though the file cannot be read: the old row is gone and only the
    // header remains.
    EXPECT_FALSE(RecallCommandLibrary(w, path("missing.zcl"), w.grid()));
    EXPECT_EQ(w.grid().rows(), 1);
}

TEST_F(CommandLibraryTest, ImportIntoTheRepeater)
{
    // The import is stricter than RecallCommandLibrary: a file without settings fails here, while
    // recall takes it. A missing library element shows two boxes, first the one about the tag and
    // then the general one. Failing files add no rows.
    const struct {
        QByteArray file;
        bool result;
        QStringList boxes;
        int appended;
    } cases[] = {
        {document("<settings/><library><entry><command>ping</command><description>p</description></entry>"
                  "<entry><command>exit</command></entry></library>"),
         true, {}, 2},
        {document("<settings/><variables/>"), false, {"Zelmor", "File Error"}, 0},
        {document("<library><entry><command>x</command></entry></library>"), false, {"File Error"}, 0},
    };
    ImportTarget repeater;
    FlexGrid &g = repeater.grids[0];
    // With a header and three rows in place, the import has to append from row 4 on.
    g.setRows(4);
    // Tab 1 is current although grid 0 receives the rows. It is still 1 at the end, so the import
    // does not switch tabs.
    repeater.tab = 1;
    for (const auto &c : cases) {
        prompts.clear();
        const int before = g.rows();
        write(path("i.zcl"), c.file);
        EXPECT_EQ(ImportCommandLibraryFile(path("i.zcl"), g, repeater), c.result);
        EXPECT_EQ(titles(), c.boxes);
        EXPECT_EQ(g.rows() - before, c.appended);
        if (c.boxes.size() == 2) {
            EXPECT_EQ(prompts.shown()[0].text, "Error Loading XML File:\r\n\r\n<library> tag is not found");
        }
    }
    // The exit entry has no description element and gets an empty cell.
    const QStringList row4 = {"4", "1", "ping", "p"}, row5 = {"5", "1", "exit", ""};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(g.text(4, c), row4[c]);
        EXPECT_EQ(g.text(5, c), row5[c]);
    }
    EXPECT_EQ(repeater.tab, 1);
    EXPECT_EQ(repeater.resets, 0);
}

TEST_F(CommandLibraryTest, AddCommand)
{
    const QString file = objPreferences.FileCommandLibrary;
    rows({{"ls -l", ""}});
    // A text equal to row 1 and an empty text are both ignored, and the absent file shows that
    // neither led to a save.
    w.AddCommand("ls -l");
    w.AddCommand("");
    EXPECT_FALSE(QFile::exists(file));
    // Duplicates are compared with their letter case, so this counts as a new command. Adding
    // saves at once, and the grid now holds the header, ls -l and LS -L.
    w.AddCommand("LS -L");
    EXPECT_TRUE(bytes(file).contains("LS -L"));
    EXPECT_EQ(w.grid().rows(), 3);

    // In editor mode: the blank row goes and the window leaves editor mode.
    w.EditGrid(true);
    EXPECT_EQ(w.grid().rows(), 4);
    // The blank row of editor mode made the count four. It is removed before the command is added,
    // so the count is four again and pwd stands in row 3, not 4.
    w.AddCommand("pwd");
    EXPECT_FALSE(w.isEditorMode());
    ASSERT_EQ(w.grid().rows(), 4);
    EXPECT_EQ(w.grid().text(3, 1), "pwd");

    // A file broken at start-up is kept as it was before the first add writes over it.
    const QByteArray broken = document("<library><entry><command>first</command></entry><entry>text</entry></library>");
    // The bare text inside the second entry makes the read fail although the first entry is good.
    write(file, broken);
    EXPECT_FALSE(RecallCommandLibrary(w, file, w.grid()));
    // The failed read is remembered for this file, so the save behind AddCommand first keeps the
    // unreadable bytes under the name with .bad added and then writes the new library.
    w.AddCommand("date");
    EXPECT_EQ(bytes(file + ".bad"), broken);
    EXPECT_TRUE(bytes(file).contains("date"));
}

TEST_F(CommandLibraryTest, SendingTipsDropsAndHelp)
{
    rows({{"show ver", "the version"}, {"exit", ""}});
    // Sending works only in runtime mode, which false selects.
    w.EditGrid(false);
    w.resize(400, 300);
    w.show();
    w.grid().select(1, 1);
    QTest::keyClick(w.grid().table(), Qt::Key_Return);
    emit w.grid().doubleClicked();
    // One send comes from Enter and one from the double click.
    EXPECT_EQ(links.sent, (QStringList{"show ver", "show ver"}));
    w.EditGrid(true);
    w.grid().select(2, 1);
    emit w.grid().doubleClicked();
    EXPECT_EQ(links.sent.size(), 2);
    // In editor mode Enter starts the editing of the selected cell, and Enter in its editor
    // ends it; neither sends.
    QTableWidget *table = w.grid().table();
    QTest::keyClick(table, Qt::Key_Return);
    // Table index (1, 0) is grid row 2, column 1. indexWidget returns the open editor or null, so
    // the same call shows after the second Enter that the editor has closed.
    auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(table->model()->index(1, 0)));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "exit");
    editor->setText("exit 0");
    // The spy has to exist before the key is sent, since the editor may close during keyClick or
    // later from the event loop. The assertion accepts both: a signal already counted, or one
    // within 5 seconds.
    QSignalSpy closed(table->itemDelegate(), &QAbstractItemDelegate::closeEditor);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(closed.count() > 0 || closed.wait(5000));
    EXPECT_EQ(w.grid().text(2, 1), "exit 0");
    EXPECT_EQ(table->indexWidget(table->model()->index(1, 0)), nullptr) << "not opened again";
    EXPECT_EQ(links.sent.size(), 2);
    // Puts back the command that the tip for row 2 is expected to show below.
    w.grid().setText(2, 1, "exit");
    w.EditGrid(false);

    // The hover tip, made again only when the row changes.
    moveOver(1);
    ASSERT_TRUE(CurrentBalloonTooltip());
    EXPECT_EQ(CurrentBalloonTooltip()->text(),
              "COMMAND:     \r\nshow ver\r\n\r\nDESCRIPTION: \r\nthe version\r\n\r\n(double-click row to send command "
              "to current\r\nsession; or drag command to session command bar)");
    EXPECT_FALSE(CurrentBalloonTooltip()->isCentred());
    // A QPointer turns null when its object is deleted. If the second move deleted the tip and
    // built another, the comparison would fail even if the new one got the same address.
    const QPointer<BalloonTooltip> first = CurrentBalloonTooltip();
    moveOver(1);
    EXPECT_EQ(CurrentBalloonTooltip(), first.data());
    // Row 2 has no description, so the tip leaves out that whole section.
    moveOver(2);
    EXPECT_EQ(CurrentBalloonTooltip()->text(), "COMMAND:     \r\nexit\r\n\r\n(double-click row to send command to "
                                               "current\r\nsession; or drag command to session command bar)");
    // A move beneath the last row belongs to no command, and the remembered row goes back to -1.
    moveOver(-1);
    EXPECT_EQ(w.tipRow(), -1);

    // Drops: a token is appended, other text replaces; runtime mode takes none.
    const struct {
        bool editor;
        QString before, dropped, after;
    } drops[] = {
        {true, "ping ", "[HOST]", "ping [HOST]"},
        {true, "ping ", "reboot", "reboot"},
        {false, "ping ", "reboot", "ping "},
    };
    for (const auto &d : drops) {
        w.EditGrid(d.editor);
        w.grid().setText(1, 1, d.before);
        w.grid().select(1, 1);
        // Set again for each drop, since the tag has to be empty afterwards even in runtime mode,
        // where the drop changes no text.
        DragSourceTag = "frmVariableManager";
        emit w.grid().textDropped(d.dropped);
        EXPECT_EQ(w.grid().text(1, 1), d.after);
        EXPECT_TRUE(DragSourceTag.isEmpty());
    }

    w.ToolClick("help");
    EXPECT_EQ(prompts.lastMessage().title, "Command Library Tool");
    EXPECT_EQ(prompts.lastMessage().text.split("\r\n").size(), 12);
    EXPECT_TRUE(prompts.lastMessage().text.contains("libreary files"));
    EXPECT_TRUE(prompts.lastMessage().text.contains("complete, click\r\nclick the 'E'"));
    EXPECT_TRUE(prompts.lastMessage().text.endsWith("changed before sending."));
    EXPECT_EQ(w.windowTitle(), " Command Library");
}
