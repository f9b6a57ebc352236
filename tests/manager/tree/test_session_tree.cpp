/*
 * Lays out real session folders on disk, lets the manager window walk them, and checks the
 * resulting tree, group list and cache of session settings. The walk goes on in slices after the
 * call that starts it, so tests wait for its end with loaded or waitWalk before they look at
 * nodes. Two tests instead hook the tree model's rowsInserted signal to act in the middle of a
 * walk. Nodes are looked up by full path, which is their Key. Preferences have to be set before
 * the window loads them, and files changed later show up after a refresh.
 */
#include "ManagerFixture.h"

#include "foundation/modTooltip.h"
#include "foundation/BalloonTooltip.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QApplication>
#include <QComboBox>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

namespace {

// Adds short ways to reach the manager's own bar, its group filter and a node's picture.
class SessionTree : public ManagerFixture
{
protected:
    CommandTool *tool(frmManager &m, const char *band, const char *key)
    {
        return m.abSM().tool(QLatin1String(band), QLatin1String(key));
    }
    // The first entry stands for the whole session folder; group names follow it, so a group's
    // index is at least 1.
    QStringList filterEntries(frmManager &m)
    {
        QStringList entries;
        CommandTool *filter = tool(m, "mnuSM", "filter");
        for (int i = 0; i < filter->listCount(); ++i)
            entries.append(filter->listText(i));
        return entries;
    }
    QString image(frmManager &m, const QString &rel) { return TreeNode::image(m.node(path(rel))); }
};

TEST_F(SessionTree, EmptyFolderGivesTheExpandedRootOnly)
{
    frmManager &m = loaded();
    ASSERT_EQ(m.tvClients()->topLevelItemCount(), 1);
    QTreeWidgetItem *root = m.tvClients()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Sessions"));
    EXPECT_EQ(TreeNode::key(root), dir);
    // For a folder, Key and Tag are the same path. For a file the Tag is the folder that holds it,
    // as the next test shows.
    EXPECT_EQ(TreeNode::tag(root), dir);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_TRUE(SessionGroups.isEmpty());
    EXPECT_EQ(filterEntries(m), QStringList{QStringLiteral("* View All Groups")});
    EXPECT_EQ(tool(m, "mnuSM", "filter")->listIndex(), 0);
}

TEST_F(SessionTree, WalkOrderNodeModelAndImages)
{
    folder("B/Y");
    folder("A/X");
    // Names that begin with a dot are left out, folders and files alike.
    folder(".hidden");
    session("Telnet.ztf", 0);
    session("Ssh.ztf", 11);
    session("A/X/Line.ztf", 12);
    session("B/Dial.ztf", 14);
    // The extension is matched with regard to case, so Demo.ZTF gets no node although it holds a
    // valid session.
    session("Demo.ZTF", 0);
    session(".x.ztf", 0);
    file("Site.url", "[InternetShortcut]\r\nURL=http://example.org\r\n");
    file("notes.txt", "x");
    frmManager &m = loaded();

    QTreeWidgetItem *root = m.tvClients()->topLevelItem(0);
    // Groups first (by name), then the folder's files by name.
    EXPECT_EQ(children(root), (QStringList{"A", "B", "Site", "Ssh", "Telnet"}));
    EXPECT_EQ(children(m.node(path("A"))), QStringList{"X"});
    // Y comes before Dial because subfolders go ahead of files, whatever their names.
    EXPECT_EQ(children(m.node(path("B"))), (QStringList{"Y", "Dial"}));
    // Groups are listed level by level: A and B come before A/X and B/Y. The names are relative to
    // the session folder.
    EXPECT_EQ(SessionGroups, (QStringList{"A", "B", "A/X", "B/Y"}));
    EXPECT_EQ(filterEntries(m), (QStringList{"* View All Groups", "A", "B", "A/X", "B/Y"}));

    QTreeWidgetItem *line = m.node(path("A/X/Line.ztf"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(0), QStringLiteral("Line"));
    EXPECT_EQ(TreeNode::tag(line), path("A/X"));
    EXPECT_EQ(TreeNode::tag(m.node(path("A/X"))), path("A/X"));
    EXPECT_EQ(TreeNode::image(m.node(path("A"))), QStringLiteral("closed"));
    EXPECT_EQ(TreeNode::selectedImage(m.node(path("A"))), QStringLiteral("open"));

    // The picture follows the stored connection method: 0 gives ip, 11 terminal, 12 rs422 and 14
    // modem. A .url file has no method and gets web.
    const struct {
        const char *file;
        const char *image;
    } images[] = {{"Telnet.ztf", "ip"}, {"Ssh.ztf", "terminal"}, {"A/X/Line.ztf", "rs422"},
                  {"B/Dial.ztf", "modem"}, {"Site.url", "web"}};
    for (const auto &c : images)
        EXPECT_EQ(image(m, QLatin1String(c.file)), QLatin1String(c.image)) << c.file;
    // Five files have nodes but four are cached, because Site.url is a link and carries no session
    // settings.
    EXPECT_EQ(m.cachedConnectionCount(), 4);
    EXPECT_EQ(m.cachedConnection(path("B/Dial.ztf"))->ConnectionMethod, 14);

    // Expand and collapse swap the folder picture.
    m.node(path("A"))->setExpanded(true);
    EXPECT_EQ(TreeNode::image(m.node(path("A"))), QStringLiteral("open"));
    m.node(path("A"))->setExpanded(false);
    EXPECT_EQ(TreeNode::image(m.node(path("A"))), QStringLiteral("closed"));
}

TEST_F(SessionTree, StartupAndOpenSessionsAreMarked)
{
    session("Core.ztf", 0);
    session("Edge.ztf", 0);
    // Start-up entries are full paths, and this one is in place before the window loads so that
    // the first walk already marks the node.
    objPreferences.AddSessionLoadOnStartup(path("Core.ztf"));
    frmManager &m = loaded();
    QTreeWidgetItem *core = m.node(path("Core.ztf"));
    QTreeWidgetItem *edge = m.node(path("Edge.ztf"));
    // A start-up session gets the "-auto" form of its picture, bold type and a blue text colour.
    EXPECT_EQ(TreeNode::image(core), QStringLiteral("ip-auto"));
    EXPECT_TRUE(core->font(0).bold());
    EXPECT_EQ(core->foreground(0).color(), QColor(0x11, 0x11, 0xAA));
    EXPECT_FALSE(edge->font(0).bold());

    // The fake goes straight into the document registry without telling the manager, so the marks
    // change with the refresh on the next line. Open turns the text green and leaves the start-up
    // picture alone.
    openDocument(QStringLiteral("Core.ztf"));
    m.RefreshTreeviewFonts();
    EXPECT_EQ(core->foreground(0).color(), QColor(0x11, 0xAA, 0x11));
    EXPECT_TRUE(core->font(0).bold());
    EXPECT_EQ(TreeNode::image(core), QStringLiteral("ip-auto"));

    // Taken off the start-up list: the plain picture again.
    objPreferences.RemoveSessionLoadOnStartup(path("Core.ztf"));
    m.RefreshTreeviewFonts();
    EXPECT_EQ(TreeNode::image(core), QStringLiteral("ip"));
    // A folder in the start-up list keeps its picture, and the nodes after it are still marked.
    objPreferences.AddSessionLoadOnStartup(dir);
    objPreferences.AddSessionLoadOnStartup(path("Edge.ztf"));
    m.RefreshTreeviewFonts();
    // The root shows "open" because it is expanded, not because of the start-up list.
    EXPECT_EQ(TreeNode::image(m.node(dir)), QStringLiteral("open"));
    EXPECT_EQ(TreeNode::image(edge), QStringLiteral("ip-auto"));
}

TEST_F(SessionTree, ViewFiltersLeaveOutLinksOrSessions)
{
    session("Core.ztf");
    file("Site.url", "[InternetShortcut]\r\nURL=http://example.org\r\n");
    // The preference says hide and the button says show, so HideWEB true leaves the web button
    // unchecked.
    objPreferences.SessionManager.HideWEB = true;
    frmManager &m = loaded();
    EXPECT_FALSE(tool(m, "popView", "web")->checked());
    EXPECT_TRUE(tool(m, "popView", "terminal")->checked());
    EXPECT_EQ(children(m.tvClients()->topLevelItem(0)), QStringList{"Core"});

    tool(m, "popView", "web")->setChecked(true);
    tool(m, "popView", "terminal")->setChecked(false);
    // Changing the buttons is followed by a new walk, which is what rebuilds the tree from the
    // changed view.
    m.RefreshSessionManager();
    waitWalk(m);
    EXPECT_EQ(children(m.tvClients()->topLevelItem(0)), QStringList{"Site"});
    // Sessions that the view leaves out are not cached either, so the count falls from one to
    // zero.
    EXPECT_EQ(m.cachedConnectionCount(), 0);
}

TEST_F(SessionTree, AViewChangedDuringAWalkDecidesTheFoldersWalkedAfterIt)
{
    // The session files are read ahead while the walk runs: a folder still shows what the
    // view holds when its turn comes.
    session("Core.ztf");
    file("Home.url", "[InternetShortcut]\r\nURL=http://example.org\r\n");
    folder("G");
    session("G/Two.ztf");
    file("G/Site.url", "[InternetShortcut]\r\nURL=http://example.org\r\n");
    // The root is walked with the first view and G with the switched one. With sessions shown
    // first, the root has Core and Home while G has just Site; the other way round, the root lacks
    // Core and G has Two as well.
    const struct {
        bool terminalFirst;
        QStringList root, group;
    } cases[] = {
        {true, {"G", "Core", "Home"}, {"Site"}},
        {false, {"G", "Home"}, {"Site", "Two"}},
    };
    for (const auto &c : cases) {
        objPreferences.SessionManager.HideTERM = !c.terminalFirst;
        // make is used instead of loaded because the signal must be connected before
        // LoadPreferences starts the walk.
        frmManager &m = make();
        bool switched = false;
        QObject::connect(m.tvClients()->model(), &QAbstractItemModel::rowsInserted, &m, [&] {
            // Home.url sorts last in the root, so its node appearing means the root's files are
            // done and G is still to come. The flag limits the switch to one time.
            if (!switched && m.node(path("Home.url"))) {
                switched = true;
                tool(m, "popView", "terminal")->setChecked(!c.terminalFirst);
            }
        });
        m.LoadPreferences();
        waitWalk(m);
        ASSERT_TRUE(switched);
        EXPECT_EQ(children(m.tvClients()->topLevelItem(0)), c.root);
        EXPECT_EQ(children(m.node(path("G"))), c.group);
        // One session is shown in either case: Core in the first and G/Two in the second.
        EXPECT_EQ(m.cachedConnectionCount(), 1);
    }
}

TEST_F(SessionTree, GroupFilterMakesAGroupTheRoot)
{
    folder("Routers/Core");
    folder("Switches");
    session("Routers/R1.ztf");
    frmManager &m = loaded();
    CommandTool *filter = tool(m, "mnuSM", "filter");
    const int routers = filterEntries(m).indexOf(QStringLiteral("Routers"));
    ASSERT_GT(routers, 0);
    filter->setListIndex(routers);
    // QComboBox emits activated for a user's choice and not for an index set in code, so the test
    // emits it by hand.
    emit filter->comboBox()->activated(routers);
    waitWalk(m);

    QTreeWidgetItem *root = m.tvClients()->topLevelItem(0);
    EXPECT_EQ(TreeNode::key(root), path("Routers"));
    EXPECT_EQ(root->text(0), QStringLiteral("Routers"));
    EXPECT_EQ(children(root), (QStringList{"Core", "R1"}));
    // The filter still offers the groups of the whole session folder although the tree now starts
    // at Routers; otherwise there would be no way across to Switches.
    EXPECT_EQ(filterEntries(m), (QStringList{"* View All Groups", "Routers", "Switches", "Routers/Core"}));
    EXPECT_EQ(filter->listIndex(), routers);

    filter->setListIndex(0);
    emit filter->comboBox()->activated(0);
    waitWalk(m);
    EXPECT_EQ(TreeNode::key(m.tvClients()->topLevelItem(0)), dir);
    EXPECT_EQ(filter->listIndex(), 0);
}

TEST_F(SessionTree, ExpandedGroupsSurviveRebuildsAndRestarts)
{
    folder("A/X");
    folder("B");
    folder("Gone");
    // Gone/Never does not exist on disk. A stored path without a folder must not disturb the
    // expansion of A.
    objPreferences.SessionManagerExpanded = QStringList{path("A"), path("Gone/Never")};
    frmManager &m = loaded();
    EXPECT_TRUE(m.node(path("A"))->isExpanded());
    EXPECT_FALSE(m.node(path("B"))->isExpanded());

    // Expanded and then deleted before the refresh, so the rebuild meets an expanded Key that no
    // longer has a node.
    m.node(path("Gone"))->setExpanded(true);
    QDir(path("Gone")).removeRecursively();
    m.RefreshSessionManager();
    waitWalk(m);
    EXPECT_TRUE(m.node(path("A"))->isExpanded());
    EXPECT_EQ(m.node(path("Gone")), nullptr);

    // Closing stores the expanded Keys; the next start expands them again.
    m.node(path("A/X"))->setExpanded(true);
    // Destroying the window is what stores the expanded Keys.
    manager.reset();
    ASSERT_TRUE(objPreferences.SessionManagerExpanded.has_value());
    // The root's own Key is stored along with the groups, in tree order, and the deleted folder is
    // no longer among them.
    EXPECT_EQ(*objPreferences.SessionManagerExpanded, (QStringList{dir, path("A"), path("A/X")}));
    frmManager &again = loaded();
    EXPECT_TRUE(again.node(path("A/X"))->isExpanded());
}

TEST_F(SessionTree, ARefreshDuringAWalkEndsWithTheWholeTree)
{
    folder("A/X");
    folder("B/Y");
    session("A/X/S1.ztf");
    session("B/S2.ztf");
    frmManager &m = loaded();
    m.node(path("A"))->setExpanded(true);
    // The order of Keys from an undisturbed walk is what the interrupted one has to reproduce.
    const QStringList whole = keys(m);

    // The refresh arrives from inside a slice, while the walk adds group B.
    bool asked = false;
    // rowsInserted is emitted while the walk is adding nodes, so the refresh is asked for from
    // inside it. Without the flag, the insertions of the new walk would ask again and again.
    QObject::connect(m.tvClients()->model(), &QAbstractItemModel::rowsInserted, &m, [&] {
        if (!asked && m.node(path("B"))) {
            asked = true;
            m.RefreshSessionManager();
        }
    });
    m.RefreshSessionManager();
    waitWalk(m);
    EXPECT_TRUE(asked);
    // Comparing the whole sequence catches nodes that are missing as well as nodes added twice by
    // the two walks.
    EXPECT_EQ(keys(m), whole);
    EXPECT_TRUE(m.node(path("A"))->isExpanded());
    EXPECT_EQ(m.cachedConnectionCount(), 2);
}

TEST_F(SessionTree, AFolderReachedTwiceThroughALinkIsWalkedOnce)
{
    folder("A");
    // The link leads from A back to the session folder, so following it without remembering
    // visited folders would not end.
    ASSERT_TRUE(QFile::link(dir, path("A/loop")));
    frmManager &m = loaded();
    EXPECT_EQ(children(m.tvClients()->topLevelItem(0)), QStringList{"A"});
    // The link gets neither a node nor an entry in the groups, since its target was already walked
    // as the root.
    EXPECT_TRUE(children(m.node(path("A"))).isEmpty());
    EXPECT_EQ(SessionGroups, QStringList{"A"});
}

TEST_F(SessionTree, ListingIgnoresCaseFollowsLinksAndLeavesOutPipesAndDanglingLinks)
{
    session("beta.ztf", 11);
    session("Alpha.ztf", 12);
    folder("Gamma");
    session("Gamma/Core.ztf", 14);
    // A link to a file has a node of its own and shows the settings of its target, here method 12
    // from Alpha.
    ASSERT_TRUE(QFile::link(path("Alpha.ztf"), path("alias.ztf")));
    // delta sorts before Gamma, so the shared folder is entered under the link's name and Gamma
    // itself is then skipped.
    ASSERT_TRUE(QFile::link(path("Gamma"), path("delta")));
    ASSERT_TRUE(QFile::link(path("gone.ztf"), path("dangling.ztf")));
    // Opening a pipe for reading normally blocks until something writes to it, so an attempt to
    // read this one as a session could hang the walk.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.ztf")).constData(), 0600), 0);
    frmManager &m = loaded();
    // Group names and file names each sort without regard to case; a linked folder is a
    // group of its own once (its target is reached first, by name).
    EXPECT_EQ(children(m.tvClients()->topLevelItem(0)), (QStringList{"delta", "alias", "Alpha", "beta"}));
    EXPECT_EQ(image(m, QStringLiteral("alias.ztf")), QStringLiteral("rs422"));
    EXPECT_EQ(m.cachedConnection(path("alias.ztf"))->ConnectionMethod, 12);
    EXPECT_EQ(m.cachedConnection(path("pipe.ztf")), SessionRef());
}

TEST_F(SessionTree, ALargeGroupReadOnSeveralThreadsGivesEachFileItsOwnSettings)
{
    folder("Big");
    // The numbers are padded to two digits so that the names sort in numeric order. Method, host
    // and port vary with i, and a result put under the wrong file would show: s16 must have method
    // 1 and port 1016.
    for (int i = 0; i < 70; ++i)
        session(QStringLiteral("Big/s%1.ztf").arg(i, 2, 10, QLatin1Char('0')), qint16(i % 15), [i](clsSession &s) {
            // Every seventh host is beyond ASCII: the full reader reads that file.
            s.sHost = i % 7 ? QStringLiteral("host%1").arg(i) : QStringLiteral("h\u00f4te%1").arg(i);
            s.lPort = 1000 + i;
        });
    frmManager &m = loaded();
    for (int round = 0; round < 2; ++round) { // read, then taken over unchanged by a refresh
        ASSERT_EQ(m.node(path("Big"))->childCount(), 70);
        for (int i = 0; i < 70; ++i) {
            const QString file = path(QStringLiteral("Big/s%1.ztf").arg(i, 2, 10, QLatin1Char('0')));
            const SessionRef cached = m.cachedConnection(file);
            ASSERT_TRUE(cached) << i;
            // A single read of the same file is the yardstick: reading in parallel must give the
            // same host and path as reading alone.
            const SessionRef alone = ReadSessionConnection(file);
            EXPECT_EQ(cached->ConnectionMethod, i % 15);
            EXPECT_EQ(cached->sHost, alone->sHost);
            EXPECT_EQ(cached->lPort, 1000 + i);
            EXPECT_EQ(cached->sSessionPath, alone->sSessionPath);
        }
        // The files are untouched between the rounds, so the second round checks that settings
        // carried over by the refresh still belong to the right file.
        m.RefreshSessionManager();
        waitWalk(m);
    }
}

TEST_F(SessionTree, BalloonDescribesTheNodeUnderThePointer)
{
    folder("A");
    folder("B");
    // The expected line reads "115200, E,7,2 (DTR/DSR:XON/XOFF)": parity 1 is shown as E, and flow
    // control 5 as the text in brackets.
    session("Serial.ztf", 1, [](clsSession &s) {
        s.ComPort = 3, s.ComBaud = 115200, s.ComParity = 1, s.ComDataBits = 7, s.ComStopBits = 2;
        s.ComFlowControl = 5;
    });
    // ModemListen decides between the two modem texts: set, the balloon says it waits for a call;
    // otherwise it shows the number, with the spaces of "  555-1234 " trimmed.
    session("Listen.ztf", 14, [](clsSession &s) { s.ModemListen = true, s.ModemName = "Lab"; });
    session("Dial.ztf", 14, [](clsSession &s) { s.ModemTelephoneNumber = "  555-1234 ", s.ModemName = "Lab"; });
    session("Ssh.ztf", 11, [](clsSession &s) { s.sHost = "h1", s.lPort = 22; });
    session("Day.ztf", 6, [](clsSession &s) { s.sHost = "h2", s.lPort = 13; });
    // Method 17 has no type name, so the Type line stays empty while host and port are still
    // shown.
    session("Odd.ztf", 17, [](clsSession &s) { s.sHost = "h3", s.lPort = 1; });
    session("Gone.ztf");
    session("A/Router.ztf", 0, [](clsSession &s) { s.sHost = "a", s.lPort = 23; });
    session("B/Router.ztf", 0, [](clsSession &s) { s.sHost = "b", s.lPort = 23; });
    file("Site.url", "[InternetShortcut]\r\nURL=http://example.org/x\r\n");
    file("Bare.url", "[InternetShortcut]\r\n");
    frmManager &m = loaded();
    // The file goes after the walk, so the node is still in the tree but its details cannot be
    // read. The balloon then falls back to the general hint, as it does for a group.
    QFile::remove(path("Gone.ztf"));

    const QString hint = QStringLiteral("Hover over session node to see session details...\r\n(Right-click for more options)");
    const QString close = QStringLiteral("\r\n\r\n(double-click session to open,\r\nor right-click for more options..)");
    const struct {
        const char *node;
        QString text;
    } cases[] = {
        {"Serial.ztf", "Serial\r\n\r\nType:\t\tRS232\r\nCom Port:\t3\r\nSettings:\t\t115200, E,7,2 (DTR/DSR:XON/XOFF)" + close},
        {"Listen.ztf", "Listen\r\n\r\nType:\t\tMODEM\r\nListen :\t\tWait For Incoming Call\r\nModem:\t\tLab" + close},
        {"Dial.ztf", "Dial\r\n\r\nType:\t\tMODEM\r\nNumber:\t\t555-1234\r\nModem:\t\tLab" + close},
        {"Ssh.ztf", "Ssh\r\n\r\nType:\tSSH\r\nHost:\th1\r\nPort:\t22" + close},
        {"Day.ztf", "Day\r\n\r\nType:\tDATETIME\r\nHost:\th2\r\nPort:\t13" + close},
        {"Odd.ztf", "Odd\r\n\r\nType:\t\r\nHost:\th3\r\nPort:\t1" + close},
        {"Site.url", "Site\r\n\r\nhttp://example.org/x" + close},
        {"Bare.url", "Bare\r\n\r\nUnknown" + close},
        {"Gone.ztf", hint},
        {"A", hint},
    };
    for (const auto &c : cases) {
        QTreeWidgetItem *n = m.node(path(QLatin1String(c.node)));
        ASSERT_NE(n, nullptr) << c.node;
        EXPECT_EQ(m.SessionDetailsText(n), c.text) << c.node;
    }
    EXPECT_EQ(m.SessionDetailsText(nullptr), hint);
    ASSERT_NE(CurrentBalloonTooltip(), nullptr);
    EXPECT_FALSE(CurrentBalloonTooltip()->isCentred());

    // The pointer moves from one Router to the other: the first balloon stays.
    m.TreeMouseMove(m.node(path("A/Router.ztf")), Qt::NoButton);
    const QString first = CurrentBalloonTooltip()->text();
    m.TreeMouseMove(m.node(path("B/Router.ztf")), Qt::NoButton);
    EXPECT_EQ(CurrentBalloonTooltip()->text(), first);
    EXPECT_TRUE(first.contains(QStringLiteral("Host:\ta")));
    // With a button held down, moving over another node leaves the balloon as it is; the same move
    // without a button changes it.
    m.TreeMouseMove(m.node(path("A")), Qt::LeftButton);
    EXPECT_EQ(CurrentBalloonTooltip()->text(), first);
    m.TreeMouseMove(m.node(path("A")), Qt::NoButton);
    EXPECT_EQ(CurrentBalloonTooltip()->text(), hint);

    // The pointer leaves the tree: the balloon goes, and comes back over the next node.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m.tvClients()->viewport(), &leave);
    EXPECT_TRUE(!CurrentBalloonTooltip() || !CurrentBalloonTooltip()->isVisible());
    // Leaving must also forget the last node: this is the same Router as at first, and its balloon
    // has to come back.
    m.TreeMouseMove(m.node(path("A/Router.ztf")), Qt::NoButton);
    ASSERT_NE(CurrentBalloonTooltip(), nullptr);
    EXPECT_EQ(CurrentBalloonTooltip()->text(), first);
}

TEST_F(SessionTree, DragOffersASessionFileForCopying)
{
    folder("A");
    session("A/Core.ztf");
    frmManager &m = loaded();
    m.tvClients()->setCurrentItem(m.node(path("A/Core.ztf")));
    // The caller owns the returned data, so a unique_ptr takes it. It is built from the current
    // item, which is why that is set first.
    std::unique_ptr<QMimeData> data(m.DragData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path("A/Core.ztf"))});
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
    EXPECT_EQ(m.tvClients()->defaultDropAction(), Qt::CopyAction);

    m.tvClients()->setCurrentItem(m.node(path("A")));
    // A group has no file to offer, so the result is null and there is nothing to drag.
    EXPECT_EQ(m.DragData(), nullptr);
}

TEST_F(SessionTree, SavedPropertiesReplaceTheCachedConnection)
{
    session("Core.ztf", 0, [](clsSession &s) { s.sHost = "old"; });
    frmManager &m = loaded();
    EXPECT_EQ(m.objectName(), QStringLiteral("frmManager.FDPane1"));
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Session  Manager"));
    // Rewrites the file on disk while the window still holds the settings it read before; the
    // cached host remains "old" until the new session is applied.
    session("Core.ztf", 0, [](clsSession &s) { s.sHost = "new"; });
    SessionRef changed = ReadSessionConnection(path("Core.ztf"));
    changed->sSessionFile = path("Core.ztf");
    m.ApplySessionProperties(changed);
    // Checked once before any walk is waited for and once after, because the new settings must be
    // there at once and must not be replaced by older ones when a walk ends.
    EXPECT_EQ(m.cachedConnection(path("Core.ztf"))->sHost, QStringLiteral("new"));
    waitWalk(m);
    EXPECT_EQ(m.cachedConnection(path("Core.ztf"))->sHost, QStringLiteral("new"));
}

} // namespace
