// The window the user types into is the one in sight, in the real main window maximised on a
// first start's screen (offscreen and on desktops of their own; its CMakeLists names the
// screens): after Tile Horizontally, Tile Vertically and Cascade with 2, 5 and 12 session
// windows the active one is in front and wholly in the area's view, and a line typed then
// reaches its peer; the windows lie inside the area without a scroll bar wherever their least
// sizes let a grid hold them, and each shows its command box. The window-state commands with
// no window do nothing. The status bar and the tool bar's session box name the state there
// is: no summary after a disconnect, the active window's session in the box, nothing once no
// window is open.

#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/ScreenTestKit.h"
#include "tests/peers/RecordingPeer.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentSubWindow.h"
#include "documents/DocumentWindowArray.h"
#include "documents/modDocuments.h"
#include "documents/modOpen.h"
#include "manager/frmManager.h"
#include "manager/SessionTreeView.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"
#include "platform/transports/NetworkClient.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/connection/SessionConnection.h"
#include "session/window/frmSession.h"
#include "shell/MainLoadServices.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidgetItem>

#include <algorithm>
#include <memory>
#include <vector>

using namespace screentest;

namespace {

class WindowInSightTest : public FirstStartFixture
{
protected:
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        mainLoadServices().endProcess = [] {};
        sessions = ApplicationDataDirectory + QStringLiteral("/Sessions");
        ASSERT_TRUE(QDir().mkpath(sessions));
    }

    // The main window of a first start, its side panes docked, maximised and active.
    frmMain &start()
    {
        frmMain &w = firstStart();
        maximise(w);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    // A raw TCP session named name to a recording peer of its own, written as the program
    // writes a new session.
    QString writeSession(const QString &name)
    {
        auto peer = std::make_unique<peers::RecordingPeer>();
        QString error;
        EXPECT_TRUE(peer->start(&error)) << error.toStdString();
        SessionRef s = SessionRef::create();
        SetSessionDefaults(*s);
        s->sSessionFile = sessions + QLatin1Char('/') + name + QStringLiteral(".ztf");
        s->ConnectionMethod = 8;
        s->sHost = QStringLiteral("127.0.0.1");
        s->lPort = peer->port();
        s->bAutoConnect = false; // connected by the test, once it has the window
        EXPECT_TRUE(WriteSessionFile(*s));
        peerOf[s->sSessionFile] = peer.get();
        peerList.push_back(std::move(peer));
        return s->sSessionFile;
    }

    // Opens the file as the user does and connects it to its peer.
    frmSession *openConnected(const QString &file)
    {
        OpenDocumentFile(file);
        auto *s = dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(file)));
        if (!s)
            return nullptr;
        peers::RecordingPeer &peer = *peerOf.value(file);
        const int before = peer.clients();
        s->CONNECTION_STATE(1);
        const bool up = QTest::qWaitFor([&] { return peer.clients() > before; }, 20000)
                        && QTest::qWaitFor(
                            [&] { return s->connection().networkClient().state() == NetworkClient::Connected; }, 20000);
        EXPECT_TRUE(up) << file.toStdString();
        return s;
    }

    peers::RecordingPeer &peer(frmSession &s) { return *peerOf.value(s.sessionFile); }

    // What keeps the user from seeing the window and typing into it: it is not the current
    // document, or not in front, or not wholly within the area's view.
    static QStringList notInSight(frmMain &w, frmSession &s)
    {
        QStringList out;
        QMdiArea &area = *w.mdiArea();
        QMdiSubWindow *sub = s.subWindow();
        if (DocumentRegistry.CurrentDocID != s.DocumentID)
            out << QStringLiteral("the current document is %1").arg(DocumentRegistry.CurrentDocID);
        if (area.currentSubWindow() != sub)
            out << QStringLiteral("the area's current window is another");
        const QRect view = area.viewport()->rect();
        if (!view.contains(sub->geometry()))
            out << QStringLiteral("it lies at %1 in a view of %2x%3")
                       .arg(describe(sub->geometry()))
                       .arg(view.width())
                       .arg(view.height());
        const QList<QMdiSubWindow *> stack = area.subWindowList(QMdiArea::StackingOrder);
        for (qsizetype i = stack.indexOf(sub) + 1; i < stack.size(); ++i) {
            if (stack.at(i)->isVisible() && stack.at(i)->geometry().intersects(sub->geometry()))
                out << QStringLiteral("%1 lies over it").arg(stack.at(i)->windowTitle());
        }
        return out;
    }

    // Whether the area holds every window at its least size in a grid of rows and columns.
    static bool gridHolds(frmMain &w)
    {
        QSize least(1, 1);
        const QList<QMdiSubWindow *> windows = w.mdiArea()->subWindowList();
        for (const QMdiSubWindow *sub : windows)
            least = least.expandedTo(sub->minimumSizeHint());
        const QSize area = w.mdiArea()->maximumViewportSize();
        return (area.width() / least.width()) * (area.height() / least.height()) >= windows.size();
    }

    // Whether the area holds each window at its least size.
    static bool eachFits(frmMain &w)
    {
        const QSize area = w.mdiArea()->maximumViewportSize();
        const QList<QMdiSubWindow *> windows = w.mdiArea()->subWindowList();
        return std::all_of(windows.begin(), windows.end(), [&](const QMdiSubWindow *sub) {
            return sub->minimumSizeHint().width() <= area.width() && sub->minimumSizeHint().height() <= area.height();
        });
    }

    // What shows that the area does not hold its windows: a scroll bar, a window beyond its
    // view.
    static QStringList notHeld(frmMain &w)
    {
        QStringList out;
        QMdiArea &area = *w.mdiArea();
        if (area.horizontalScrollBar()->isVisible())
            out << QStringLiteral("a horizontal scroll bar");
        if (area.verticalScrollBar()->isVisible())
            out << QStringLiteral("a vertical scroll bar");
        for (const QMdiSubWindow *sub : area.subWindowList()) {
            if (!area.viewport()->rect().contains(sub->geometry()))
                out << QStringLiteral("%1 at %2").arg(sub->windowTitle(), describe(sub->geometry()));
        }
        return out;
    }

    // A line typed as the user types it, into whatever has the keyboard, which must be the
    // window in sight; it reaches that window's peer and no other.
    void typeLineInto(frmSession &s, const QString &line)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
        ASSERT_TRUE(s.isAncestorOf(focus)) << "the keyboard is in " << focus->objectName().toStdString();
        QTest::keyClicks(focus, line);
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer(s).bytes().contains(line.toLatin1()); }, 10000))
            << "the peer has " << peer(s).bytes().right(80).toStdString();
        for (const auto &other : peerList) {
            if (other.get() != &peer(s)) {
                EXPECT_FALSE(other->bytes().contains(line.toLatin1())) << "another peer got " << line.toStdString();
            }
        }
    }

    static QString recentShown(frmMain &w)
    {
        CommandTool *tool = w.abMenu()->tool(QStringLiteral("tbRecentSessions"), QStringLiteral("cbRecent"));
        QComboBox *box = tool->comboBox();
        // With no entry chosen the box shows its placeholder.
        return box->currentIndex() < 0 ? box->placeholderText() : box->currentText();
    }

    ui::ScriptedPrompts prompts;
    QString sessions;
    std::vector<std::unique_ptr<peers::RecordingPeer>> peerList;
    QHash<QString, peers::RecordingPeer *> peerOf;
};

} // namespace

// 2, then 5, then 12 session windows, the newest active and then one in the middle: after
// each arrangement the active window is in front and wholly in view, and a line typed goes to
// its peer. Where a grid of the windows at their least sizes fits the area (2 windows always
// do here), all of them lie inside it and it shows no scroll bar.
TEST_F(WindowInSightTest, ArrangedWindowsLeaveTheActiveOneInSightAndTakingTheKeys)
{
    frmMain &w = start();
    ASSERT_FALSE(HasFatalFailure());
    QList<QPointer<frmSession>> windows;
    int line = 0;
    for (const int count : {2, 5, 12}) {
        while (windows.size() < count) {
            windows << openConnected(writeSession(QStringLiteral("raw%1").arg(windows.size() + 1)));
            ASSERT_TRUE(windows.last());
        }
        for (const char *arrangement : {"tileh", "tilev", "cascade"}) {
            for (const int active : {count - 1, (count - 1) / 2}) {
                SCOPED_TRACE(QStringLiteral("%1 windows, %2, raw%3 active").arg(count).arg(QLatin1String(arrangement)).arg(active + 1).toStdString());
                frmSession &s = *windows.at(active);
                // The user works in its command box.
                s.SetFocus();
                s.widgets().cbCMD->setFocus(Qt::MouseFocusReason);
                ASSERT_TRUE(QTest::qWaitFor([&] { return DocumentRegistry.CurrentDocID == s.DocumentID; }, 5000));
                runCommand(w, arrangement);
                settleLayouts();
                EXPECT_TRUE(notInSight(w, s).isEmpty()) << joined(notInSight(w, s));
                const bool holds = gridHolds(w);
                if (count == 2) {
                    EXPECT_TRUE(holds) << "two windows at their least size do not fit the area "
                                       << w.mdiArea()->maximumViewportSize().width() << "x"
                                       << w.mdiArea()->maximumViewportSize().height();
                }
                // Cascaded windows are sized to lie inside the area.
                if (holds || (QLatin1String(arrangement) == "cascade" && eachFits(w))) {
                    EXPECT_TRUE(notHeld(w).isEmpty()) << joined(notHeld(w));
                }
                // However small the windows, each shows its command box.
                for (const QPointer<frmSession> &each : std::as_const(windows)) {
                    EXPECT_TRUE(each->widgets().cbCMD->isVisible()) << each->Caption().toStdString() << " at "
                                                                     << describe(each->subWindow()->geometry()).toStdString();
                }
                typeLineInto(s, QStringLiteral("LINE-%1").arg(++line));
                RecordProperty(QStringLiteral("%1 %2").arg(count).arg(QLatin1String(arrangement)).toStdString(),
                               QStringLiteral("%1 in %2x%3%4")
                                   .arg(describe(s.subWindow()->geometry()))
                                   .arg(w.mdiArea()->viewport()->width())
                                   .arg(w.mdiArea()->viewport()->height())
                                   .arg(holds ? QString() : QStringLiteral(", no grid holds them"))
                                   .toStdString());
            }
        }
    }
}

// Maximize, Restore and Minimize with no window open do nothing and show no box.
TEST_F(WindowInSightTest, WindowStateCommandsWithNoWindowShowNoBox)
{
    frmMain &w = start();
    for (const char *command : {"maximize", "normalize", "minimize"}) {
        runCommand(w, command);
        EXPECT_TRUE(prompts.shown().isEmpty()) << command << ": " << prompts.lastMessage().text.toStdString();
    }
}

// Disconnect from the main menu and from the session's tool bar: once the peer has seen the
// close, the status bar no longer shows the session's connected summary; it shows again once
// the session is connected again.
TEST_F(WindowInSightTest, TheStatusBarShowsNoSummaryAfterADisconnect)
{
    frmMain &w = start();
    frmSession *s = openConnected(writeSession(QStringLiteral("raw")));
    ASSERT_TRUE(s);
    const QString summary = BuildSessionCaption(*s->objSession);
    const struct {
        const char *way;
        std::function<void()> disconnect;
    } ways[] = {
        {"Session > Connection > Disconnect", [&] { runCommand(w, "disconnect"); }},
        {"the session's tool bar", [&] {
             s->widgets().abSession->tool(QStringLiteral("popConnection"), QStringLiteral("disconnect"))->action()->trigger();
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        ASSERT_TRUE(QTest::qWaitFor([&] { return statusMessage() == summary; }, 10000)) << statusMessage().toStdString();
        const int ended = int(peer(*s).endedWith().size());
        way.disconnect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer(*s).endedWith().size() > ended; }, 10000)) << "the peer saw no close";
        EXPECT_NE(statusMessage(), summary);
        runCommand(w, "connect");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusMessage() == summary; }, 10000)) << statusMessage().toStdString();
}

// Twelve sessions opened, ssh1 first: the recent list no longer holds it. Activated from the
// session tree, ssh1 is what the tool bar's session box names, and a line typed goes to it;
// another window activated, that one; after File > Close All, nothing.
TEST_F(WindowInSightTest, TheSessionBoxNamesTheActiveSessionOrNothing)
{
    QStringList files;
    for (int i = 1; i <= 12; ++i)
        files << writeSession(i == 1 ? QStringLiteral("ssh1") : QStringLiteral("raw%1").arg(i));
    frmMain &w = start();
    QList<QPointer<frmSession>> windows;
    for (const QString &file : std::as_const(files)) {
        windows << openConnected(file);
        ASSERT_TRUE(windows.last());
    }
    frmManager &manager = *w.managerWindow();
    QTreeWidgetItem *node = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (node = manager.node(windows.first()->sessionFile)) != nullptr; }, 10000));
    manager.tvClients()->setCurrentItem(node);
    emit manager.tvClients()->itemDoubleClicked(node, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return DocumentRegistry.CurrentDocID == windows.first()->DocumentID; }, 10000));
    EXPECT_EQ(recentShown(w), QStringLiteral("ssh1"));
    typeLineInto(*windows.first(), QStringLiteral("AFTER-THE-TREE"));

    windows.at(5)->SetFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return recentShown(w) == QStringLiteral("raw6"); }, 5000)) << recentShown(w).toStdString();

    runCommand(w, "closeall");
    ASSERT_TRUE(QTest::qWaitFor([&] { return DocumentRegistry.Count() == 0; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recentShown(w).isEmpty(); }, 5000)) << recentShown(w).toStdString();
}
