#include "tests/session/datapath/SendFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentWindowArray.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/SessionAutomation.h"
#include "session/display/SessionStatus.h"
#include "model/modSessionFile.h"
#include "tests/peers/PeerProcess.h"
#include "model/LogonMethods.h"

#include <QFile>
#include <QTemporaryDir>

// The window's automation over raw TCP sessions to recording peers, its timers ticked by hand.
class AutomationTest : public SendFixture
{
protected:
    void TearDown() override
    {
        objPreferences.GlobalCommands.clear();
        SendFixture::TearDown();
        resetDocumentRegistry();
        documentServices() = DocumentServices();
    }
    bool connected(frmSession *window) const { return window->state().cnConnectionState == 1; }
    clsTimer &timer(clsTimer SessionTimers::*member) { return w->timers().*member; }
};

TEST(AutomationStartCommands, SplitAndFiltered)
{
    const struct {
        bool global;
        QStringList globals;
        bool local;
        QString list;
        QStringList expected;
    } cases[] = {
        {false, {}, true, "echo A||echo B||", {"echo A", "echo B"}},
        {false, {}, true, "a||||b", {"a", "b"}},
        {false, {}, true, "||", {}},
        {true, {"", "g1", ""}, true, "x", {"g1", "x"}},
        {true, {"g1"}, false, "x", {"g1"}},
        {false, {"g1"}, true, "a|b", {"a|b"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessionAutomation::startCommands(c.global, c.globals, c.local, c.list), c.expected)
            << c.list.toStdString();
}

TEST_F(AutomationTest, StartCommandsAfterConnecting)
{
    objPreferences.GlobalCommands = {"", "global one"};
    peers::RecordingPeer other;
    QString error;
    ASSERT_TRUE(other.start(&error)) << error.toStdString();
    frmSession *second = connectedWindow(other, [](clsSession &s) {
        s.bUseGlobalStartCmd = true;
        s.bUseLocalStartCmd = true;
        s.sLocalStartCommands = "echo A||||echo B||";
    });
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->timers().tmrAutoSendCommands.Enabled());
    ASSERT_TRUE(timers->tick(500));
    EXPECT_EQ(sentBefore(other, second), "global one\r\necho A\r\necho B\r\n");
    EXPECT_FALSE(second->timers().tmrAutoSendCommands.Enabled());

    // A tick that finds the window disconnected sends nothing and stops.
    second->CONNECTION_STATE(0);
    ASSERT_FALSE(connected(second));
    other.clear();
    second->timers().tmrAutoSendCommands.setEnabled(true);
    timers->tick(500);
    EXPECT_FALSE(second->timers().tmrAutoSendCommands.Enabled());
    EXPECT_TRUE(other.bytes().isEmpty());
}

// Logon by text while the window broadcasts to a second window that echoes and logs: the
// user name and the start command reach both hosts and both views, the password reaches
// this host alone and no view or log at all.
TEST_F(AutomationTest, LogonByTextKeepsThePasswordToThisHost)
{
    // Substitution, byte escapes and script calls would change this text; echo and the
    // log would show it.
    const QString password = "pa[=ss<<v>>\\x41";
    resetDocumentRegistry();
    documentServices().factories.insert(4, [] { return new frmSession; });
    documentServices().mdiArea = &area;
    const auto registered = [] { return dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4))); };
    peers::RecordingPeer logonPeer, listenerPeer;
    QString error;
    ASSERT_TRUE(logonPeer.start(&error)) << error.toStdString();
    ASSERT_TRUE(listenerPeer.start(&error)) << error.toStdString();
    frmSession *listener = connectedWindow(listenerPeer, [](clsSession &s) { s.bLocalEcho = true; }, registered());
    ASSERT_NE(listener, nullptr);
    frmSession *logon = connectedWindow(
        logonPeer,
        [&](clsSession &s) {
            s.SSHAuthenticationMethod = lmPasswordAsText;
            s.sUsername = "tester";
            s.sPassword = password;
            s.bLocalEcho = true;
            s.bUseLocalStartCmd = true;
            s.sLocalStartCommands = "id";
        },
        registered());
    ASSERT_NE(logon, nullptr);
    logon->stateForWrite().bBroadcast = true;
    QTemporaryDir logs;
    const QList<frmSession *> both = {logon, listener};
    for (frmSession *window : both)
        ASSERT_TRUE(window->LOG_DATA_TO_FILE(1, logs.path() + QString("/%1.log").arg(quintptr(window))));
    ASSERT_TRUE(logon->timers().tmrAutoLogon.Enabled());
    ASSERT_TRUE(timers->tick(500)); // the user name
    EXPECT_TRUE(logon->state().bAutoLogonDone);
    ASSERT_TRUE(timers->tick(500)); // the password
    ASSERT_TRUE(logon->timers().tmrAutoSendCommands.Enabled());
    ASSERT_TRUE(timers->tick(500)); // the start commands
    EXPECT_EQ(sentBefore(logonPeer, logon), "tester\r\n" + password.toLatin1() + "\r\nid\r\n");
    EXPECT_EQ(sentBefore(listenerPeer, listener), "tester\r\nid\r\n");
    for (frmSession *window : both) {
        window->LOG_DATA_TO_FILE(0);
        QFile log(logs.path() + QString("/%1.log").arg(quintptr(window)));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        EXPECT_TRUE(logged.contains("tester")) << logged.toStdString();
        for (const QByteArray &seen : {window->RT()->text(), logged})
            EXPECT_FALSE(seen.contains("pa[=ss")) << seen.toStdString();
        EXPECT_TRUE(window->RT()->text().contains("tester")) << "the user name is echoed";
    }
}

TEST_F(AutomationTest, ReconnectAndRebootCycles)
{
    // Reconnect: disconnected at the first tick, connected again at the second.
    w->InitiateReconnect();
    EXPECT_EQ(w->timers().tmrRC.Interval(), 200);
    int clients = peer.clients();
    ASSERT_TRUE(timers->tick(200));
    EXPECT_FALSE(connected(w));
    ASSERT_TRUE(timers->tick(200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.clients() > clients; }, 5000));
    EXPECT_FALSE(w->timers().tmrRC.Enabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(w); }, 5000));

    // Reboot disabled: nothing at all.
    session().bRebootEnabled = false;
    session().sRebootSequence = "reboot";
    w->InitiateReboot();
    EXPECT_FALSE(w->timers().tmrRC.Enabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->connection().networkClient().state() == NetworkClient::Connected; },
                                5000));
    EXPECT_EQ(sent(), "");

    // Reboot with delays 5 and 10: the sequence, the view cleared, the disconnect at tick
    // 5 and the reconnect at tick 10.
    session().bRebootEnabled = true;
    session().ClearScreenOnReboot = true;
    session().bRebootDelay = true;
    session().nRebootReconnectTimer1 = 5;
    session().nRebootReconnectTimer2 = 10;
    w->RT()->setText("old text");
    w->InitiateReboot();
    EXPECT_EQ(sent(), "reboot\r\n");
    EXPECT_FALSE(w->RT()->text().contains("old text"));
    EXPECT_TRUE(w->state().bRebootCycle);
    EXPECT_EQ(w->timers().tmrRC.Interval(), 1000);
    clients = peer.clients();
    for (int tick = 1; tick <= 10; ++tick) {
        ASSERT_TRUE(timers->tick(1000)) << tick;
        EXPECT_EQ(connected(w), tick < 5 || tick == 10) << tick;
    }
    EXPECT_FALSE(w->state().bRebootCycle);
    EXPECT_FALSE(w->timers().tmrRC.Enabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.clients() > clients; }, 5000));

    // Odd tick pairs: a reconnect tick equal to the disconnect tick, 0 or below 1 never
    // comes, so the cycle runs on disconnected until status icon 4 cancels it; one below the
    // disconnect tick ends the cycle with a connect request on a connected session.
    session().ClearScreenOnReboot = false;
    const struct {
        int disconnectTick, reconnectTick;
        bool endsConnected;
    } odd[] = {{2, 2, false}, {2, 0, false}, {2, -1, false}, {5, 3, true}, {0, 2, true}};
    for (const auto &c : odd) {
        SCOPED_TRACE(testing::Message() << c.disconnectTick << "/" << c.reconnectTick);
        ASSERT_TRUE(QTest::qWaitFor([&] { return connected(w); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w->connection().networkClient().state() == NetworkClient::Connected; }, 5000));
        session().nRebootReconnectTimer1 = c.disconnectTick;
        session().nRebootReconnectTimer2 = c.reconnectTick;
        clients = peer.clients();
        w->InitiateReboot();
        for (int tick = 1; tick <= 6 && w->timers().tmrRC.Enabled(); ++tick)
            ASSERT_TRUE(timers->tick(1000));
        EXPECT_EQ(connected(w), c.endsConnected);
        EXPECT_EQ(w->timers().tmrRC.Enabled(), !c.endsConnected);
        EXPECT_EQ(w->state().bRebootCycle, !c.endsConnected);
        EXPECT_FALSE(QTest::qWaitFor([&] { return peer.clients() > clients; }, 200)) << "no new connection";
        if (c.endsConnected)
            continue;
        // Status icon 4 cancels it.
        w->status().pictStatus_MouseDown(4, Qt::LeftButton);
        EXPECT_FALSE(w->timers().tmrRC.Enabled());
        EXPECT_FALSE(w->state().bRebootCycle);
        EXPECT_EQ(w->CONNECTION_STATE(1), 1);
    }
}

TEST_F(AutomationTest, AutoReconnect)
{
    // Connected: the tick leaves the window alone.
    w->SetAutoReconnect(true);
    EXPECT_TRUE(session().autoReconnect);
    ASSERT_TRUE(w->timers().tmrAutoReconnect.Enabled());
    const int clients = peer.clients();
    ASSERT_TRUE(timers->tick(30000));
    EXPECT_EQ(peer.clients(), clients);

    // Disconnected: the script hook runs (its error ignored), then the tick connects; the
    // timer keeps running.
    SessionWindowState &st = w->stateForWrite();
    st.PostProcessingScriptHost = std::make_unique<script::ScriptControl>();
    ASSERT_TRUE(st.PostProcessingScriptHost->setLanguage("VBScript"));
    ASSERT_TRUE(st.PostProcessingScriptHost->addCode(
        "Dim tries\nSub Host_AttemptAutoReconnect\n tries = tries + 1\n x = 1 / 0\nEnd Sub\n"));
    st.bHasHostAttemptAutoReconnect = true;
    w->CONNECTION_STATE(0);
    ASSERT_FALSE(connected(w));
    ASSERT_TRUE(timers->tick(30000));
    EXPECT_EQ(automation::CLng(st.PostProcessingScriptHost->eval("tries")), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.clients() > clients; }, 5000));
    EXPECT_TRUE(w->timers().tmrAutoReconnect.Enabled());
    st.bHasHostAttemptAutoReconnect = false;

    // Toggling flips the setting, the timer and the check mark.
    CommandTool *mark = w->widgets().abSession->tool("popConnection", "autoreconnect");
    for (bool on : {false, true}) {
        w->ToggleAutoReconnect();
        EXPECT_EQ(session().autoReconnect, on);
        EXPECT_EQ(w->timers().tmrAutoReconnect.Enabled(), on);
        EXPECT_EQ(mark->checked(), on);
    }

    // Status icon 7 stops the retries until the next refresh.
    w->status().pictStatus_MouseDown(7, Qt::LeftButton);
    EXPECT_FALSE(w->timers().tmrAutoReconnect.Enabled());
    EXPECT_TRUE(session().autoReconnect);
    w->CONNECTION_STATE(3);
    EXPECT_TRUE(w->timers().tmrAutoReconnect.Enabled());

    // A window where no connection applies is left alone.
    w->stateForWrite().cnConnectionState = 4;
    const int now = peer.clients();
    timers->tick(30000);
    EXPECT_EQ(w->state().cnConnectionState, 4);
    EXPECT_FALSE(QTest::qWaitFor([&] { return peer.clients() > now; }, 200));
}

// The echo peer stopped and started again by pid: while it is down every tick runs the
// script hook and asks for a connect that fails; once it is back the next tick connects.
TEST_F(AutomationTest, AutoReconnectUntilThePeerIsBack)
{
    // One connection per peer process, so that stopping it ends the window's connection;
    // its log says when it listens (a probe would use up that one connection).
    const quint16 port = peers::freeLoopbackPort();
    const QStringList args = {"-d", "-d", QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port), "EXEC:cat"};
    QString error;
    std::unique_ptr<peers::PeerProcess> echo;
    const auto startEcho = [&](const QString &log) {
        echo = std::make_unique<peers::PeerProcess>();
        return echo->start("socat", args, path(log), &error)
               && QTest::qWaitFor([&] { return echo->logText().contains("listening on"); }, 5000);
    };
    ASSERT_TRUE(startEcho("echo.log")) << error.toStdString();
    frmSession *window = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 8;
        s.lPort = port;
    });
    QList<int> codes;
    QObject::connect(&window->connection().networkClient(), &NetworkClient::connectCompleted, window,
                     [&](int code, const QString &) { codes.append(code); });
    ASSERT_EQ(window->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !codes.isEmpty(); }, 5000));
    ASSERT_EQ(codes.last(), 0);
    SessionWindowState &st = window->stateForWrite();
    st.PostProcessingScriptHost = std::make_unique<script::ScriptControl>();
    ASSERT_TRUE(st.PostProcessingScriptHost->setLanguage("VBScript"));
    ASSERT_TRUE(st.PostProcessingScriptHost->addCode("Dim tries\nSub Host_AttemptAutoReconnect\n tries = tries + 1\nEnd Sub\n"));
    st.bHasHostAttemptAutoReconnect = true;
    window->SetAutoReconnect(true);

    echo->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connected(window); }, 5000));
    for (int tick = 1; tick <= 3; ++tick) {
        ASSERT_EQ(window->state().cnConnectionState, 0) << tick;
        ASSERT_TRUE(timers->tick(30000)) << tick;
        EXPECT_EQ(automation::CLng(st.PostProcessingScriptHost->eval("tries")), tick);
        ASSERT_TRUE(QTest::qWaitFor([&] { return codes.size() == tick + 1; }, 5000)) << tick;
        EXPECT_NE(codes.last(), 0) << tick;
    }

    ASSERT_TRUE(startEcho("echo2.log")) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->state().cnConnectionState == 0; }, 5000));
    ASSERT_TRUE(timers->tick(30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return codes.size() == 5; }, 5000));
    EXPECT_EQ(codes.last(), 0);
    EXPECT_TRUE(connected(window));
    EXPECT_TRUE(window->timers().tmrAutoReconnect.Enabled());
}

TEST_F(AutomationTest, AutoConnectFromTheSessionFile)
{
    peers::RecordingPeer other;
    QString error;
    ASSERT_TRUE(other.start(&error)) << error.toStdString();
    SessionRef stored = SessionRef::create();
    stored->sSessionFile = path("auto.ztf");
    stored->sHost = "127.0.0.1";
    stored->ConnectionMethod = 8;
    stored->lPort = other.port();
    stored->bAutoConnect = true;
    ASSERT_TRUE(WriteSessionFile(*stored));
    frmSession *window = newWindow();
    ASSERT_TRUE(window->OpenSessionFile(stored->sSessionFile));
    ASSERT_TRUE(window->timers().tmrAutoConnect.Enabled());
    ASSERT_TRUE(timers->tick(100));
    EXPECT_FALSE(window->timers().tmrAutoConnect.Enabled());
    EXPECT_TRUE(other.waitForClient());
    EXPECT_EQ(window->state().cnConnectionState, 1);

    // A window already connected does nothing at the tick.
    w->timers().tmrAutoConnect.setEnabled(true);
    const int clients = peer.clients();
    ASSERT_TRUE(timers->tick(100));
    EXPECT_TRUE(connected(w));
    EXPECT_FALSE(QTest::qWaitFor([&] { return peer.clients() > clients; }, 200));
}
