// In the real main window (offscreen, and on a desktop of its own at 1280x800 at 1.5x): a
// session window that closes behind the active one, however it is closed, leaves the active
// one answering the menu commands, with its summary in the status bar and its name in the
// tool bar's session box; the property sheet's OK on a session that stores a port this
// computer lacks keeps the port and asks nothing, while a changed setting the session's
// method uses still asks for the reconnect.

#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/ScreenTestKit.h"
#include "tests/peers/RecordingPeer.h"
#include "tests/peers/SocatPtyPair.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentSubWindow.h"
#include "documents/DocumentWindowArray.h"
#include "documents/modDocuments.h"
#include "documents/modOpen.h"
#include "foundation/modINIFile.h"
#include "manager/SessionTreeView.h"
#include "manager/frmManager.h"
#include "manager/modTreeView.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/transports/NetworkClient.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/connection/SessionConnection.h"
#include "session/connection/modComPort.h"
#include "session/properties/SessionPropertiesWindow.h"
#include "session/window/frmSession.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidgetItemIterator>

#include <functional>

using namespace screentest;

namespace {

class WindowCloseAndSheetTest : public FirstStartFixture
{
protected:
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
        sessions = ApplicationDataDirectory + QStringLiteral("/Sessions");
        ASSERT_TRUE(QDir().mkpath(sessions));
    }
    void TearDown() override
    {
        FirstStartFixture::TearDown();
        SetComIniPath(QString());
        DetectComPorts();
    }

    // A session file in the session folder, named name, made as the program makes a new
    // session: a raw TCP session to the recording peer unless edit says otherwise.
    QString writeSession(const QString &name, const std::function<void(clsSession &)> &edit = {})
    {
        SessionRef s = SessionRef::create();
        SetSessionDefaults(*s);
        s->sSessionFile = sessions + QLatin1Char('/') + name + QStringLiteral(".ztf");
        s->ConnectionMethod = 8;
        s->sHost = QStringLiteral("127.0.0.1");
        s->lPort = peer.port();
        s->bAutoConnect = false; // connected by the test, once it has the window
        if (edit)
            edit(*s);
        EXPECT_TRUE(WriteSessionFile(*s));
        return s->sSessionFile;
    }

    // Opens the file as the user does and connects it to its peer.
    frmSession *openConnected(const QString &file)
    {
        OpenDocumentFile(file);
        auto *w = dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(file)));
        if (!w)
            return nullptr;
        const int before = peer.clients();
        w->CONNECTION_STATE(1);
        const bool up = QTest::qWaitFor([&] { return peer.clients() > before; }, 10000)
                        && QTest::qWaitFor(
                            [&] { return w->connection().networkClient().state() == NetworkClient::Connected; }, 10000);
        EXPECT_TRUE(up) << file.toStdString();
        return w;
    }

    static QString recentShown(frmMain &w)
    {
        CommandTool *box = w.abMenu()->tool(QStringLiteral("tbRecentSessions"), QStringLiteral("cbRecent"));
        const int at = box->listIndex();
        return at < 0 ? QString() : box->listText(at);
    }

    // What is wrong with the main window's account of its active window: the current
    // document, the status bar, the session box.
    static QStringList notFollowing(frmMain &w, frmSession &active)
    {
        QStringList out;
        if (DocumentRegistry.CurrentDocID != active.DocumentID)
            out << QStringLiteral("the current document is %1, not %2")
                       .arg(DocumentRegistry.CurrentDocID)
                       .arg(active.DocumentID);
        if (statusMessage() != BuildSessionCaption(*active.objSession))
            out << QStringLiteral("the status bar says \"%1\"").arg(statusMessage());
        if (recentShown(w) != active.SessionName)
            out << QStringLiteral("the session box names \"%1\", not \"%2\"").arg(recentShown(w), active.SessionName);
        return out;
    }

    // The sheet opened with open as the user does; once it shows, onSheet works on it. A
    // message box that shows meanwhile goes to onBox (and is answered No without one).
    static void useSheet(const std::function<void()> &open, const std::function<void(SessionPropertiesWindow &)> &onSheet)
    {
        bool used = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto *sheet = qobject_cast<SessionPropertiesWindow *>(QApplication::activeModalWidget());
            if (sheet && !used && sheet->isVisible()) {
                used = true;
                settleLayouts();
                onSheet(*sheet);
            }
        });
        user.start(10);
        open();
        EXPECT_TRUE(used) << "the sheet never showed";
    }

    static QByteArray fileText(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    peers::RecordingPeer peer;
    ui::ScriptedPrompts prompts;
    QString sessions;
};

// raw1 active and maximised, raw2 behind it; raw2 closes by each of the ways a window
// closes. Once it has gone, raw1 is the current document: Edit > Find opens raw1's search and
// Session > Clear Session Data clears raw1's view; the status bar shows raw1's summary and the
// session box names raw1. Closing the active window (File > Close) leaves the other one so
// too; after the program's close of all windows nothing is current and the status bar is
// empty.
TEST_F(WindowCloseAndSheetTest, TheWindowLeftAfterAnotherClosesAnswersTheMenuCommands)
{
    const QString raw1File = writeSession(QStringLiteral("raw1"));
    const QString raw2File = writeSession(QStringLiteral("raw2"));
    frmMain &w = firstStart();
    waitForTheToolkit(w);
    frmManager &manager = *w.managerWindow();

    const auto treeClose = [&](frmSession &) {
        QTreeWidgetItem *node = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                node = manager.node(raw2File);
                return node != nullptr;
            },
            10000));
        manager.tvClients()->setCurrentItem(node);
        manager.abSM().tool(QStringLiteral("popFile"), QStringLiteral("closesession"))->action()->trigger();
    };
    const struct {
        const char *name;
        bool closesActive; // the window that closes is the active one
        bool treeFloating; // the session tree is a window of its own, the active one
        std::function<void(frmSession &)> close;
    } paths[] = {
        {"the tree's Close Session", false, false, treeClose},
        {"its own close box", false, false, [](frmSession &raw2) { raw2.subWindow()->close(); }},
        {"a script's :close", false, false, [](frmSession &raw2) { raw2.ExitSession(); }},
        {"File > Close on it while active", true, false, [&](frmSession &) { runCommand(w, "close"); }},
        // The main window is not the active one: the area activates no window by itself.
        {"the floating tree's Close Session on it while active", true, true, treeClose},
    };
    for (const auto &path : paths) {
        SCOPED_TRACE(path.name);
        QPointer<frmSession> raw2 = openConnected(raw2File);
        QPointer<frmSession> raw1 = openConnected(raw1File);
        ASSERT_TRUE(raw1 && raw2);
        raw1->subWindow()->showMaximized();
        if (path.closesActive)
            w.mdiArea()->setActiveSubWindow(raw2->subWindow());
        settleLayouts();
        raw1->widgets().RT->setText("the data raw1 received\r\nsecond line\r\n");
        if (path.treeFloating) {
            manager.setFloating(true);
            manager.show();
            manager.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&manager));
        }

        path.close(*raw2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return raw2.isNull(); }, 15000)) << "raw2 never closed";
        // The close is over once its sub-window has gone; the active window's account
        // follows within the next turns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return notFollowing(w, *raw1).isEmpty(); }, 5000))
            << joined(notFollowing(w, *raw1));
        EXPECT_EQ(documentOf(w.mdiArea()->currentSubWindow()), raw1.data());
        if (path.treeFloating) {
            // Back in the main window, as the user's next click gets there.
            manager.setFloating(false);
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            EXPECT_TRUE(notFollowing(w, *raw1).isEmpty()) << joined(notFollowing(w, *raw1));
        }

        // Edit > Find: the search of raw1's view.
        QWidget *findParent = nullptr;
        EXPECT_TRUE(whileModal([&] { runCommand(w, "find"); },
                               [&](QDialog &dialog) { findParent = dialog.parentWidget(); }))
            << "Find showed nothing";
        bool inRaw1 = false;
        for (QWidget *p = findParent; p && !inRaw1; p = p->parentWidget())
            inRaw1 = p == raw1.data();
        EXPECT_TRUE(inRaw1) << "the search opened for " << (findParent ? findParent->objectName().toStdString() : "none");

        // Session > Clear Session Data: raw1's view empties.
        runCommand(w, "cleardata");
        EXPECT_EQ(raw1->widgets().RT->text(), QByteArray());
        EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();

        raw1->CloseMe();
        ASSERT_TRUE(QTest::qWaitFor([&] { return raw1.isNull(); }, 15000));
    }

    // The program's exit path closes every window: none stays current.
    QPointer<frmSession> raw2 = openConnected(raw2File);
    QPointer<frmSession> raw1 = openConnected(raw1File);
    ASSERT_TRUE(raw1 && raw2);
    bool allClosed = false;
    CloseAllDocuments([&] { allClosed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return allClosed && raw1.isNull() && raw2.isNull(); }, 20000));
    QTest::qWait(0);
    EXPECT_EQ(DocumentRegistry.CurrentDocID, 0);
    EXPECT_EQ(DocumentRegistry.ActiveTerminalSession, 0);
    EXPECT_EQ(statusMessage(), QString());
}

// OK on the sheet with nothing changed, for a session whose file stores port COM250, which
// no computer of ours has: a network session connected to its peer, and a serial session
// whose adapter is gone. The sheet shows the port as missing, asks nothing, the file keeps
// the port and the connection stays. A changed setting that the session's method uses
// still asks (the host of the network session, the baud rate of a serial session on a
// line), and one it does not use (the port of the network session) is stored without asking.
TEST_F(WindowCloseAndSheetTest, TheSheetKeepsAPortThisComputerLacksAndAsksOnlyForWhatTheMethodUses)
{
    peers::SocatPtyPair line;
    QString error;
    ASSERT_TRUE(line.start(&error)) << error.toStdString();
    const QString ini = ApplicationDataDirectory + QStringLiteral("/Config/com.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).absolutePath()));
    INIWriteKey(QStringLiteral("Settings"), QStringLiteral("port.201.device"), line.endA(), ini);
    SetComIniPath(ini);
    frmMain &w = firstStart();
    waitForTheToolkit(w);
    DetectComPorts();

    const auto serial = [](qint16 port) {
        return [port](clsSession &s) {
            s.ConnectionMethod = 1;
            s.ComPort = port;
            s.ComBaud = 9600;
            s.ComParity = 0;
            s.ComDataBits = 8;
            s.ComStopBits = 1;
            s.ComFlowControl = 0;
        };
    };
    const struct {
        const char *name;
        std::function<void(clsSession &)> session;
        bool connects;
        std::function<void(SessionPropertiesWindow &)> edit; // none: nothing changed
        const char *portShown;
        const char *portStored;
        bool asks;
    } cases[] = {
        {"network session, nothing changed", [](clsSession &s) { s.ComPort = 250; }, true, {},
         "COM250 (not present)", "<ComPort>250</ComPort>", false},
        {"serial session, adapter gone, nothing changed", serial(250), false, {}, "COM250 (not present)",
         "<ComPort>250</ComPort>", false},
        {"network session, another host", [](clsSession &s) { s.ComPort = 250; }, true,
         [](SessionPropertiesWindow &sheet) { sheet.txtTelnetHost->setText(QStringLiteral("localhost")); },
         "COM250 (not present)", "<ComPort>250</ComPort>", true},
        {"network session, the port chosen", [](clsSession &s) { s.ComPort = 250; }, true,
         [](SessionPropertiesWindow &sheet) { sheet.comboPort->setCurrentIndex(sheet.comboPort->findText("COM201")); },
         "COM250 (not present)", "<ComPort>201</ComPort>", false},
        {"serial session on its line, another baud rate", serial(201), true,
         [](SessionPropertiesWindow &sheet) { sheet.comboBaud->setEditText(QStringLiteral("19200")); }, "COM201",
         "<ComPort>201</ComPort>", true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeSession(QStringLiteral("sheet%1").arg(++n), c.session);
        OpenDocumentFile(file);
        QPointer<frmSession> s = dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(file)));
        ASSERT_TRUE(s);
        if (c.connects) {
            const int before = peer.clients();
            ASSERT_EQ(s->CONNECTION_STATE(1), 1) << s->widgets().txtErrorMessage->toPlainText().toStdString();
            if (s->objSession->ConnectionMethod == 8) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return peer.clients() > before; }, 10000));
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return s->state().cnConnectionState == 1; }, 10000));
        }
        prompts.clear();
        prompts.answerMessage(ui::vbNo);
        QString shown;
        useSheet([&] { runCommand(w, "sessionproperties"); },
                 [&](SessionPropertiesWindow &sheet) {
                     shown = sheet.comboPort->currentText();
                     if (c.edit)
                         c.edit(sheet);
                     QTest::mouseClick(sheet.cmdDone, Qt::LeftButton);
                 });
        EXPECT_EQ(shown, QString::fromLatin1(c.portShown));
        EXPECT_TRUE(fileText(file).contains(c.portStored)) << fileText(file).toStdString();
        const bool asked = !prompts.shown().isEmpty() && prompts.shown().first().title == "Session Settings Updated";
        EXPECT_EQ(asked, c.asks) << prompts.lastMessage().text.toStdString();
        EXPECT_EQ(prompts.shown().size(), c.asks ? 1 : 0) << prompts.lastMessage().text.toStdString();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->state().cnConnectionState, c.connects ? 1 : 0) << "the connection stays as it was";
        s->CloseMe();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.isNull(); }, 15000));
    }
}

} // namespace
