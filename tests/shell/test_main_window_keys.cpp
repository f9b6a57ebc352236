// Small commands of the main window at a first start: the main menu's mnemonics belong to
// the main menu alone; the View menu's toolbar entries are checked while their bars show;
// Next and Previous Window go round every document window, the debug window among them.

#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/SessionFileWindow.h"

#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "session/datapath/frmDebug.h"
#include "shell/CommandDispatcher.h"
#include "shell/MainBarDesign.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>

#include <set>

namespace {

using MainWindowKeysTest = FirstStartFixture;

// The mnemonic of a caption ("&View" gives Alt+V), empty when it has none.
QKeySequence mnemonicOf(const QString &caption)
{
    return QKeySequence::mnemonic(caption);
}

} // namespace

TEST_F(MainWindowKeysTest, NoPaneShadowsAMnemonicOfTheMainMenu)
{
    frmMain &w = firstStart();
    std::set<QKeySequence> menu;
    for (QAction *a : w.menuBar()->actions())
        if (!mnemonicOf(a->text()).isEmpty())
            menu.insert(mnemonicOf(a->text()));
    ASSERT_GE(menu.size(), 5u);
    ASSERT_TRUE(menu.count(QKeySequence(Qt::ALT | Qt::Key_V)));

    for (QDockWidget *dock : w.findChildren<QDockWidget *>()) {
        SCOPED_TRACE(dock->objectName().toStdString());
        QStringList captions;
        for (QTabBar *tabs : dock->findChildren<QTabBar *>())
            for (int i = 0; i < tabs->count(); ++i)
                captions << tabs->tabText(i);
        for (QAbstractButton *b : dock->findChildren<QAbstractButton *>())
            captions << b->text();
        for (QLabel *l : dock->findChildren<QLabel *>())
            if (l->buddy())
                captions << l->text();
        for (QGroupBox *g : dock->findChildren<QGroupBox *>())
            captions << g->title();
        for (const QString &caption : captions)
            EXPECT_FALSE(menu.count(mnemonicOf(caption))) << caption.toStdString();
    }
}

TEST_F(MainWindowKeysTest, TheViewMenusToolbarEntriesFollowTheirBars)
{
    frmMain &w = firstStart();
    CommandBar &bar = *w.abMenu();
    for (const ViewToolbarEntry &e : ViewToolbarEntries()) {
        SCOPED_TRACE(e.key);
        CommandBand *band = bar.band(QLatin1String(e.band));
        CommandTool *entry = bar.tool(QStringLiteral("popView"), QLatin1String(e.key));
        EXPECT_EQ(entry->checked(), band->visible());
        w.dispatcher().GlobalMenuSelect(entry);
        EXPECT_EQ(entry->checked(), band->visible());
        // A bar closed another way (its own menu) takes its check mark with it.
        band->toolBar()->setVisible(!band->toolBar()->isVisible());
        EXPECT_EQ(entry->checked(), band->visible());
    }
}

TEST_F(MainWindowKeysTest, NextAndPreviousWindowGoRoundAndReachTheDebugWindow)
{
    frmMain &w = firstStart();
    CommandBar &bar = *w.abMenu();
    w.dispatcher().GlobalMenuSelect(bar.tool(QStringLiteral("popTools"), QStringLiteral("asciichart")));
    frmDebug &debug = frmDebug::instance();
    QMdiArea &area = *w.mdiArea();
    QMdiSubWindow *chart = area.subWindowList(QMdiArea::CreationOrder).value(0);
    ASSERT_NE(chart, nullptr);
    // Opened by a script, the debug window leaves the chart the active window.
    ASSERT_EQ(area.activeSubWindow(), chart);
    CommandTool *next = bar.tool(QStringLiteral("popWindow"), QStringLiteral("nextwindow"));
    CommandTool *previous = bar.tool(QStringLiteral("popWindow"), QStringLiteral("prevwindow"));
    w.dispatcher().GlobalMenuSelect(next);
    EXPECT_EQ(area.activeSubWindow(), debug.subWindow());
    w.dispatcher().GlobalMenuSelect(next);
    EXPECT_EQ(area.activeSubWindow(), chart) << "the last window's next is the first";
    w.dispatcher().GlobalMenuSelect(previous);
    EXPECT_EQ(area.activeSubWindow(), debug.subWindow());

    // File > Close closes the debug window like any document.
    w.dispatcher().GlobalMenuSelect(bar.tool(QStringLiteral("popFile"), QStringLiteral("close")));
    EXPECT_TRUE(QTest::qWaitFor([] { return frmDebug::loaded() == nullptr; }, 5000));
    EXPECT_EQ(area.subWindowList().size(), 1);
}

// Every tool whose picture has a freedesktop name shows the theme's picture in the bar, not
// the program's own badge.
TEST_F(MainWindowKeysTest, ToolsWithAThemeNameShowTheThemesPicture)
{
    useFallbackIconTheme();
    frmMain &w = firstStart();
    int compared = 0;
    for (const BarDesignRow &row : MainBarDesign()) {
        if (!row.key || !row.picture || themeIconName(QLatin1String(row.picture)).isEmpty())
            continue;
        SCOPED_TRACE(std::string(row.band) + "/" + row.key);
        const QIcon theme = QIcon::fromTheme(themeIconName(QLatin1String(row.picture)));
        if (theme.isNull())
            continue; // a name this theme lacks: the badge stays
        CommandTool *tool = w.abMenu()->tool(QLatin1String(row.band), QLatin1String(row.key));
        QAction *action = tool->action();
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->icon().pixmap(22).toImage(), theme.pixmap(22).toImage());
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

// The recent-session box shows the session of the window that becomes active.
TEST_F(MainWindowKeysTest, TheSessionBoxFollowsTheActiveWindow)
{
    frmMain &w = firstStart();
    ASSERT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
    frmSession &alpha = openSessionFileWindow(objPreferences.SessionDirectory + QStringLiteral("/alpha.ztf"));
    frmSession &beta = openSessionFileWindow(objPreferences.SessionDirectory + QStringLiteral("/beta.ztf"));
    CommandTool *box = w.abMenu()->tool(QStringLiteral("tbRecentSessions"), QStringLiteral("cbRecent"));
    ASSERT_GE(box->listCount(), 2);
    alpha.SetFocus();
    EXPECT_EQ(box->text(), QStringLiteral("alpha"));
    beta.SetFocus();
    EXPECT_EQ(box->text(), QStringLiteral("beta"));
}
