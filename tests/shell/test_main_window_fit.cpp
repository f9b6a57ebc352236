// The main window as a first start shows it: panes beside a document area a user can work
// in, one Session Manager pane that closes and comes back whole, drop-down buttons that
// open their menus on one click, the program's own icon; session windows that open at the
// size of their terminal, a cascade that keeps them in the area, and their icon.

#include "tests/shell/SessionFileWindow.h"
#include "tests/shell/FirstStartFixture.h"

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

class MainWindowFitTest : public FirstStartFixture
{
protected:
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

    static QSize areaSize(frmMain &w)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return w.mdiArea()->viewport()->size();
    }

    // Sizes the main window so that its document area is wanted: the premise of a test, set up
    // whatever the fonts and the screen of the machine make of the windows in it.
    static void setAreaSize(frmMain &w, QSize wanted)
    {
        for (int i = 0; i < 3 && areaSize(w) != wanted; ++i)
            w.resize(w.size() + wanted - areaSize(w));
        ASSERT_EQ(areaSize(w), wanted);
    }

    // A session file opened while the main window loads, at start-up; its window.
    frmSession *openedAtStartUp(const QString &name, int rows, int columns)
    {
        const QString file = path(name);
        SessionRef s = SessionRef::create();
        s->sSessionFile = file;
        s->TerminalActive = true;
        s->TerminalRows = qint16(rows);
        s->TerminalColumns = qint16(columns);
        EXPECT_TRUE(WriteSessionFile(*s));
        StartupCommandLine = file;
        firstStart();
        QCoreApplication::processEvents();
        return dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(file)));
    }
};

// The whole window of session, its size hint with the frame and title bar around it.
QSize wholeWindow(frmSession &session)
{
    QMdiSubWindow *sub = session.subWindow();
    return session.sizeHint() + (sub->size() - session.size());
}

// A session window a user can work in: held within the area, so that its title bar and
// edges can be reached; its text view and command box showing; shrinkable to fit the area.
void expectUsableWithin(frmSession &session, const QRect &area)
{
    QMdiSubWindow *sub = session.subWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(area.contains(sub->geometry())) << "at " << sub->x() << "," << sub->y() << " " << sub->width() << "x"
                                                << sub->height() << " in " << area.width() << "x" << area.height();
    const QSize least = sub->minimumSize().expandedTo(sub->minimumSizeHint());
    EXPECT_TRUE(QRect(QPoint(), area.size()).contains(QRect(QPoint(), least)))
        << "smallest " << least.width() << "x" << least.height();
    const SessionWidgets &ws = session.widgets();
    QWidget *text = session.objSession->TerminalActive ? static_cast<QWidget *>(ws.TelnetDLX)
                                                       : static_cast<QWidget *>(ws.RT);
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(text->size().isEmpty());
    EXPECT_TRUE(session.rect().contains(text->geometry()));
    // The command box shows on the bar, not in its overflow.
    EXPECT_TRUE(ws.cbCMD->isVisible());
    EXPECT_GE(ws.cbCMD->width(), ws.cbCMD->minimumSizeHint().width());
}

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
// line view) with its bars and command box, in an area larger than it; one larger than the
// document area is held inside it and stays usable.
TEST_F(MainWindowFitTest, ANewSessionWindowOpensAtTheSizeOfItsTerminal)
{
    frmMain &w = firstStart();
    // An area far larger than a window of 100 by 30 characters at the faces a machine has.
    w.resize(2400, 1800);
    ASSERT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
    const struct {
        const char *name;
        bool terminal;
        int rows, columns;
        bool larger; // than the area
    } cases[] = {
        {"line view", false, 25, 80, false},
        {"terminal 24x80", true, 24, 80, false},
        {"terminal 30x100", true, 30, 100, false},
        {"terminal larger than the area", true, 300, 600, true},
    };
    const QRect area = w.mdiArea()->viewport()->rect();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frmSession &session = openSession(QString::fromLatin1(c.name) + QStringLiteral(".ztf"), [&](clsSession &s) {
            s.TerminalActive = c.terminal;
            s.TerminalRows = qint16(c.rows);
            s.TerminalColumns = qint16(c.columns);
        });
        ASSERT_NE(session.subWindow(), nullptr);
        const QSize whole = wholeWindow(session);
        if (c.larger)
            ASSERT_TRUE(whole.width() > area.width() && whole.height() > area.height())
                << whole.width() << "x" << whole.height() << " in " << area.width() << "x" << area.height();
        else
            ASSERT_TRUE(QRect(QPoint(), area.size()).contains(QRect(QPoint(), whole)))
                << whole.width() << "x" << whole.height() << " in " << area.width() << "x" << area.height();
        expectUsableWithin(session, area);
        QMdiSubWindow *sub = session.subWindow();
        EXPECT_EQ(sub->size(), whole.boundedTo(area.size()));
        const SessionWidgets &ws = session.widgets();
        if (!c.larger) {
            const QSize wanted = c.terminal ? ws.TelnetDLX->sizeHint() : ws.RT->sizeForText(80, 24);
            QWidget *text = c.terminal ? static_cast<QWidget *>(ws.TelnetDLX) : static_cast<QWidget *>(ws.RT);
            EXPECT_GE(text->width(), wanted.width());
            EXPECT_GE(text->height(), wanted.height());
            if (c.terminal) {
                EXPECT_EQ(ws.TelnetDLX->rows(), c.rows);
                EXPECT_EQ(ws.TelnetDLX->columns(), c.columns);
            }
        }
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return DocumentRegistry.Count() == 0; }, 30000))
            << "the session window never closed";
    }
}

// Cascade: each window steps down and right from the one before, the active one (here an
// older one) last and in front. A window keeps its size where that lies inside the area from
// its place, and is made smaller (never below its least size) where it would leave it: every
// window lies inside the area. One whose least size would leave the area starts the steps
// again at the area's top (or left).
TEST_F(MainWindowFitTest, CascadeStepsTheSessionWindowsWithinTheArea)
{
    frmMain &w = firstStart();
    w.resize(2400, 1800);
    ASSERT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
    QList<QMdiSubWindow *> subs;
    for (int i = 0; i < 12; ++i)
        subs << openSession(QStringLiteral("s%1.ztf").arg(i)).subWindow();
    const int step = w.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subs[0]);
    // An area eleven steps wider than the widest window, and five and a half steps higher than
    // the highest least size, whatever size the machine's fonts give them: the windows made
    // smaller and the steps started again at the top.
    QSize largest, least;
    for (QMdiSubWindow *sub : subs) {
        largest = largest.expandedTo(sub->size());
        least = least.expandedTo(sub->minimumSizeHint());
    }
    setAreaSize(w, QSize(largest.width() + 11 * step, least.height() + 5 * step + step / 2));
    QList<QSize> sizes;
    for (QMdiSubWindow *sub : subs)
        sizes << sub->size();
    QMdiSubWindow *active = subs[3];
    w.mdiArea()->setActiveSubWindow(active);
    w.dispatcher().GlobalMenuSelect(w.abMenu()->tool(QStringLiteral("popWindow"), QStringLiteral("cascade")));
    QCoreApplication::processEvents();

    const QRect area = w.mdiArea()->viewport()->rect();
    QList<int> order;
    for (int i = 0; i < subs.size(); ++i)
        if (subs[i] != active)
            order << i;
    order << subs.indexOf(active);
    int wraps = 0;
    for (int k = 0; k < order.size(); ++k) {
        const int i = order[k];
        SCOPED_TRACE(i);
        const QRect g = subs[i]->geometry();
        EXPECT_TRUE(area.contains(g)) << "at " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height()
                                      << " in " << area.width() << "x" << area.height();
        const QSize room(area.right() + 1 - g.x(), area.bottom() + 1 - g.y());
        EXPECT_EQ(g.size(), sizes[i].boundedTo(room).expandedTo(subs[i]->minimumSizeHint()));
        if (k == 0) {
            EXPECT_EQ(g.topLeft(), area.topLeft());
            continue;
        }
        const QPoint next = subs[order[k - 1]]->geometry().topLeft() + QPoint(step, step);
        const QSize leastHere = subs[i]->minimumSizeHint();
        // Only a window whose least size would leave the area starts again.
        EXPECT_EQ(g.x(), next.x() + leastHere.width() > area.right() + 1 ? area.left() : next.x());
        EXPECT_EQ(g.y(), next.y() + leastHere.height() > area.bottom() + 1 ? area.top() : next.y());
        if (g.y() == area.top())
            ++wraps;
    }
    EXPECT_GE(wraps, 1) << "twelve windows of least size " << least.width() << "x" << least.height() << " in "
                        << area.width() << "x" << area.height();
    EXPECT_EQ(w.mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), active);
    EXPECT_EQ(w.mdiArea()->activeSubWindow(), active);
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
// the area the shown window gives it (here the window as a user left it, larger than the
// session window); one larger than that area opens within it and stays usable.
TEST_F(MainWindowFitTest, ASessionOpenedAtStartUpOpensAtItsSizeWithinTheArea)
{
    objPreferences.FormMemory = 1;
    setSetting(QStringLiteral("frmMain"), QStringLiteral("width"), QString::number(2400 * 15));
    setSetting(QStringLiteral("frmMain"), QStringLiteral("height"), QString::number(1800 * 15));
    frmSession *session = openedAtStartUp(QStringLiteral("start.ztf"), 24, 80);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(session->subWindow(), nullptr);
    const QRect area = main->mdiArea()->viewport()->rect();
    const QSize whole = wholeWindow(*session);
    ASSERT_TRUE(QRect(QPoint(), area.size()).contains(QRect(QPoint(), whole)))
        << whole.width() << "x" << whole.height() << " in " << area.width() << "x" << area.height();
    EXPECT_EQ(session->subWindow()->size(), whole);
    expectUsableWithin(*session, area);
}

TEST_F(MainWindowFitTest, ASessionLargerThanTheAreaAtStartUpOpensWithinItAndStaysUsable)
{
    frmSession *session = openedAtStartUp(QStringLiteral("large.ztf"), 300, 600);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(session->subWindow(), nullptr);
    const QRect area = main->mdiArea()->viewport()->rect();
    const QSize whole = wholeWindow(*session);
    ASSERT_TRUE(whole.width() > area.width() && whole.height() > area.height())
        << whole.width() << "x" << whole.height() << " in " << area.width() << "x" << area.height();
    expectUsableWithin(*session, area);
    QMdiSubWindow *sub = session->subWindow();
    EXPECT_LT(sub->width(), whole.width());
    EXPECT_LT(sub->height(), whole.height());
    // The user can make it smaller.
    sub->resize(area.size() / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->size(), area.size() / 2);
    EXPECT_TRUE(session->widgets().TelnetDLX->isVisible());
    EXPECT_TRUE(session->rect().contains(session->widgets().TelnetDLX->geometry()));
}
