// Window sizes as a user meets them on a screen (its CMakeLists runs it on desktops of their
// own, an X server with a window manager, at 1600x1000 and 1280x800, at the normal scale and at
// 1.5x): a session window opened maximised tells a real server the rows and columns its view
// holds, once, and shows its cursor row; one resize of the main window is one size change at
// the server, with the final size; a remembered window keeps its size and place however often
// it is opened; a main window stored maximised comes back maximised within the screen; the
// quick-connect group keeps its row whatever the method; a tiled session window shows the
// boxes its user enables; the command library's balloon gives way to its context menu.

#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/ScreenTestKit.h"
#include "tests/shell/SessionFileWindow.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "foundation/BalloonTooltip.h"
#include "foundation/modTooltip.h"
#include "manager/SessionTreeView.h"
#include "manager/frmManager.h"
#include "manager/modTreeView.h"
#include "model/LogonMethods.h"
#include "platform/grid/FlexGrid.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/core/SessionTwips.h"
#include "session/window/SessionLayout.h"
#include "session/window/frmSession.h"
#include "shell/MainLoadServices.h"
#include "tools/library/frmCommandLibrary.h"

#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

#include <memory>

using namespace screentest;
using peers::TestAccount;

namespace {

// The size a shell on the server reports, from the lines "SZ rows columns" it printed.
struct ServerSize {
    int rows = 0, columns = 0;
    bool operator==(const ServerSize &) const = default;
};

class WindowSizesTest : public FirstStartFixture
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        if (!TestAccount::ensure(&error)) {
            setupError = "test account: " + error;
            return;
        }
        // At this level sshd says each window change it is sent.
        sshd = std::make_unique<peers::SshdPeer>();
        if (!sshd->start(&error, {"LogLevel DEBUG1"}))
            setupError = "sshd: " + error;
    }
    static void TearDownTestSuite() { sshd.reset(); }

    void SetUp() override
    {
        FirstStartFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
        // A close of the main window ends the load's work, not the test program.
        mainLoadServices().endProcess = [] {};
    }

    // The window changes the server was sent so far.
    static int windowChanges()
    {
        static const QRegularExpression change(QStringLiteral("req window-change"));
        return int(sshd->process().logText().count(change));
    }

    // A session of the test server's, logging on with the test account, in the terminal view
    // with rows and columns that follow it, written to file.
    static void writeSshSession(const QString &file)
    {
        SessionRef s = SessionRef::create();
        s->sSessionFile = file;
        s->ConnectionMethod = 10;
        s->sHost = QStringLiteral("127.0.0.1");
        s->lPort = sshd->port();
        s->SSHAuthenticationMethod = lmPasswordAtConnection;
        s->sUsername = TestAccount::name();
        s->sPassword = TestAccount::password();
        s->bAutoConnect = true;
        s->TerminalEmulation = 1;
        s->TerminalActive = true;
        s->TerminalAutoRows = true;
        s->TerminalAutoCols = true;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(WriteSessionFile(*s));
    }

    // Types text into the session's command box and sends it with Enter, as a user does.
    static void typeLine(frmSession &s, const QString &text)
    {
        QComboBox &box = *s.widgets().cbCMD;
        QTest::keyClicks(&box, text);
        QTest::keyClick(&box, Qt::Key_Return);
    }

    static QString screen(frmSession &s) { return s.widgets().TelnetDLX->screenText(); }

    // Waits for the shell's prompt.
    static bool loggedOn(frmSession &s)
    {
        return QTest::qWaitFor([&] { return screen(s).contains(QStringLiteral("$ ")); }, 30000);
    }

    // Asks the shell for the size of its terminal and waits for the answer, marked with the
    // number of the question.
    static ServerSize askSize(frmSession &s, int question)
    {
        const QString mark = QStringLiteral("SZ%1").arg(question);
        typeLine(s, QStringLiteral("echo %1 $(stty size)").arg(mark));
        const QRegularExpression answer(QStringLiteral("^%1 (\\d+) (\\d+)").arg(mark), QRegularExpression::MultilineOption);
        ServerSize size;
        const bool answered = QTest::qWaitFor(
            [&] {
                const QRegularExpressionMatch m = answer.match(screen(s));
                if (m.hasMatch())
                    size = {m.captured(1).toInt(), m.captured(2).toInt()};
                return m.hasMatch();
            },
            30000);
        EXPECT_TRUE(answered) << screen(s).toStdString();
        return size;
    }

    // What is wrong with the terminal view's size: its rows and columns are not the ones the
    // view holds (the automatic size of its rectangle), or not all of them show, or the
    // cursor's row (the shell's prompt, the last row written) does not show.
    static QStringList viewFaults(frmSession &s)
    {
        QStringList out;
        TerminalViewControl &view = *s.widgets().TelnetDLX;
        const int rows = SessionLayout::autoRows(twips::fromPixelsY(&s, view.height()), view.cellHeight(),
                                                 twips::perPixelY(&s));
        const int columns = SessionLayout::autoColumns(twips::fromPixelsX(&s, view.width()), view.cellWidth(),
                                                       twips::perPixelX(&s));
        if (view.rows() != rows || view.columns() != columns)
            out << QStringLiteral("%1 x %2 in a view %3x%4 that holds %5 x %6")
                       .arg(view.rows())
                       .arg(view.columns())
                       .arg(view.width())
                       .arg(view.height())
                       .arg(rows)
                       .arg(columns);
        const int shownRows = view.viewport()->height() / qMax(1, view.cellHeight());
        if (view.rows() > shownRows || view.columns() * view.cellWidth() > view.viewport()->width())
            out << QStringLiteral("%1 x %2 do not show in %3x%4")
                       .arg(view.rows())
                       .arg(view.columns())
                       .arg(view.viewport()->width())
                       .arg(view.viewport()->height());
        int last = -1;
        for (int row = 0; row < view.rows(); ++row)
            if (!view.rowText(row).trimmed().isEmpty())
                last = row;
        if (last < view.topRow() || last >= view.topRow() + shownRows)
            out << QStringLiteral("the cursor's row %1 is out of the rows shown, %2 from %3")
                       .arg(last)
                       .arg(shownRows)
                       .arg(view.topRow());
        return out;
    }

    // Waits until the session's terminal has the automatic size of its view.
    static bool fitted(frmSession &s)
    {
        return QTest::qWaitFor([&] { return viewFaults(s).isEmpty(); }, 20000);
    }

    static QToolBar *toolBarOf(frmMain &w, const char *band)
    {
        return w.abMenu()->band(QLatin1String(band))->toolBar();
    }

    static inline std::unique_ptr<peers::SshdPeer> sshd;
    static inline QString setupError;
    ui::ScriptedPrompts prompts;
};

frmSession *lastSessionWindow()
{
    return dynamic_cast<frmSession *>(DocumentWindows(LastDocumentID));
}

} // namespace

// The main window maximised with a session window maximised in it: the next session, opened
// from the session tree, from quick connect or as a file, opens maximised and tells the server
// the rows and columns its view holds (no other size before), the cursor's row in sight.
TEST_F(WindowSizesTest, ASessionOpenedMaximisedTellsTheServerTheSizeItsViewHolds)
{
    const QString sessions = ApplicationDataDirectory + QStringLiteral("/Sessions");
    const QString treeFile = sessions + QStringLiteral("/router.ztf");
    writeSshSession(treeFile);
    const QString otherFile = sessions + QStringLiteral("/switch.ztf");
    writeSshSession(otherFile);
    frmMain &w = firstStart();
    maximise(w);
    ASSERT_FALSE(HasFatalFailure());
    frmSession &first = openSessionFileWindow(sessions + QStringLiteral("/serial.ztf"),
                                              [](clsSession &s) { s.ConnectionMethod = 1; });
    first.subWindow()->showMaximized();
    settleLayouts();

    const struct {
        const char *name;
        std::function<void()> open;
    } origins[] = {
        {"from the session tree",
         [&] {
             SessionTreeView *tree = w.managerWindow()->tvClients();
             QTreeWidgetItem *node = nullptr;
             for (QTreeWidgetItemIterator it(tree); *it; ++it)
                 if (TreeNode::key(*it) == treeFile)
                     node = *it;
             ASSERT_NE(node, nullptr);
             for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
                 p->setExpanded(true);
             tree->scrollToItem(node);
             settleLayouts();
             // A double click: a click, then the second press the toolkit tells as a double click.
             const QPoint at = tree->visualItemRect(node).center();
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
             QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
         }},
        {"from quick connect",
         [&] {
             runCommand(w, "QCSSHSel");
             w.abMenu()->tool(QStringLiteral("tbQuickConnect"), QStringLiteral("QCTerminalEmulation"))->setListIndex(1);
             w.abMenu()->tool(QStringLiteral("tbQuickConnect"), QStringLiteral("QCSSH"))
                 ->setText(QStringLiteral("ssh://%1:%2@127.0.0.1:%3")
                               .arg(TestAccount::name(), TestAccount::password())
                               .arg(sshd->port()));
             runCommand(w, "QCConnect");
         }},
        {"as a file", [&] { OpenDocumentFile(otherFile); }},
    };
    for (const auto &origin : origins) {
        SCOPED_TRACE(origin.name);
        const int changesBefore = windowChanges();
        const qint32 before = DocumentRegistry.Count();
        // The unknown host key: connect this time without keeping it.
        prompts.answerMessage(ui::vbNo);
        origin.open();
        ASSERT_EQ(DocumentRegistry.Count(), before + 1);
        frmSession *s = lastSessionWindow();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->subWindow()->isMaximized());
        ASSERT_TRUE(loggedOn(*s)) << screen(*s).toStdString();
        EXPECT_TRUE(fitted(*s)) << viewFaults(*s).join("; ").toStdString();
        const ServerSize told = askSize(*s, 1);
        TerminalViewControl &view = *s->widgets().TelnetDLX;
        EXPECT_EQ(told, (ServerSize{view.rows(), view.columns()}))
            << "the server has " << told.rows << " x " << told.columns;
        const QStringList faults = viewFaults(*s);
        EXPECT_TRUE(faults.isEmpty()) << joined(faults);
        // The terminal request carried the size: no change followed it.
        EXPECT_EQ(windowChanges() - changesBefore, 0);
        RecordProperty(origin.name, QStringLiteral("%1 x %2").arg(told.rows).arg(told.columns).toStdString());
    }
}

// A session window maximised in the main window, the main window resized once (maximised,
// back to its normal size, narrowed until its tool rows wrap): the server hears one window
// change each time, with the size the view holds in the end.
TEST_F(WindowSizesTest, OneResizeOfTheMainWindowIsOneChangeAtTheServer)
{
    const QString file = ApplicationDataDirectory + QStringLiteral("/Sessions/host.ztf");
    writeSshSession(file);
    frmMain &w = firstStart();
    waitForTheToolkit(w);
    prompts.answerMessage(ui::vbNo);
    OpenDocumentFile(file);
    frmSession *s = lastSessionWindow();
    ASSERT_NE(s, nullptr);
    s->subWindow()->showMaximized();
    ASSERT_TRUE(loggedOn(*s)) << screen(*s).toStdString();
    ASSERT_TRUE(fitted(*s)) << viewFaults(*s).join("; ").toStdString();
    int answers = 0;
    askSize(*s, ++answers);
    const QRect area = ui::availableArea(w);
    const QSize normal = w.size();
    const int narrow = qMax(normal.width() * 3 / 5, w.minimumSizeHint().width());
    const struct {
        const char *name;
        std::function<void()> resize;
        std::function<bool()> done;
    } resizes[] = {
        {"maximised", [&] { w.showMaximized(); },
         [&] { return w.isMaximized() && w.frameGeometry().width() >= area.width() - 4; }},
        {"normal again", [&] { w.showNormal(); },
         [&] { return !w.isMaximized() && qAbs(w.width() - normal.width()) <= 4; }},
        {"narrowed until its tool rows wrap", [&] { w.resize(narrow, normal.height()); },
         [&] { return w.width() == narrow; }},
    };
    for (const auto &r : resizes) {
        SCOPED_TRACE(r.name);
        const int changesBefore = windowChanges();
        r.resize();
        ASSERT_TRUE(QTest::qWaitFor(r.done, onDesktop() ? 20000 : 1000));
        waitForTheToolkit(w);
        EXPECT_TRUE(fitted(*s)) << viewFaults(*s).join("; ").toStdString();
        // The answer comes after the server has taken the changes sent before it.
        const ServerSize told = askSize(*s, ++answers);
        TerminalViewControl &view = *s->widgets().TelnetDLX;
        EXPECT_EQ(told, (ServerSize{view.rows(), view.columns()}))
            << "the server has " << told.rows << " x " << told.columns;
        EXPECT_EQ(windowChanges() - changesBefore, 1);
        RecordProperty(r.name, QStringLiteral("%1 x %2").arg(told.rows).arg(told.columns).toStdString());
    }
}

// With window places remembered, the macro editor and the custom data editor come back
// five times over at the place and the size they first had (as the X server has their frames,
// within 2 of its pixels).
TEST_F(WindowSizesTest, ARememberedWindowComesBackWithItsSizeAndPlace)
{
    frmMain &w = firstStart();
    objPreferences.FormMemory = 1;
    for (const char *command : {"editmacro", "editcustomformat"}) {
        SCOPED_TRACE(command);
        QList<QRect> frames;
        for (int opening = 0; opening < 6; ++opening) {
            waitForTheToolkit(w);
            EXPECT_TRUE(whileModal([&] { runCommand(w, command); },
                                   [&](QDialog &dialog) {
                                       EXPECT_TRUE(QTest::qWaitFor([&] { return toolkitHasCaughtUp(dialog); }, 20000));
                                       frames << placementNow(dialog).frame;
                                   }));
        }
        ASSERT_EQ(frames.size(), 6);
        QStringList sizes;
        for (const QRect &frame : std::as_const(frames))
            sizes << describe(frame);
        for (int i = 1; i < frames.size(); ++i) {
            EXPECT_LE(qAbs(frames[i].width() - frames[0].width()), 2) << joined(sizes);
            EXPECT_LE(qAbs(frames[i].height() - frames[0].height()), 2) << joined(sizes);
            EXPECT_LE((frames[i].topLeft() - frames[0].topLeft()).manhattanLength(), 2) << joined(sizes);
        }
        RecordProperty(command, sizes.join(QStringLiteral(", ")).toStdString());
    }
}

// The main window left maximised, its side panes stacked as a larger screen leaves them:
// the next start brings it back maximised within the screen's area, its status bar on the
// screen, its least size within the area.
TEST_F(WindowSizesTest, AMainWindowStoredMaximisedComesBackWithinTheScreen)
{
    {
        frmMain &w = firstStart();
        objPreferences.FormMemory = 1;
        for (const auto &[top, below] : {std::pair{"frmManager.FDPane1", "frmCommandLibrary.FDPane1"},
                                         std::pair{"frmDataConverter.FDPane1", "frmVariableManager.FDPane1"}}) {
            QDockWidget *a = w.pane(QLatin1String(top));
            QDockWidget *b = w.pane(QLatin1String(below));
            ASSERT_TRUE(a && b);
            w.splitDockWidget(a, b, Qt::Vertical);
        }
        maximise(w);
        ASSERT_FALSE(HasFatalFailure());
        w.close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 20000));
    }
    main.reset();
    MainLoaded = false;
    frmMain &w = firstStart();
    const QRect area = ui::availableArea(w);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.isMaximized() && w.frameGeometry().width() >= area.width() - 4 && toolkitHasCaughtUp(w); },
        onDesktop() ? 20000 : 1000))
        << describe(w.frameGeometry()).toStdString() << " in " << describe(area).toStdString();
    settleLayouts();
    const Placement placed = placementNow(w);
    EXPECT_TRUE(placed.area.contains(placed.frame))
        << describe(placed.frame).toStdString() << " in " << describe(placed.area).toStdString();
    const QMargins frame = ui::frameAllowance(w);
    EXPECT_LE(w.minimumSizeHint().height() + frame.top() + frame.bottom(), area.height());
    EXPECT_LE(w.minimumSize().height() + frame.top() + frame.bottom(), area.height());
    QStatusBar *status = w.statusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    // At a scale between whole numbers the window system's pixels and ours round apart.
    const qreal scale = w.devicePixelRatioF();
    const int rounding = qFuzzyCompare(scale, qreal(qRound(scale))) ? 0 : 1;
    const QRect onScreen(status->mapToGlobal(QPoint(0, 0)), status->size());
    EXPECT_TRUE(area.adjusted(-rounding, -rounding, rounding, rounding).contains(onScreen))
        << describe(onScreen).toStdString() << " in " << describe(area).toStdString();
    RecordProperty("main window", describe(placed.frame).toStdString());
}

// The quick-connect group stays on its row among the tool rows as the method changes, in the
// window of a first start, narrowed, and maximised.
TEST_F(WindowSizesTest, TheQuickConnectGroupKeepsItsRowWhenTheMethodChanges)
{
    frmMain &w = firstStart();
    waitForTheToolkit(w);
    QToolBar *group = toolBarOf(w, "tbQuickConnect");
    const QSize normal = w.size();
    const struct {
        const char *name;
        std::function<void()> arrange;
    } windows[] = {
        {"first start", [] {}},
        {"narrowed", [&] { w.resize(normal.width() * 3 / 4, normal.height()); }},
        {"maximised", [&] { maximise(w); }},
    };
    for (const auto &window : windows) {
        SCOPED_TRACE(window.name);
        window.arrange();
        waitForTheToolkit(w);
        runCommand(w, "QCTelnetSel");
        settleLayouts();
        const int row = group->y();
        for (const char *method : {"QCSSHSel", "QC232Sel", "QCModemSel", "QC485Sel", "QCTelnetSel"}) {
            runCommand(w, method);
            settleLayouts();
            EXPECT_EQ(group->y(), row) << method;
            EXPECT_TRUE(w.rect().contains(group->geometry())) << method << ": " << describe(group->geometry()).toStdString();
            EXPECT_GE(group->width(), group->sizeHint().width()) << method;
        }
    }
}

// Three session windows tiled side by side, prefix and suffix enabled in each: the prefix
// box, the command box and the suffix box show, whole, within the window, none behind a
// toolbar's extension button.
TEST_F(WindowSizesTest, ATiledSessionWindowShowsItsPrefixAndSuffixBoxes)
{
    frmMain &w = firstStart();
    waitForTheToolkit(w);
    const QString sessions = ApplicationDataDirectory + QStringLiteral("/Sessions");
    QList<frmSession *> windows;
    for (int i = 1; i <= 3; ++i) {
        frmSession &s = openSessionFileWindow(sessions + QStringLiteral("/line%1.ztf").arg(i),
                                              [](clsSession &c) { c.ConnectionMethod = 1; });
        s.CommandPrefixAndSuffixEnabled(true);
        windows << &s;
    }
    {
        runCommand(w, "tilev");
        settleLayouts();
        for (frmSession *s : std::as_const(windows)) {
            QMdiSubWindow *sub = s->subWindow();
            QStringList out;
            const struct {
                const char *name;
                QWidget *box;
            } boxes[] = {{"prefix", s->widgets().commandWrapper[0]},
                         {"command", s->widgets().cbCMD},
                         {"suffix", s->widgets().commandWrapper[1]}};
            for (const auto &b : boxes) {
                const QRect onWindow(b.box->mapTo(sub, QPoint(0, 0)), b.box->size());
                if (!b.box->isVisible())
                    out << QStringLiteral("the %1 box does not show").arg(QLatin1String(b.name));
                else if (!sub->rect().contains(onWindow))
                    out << QStringLiteral("the %1 box at %2 leaves the window %3")
                               .arg(QLatin1String(b.name), describe(onWindow), describe(sub->rect()));
            }
            for (QToolBar *bar : s->findChildren<QToolBar *>()) {
                const QWidget *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
                if (bar->isVisible() && more && more->isVisible())
                    out << QStringLiteral("%1 hides tools behind its extension button").arg(bar->objectName());
            }
            EXPECT_TRUE(out.isEmpty()) << s->Caption().toStdString() << " " << describe(sub->geometry()).toStdString() << ":\n  "
                                       << joined(out);
        }
    }
}

// The command library's balloon for the row under the pointer: gone once the grid's context
// menu opens; none for the editor's empty row, nor once the pointer leaves the rows.
TEST_F(WindowSizesTest, TheLibraryBalloonGivesWayToTheContextMenu)
{
    frmMain &w = firstStart();
    frmCommandLibrary *library = w.commandLibrary();
    ASSERT_NE(library, nullptr);
    library->AddCommand(QStringLiteral("show version"));
    library->AddCommand(QStringLiteral("exit"));
    QDockWidget *pane = w.pane(QStringLiteral("frmCommandLibrary.FDPane1"));
    ASSERT_NE(pane, nullptr);
    pane->show();
    pane->raise();
    waitForTheToolkit(w);
    settleLayouts();
    QTableWidget *table = library->grid().table();
    // The pointer over a row (scrolled into sight), or for row 0 over the column headings.
    const auto moveOver = [&](int row) {
        QPoint at;
        if (row < 1) {
            QHeaderView *headings = table->horizontalHeader();
            at = headings->mapToGlobal(headings->rect().center());
        } else {
            const QModelIndex cell = table->model()->index(row - 1, 0);
            table->scrollTo(cell);
            settleLayouts();
            at = table->viewport()->mapToGlobal(table->visualRect(cell).center());
        }
        QCursor::setPos(at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == at; }, 10000)) << row;
    };
    const auto tipShows = [] { return CurrentBalloonTooltip() && CurrentBalloonTooltip()->isVisible(); };

    moveOver(0);
    moveOver(1);
    ASSERT_TRUE(QTest::qWaitFor(tipShows, 10000)) << "the balloon of row 1 never showed";
    QMenu *menu = library->bar().band(QStringLiteral("popup"))->menu();
    QTest::mouseClick(table->viewport(), Qt::RightButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(0, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 10000));
    EXPECT_FALSE(tipShows()) << "the balloon lies over the menu";
    menu->hide();

    // The editor's new row is empty: no balloon; off the rows none either.
    library->EditGrid(true);
    settleLayouts();
    const int empty = library->grid().rows() - 1;
    ASSERT_TRUE(library->grid().text(empty, 1).isEmpty());
    for (int row : {2, empty, 1, 0}) {
        moveOver(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return library->tipRow() == (row >= 1 ? row : -1); }, 10000)) << row;
        if (row == 2 || row == 1)
            EXPECT_TRUE(QTest::qWaitFor(tipShows, 10000)) << row;
        else
            EXPECT_EQ(CurrentBalloonTooltip(), nullptr) << row;
    }
    library->EditGrid(false);
}

// A bar whose tools go over further rows of its own (a session window's): in a window narrower
// than the bar, docked at the top or at the bottom, every tool shows whole within the window,
// none behind an extension button, the rows reading from the top down in the tools' order (a
// hidden tool takes no room), and a box there that has the keyboard keeps it when the bar lays
// itself out again; widened again, the tools share one row.
TEST(ToolRows, ABarNarrowerThanItsToolsGoesOnOverRowsOfItsOwnInOrder)
{
    for (const int area : {int(CommandBand::DockTop), int(CommandBand::DockBottom)}) {
        SCOPED_TRACE(area == CommandBand::DockTop ? "at the top" : "at the bottom");
        QMainWindow window;
        // A view that takes the keyboard, as a session window's does.
        window.setCentralWidget(new QLineEdit);
        // A hosted control belongs to its caller (the bar gives it back as it goes): the
        // test's outlives the bar.
        QLineEdit edit;
        CommandBar bar(&window);
        bar.setRowsWrap(true);
        bar.setToolsWrap(true);
        CommandBand *band = bar.addBand(QStringLiteral("tb"), CommandBand::Toolbar);
        band->setDockingArea(area);
        QList<CommandTool *> tools;
        for (int i = 0; i < 9; ++i) {
            if (i == 4) {
                CommandTool *box = band->tools().add(QStringLiteral("box"), QString(), CommandTool::HostedControl);
                edit.setFixedWidth(120);
                box->setHostedControl(&edit);
                tools << box;
                continue;
            }
            tools << band->tools().add(QStringLiteral("t%1").arg(i), QStringLiteral("Tool %1").arg(i));
        }
        tools[6]->setVisible(false);
        bar.recalcLayout();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settleLayouts();
        int whole = 0;
        for (CommandTool *tool : std::as_const(tools))
            if (tool->visible())
                whole += band->toolWidth(tool);
        ASSERT_LT(whole + 100, ui::availableArea(window).width());
        // On a desktop the window manager gives the window its width some time after it is
        // asked: the window has it once it has laid itself out at that width.
        const auto resizeTo = [&](int width) {
            window.resize(width, 400);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return window.width() == width && window.layout()->geometry().width() == width
                           && toolkitHasCaughtUp(window);
                },
                20000))
                << width;
            settleLayouts();
        };
        resizeTo(whole + 100);
        ASSERT_TRUE(band->rowStarts().isEmpty());
        const auto shown = [&](CommandTool *tool) { return band->widgetFor(tool); };

        resizeTo(whole / 3);
        EXPECT_GE(band->rowStarts().size(), 2);
        QStringList out;
        QPoint last(-1, -1);
        for (CommandTool *tool : std::as_const(tools)) {
            if (!tool->visible())
                continue;
            QWidget *widget = shown(tool);
            if (!widget || !widget->isVisible()) {
                out << tool->key() + QStringLiteral(" does not show");
                continue;
            }
            const QRect onWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            if (!window.rect().contains(onWindow))
                out << tool->key() + QStringLiteral(" at ") + describe(onWindow) + QStringLiteral(" leaves the window");
            // In order: further down, or further right on the same row.
            if (onWindow.y() < last.y() || (onWindow.y() == last.y() && onWindow.x() <= last.x()))
                out << tool->key() + QStringLiteral(" is out of order");
            last = onWindow.topLeft();
        }
        for (QToolBar *row : window.findChildren<QToolBar *>()) {
            const QWidget *more = row->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            if (row->isVisible() && more && more->isVisible())
                out << row->objectName() + QStringLiteral(" hides tools behind its extension button");
        }
        EXPECT_TRUE(out.isEmpty()) << joined(out);

        // The keyboard in the box on a further row stays there as the bar lays itself out
        // again with nothing changed (as it does when its window is activated).
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit.setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }, 5000));
        int focusMoves = 0;
        const QMetaObject::Connection moves = QObject::connect(qApp, &QApplication::focusChanged, [&] { ++focusMoves; });
        bar.recalcLayout();
        QObject::disconnect(moves);
        EXPECT_TRUE(edit.hasFocus());
        EXPECT_EQ(focusMoves, 0);

        resizeTo(whole + 100);
        EXPECT_TRUE(band->rowStarts().isEmpty());
        for (CommandTool *tool : std::as_const(tools)) {
            if (tool->visible()) {
                EXPECT_EQ(shown(tool)->parentWidget(), band->toolBar()) << tool->key().toStdString();
            }
        }
    }
}
