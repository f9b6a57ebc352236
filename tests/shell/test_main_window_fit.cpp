// The main window as a first start shows it: panes beside a document area a user can work
// in, one Session Manager pane that closes and comes back whole, drop-down buttons that
// open their menus on one click, and the program's own icon.

#include "tests/shell/StartupFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/ProgramInfo.h"
#include "manager/SessionTreeView.h"
#include "manager/frmManager.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "shell/CommandDispatcher.h"
#include "shell/MainLoadServices.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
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
