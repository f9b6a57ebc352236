// The main window as a first start shows it: panes beside a document area a user can work
// in, one Session Manager pane that closes and comes back whole, drop-down buttons that
// open their menus on one click, the program's own icon; session windows that open at the
// size of their terminal, a cascade that keeps them in the area, and their icon.

#include "tests/shell/SessionFileWindow.h"
#include "tests/shell/StartupFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/ProgramInfo.h"
#include "manager/SessionTreeView.h"
#include "manager/frmManager.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "session/window/frmSession.h"
#include "shell/CommandDispatcher.h"
#include "shell/MainLoadServices.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

const QString kManagerPane = QStringLiteral("frmManager.FDPane1");

class MainWindowFitTest : public StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
        ApplicationDataDirectory = ProgramLocations::dataDirectory();
        MainLoaded = false;
        mainLoadServices() = MainLoadServices();
        frmMain::setLoadOnShow(true);
    }
    void TearDown() override
    {
        for (qint32 id = 1; id <= DocumentWindows.UBound(); ++id) {
            if (IDocumentWindow *d = DocumentWindows(id))
                d->CloseMe();
        }
        QTest::qWaitFor([] { return DocumentRegistry.Count() == 0; }, 10000);
        main.reset();
        MainLoaded = false;
        mainLoadServices() = MainLoadServices();
        frmMain::setLoadOnShow(false);
        StartupFixture::TearDown();
    }

    // A first start: no stored layout, the window shown at the size it starts with.
    frmMain &firstStart()
    {
        main = std::make_unique<frmMain>();
        main->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return *main;
    }

    static double documentShare(frmMain &w)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return double(w.mdiArea()->width()) / w.width();
    }

    frmSession &openSession(const QString &name, const std::function<void(clsSession &)> &edit = {})
    {
        return openSessionFileWindow(objPreferences.SessionDirectory + QLatin1Char('/') + name, edit);
    }

    std::unique_ptr<frmMain> main;
};

// Clicks at point on button and returns whether the button's menu showed (and closes it).
bool clickShowsMenu(QToolButton *button, QPoint point)
{
    bool shown = false;
    QMenu *menu = button->defaultAction() ? button->defaultAction()->menu() : nullptr;
    if (!menu)
        return false;
    // The menu runs its own loop while it shows: it is looked at and closed from inside it.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        shown = true;
        QTimer::singleShot(0, menu, [menu] { menu->close(); });
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, point);
    QObject::disconnect(menu, &QMenu::aboutToShow, menu, nullptr);
    return shown;
}

QToolButton *buttonOf(frmMain &w, const char *band, const char *key)
{
    CommandBand *b = w.abMenu()->band(QLatin1String(band));
    return qobject_cast<QToolButton *>(b->toolBar()->widgetForAction(b->tool(QLatin1String(key))->action()));
}

} // namespace

TEST_F(MainWindowFitTest, FirstStartLeavesTheDocumentAreaTwoThirdsOfTheWidth)
{
    frmMain &w = firstStart();
    EXPECT_GE(documentShare(w), 2.0 / 3) << "at " << w.width() << "x" << w.height();
    // The larger window of a maximised start gives the room to the documents.
    w.resize(1600, 1000);
    EXPECT_GE(documentShare(w), 2.0 / 3) << "at " << w.width() << "x" << w.height();
    QDockWidget *repeater = nullptr;
    for (QDockWidget *dock : w.findChildren<QDockWidget *>())
        if (w.dockWidgetArea(dock) == Qt::BottomDockWidgetArea && dock->isVisible())
            repeater = dock;
    if (repeater) {
        EXPECT_GE(repeater->height(), repeater->minimumSizeHint().height());
        EXPECT_GE(repeater->widget()->height(), repeater->widget()->minimumSizeHint().height());
    }
}

TEST_F(MainWindowFitTest, TheSessionManagerPaneHasOneTitleAndComesBackWithItsTree)
{
    frmMain &w = firstStart();
    QDockWidget *pane = w.pane(kManagerPane);
    frmManager *manager = w.managerWindow();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(manager, nullptr);
    // The manager inside the pane shows no title bar of its own and cannot be closed alone.
    ASSERT_NE(manager->titleBarWidget(), nullptr);
    EXPECT_LE(manager->widget()->y(), 2);
    EXPECT_FALSE(manager->features() & QDockWidget::DockWidgetClosable);

    const int paneWidth = pane->width();
    pane->close();
    EXPECT_FALSE(pane->isVisible());
    w.dispatcher().GlobalMenuSelect(w.abMenu()->tool(QStringLiteral("popTools"), QStringLiteral("sessionmanager")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(manager->isVisible());
    EXPECT_TRUE(manager->tvClients()->isVisible());
    EXPECT_GE(pane->width(), paneWidth / 2);
    EXPECT_GT(manager->tvClients()->width(), 0);
}

TEST_F(MainWindowFitTest, DropDownButtonsOpenTheirMenusOnOneClick)
{
    frmMain &w = firstStart();
    // A button with a command of its own: the arrow opens the menu, the button runs the command.
    QToolButton *newButton = buttonOf(w, "menuWL", "newterminalsession");
    ASSERT_NE(newButton, nullptr);
    EXPECT_EQ(newButton->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_TRUE(clickShowsMenu(newButton, QPoint(newButton->width() - 3, newButton->height() / 2)));
    // A button with only a menu opens it on a click anywhere.
    QToolButton *macros = buttonOf(w, "tbMacros", "tbmacromenu");
    ASSERT_NE(macros, nullptr);
    EXPECT_EQ(macros->popupMode(), QToolButton::InstantPopup);
    EXPECT_TRUE(clickShowsMenu(macros, QPoint(3, macros->height() / 2)));
}

TEST_F(MainWindowFitTest, TheMainWindowShowsTheProgramIcon)
{
    frmMain &w = firstStart();
    EXPECT_EQ(w.windowIcon().pixmap(32).toImage(), ProgramIcon().pixmap(32).toImage());
}

// A new session window shows its terminal's rows and columns (80 by 24 characters in the
// line view) with its bars and command box; one larger than the document area is held
// inside it.
TEST_F(MainWindowFitTest, ANewSessionWindowOpensAtTheSizeOfItsTerminal)
{
    frmMain &w = firstStart();
    w.resize(1600, 1000);
    ASSERT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
    const struct {
        const char *name;
        bool terminal;
        int rows, columns;
    } cases[] = {
        {"line view", false, 25, 80},
        {"terminal 24x80", true, 24, 80},
        {"terminal 30x100", true, 30, 100},
        {"terminal larger than the area", true, 200, 400},
    };
    const QRect area = w.mdiArea()->viewport()->rect();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frmSession &session = openSession(QString::fromLatin1(c.name) + QStringLiteral(".ztf"), [&](clsSession &s) {
            s.TerminalActive = c.terminal;
            s.TerminalRows = qint16(c.rows);
            s.TerminalColumns = qint16(c.columns);
        });
        QMdiSubWindow *sub = session.subWindow();
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->isVisible());
        EXPECT_TRUE(area.contains(sub->geometry())) << "at " << sub->x() << "," << sub->y() << " " << sub->width()
                                                    << "x" << sub->height();
        // Its size hint, with the frame and title bar, held within the area.
        const QSize whole = session.sizeHint() + (sub->size() - session.size());
        EXPECT_EQ(sub->size(), whole.boundedTo(area.size()));
        const SessionWidgets &ws = session.widgets();
        QWidget *text = c.terminal ? static_cast<QWidget *>(ws.TelnetDLX) : static_cast<QWidget *>(ws.RT);
        ASSERT_TRUE(text->isVisible());
        const QSize wanted = c.terminal ? ws.TelnetDLX->sizeHint() : ws.RT->sizeForText(80, 24);
        if (whole.width() <= area.width())
            EXPECT_GE(text->width(), wanted.width());
        if (whole.height() <= area.height())
            EXPECT_GE(text->height(), wanted.height());
        if (c.terminal && c.rows < 100) {
            EXPECT_EQ(ws.TelnetDLX->rows(), c.rows);
            EXPECT_EQ(ws.TelnetDLX->columns(), c.columns);
        }
        // The command box shows on the bar, not in its overflow.
        EXPECT_TRUE(ws.cbCMD->isVisible());
        EXPECT_GE(ws.cbCMD->width(), ws.cbCMD->minimumSizeHint().width());
        if (c.terminal && sub->size() != area.size()) {
            // The terminal view follows the window as it grows.
            const QSize before = ws.TelnetDLX->size();
            sub->resize(area.size());
            QCoreApplication::processEvents();
            EXPECT_GT(ws.TelnetDLX->width(), before.width());
            EXPECT_GT(ws.TelnetDLX->height(), before.height());
            EXPECT_EQ(ws.TelnetDLX->geometry(), ws.RT->geometry());
            EXPECT_TRUE(session.rect().contains(ws.TelnetDLX->geometry()));
        }
        session.CloseMe();
        QTest::qWaitFor([&] { return DocumentRegistry.Count() == 0; }, 10000);
    }
}

// Cascade: each window keeps its size and steps down and right from the one before; a
// window that would leave the area starts the steps again at its top left.
TEST_F(MainWindowFitTest, CascadeStepsTheSessionWindowsWithinTheArea)
{
    frmMain &w = firstStart();
    w.resize(1600, 1000);
    ASSERT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
    QList<QMdiSubWindow *> subs;
    for (int i = 0; i < 12; ++i)
        subs << openSession(QStringLiteral("s%1.ztf").arg(i)).subWindow();
    const QRect area = w.mdiArea()->viewport()->rect();
    QList<QSize> sizes;
    for (QMdiSubWindow *sub : subs)
        sizes << sub->size();
    w.dispatcher().GlobalMenuSelect(w.abMenu()->tool(QStringLiteral("popWindow"), QStringLiteral("cascade")));
    const int step = w.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subs[0]);

    int wraps = 0;
    for (int i = 0; i < subs.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect g = subs[i]->geometry();
        EXPECT_EQ(g.size(), sizes[i]);
        EXPECT_TRUE(area.contains(g)) << "at " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height()
                                      << " in " << area.width() << "x" << area.height();
        if (i == 0) {
            EXPECT_EQ(g.topLeft(), area.topLeft());
            continue;
        }
        const QRect before = subs[i - 1]->geometry();
        const QPoint next = before.topLeft() + QPoint(step, step);
        if (g.topLeft() == area.topLeft() && next != area.topLeft()) {
            // Only a window that would have left the area starts again.
            ++wraps;
            EXPECT_FALSE(area.contains(QRect(next, g.size())));
        } else {
            EXPECT_EQ(g.topLeft(), next);
        }
    }
    EXPECT_GE(wraps, 1) << "twelve windows of " << sizes[0].width() << "x" << sizes[0].height() << " in "
                        << area.width() << "x" << area.height();
}

TEST_F(MainWindowFitTest, SessionWindowsShowTheProgramIcon)
{
    firstStart();
    ASSERT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
    frmSession &session = openSession(QStringLiteral("icon.ztf"));
    const QImage program = ProgramIcon().pixmap(32).toImage();
    // Its own icon, not one it falls back to from the main window.
    EXPECT_TRUE(session.testAttribute(Qt::WA_SetWindowIcon));
    EXPECT_EQ(session.windowIcon().pixmap(32).toImage(), program);
    ASSERT_NE(session.subWindow(), nullptr);
    EXPECT_EQ(session.subWindow()->windowIcon().pixmap(32).toImage(), program);
}

// A session opened while the main window loads, before it shows, opens at its size within
// the area the shown window gives it.
TEST_F(MainWindowFitTest, ASessionOpenedAtStartUpOpensAtItsSizeWithinTheArea)
{
    const QString file = path("start.ztf");
    SessionRef s = SessionRef::create();
    s->sSessionFile = file;
    s->TerminalActive = true;
    s->TerminalRows = 24;
    s->TerminalColumns = 80;
    ASSERT_TRUE(WriteSessionFile(*s));
    StartupCommandLine = file;
    frmMain &w = firstStart();
    QCoreApplication::processEvents();
    auto *session = dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(file)));
    ASSERT_NE(session, nullptr);
    QMdiSubWindow *sub = session->subWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    const QRect area = w.mdiArea()->viewport()->rect();
    const QSize whole = session->sizeHint() + (sub->size() - session->size());
    ASSERT_TRUE(QRect(QPoint(), area.size()).contains(QRect(QPoint(), whole)));
    EXPECT_EQ(sub->size(), whole);
    EXPECT_TRUE(area.contains(sub->geometry())) << "at " << sub->x() << "," << sub->y() << " " << sub->width() << "x"
                                                << sub->height() << " in " << area.width() << "x" << area.height();
}
