/*
 * Exercises the shared two-column grid window through tool clicks, grid signals and sent mouse
 * events, using a made-up tool built on it. design() gives the window its band, headings and
 * dialog titles, while TestWindow supplies the path setting and file hooks and records calls in
 * plain members. GridToolWindowTest owns one window, which starts in runtime mode; its tests fill
 * rows, click tools by key, then check the grid, path, prompts and files. Dialog answers are
 * queued in prompts before the click that uses them, and a file dialog without one counts as
 * cancelled.
 */
#include "TestGridKind.h"

#include "tools/library/GridToolWindow.h"

#include "documents/DocumentRegistry.h"
#include "documents/DragSourceTag.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>

using namespace testkind;

namespace {

constexpr int kToolbar = CommandBand::Toolbar;
constexpr int kPopupBand = CommandBand::Popup;

// A row without a key declares its band, and the keyed rows naming that band are its tools. The
// two mode tools read backwards: "noedit" is captioned Edit and enters editor mode, "edit" is
// captioned Close Edit and leaves it.
const BarDesignRow kBar[] = {
    {.band = "mnuTT", .kind = kToolbar},
    {.band = "mnuTT", .key = "new"},
    {.band = "mnuTT", .key = "open"},
    {.band = "mnuTT", .key = "save"},
    {.band = "mnuTT", .key = "edit", .caption = "Close Edit"},
    {.band = "mnuTT", .key = "noedit", .caption = "Edit"},
    {.band = "mnuTT", .key = "add"},
    {.band = "mnuTT", .key = "remove"},
    {.band = "mnuTT", .key = "up"},
    {.band = "mnuTT", .key = "down"},
    {.band = "popup", .kind = kPopupBand},
    {.band = "popup", .key = "copy", .caption = "Copy"},
    {.band = "popup", .key = "paste", .caption = "Paste"},
    {.band = "popup", .key = "new", .caption = "New"},
    {.band = "popup", .key = "open", .caption = "Open"},
    {.band = "popup", .key = "save", .caption = "Save"},
    {.band = "popup", .key = "noedit", .caption = "Edit"},
    {.band = "popup", .key = "edit", .caption = "Close Edit"},
    {.band = "popup", .key = "add", .caption = "Add"},
    {.band = "popup", .key = "remove", .caption = "Remove"},
    {.band = "popup", .key = "up", .caption = "Move Up"},
    {.band = "popup", .key = "down", .caption = "Move Down"},
    {.band = "popup", .key = "toolbox", .caption = "View Toolbox"},
};

GridToolDesign design()
{
    GridToolDesign d;
    d.tag = QStringLiteral("frmTestTool");
    d.caption = QStringLiteral(" Test Tool");
    d.toolBand = QStringLiteral("mnuTT");
    d.bar = kBar;
    d.column1 = QStringLiteral("Command");
    d.column2 = QStringLiteral("Description");
    d.newTitle = QStringLiteral("Enter NEW Test File:");
    d.openTitle = QStringLiteral("Enter Test File to OPEN:");
    d.saveTitle = QStringLiteral("Enter Test File to SAVE:");
    d.filter = QStringLiteral("Zelmor Test File (*.ztt)|*.ztt");
    d.missingFileTitle = QStringLiteral("OPEN Test File");
    return d;
}

class TestWindow : public GridToolWindow
{
public:
    TestWindow()
        : GridToolWindow(design())
    {
        EditGrid(false);
    }

    QString path;
    bool toolboxHidden = false;
    int writes = 0;
    int doubleClicks = 0;

    QString pathSetting() const override { return path; }
    void setPathSetting(const QString &p) override { path = p; }
    bool readFile(const QString &p) override
    {
        EditGrid(false);
        return readGrid(p, grid());
    }
    bool writeFile(const QString &p) override
    {
        // Leaving editor mode and clearing empty rows come before the write, so the blank row does
        // not reach the file as an entry.
        EditGrid(false);
        ClearErroniousRows();
        // Counts attempts, whether or not writeGrid then succeeds.
        ++writes;
        return writeGrid(p, grid());
    }
    void storeToolboxHidden(bool hidden) override { toolboxHidden = hidden; }
    void gridDoubleClicked() override { ++doubleClicks; }
};

class GridToolWindowTest : public Fixture
{
protected:
    // Numbers each row from the row count before it is added: with only the header rows() is 1, so
    // the first row gets 1. A tab inside an entry separates column 1 from column 2.
    void fill(const QStringList &rows)
    {
        for (const QString &r : rows)
            w.grid().addRow(QString::number(w.grid().rows()) + '\t' + r);
    }
    QStringList column1() const
    {
        QStringList texts;
        for (int r = 1; r < w.grid().rows(); ++r)
            texts << w.grid().text(r, 1);
        return texts;
    }
    bool shown(const char *band, const char *key) const { return w.bar().tool(band, key)->visible(); }
    // Types text into a cell as the editor does.
    void type(int row, int col, const QString &text)
    {
        // The text is in place before the signal, because the handler works on the cell: it drops
        // control codes and adds the next blank row.
        w.grid().setText(row, col, text);
        emit w.grid().afterEdit(row, col);
    }

    TestWindow w;
};

TEST_F(GridToolWindowTest, TheModesSetTheToolsTheSelectionStyleAndTheBlankRow)
{
    EXPECT_EQ(w.objectName(), "frmTestTool.FDPane1");
    EXPECT_EQ(w.grid().text(0, 0), "#");
    EXPECT_EQ(w.grid().text(0, 1), "Command");
    EXPECT_EQ(w.grid().columnWidth(1), 1485);
    EXPECT_EQ(w.grid().backColorAlternate(), 0xF0F0E6u);

    struct Row {
        const char *band, *key;
        bool editor, runtime;
    };
    // Expected visibility by mode. Only one of edit and noedit shows at a time, and the tools that
    // change rows are hidden in runtime mode, while new, save, copy and toolbox stay.
    const Row table[] = {
        {"mnuTT", "edit", true, false},   {"mnuTT", "noedit", false, true}, {"mnuTT", "add", true, false},
        {"mnuTT", "down", true, false},   {"mnuTT", "new", true, true},     {"popup", "copy", true, true},
        {"popup", "toolbox", true, true}, {"popup", "paste", true, false},  {"popup", "edit", true, false},
        {"popup", "noedit", false, true}, {"popup", "remove", true, false}, {"popup", "save", true, true},
    };
    // Enters editor mode twice, so the return from runtime mode is checked too; ending in it
    // leaves the blank row that the last checks need.
    for (bool editor : {true, false, true}) {
        w.ToolClick(editor ? "NoEdit" : "edit");
        EXPECT_EQ(w.isEditorMode(), editor);
        EXPECT_EQ(w.grid().selectionMode(), editor ? FlexGrid::SelectionFree : FlexGrid::SelectionListBox);
        EXPECT_EQ(w.grid().isColumn0Hidden(), !editor);
        EXPECT_EQ(w.grid().row(), 0);
        for (const Row &r : table)
            EXPECT_EQ(shown(r.band, r.key), editor ? r.editor : r.runtime) << r.band << " " << r.key << " " << editor;
    }
    // Editor mode on a grid with only its header shows one blank row numbered 1.
    EXPECT_EQ(w.grid().rows(), 2);
    EXPECT_EQ(w.grid().text(1, 0), "1");
}

TEST_F(GridToolWindowTest, TypingKeepsOneBlankRowAndRuntimeModeDropsEmptyRows)
{
    w.EditGrid(true);
    bool cancel = false;
    emit w.grid().beforeEdit(0, 1, &cancel);
    EXPECT_TRUE(cancel) << "the header is not edited";
    cancel = false;
    emit w.grid().beforeEdit(1, 1, &cancel);
    EXPECT_FALSE(cancel);

    type(1, 1, QStringLiteral("ls") + QChar(1) + QStringLiteral(" -l"));
    EXPECT_EQ(w.grid().text(1, 1), "ls -l") << "control codes are dropped as typed";
    EXPECT_EQ(w.grid().rows(), 3);
    EXPECT_EQ(w.grid().text(2, 0), "2");
    // Row 2 was already the blank row, and with column 1 still empty no further row is added: the
    // header, row 1 and row 2 make 3.
    type(2, 2, "only a description");
    EXPECT_EQ(w.grid().rows(), 3) << "a row without column 1 counts as the blank row";
    w.grid().addRow("4\t  \t ");

    w.EditGrid(false);
    // The row of spaces is gone, while the row with only a description stays and gives the empty
    // string.
    EXPECT_EQ(column1(), QStringList({"ls -l", ""}));
    cancel = false;
    emit w.grid().beforeEdit(1, 1, &cancel);
    EXPECT_TRUE(cancel) << "runtime mode edits nothing";
}

TEST_F(GridToolWindowTest, RowToolsActOnWholeRowsOnly)
{
    fill({"a", "b", "c"});
    w.ToolClick("noedit");
    ASSERT_EQ(column1(), QStringList({"a", "b", "c", ""}));

    w.grid().select(2, 1, 2, 1); // part of a row
    w.ToolClick("remove");
    w.ToolClick("up");
    EXPECT_EQ(column1(), QStringList({"a", "b", "c", ""}));

    w.grid().select(1, 0, 1, 2); // the first row, whole
    // Row 1 has no data row above it, so up leaves the order alone; down then swaps a and b.
    w.ToolClick("up");
    EXPECT_EQ(column1(), QStringList({"a", "b", "c", ""}));
    w.ToolClick("down");
    EXPECT_EQ(column1(), QStringList({"b", "a", "c", ""}));

    // Columns 1 to 2 count as whole rows even without the number column. Removing all of them
    // leaves the header and a fresh blank row numbered 1.
    w.grid().select(1, 1, w.grid().rows() - 1, 2); // every row
    w.ToolClick("remove");
    ASSERT_EQ(w.grid().rows(), 2);
    EXPECT_EQ(w.grid().text(1, 0), "1");

    // add with the header selected goes in at the first data row.
    type(1, 1, "x");
    w.grid().select(0, 0);
    w.ToolClick("add");
    EXPECT_EQ(column1(), QStringList({"", "x", ""}));
    EXPECT_EQ(w.grid().row(), 1);
    EXPECT_EQ(w.grid().col(), 1);
}

TEST_F(GridToolWindowTest, TheToolboxIsHiddenAndBroughtBack)
{
    CommandBand *band = w.bar().band("mnuTT");
    w.ToolClick("toolbox");
    EXPECT_FALSE(band->visible());
    EXPECT_TRUE(w.toolboxHidden);
    w.ToolClick("toolbox");
    EXPECT_TRUE(band->visible());
    EXPECT_FALSE(w.toolboxHidden);
    w.HideToolbox(true);
    EXPECT_FALSE(band->visible());
}

TEST_F(GridToolWindowTest, CopyAndPasteFollowTheMode)
{
    fill({"cmd\tdesc"});
    w.grid().select(1, 2);
    w.Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "cmd") << "runtime mode copies the entry";
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted") + QChar(2));
    w.Paste();
    EXPECT_EQ(w.grid().text(1, 2), "desc");

    w.EditGrid(true);
    // Switching modes moved the current row to the header, so the cell is selected again.
    w.grid().select(1, 2);
    w.Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "desc");
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted") + QChar(2));
    w.Paste();
    EXPECT_EQ(w.grid().text(1, 2), "pasted");
}

TEST_F(GridToolWindowTest, NewSavesTheOldFileFirstUnlessItIsChosenAgain)
{
    const QString first = path("first.ztt");
    w.path = first;
    fill({"a\tb"});
    prompts.answerFile(first);
    // The chosen file is the current one, so the old rows are not saved first: the only write is
    // the emptied grid.
    w.ToolClick("new");
    EXPECT_EQ(prompts.shown().first().kind, "save");
    EXPECT_TRUE(prompts.shown().first().createPrompt);
    EXPECT_EQ(prompts.shown().first().text, dir.path());
    EXPECT_EQ(w.writes, 1) << "nothing saved first";
    EXPECT_FALSE(readBytes(first).contains("<entry>"));
    EXPECT_EQ(w.grid().rows(), 1);

    fill({"c\td"});
    const QString second = path("second.ztt");
    prompts.answerFile(second);
    prompts.answerMessage(ui::vbYes); // create it
    w.ToolClick("new");
    // One write came from the first click; this one saves the old rows into first and the empty
    // grid into second, so 1 + 2 = 3.
    EXPECT_EQ(w.writes, 3);
    EXPECT_TRUE(readBytes(first).contains("<entry><a>c</a><b>d</b></entry>"));
    EXPECT_TRUE(readBytes(second).endsWith("<list/></root>"));
    EXPECT_EQ(w.path, second);
}

TEST_F(GridToolWindowTest, CancelledDialogsAndTheCreatePromptAnsweredNoChangeNothing)
{
    const QString file = path("current.ztt");
    w.path = file;
    fill({"a\tb"});
    int layouts = 0;
    QObject::connect(&w.bar(), &CommandBar::layoutChanged, [&layouts] { ++layouts; });
    for (const char *tool : {"new", "open", "save"}) {
        w.ToolClick(tool);
        EXPECT_EQ(w.path, file) << tool;
    }
    EXPECT_EQ(layouts, 0) << "a cancelled dialog ends the click before the bar is laid out";
    // An unknown key still reaches the layout step, which shows that the counter works and that
    // the zero above means something.
    w.ToolClick("no such tool");
    EXPECT_EQ(layouts, 1);
    prompts.answerFile(path("new.ztt"));
    prompts.answerMessage(ui::vbNo);
    w.ToolClick("new");
    EXPECT_EQ(prompts.lastMessage().style, ui::vbYesNo | ui::vbQuestion);
    EXPECT_EQ(w.path, file);
    // Refusing to create the file stops the click before the old rows are saved, so writes stays
    // 0.
    EXPECT_EQ(w.writes, 0);
    EXPECT_EQ(column1(), QStringList({"a"}));
    EXPECT_FALSE(QFileInfo::exists(path("new.ztt")));
}

TEST_F(GridToolWindowTest, ARejectedOpenPutsTheGridBackAndKeepsThePath)
{
    const QString current = path("current.ztt");
    w.path = current;
    fill({"mine\tkept"});
    w.grid().setBackColor(0x00FF00);
    w.grid().setColumnWidth(1, 900);
    const QString bad = path("bad.ztt");
    // The settings and one entry come before the stray text inside the list, so a reader that
    // applies values as it meets them has already changed colour, width and rows when it fails.
    // The checks below need all of these put back.
    writeBytes(bad, document("<settings><BackColor>255</BackColor><columnwidths><columnwidth index=\"1\">2000</columnwidth>"
                             "</columnwidths></settings><list><entry><a>theirs</a></entry>stray</list>"));
    prompts.answerFile(bad);
    w.ToolClick("open");
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_EQ(w.path, current);
    EXPECT_EQ(column1(), QStringList({"mine"}));
    EXPECT_EQ(w.grid().text(1, 0), "1");
    EXPECT_EQ(w.grid().backColor(), 0x00FF00u);
    EXPECT_EQ(w.grid().columnWidth(1), 900);
    // The current file is saved before the chosen one is read, so a failed open still leaves the
    // rows on disk.
    EXPECT_TRUE(readBytes(current).contains("<a>mine</a>")) << "saved before switching";

    prompts.answerFile(path("missing.ztt"));
    w.ToolClick("open");
    EXPECT_EQ(prompts.lastMessage().title, "OPEN Test File");
    EXPECT_EQ(prompts.lastMessage().text, "Error! File Not Found!");
    EXPECT_EQ(prompts.lastMessage().style, ui::vbCritical);

    writeBytes(bad, document("<list><entry><a>theirs</a></entry></list>"));
    prompts.answerFile(bad);
    w.ToolClick("open");
    EXPECT_EQ(w.path, bad);
    EXPECT_EQ(column1(), QStringList({"theirs"}));
}

// Sends a mouse event to the grid's cells.
void mouse(QWidget *viewport, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // Qt expects NoButton as the cause of a move; the buttons held down travel in buttons instead.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

TEST_F(GridToolWindowTest, ADragStartsOnlyOnceThePointerMovesSoDoubleClicksStay)
{
    fill({"ping host\tdesc"});
    w.resize(400, 300);
    w.show();
    QStringList dragged;
    // Stands in for a real drag, which would run its own event loop. The runner owns the data it
    // is given and has to delete it.
    w.grid().setDragRunner([&dragged](QMimeData *data) {
        dragged << data->text();
        delete data;
    });
    QTableWidget *table = w.grid().table();
    QWidget *viewport = table->viewport();
    // The table has no header row or number column among its cells, so its index (0, 0) is row 1,
    // column 1 of the grid.
    const QPoint cell = table->visualRect(table->model()->index(0, 0)).center();

    mouse(viewport, QEvent::MouseButtonPress, cell, Qt::LeftButton);
    mouse(viewport, QEvent::MouseButtonRelease, cell, Qt::NoButton);
    mouse(viewport, QEvent::MouseButtonDblClick, cell, Qt::LeftButton);
    // One pixel is short of the drag distance, so moving with the button held starts no drag.
    mouse(viewport, QEvent::MouseMove, cell + QPoint(1, 0), Qt::LeftButton);
    mouse(viewport, QEvent::MouseButtonRelease, cell, Qt::NoButton);
    EXPECT_EQ(w.doubleClicks, 1);
    EXPECT_TRUE(dragged.isEmpty());
    EXPECT_EQ(w.grid().rowSel(), 1);

    DragSourceTag.clear();
    mouse(viewport, QEvent::MouseButtonPress, cell, Qt::LeftButton);
    mouse(viewport, QEvent::MouseMove, cell + QPoint(QApplication::startDragDistance() + 2, 0), Qt::LeftButton);
    EXPECT_EQ(dragged, QStringList({"ping host"}));
    EXPECT_EQ(DragSourceTag, "frmTestTool");
    EXPECT_EQ(w.grid().mouseRow(), 1);

    // A drop clears the tag.
    emit w.grid().textDropped("x");
    EXPECT_EQ(DragSourceTag, "");
}

TEST_F(GridToolWindowTest, ThePaneDocksAtItsFirstEdgeAndActivationLetsNoDocumentTakeTheFocusBack)
{
    QMainWindow main;
    w.dockInto(main);
    EXPECT_EQ(main.dockWidgetArea(&w), Qt::LeftDockWidgetArea);
    w.setPaneVisible(false);
    EXPECT_FALSE(w.PaneVisible());
    w.setPaneVisible(true);
    EXPECT_TRUE(w.PaneVisible());
    DocumentRegistry.LastActiveDocID = 5;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_EQ(DocumentRegistry.LastActiveDocID, 5) << "docked, the main window's activation is not the pane's";
    main.removeDockWidget(&w);
    // removeDockWidget leaves main as the parent. Without a parent the pane is a window of its
    // own, and main, destroyed first at the end of the test, does not delete the fixture's member
    // along with its children.
    w.setParent(nullptr);

    QApplication::sendEvent(&w, &activate);
    EXPECT_EQ(DocumentRegistry.LastActiveDocID, 0);

    // The focus entering the pane counts as its activation.
    w.show();
    w.activateWindow();
    // Focus changes take effect only in an active window, so the test waits for activation before
    // moving the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.setFocus();
    // Set again because showing and activating the window may already have cleared it.
    DocumentRegistry.LastActiveDocID = 5;
    w.grid().table()->setFocus();
    EXPECT_EQ(DocumentRegistry.LastActiveDocID, 0);
}

} // namespace
