// Boxes and dialogs that wait for the user while received data, a link event, a timer or
// the command repeater is being handled: the peer leaves, or the window is closed, while
// the box is open; after the answer the program runs on and the session, or the next one,
// works. The program is the real one: its main window, its session windows, its own boxes.
#include "tests/session/connection/ConnectionFixture.h"
#include "tests/session/connection/HostKeyFixture.h"
#include "tests/session/window/MainWindowFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "foundation/ProgramLocations.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/transports/NetworkClient.h"
#include "preferences/clsProgramPreferences.h"
#include "model/LogonMethods.h"
#include "session/connection/clsSSHFingerprintCache.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"
#include "tests/tools/library/ToolTestKit.h"
#include "tools/repeater/RepeaterEngine.h"
#include "tools/repeater/frmCommandRepeater.h"
#include "tools/library/ToolDocumentFile.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int BoundMsecs = 10000;
// Turns of a box's loop after what happened meanwhile has settled: queued steps (a
// window's close, objects given to deleteLater) run in them, as they would while a user
// reads the box.
constexpr int SettleTurns = 30;

// Answers the program's own boxes and dialogs as a user would, while what the test gives
// happens meanwhile: it watches for a modal widget from inside the loop the box runs; at
// the first box after arm() it acts once, then lets the box's loop run until done holds
// and some turns more, and answers (the default button of a message box, OK of any other
// dialog). Other boxes (a script's box from the close) are answered after some turns.
class BoxWatcher : public QObject
{
public:
    struct Seen {
        QString title;
        QString text;
    };

    BoxWatcher()
    {
        connect(&m_poll, &QTimer::timeout, this, &BoxWatcher::poll);
        m_poll.start(1);
    }

    void arm(std::function<void()> act, std::function<bool()> done)
    {
        m_act = std::move(act);
        m_done = std::move(done);
        seen.clear();
        answered = 0;
        failure.clear();
    }

    QList<Seen> seen;
    int answered = 0;
    QString failure;

private:
    void poll()
    {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            return;
        if (top != m_box) {
            m_box = top;
            m_turns = 0;
            m_clock.start();
            const auto *box = qobject_cast<QMessageBox *>(top);
            const auto *input = qobject_cast<QInputDialog *>(top);
            seen.append({top->windowTitle(), box ? box->text() : input ? input->labelText() : QString()});
            m_acting = bool(m_act);
            if (m_acting)
                std::exchange(m_act, nullptr)();
            return;
        }
        if (m_clock.hasExpired(BoundMsecs))
            failure = QStringLiteral("what happened meanwhile did not settle");
        else if ((m_acting && !m_done()) || ++m_turns < SettleTurns)
            return;
        answer(top);
    }

    // Enter, as a user answers; a dialog without a default button is closed with OK.
    void answer(QWidget *top)
    {
        ++answered;
        m_box = nullptr;
        m_acting = false;
        const QPointer<QWidget> box(top);
        QTest::keyClick(top, Qt::Key_Return);
        if (!box || !box->isVisible())
            return;
        if (auto *dialog = qobject_cast<QDialog *>(box.data()))
            dialog->accept();
        else
            box->close();
    }

    QTimer m_poll;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_box;
    std::function<void()> m_act;
    std::function<bool()> m_done;
    bool m_acting = false;
    int m_turns = 0;
};

// The far end of a session: a listener on loopback that keeps its port when it stops and
// listens again. Relaying, it hands each connection on to a server on another port (sshd),
// both ways, and its leaving cuts them.
class Peer : public QObject
{
public:
    explicit Peer(quint16 relayTo = 0) : m_relayTo(relayTo)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            if (m_relayTo)
                relayNew();
        });
    }
    bool listen()
    {
        if (m_server.isListening())
            return true;
        if (!m_server.listen(QHostAddress::LocalHost, m_port))
            return false;
        m_port = m_server.serverPort();
        return true;
    }
    quint16 port() const { return m_port; }
    // The connection the session made, once accepted.
    QTcpSocket *connection()
    {
        while (m_server.hasPendingConnections())
            m_connections.append(m_server.nextPendingConnection());
        m_connections.removeAll(nullptr);
        return m_connections.isEmpty() ? nullptr : m_connections.last().data();
    }
    // Closes its connections.
    void hangUp()
    {
        connection();
        for (const QPointer<QTcpSocket> &c : std::as_const(m_connections)) {
            if (c)
                c->disconnectFromHost();
        }
    }
    // Closes its connections and stops listening.
    void leave()
    {
        hangUp();
        for (const QPointer<QTcpSocket> &c : std::as_const(m_relayed)) {
            if (c)
                c->abort();
        }
        m_server.close();
    }

private:
    void relayNew()
    {
        while (QTcpSocket *in = m_server.nextPendingConnection()) {
            auto *out = new QTcpSocket(in);
            m_connections.append(in);
            m_relayed.append(out);
            connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
            connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
            connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
            connect(in, &QTcpSocket::disconnected, out, [out] { out->disconnectFromHost(); });
            out->connectToHost(QHostAddress::LocalHost, m_relayTo);
        }
    }

    QTcpServer m_server{this};
    QList<QPointer<QTcpSocket>> m_connections;
    QList<QPointer<QTcpSocket>> m_relayed;
    quint16 m_port = 0;
    quint16 m_relayTo = 0;
};

// Which end of a link the session is: a RAW-TCP server with one client of the test's, a
// RAW-TCP client of the test's peer, or an SSH client of sshd (through the peer).
enum class Kind { Server, Client, Ssh };

// What starts the handling during which the box opens.
enum class Trigger {
    Received,       // the client sends two lines, the second holding "boom"
    Connect,        // the session connects to the peer
    PeerHangsUp,    // the peer closes the connection
    ConnectRefused, // the session connects while nobody listens
    Tick,           // the tick of a timer (the path names its interval)
    RepeaterCycle,  // the command repeater's cycle timer
    RepeaterData,   // received data that triggers the command repeater
};

// One box and the handling it is reached from.
struct BoxPath {
    const char *name;
    Kind kind;
    Trigger trigger;
    QByteArray script{}; // the session's post-processing script (VBScript); none when empty
    const char *box;   // the box's title, or a piece of its text
    int tick = 0;      // the interval of the timer whose tick is the trigger
    // What else the session needs.
    std::function<void(clsSession &)> edit{};
    // What the first window does before the trigger (folder: the test's own).
    std::function<void(frmSession &, const QString &folder)> prepare{};
};

enum class Meanwhile { PeerGone, WindowClosed };

// A box shown once, from the handling of the second line (or call) that asks for it.
QByteArray onBoom(const char *handler, const char *box)
{
    return QByteArray("Function ") + handler + "(DATA)\r\n  " + handler + " = DATA\r\n"
           + "  If InStr(DATA, \"boom\") > 0 Then\r\n    " + box + "\r\n  End If\r\nEnd Function\r\n";
}

// A procedure that shows a box the first time it runs.
QByteArray once(const char *procedure, const char *box)
{
    return QByteArray("Dim shown\r\nSub ") + procedure + "\r\n  If Not shown Then\r\n    shown = True\r\n    MsgBox \""
           + box + "\"\r\n  End If\r\nEnd Sub\r\n";
}

// A Host_Send that shows a box when it sends the line.
QByteArray onSend(const char *line, const char *box)
{
    return QByteArray("Function Host_Send(DATA)\r\n  Host_Send = DATA\r\n  If DATA = \"") + line + "\" Then MsgBox \""
           + box + "\"\r\nEnd Function\r\n";
}

// A Host_Send that shows a box when the repeater sends its second "ping".
QByteArray secondPing()
{
    return "Dim pings\r\nFunction Host_Send(DATA)\r\n  Host_Send = DATA\r\n  If DATA = \"ping\" Then pings = pings + 1\r\n"
           "  If pings = 2 Then MsgBox \"repeated\"\r\nEnd Function\r\n";
}

const BoxPath kPaths[] = {
    // Received data.
    {.name = "PostProcessingScriptError", .kind = Kind::Server, .trigger = Trigger::Received,
     .script = "Dim n\r\nFunction Host_Receive(DATA)\r\n  Host_Receive = DATA\r\n  If InStr(DATA, \"boom\") > 0 Then\r\n"
               "    n = 1 / 0\r\n  End If\r\nEnd Function\r\n",
     .box = "Post Processing Script Error"},
    {.name = "MsgBoxInHostReceive", .kind = Kind::Server, .trigger = Trigger::Received,
     .script = onBoom("Host_Receive", "MsgBox \"boom seen\""), .box = "boom seen"},
    {.name = "InputBoxInHostReceive", .kind = Kind::Server, .trigger = Trigger::Received,
     .script = onBoom("Host_Receive", "InputBox \"what now?\""), .box = "what now?"},
    {.name = "ValueDialogInHostReceive", .kind = Kind::Server, .trigger = Trigger::Received,
     .script = onBoom("Host_Receive", "Set r = CreateObject(\"dvUILibrary.RangeValue\")\r\n"
                                      "    r.Caption = \"Pick a value\"\r\n    r.Execute"),
     .box = "Pick a value"},
    {.name = "DialogOfAnInternalCommandSentByHostReceive", .kind = Kind::Server, .trigger = Trigger::Received,
     .script = onBoom("Host_Receive", "Host.Send \":about\""), .box = " About",
     .edit = [](clsSession &s) { s.bInternalCommandsEnabled = true; }},
    {.name = "MsgBoxInTheFunctionRunLast", .kind = Kind::Server, .trigger = Trigger::Received,
     .script = "RUN_LAST = True\r\nFunction Shape(DATA)\r\n  Shape = DATA\r\n"
               "  If InStr(DATA, \"boom\") > 0 Then MsgBox \"boom shaped\"\r\nEnd Function\r\n",
     .box = "boom shaped", .edit = [](clsSession &s) { s.sPostProcessingFunction = "Shape"; }},
    {.name = "MsgBoxInHostSendFromTheRepeaterOnData", .kind = Kind::Server, .trigger = Trigger::RepeaterData,
     .script = secondPing(), .box = "repeated"},
    // The raw log's size rollover: the next log file cannot start (its folder went).
    {.name = "LogStartFailureOnARollover", .kind = Kind::Server, .trigger = Trigger::Received,
     .box = "Error encountered starting log file",
     .edit =
         [](clsSession &s) {
             s.LOGRaw = true;
             s.LOGAutoSize = true;
             s.LOGMaxFileSize = 10;
         },
     .prepare =
         [](frmSession &w, const QString &folder) {
             QDir().mkpath(folder + "/Logs");
             EXPECT_TRUE(w.LOG_DATA_TO_FILE(1, folder + "/Logs/session.log"));
             EXPECT_TRUE(QDir(folder + "/Logs").removeRecursively());
         }},
    // Link events.
    {.name = "MsgBoxInHostConnected", .kind = Kind::Client, .trigger = Trigger::Connect,
     .script = once("Host_Connected()", "connected"), .box = "connected"},
    {.name = "MsgBoxInHostDisconnected", .kind = Kind::Client, .trigger = Trigger::PeerHangsUp,
     .script = once("Host_Disconnected()", "disconnected"), .box = "disconnected"},
    {.name = "MsgBoxInHostConnectionError", .kind = Kind::Client, .trigger = Trigger::ConnectRefused,
     .script = once("Host_ConnectionError(DATA)", "connection error"), .box = "connection error"},
    // Timers.
    {.name = "MsgBoxInHostTimer", .kind = Kind::Server, .trigger = Trigger::Tick,
     .script = "Host.Timer.Interval = 777\r\nHost.Timer.Enabled = True\r\nSub Host_Timer()\r\n"
               "  Host.Timer.Enabled = False\r\n  MsgBox \"tick\"\r\nEnd Sub\r\n",
     .box = "tick", .tick = 777},
    {.name = "MsgBoxInHostAttemptAutoReconnect", .kind = Kind::Client, .trigger = Trigger::Tick,
     .script = once("Host_AttemptAutoReconnect()", "reconnecting"), .box = "reconnecting", .tick = 30000,
     .edit = [](clsSession &s) { s.autoReconnect = true; },
     .prepare = [](frmSession &w, const QString &) { w.CONNECTION_STATE(3); }},
    {.name = "MsgBoxInHostDisconnectedFromTheRebootCycle", .kind = Kind::Server, .trigger = Trigger::Tick,
     .script = once("Host_Disconnected()", "rebooting"), .box = "rebooting", .tick = 200,
     .edit =
         [](clsSession &s) {
             s.bRebootEnabled = true;
             s.sRebootSequence = "reboot";
         },
     .prepare = [](frmSession &w, const QString &) { w.InitiateReboot(); }},
    {.name = "MsgBoxInHostSendFromTheStartCommands", .kind = Kind::Server, .trigger = Trigger::Tick,
     .script = onSend("start", "sending start"), .box = "sending start", .tick = 500,
     .edit =
         [](clsSession &s) {
             s.bUseLocalStartCmd = true;
             s.sLocalStartCommands = "start";
         }},
    {.name = "ScriptCallErrorInAStartCommand", .kind = Kind::Server, .trigger = Trigger::Tick,
     .box = "Scripting Error encountered", .tick = 500,
     .edit =
         [](clsSession &s) {
             s.bUseLocalStartCmd = true;
             s.sLocalStartCommands = "[@calls.Boom()]";
         }},
    {.name = "SendQueueTimerError", .kind = Kind::Server, .trigger = Trigger::Tick,
     .script = "Host.Queue.Add \"x\", 1000\r\nHost.Queue.Send\r\nHost.Queue.Remove 1\r\n",
     .box = "Send Queue Timer Error", .tick = 1000},
    {.name = "MsgBoxInHostSendFromAPausedLine", .kind = Kind::Server, .trigger = Trigger::Tick,
     .script = onSend("later", "sending later"), .box = "sending later", .tick = 300,
     .edit =
         [](clsSession &s) {
             s.bMultiCommandEnabled = true;
             s.sCommandDelimiter = "|";
             s.bInternalCommandsEnabled = true;
         },
     .prepare = [](frmSession &w, const QString &) { w.SendData(QStringLiteral("first|:p:300|later")); }},
    // The command repeater.
    {.name = "MsgBoxInHostSendFromTheRepeaterCycle", .kind = Kind::Server, .trigger = Trigger::RepeaterCycle,
     .script = secondPing(), .box = "repeated"},
    // SSH: the questions of the connection itself, and the login prompt's timer.
    {.name = "HostKeyQuestion", .kind = Kind::Ssh, .trigger = Trigger::Connect, .box = "Unknown Host Key/Fingerprint"},
    {.name = "AuthenticationFailedBox", .kind = Kind::Ssh, .trigger = Trigger::Connect,
     .box = "Authentication Failed (30016)", .edit = [](clsSession &s) { s.sPassword = "not the password"; }},
    {.name = "SshLoginDialog", .kind = Kind::Ssh, .trigger = Trigger::Tick, .box = "SSH Authentication", .tick = 500,
     .prepare =
         [](frmSession &w, const QString &) {
             w.timers().tmrPromptLogin.setTag(automation::Variant(QStringLiteral("0")));
             w.timers().tmrPromptLogin.setEnabled(true);
         }},
};

// The real main window over folders of the test's own, its boxes the program's own (answered
// by the watcher), its timers ticking only when the test says so, and a peer listening.
class NestedBoxes : public MainWindowFixture, public ::testing::WithParamInterface<std::tuple<BoxPath, Meanwhile>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto platform = std::make_unique<TickedTimers>();
        timers = platform.get();
        modTimer::setPlatform(std::move(platform));
        // The program's own boxes: they wait in event loops of their own.
        ui::setPrompts(nullptr);
        objPreferences = clsProgramPreferences();
        objPreferences.ScriptsDirectory = dir.filePath("Scripts");
        objPreferences.ConfigurationDirectory = dir.filePath("Config");
        objPreferences.FileCommandLibrary = dir.filePath("My Command Library.zcl");
        objPreferences.FileVariableManager = dir.filePath("My Variables.zvm");
        objPreferences.FileCommandRepeater = dir.filePath("My Command Repeater.zcr");
        QDir().mkpath(objPreferences.ScriptsDirectory);
        QDir().mkpath(objPreferences.ConfigurationDirectory);
        savedData = ApplicationDataDirectory;
        ApplicationDataDirectory = dir.path();
        ToolDocumentFile::forgetFailedReads();
        MainWindowFixture::SetUp();
        ASSERT_TRUE(peer.listen());
        if (path().kind == Kind::Ssh) {
            if (!sshd)
                sshdError = startSshd();
            ASSERT_TRUE(sshdError.isEmpty()) << sshdError.toStdString();
            relay = std::make_unique<Peer>(sshd->port());
            ASSERT_TRUE(relay->listen());
        }
    }

    static QString startSshd()
    {
        QString error;
        if (!peers::TestAccount::ensure(&error))
            return "test account: " + error;
        sshd = std::make_unique<peers::SshdPeer>();
        if (!sshd->start(&error))
            return "sshd: " + error;
        return QString();
    }
    static void TearDownTestSuite() { sshd.reset(); }

    void TearDown() override
    {
        if (main && main->commandRepeater())
            main->commandRepeater()->StopRepeater();
        clients.clear();
        MainWindowFixture::TearDown();
        ToolDocumentFile::forgetFailedReads();
        ApplicationDataDirectory = savedData;
        objPreferences = clsProgramPreferences();
        modTimer::setPlatform(nullptr);
    }

    const BoxPath &path() const { return std::get<0>(GetParam()); }
    Meanwhile meanwhile() const { return std::get<1>(GetParam()); }

    void write(const QString &name, const QByteArray &text)
    {
        QFile f(objPreferences.ScriptsDirectory + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // A session window of the path's kind, its script loaded, the link up as the trigger
    // expects it (a server with one client; a client connected, unless the trigger is the
    // connect or the session waits to reconnect).
    frmSession *openSession()
    {
        const BoxPath &p = path();
        write("post.vbs", p.script);
        write("calls.vbs", "Function Boom()\r\n  Boom = 1 / 0\r\nEnd Function\r\n");
        auto *window = dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
        if (!window)
            return nullptr;
        SessionRef s = SessionRef::create();
        s->sHost = QStringLiteral("127.0.0.1");
        s->bAutoConnect = false;
        if (p.kind == Kind::Server) {
            s->ConnectionMethod = cmRawTcpServer;
            s->TCPLocalAddress = QStringLiteral("127.0.0.1");
            s->TCPLocalPort = peers::freeLoopbackPort();
        } else if (p.kind == Kind::Client) {
            s->ConnectionMethod = 8;
            s->lPort = peer.port();
        } else {
            s->ConnectionMethod = 10;
            s->lPort = relay->port();
            s->SSHAuthenticationMethod = lmPasswordAtConnection;
            s->sUsername = peers::TestAccount::name();
            s->sPassword = peers::TestAccount::password();
            // The server's key is known, unless asking about it is the path.
            if (QByteArray(p.name) != "HostKeyQuestion")
                clsSSHFingerprintCache().StoreFingerprint(clsSSHFingerprintCache::hostEntry("127.0.0.1", relay->port()),
                                                          hostkeys::fingerprintOf(sshd->hostKeyPath() + ".pub"));
        }
        if (!p.script.isEmpty()) {
            s->bPostProcessing = true;
            s->sPostProcessingScript = QStringLiteral("post.vbs");
            s->sPostProcessingLanguage = QStringLiteral("VBScript");
        }
        if (p.edit)
            p.edit(*s);
        window->OpenSessionObject(s);
        window->stateForWrite().TerminatingCharacter = QStringLiteral("\r\n");
        if (p.kind == Kind::Server) {
            EXPECT_EQ(window->CONNECTION_STATE(1), 1);
            client(window);
        } else if (p.trigger == Trigger::PeerHangsUp) {
            connectClient(window);
        }
        return window;
    }

    // A client of the window's TCP server, connected and served.
    QTcpSocket *client(frmSession *window)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, window->objSession->TCPLocalPort);
        EXPECT_TRUE(socket->waitForConnected(BoundMsecs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->connection().TCPServerSocketState() == 4; }, BoundMsecs));
        clients.push_back(std::move(socket));
        return clients.back().get();
    }

    // The window connected to the peer (which listens again where it left).
    void connectClient(frmSession *window)
    {
        ASSERT_TRUE(peer.listen());
        if (window->state().cnConnectionState == 1)
            window->CONNECTION_STATE(0);
        window->CONNECTION_STATE(1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return window->connection().networkClient().state() == NetworkClient::Connected && peer.connection();
            },
            BoundMsecs));
    }

    // The peer leaves: the server's clients close their ends; the client's peer hangs up
    // and stops listening.
    void peerLeaves()
    {
        if (path().kind != Kind::Server) {
            (path().kind == Kind::Ssh ? *relay : peer).leave();
            return;
        }
        for (const auto &c : clients)
            c->disconnectFromHost();
    }
    static bool peerSeenGone(const QPointer<frmSession> &window, Kind kind)
    {
        if (!window)
            return true;
        if (kind == Kind::Server)
            return window->connection().TCPServerSocketState() == 0;
        return window->connection().networkClient().state() != NetworkClient::Connected;
    }

    void trigger(frmSession *w)
    {
        const BoxPath &p = path();
        frmCommandRepeater *repeater = main->commandRepeater();
        switch (p.trigger) {
        case Trigger::Received:
            clients.back()->write("hello a line\r\n");
            clients.back()->write("go boom now\r\n");
            break;
        case Trigger::Connect:
            w->CONNECTION_STATE(1);
            break;
        case Trigger::PeerHangsUp:
            peer.hangUp();
            break;
        case Trigger::ConnectRefused:
            peer.leave();
            w->CONNECTION_STATE(1);
            break;
        case Trigger::Tick:
            EXPECT_TRUE(timers->tick(p.tick));
            break;
        case Trigger::RepeaterCycle:
        case Trigger::RepeaterData: {
            tooltest::fillRows(repeater->grid(0), {{QStringLiteral("-1"), QStringLiteral("ping")}});
            repeater->setContinuous(true);
            repeater->setDelay(600000);
            const bool onData = p.trigger == Trigger::RepeaterData;
            repeater->setSendCommandOn(onData ? 1 : 0);
            repeater->setDataSendOn(onData ? QStringLiteral("boom") : QString());
            repeater->StartRepeater(0); // one cycle at once: the first ping
            ASSERT_TRUE(QTest::qWaitFor([&] { return !repeater->engine().cycleRunning(); }, BoundMsecs));
            if (onData) {
                clients.back()->write("go boom now\r\n");
            } else {
                EXPECT_TRUE(timers->tick(600000));
            }
            break;
        }
        }
    }

    // The session works: it shows what a new client (or the peer, connected again) sends,
    // or what the shell answers over SSH.
    void works(frmSession *w)
    {
        if (path().kind == Kind::Ssh) {
            ASSERT_TRUE(relay->listen());
            w->objSession->sPassword = peers::TestAccount::password();
            if (w->state().cnConnectionState == 1)
                w->CONNECTION_STATE(0);
            w->CONNECTION_STATE(1);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return w->connection().networkClient().state() == NetworkClient::Connected; }, BoundMsecs));
            w->SendData(QStringLiteral("echo nested$((6*7))"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return w->RT()->text().contains("nested42"); }, BoundMsecs))
                << w->RT()->text().toStdString();
            return;
        }
        if (path().kind == Kind::Server) {
            if (w->state().cnConnectionState != 1) {
                EXPECT_EQ(w->CONNECTION_STATE(1), 1);
            }
            // The server serves one client at a time: the one it serves, or a new one.
            QTcpSocket *served = w->connection().TCPServerSocketState() == 4 ? clients.back().get() : client(w);
            served->write("again\r\n");
        } else {
            connectClient(w);
            ASSERT_TRUE(peer.connection());
            peer.connection()->write("again\r\n");
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->RT()->text().contains("again"); }, BoundMsecs))
            << w->RT()->text().toStdString();
    }

    QTemporaryDir dir;
    QString savedData;
    TickedTimers *timers = nullptr;
    BoxWatcher boxes;
    Peer peer;
    std::unique_ptr<Peer> relay;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    static inline std::unique_ptr<peers::SshdPeer> sshd;
    static inline QString sshdError;
};

TEST_P(NestedBoxes, TheProgramRunsOnAndTheSessionWorksAfterTheAnswer)
{
    const BoxPath &p = path();
    frmSession *w = openSession();
    ASSERT_NE(w, nullptr);
    const QPointer<frmSession> window(w);
    if (p.prepare)
        p.prepare(*w, dir.path());
    if (meanwhile() == Meanwhile::PeerGone) {
        boxes.arm([this] { peerLeaves(); }, [window, kind = p.kind] { return peerSeenGone(window, kind); });
    } else {
        boxes.arm([window] { window->CloseMe(); }, [] { return true; });
    }
    // The path's own box, among any others the same event brings (a log whose folder went
    // also says that its writes fail).
    const auto pathsBoxSeen = [&] {
        return std::any_of(boxes.seen.cbegin(), boxes.seen.cend(), [&](const BoxWatcher::Seen &seen) {
            return seen.title == QLatin1String(p.box) || seen.text.contains(QLatin1String(p.box));
        });
    };
    trigger(w);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return boxes.answered > 0 && !QApplication::activeModalWidget() && pathsBoxSeen(); }, BoundMsecs))
        << boxes.answered << " boxes answered, a box open: " << (QApplication::activeModalWidget() != nullptr)
        << ", the first seen: "
        << (boxes.seen.isEmpty() ? std::string("none")
                                 : (boxes.seen.first().title + ": " + boxes.seen.first().text).toStdString());
    ASSERT_FALSE(boxes.seen.isEmpty());
    EXPECT_TRUE(pathsBoxSeen()) << boxes.seen.first().title.toStdString() << ": "
                                << boxes.seen.first().text.toStdString();
    ASSERT_FALSE(QApplication::activeModalWidget());
    EXPECT_TRUE(boxes.failure.isEmpty()) << boxes.failure.toStdString();

    if (meanwhile() == Meanwhile::PeerGone) {
        ASSERT_TRUE(window);
        works(w);
    } else {
        ASSERT_TRUE(settle([&] { return window.isNull(); }));
        frmSession *next = openSession();
        ASSERT_NE(next, nullptr);
        works(next);
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<BoxPath, Meanwhile>> &info)
{
    return std::string(std::get<0>(info.param).name)
           + (std::get<1>(info.param) == Meanwhile::PeerGone ? "_PeerGone" : "_WindowClosed");
}

INSTANTIATE_TEST_SUITE_P(Paths, NestedBoxes,
                         ::testing::Combine(::testing::ValuesIn(kPaths),
                                            ::testing::Values(Meanwhile::PeerGone, Meanwhile::WindowClosed)),
                         caseName);

} // namespace
