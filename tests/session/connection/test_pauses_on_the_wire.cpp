// A script that sends, pauses and sends again, and a command line that sleeps between two
// commands: the far end gets the first text, then the pause, then the second, on every
// link, whatever the link keeps back until the event loop runs. The far ends stamp what
// they read on threads of their own (or on the far host), so the stamps hold while the
// program's thread sleeps.
#include "LineEndsFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentWindowArray.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "tests/peers/PacedLine.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/PeerThread.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/StampedReceiver.h"
#include "tests/peers/TestModem.h"

#include <QRegularExpression>
#include <QSignalSpy>

using peers::StampedReceiver;
using transports::SerialControl;

namespace {

constexpr double kPauseMs = 800;
// How much sooner than the pause a far end may stamp the second text. None where the system stamps a
// socket's arrivals. Behind ptys and other processes (a serial line, a modem, a program on
// a far host) each text's own way to its stamp varies by milliseconds, more on a loaded
// machine: a tenth of the pause there still tells a pause kept from none (0 ms).
constexpr double kStampedBehindPtys = kPauseMs / 10;
constexpr int kSerialPort = 44;

// Called from the command line as ":@lab.Lab(tag)", as lab scripts are written.
const QByteArray kLabScript = "Function Lab(tag)\r\n"
                              "    Host.Send tag & \"-A\"\r\n"
                              "    Host.Pause 800\r\n"
                              "    Send tag & \"-B\"\r\n"
                              "End Function\r\n";
// The session's post-processing script: it keeps what arrives (for the fixture's waits on
// what a shell answers) and has a function for ":!".
const QByteArray kPostProcessing = "var got = [];\r\n"
                                   "function Host_Receive(s) { got.push(s); return s; }\r\n"
                                   "function pauseRun(tag) {\r\n"
                                   "    Host.Send(tag + \"-A\");\r\n"
                                   "    Host.Pause(800);\r\n"
                                   "    Host.Send(tag + \"-B\");\r\n"
                                   "}\r\n";
// On a far host: says it is ready (on its error output), then stamps each marker line as
// it reads it: "<VB-A 1797569280854.7>" (milliseconds).
const QString kStamper = "exec perl -MTime::HiRes=time -ne 'BEGIN { STDOUT->autoflush(1); print STDERR \"RE\", \"ADY\\n\" } "
                         "printf \"<%s %.1f>\\n\", $1, time * 1000 if /([A-Z]{2}-[AB])/'";

// The three ways to pause between two sends; tag names the markers "<tag>-A", "<tag>-B".
const struct {
    const char *name;
    QString typed;
    QByteArray tag;
} kWays[] = {
    {"VBScript Host.Pause in a script file", ":@lab.Lab(\"VB\")", "VB"},
    {"JScript Host.Pause in the post-processing script", ":!pauseRun(\"JS\")", "JS"},
    {"a sleep between the commands of a line", "SL-A|:s:800|SL-B", "SL"},
};

enum class Link { RawTcp, Telnet, Udp, TcpServer, Serial, Modem, Ssh, Rlogin, Rsh, Rexec };

} // namespace

class PauseFixture : public LineEndsFixture
{
protected:
    PauseFixture() { realTimers = true; }
    static void TearDownTestSuite() { stopServers(); }
    void SetUp() override
    {
        LineEndsFixture::SetUp();
        objPreferences.ScriptsDirectory = dir.path();
        hostkeys::writeFile(path("lab.vbs"), kLabScript);
        hostkeys::writeFile(path("pausing.js"), kPostProcessing);
    }
    void TearDown() override
    {
        LineEndsFixture::TearDown();
        // The far ends made on the peers' thread go there, before it does.
        peerThread.run([&] {
            line.reset();
            modem.reset();
        });
        resetDocumentRegistry();
        documentServices() = DocumentServices();
        transports::SerialPortMap::setMappings({});
        SerialControl::setInstalledModems({});
        objPreferences.ScriptsDirectory.clear();
    }

    // A window (a new one unless given) whose command line takes internal commands and
    // several commands at once, with the post-processing script above.
    frmSession *pausingWindow(const std::function<void(clsSession &)> &edit, frmSession *given = nullptr)
    {
        frmSession *w = openWindow(
            [&](clsSession &s) {
                s.bInternalCommandsEnabled = true;
                s.bMultiCommandEnabled = true;
                s.sCommandDelimiter = "|";
                s.bPostProcessing = true;
                s.sPostProcessingLanguage = "JScript";
                s.sPostProcessingScript = "pausing.js";
                s.TerminalAutoRows = false;
                s.TerminalAutoCols = false;
                edit(s);
            },
            given);
        w->ApplySessionToWindow(false);
        return w;
    }
    // A window in the document registry, as the shell opens them.
    frmSession *registeredWindow()
    {
        if (DocumentRegistry.Count() == 0) {
            resetDocumentRegistry();
            documentServices().factories.insert(4, [] { return new frmSession; });
            documentServices().mdiArea = &area;
        }
        return dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
    }
    // A raw TCP window (a registered one when asked) connected to receiver.
    frmSession *tcpWindow(int method, StampedReceiver &receiver, bool registered = false)
    {
        frmSession *w = pausingWindow(
            [&](clsSession &s) {
                s.ConnectionMethod = method;
                s.lPort = receiver.port();
            },
            registered ? registeredWindow() : nullptr);
        EXPECT_EQ(w->CONNECTION_STATE(1), 1);
        EXPECT_TRUE(waitFor([&] { return part(w).networkClient().state() == NetworkClient::Connected; }));
        return w;
    }

    // On a far host reached through w's shell or command: the stamper runs and is ready.
    static void startStamper(frmSession *w, bool typed)
    {
        if (typed) {
            setPrompt(w);
            ASSERT_FALSE(HasFatalFailure()) << peerLog();
            typeLine(w, kStamper);
        }
        ASSERT_TRUE(waitUntil(w, "READY")) << peerLog();
    }
    // When the stamper read marker; negative while it has not.
    static double stampOf(frmSession *w, const QByteArray &marker)
    {
        const QRegularExpression stamp("<" + QRegularExpression::escape(QString::fromLatin1(marker)) + " ([0-9.]+)>");
        const QRegularExpressionMatch m = stamp.match(QString::fromLatin1(receivedJoined(w)));
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }

    // Each way in turn through w's command box: the second marker reaches the far end the
    // pause after the first (less slack). arrivalOf answers when a marker reached it
    // (negative: not yet).
    static void expectPausesKept(frmSession *w, const std::function<double(const QByteArray &)> &arrivalOf,
                                 const std::function<std::string()> &farEnd, double slack)
    {
        for (const auto &way : kWays) {
            SCOPED_TRACE(way.name);
            typeLine(w, way.typed);
            const QByteArray first = way.tag + "-A", second = way.tag + "-B";
            ASSERT_TRUE(waitFor([&] { return arrivalOf(second) >= 0; }, 30000)) << farEnd();
            ASSERT_GE(arrivalOf(first), 0) << farEnd();
            EXPECT_GE(arrivalOf(second) - arrivalOf(first), kPauseMs - slack) << farEnd();
        }
    }

    StampedReceiver receiver;
    peers::SocatPtyPair cable;
    peers::PeerThread peerThread;
    std::unique_ptr<peers::PacedLine> line;   // made and used on the peers' thread
    std::unique_ptr<peers::TestModem> modem;  // the same
};

class PausesOnEveryLink : public PauseFixture, public ::testing::WithParamInterface<Link>
{
};

// Every link keeps a script's pause and a command line's sleep at the far end: raw TCP, Telnet
// and UDP to a stamping listener, the TCP server to a stamping client, a serial line at 115200
// baud's pace and a modem call, each to a stamping far end, and SSH, rlogin, rsh and rexec to a
// stamper on the far host.
TEST_P(PausesOnEveryLink, TheFarEndGetsThePause)
{
    QString error;
    frmSession *w = nullptr;
    std::function<double(const QByteArray &)> arrivalOf = [&](const QByteArray &m) { return receiver.arrivalOf(m); };
    std::function<std::string()> farEnd = [&] { return "the far end got: " + receiver.bytes().toStdString(); };
    double slack = 0;
    const auto stamped = [&] {
        arrivalOf = [&](const QByteArray &m) { return stampOf(w, m); };
        farEnd = [&] { return "the window got: " + receivedJoined(w).toStdString(); };
        slack = kStampedBehindPtys;
    };
    switch (GetParam()) {
    case Link::RawTcp:
    case Link::Telnet:
        ASSERT_TRUE(receiver.listenTcp(&error)) << error.toStdString();
        w = tcpWindow(GetParam() == Link::RawTcp ? 8 : 0, receiver);
        break;
    case Link::Udp:
        ASSERT_TRUE(receiver.bindUdp(&error)) << error.toStdString();
        w = pausingWindow([&](clsSession &s) {
            s.ConnectionMethod = 15;
            s.UDPLocalAddress = "127.0.0.1";
            s.UDPLocalPort = 0;
            s.UDPRemoteAddress = "127.0.0.1";
            s.UDPRemotePort = receiver.port();
        });
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        break;
    case Link::TcpServer: {
        const quint16 port = peers::freeLoopbackPort();
        w = pausingWindow([&](clsSession &s) {
            s.ConnectionMethod = 16;
            s.TCPLocalAddress = "127.0.0.1";
            s.TCPLocalPort = port;
        });
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        ASSERT_TRUE(receiver.connectTcp(port, &error)) << error.toStdString();
        ASSERT_TRUE(waitFor([&] { return part(w).TCPServerSocketState() == 4; }));
        break;
    }
    case Link::Serial: {
        ASSERT_TRUE(cable.start(&error)) << error.toStdString();
        ASSERT_TRUE(receiver.readTty(cable.endB(), &error)) << error.toStdString();
        bool opened = false;
        peerThread.run([&] {
            line = std::make_unique<peers::PacedLine>();
            opened = line->open(cable.endA(), 11520, &error);
        });
        ASSERT_TRUE(opened) << error.toStdString();
        transports::SerialPortMap::setMappings({{kSerialPort, line->device()}});
        w = pausingWindow([&](clsSession &s) {
            s.ConnectionMethod = 1;
            s.ComPort = kSerialPort;
            s.ComBaud = 115200;
            s.ComParity = 0;
            s.ComDataBits = 8;
            s.ComStopBits = 1;
        });
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        slack = kStampedBehindPtys;
        break;
    }
    case Link::Modem: {
        ASSERT_TRUE(cable.start(&error)) << error.toStdString();
        bool opened = false;
        peerThread.run([&] {
            modem = std::make_unique<peers::TestModem>();
            opened = modem->open(cable.endB(), &error);
            modem->setDialResult("5550100", "CONNECT 57600");
        });
        ASSERT_TRUE(opened) << error.toStdString();
        SerialControl::setInstalledModems({{"Test Modem", cable.endA(), QString(), 57600}});
        w = pausingWindow([&](clsSession &s) {
            s.ConnectionMethod = 14;
            s.modemIndex = 0;
            s.ModemTelephoneNumber = "5550100";
        });
        QSignalSpy events(&part(w).COM(), &SerialControl::modemEvent);
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        ASSERT_TRUE(waitFor([&] {
            for (const QList<QVariant> &e : events)
                if (e.at(0).toInt() == SerialControl::ModemConnected)
                    return true;
            return false;
        }, 15000));
        // What the modem heard, with its own stamps, taken on its thread.
        const auto heard = [&] {
            QList<StampedReceiver::Arrival> all;
            peerThread.run([&] {
                for (const peers::TestModem::Heard &h : modem->heard())
                    all.append({double(h.atMs), h.bytes});
            });
            return all;
        };
        arrivalOf = [=](const QByteArray &m) { return StampedReceiver::arrivalOf(heard(), m); };
        farEnd = [=] {
            QByteArray all;
            for (const StampedReceiver::Arrival &a : heard())
                all += a.bytes;
            return "the modem heard: " + all.toStdString();
        };
        slack = kStampedBehindPtys;
        break;
    }
    case Link::Ssh: {
        const QString started = startServers();
        ASSERT_TRUE(started.isEmpty()) << started.toStdString();
        w = pausingWindow([&](clsSession &s) {
            s.ConnectionMethod = 10;
            s.lPort = sshd->port();
            s.SSHAuthenticationMethod = lmPasswordAtConnection;
            s.sUsername = peers::TestAccount::name();
            s.sPassword = peers::TestAccount::password();
        });
        ASSERT_EQ(connectThisTime(w), 0);
        ASSERT_NO_FATAL_FAILURE(startStamper(w, true));
        stamped();
        break;
    }
    case Link::Rlogin:
    case Link::Rsh:
    case Link::Rexec: {
        const QString started = startServersAndRServices();
        ASSERT_TRUE(started.isEmpty()) << started.toStdString();
        const Link link = GetParam();
        w = pausingWindow([&](clsSession &s) {
            s.ConnectionMethod = link == Link::Rlogin ? 4 : link == Link::Rsh ? 3 : 2;
            s.lPort = rservices->port(link == Link::Rlogin ? "login" : link == Link::Rsh ? "shell" : "exec");
            s.SSHAuthenticationMethod = lmPasswordAtConnection;
            s.sUsername = link == Link::Rexec ? peers::RexecAccount::name() : peers::TestAccount::name();
            s.sPassword = link == Link::Rexec ? peers::RexecAccount::password() : QString();
            if (link != Link::Rlogin)
                s.sLogonCommand = kStamper;
        });
        ASSERT_EQ(w->CONNECTION_STATE(1), 1) << peerLog();
        ASSERT_NO_FATAL_FAILURE(startStamper(w, link == Link::Rlogin));
        stamped();
        break;
    }
    }
    ASSERT_FALSE(HasFatalFailure());
    expectPausesKept(w, arrivalOf, farEnd, slack);
    w->CONNECTION_STATE(0);
}

static std::string linkName(const ::testing::TestParamInfo<Link> &info)
{
    static const char *const names[] = {"RawTcp", "Telnet", "Udp",    "TcpServer", "Serial",
                                        "Modem",  "Ssh",    "Rlogin", "Rsh",       "Rexec"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Links, PausesOnEveryLink,
                         ::testing::Values(Link::RawTcp, Link::Telnet, Link::Udp, Link::TcpServer, Link::Serial,
                                           Link::Modem, Link::Ssh, Link::Rlogin, Link::Rsh, Link::Rexec),
                         linkName);

// With broadcast on, the commands of a line go to every window and the sleep between them
// holds the whole program: each window's far end gets the first, then the pause.
TEST_F(PauseFixture, ASleepKeepsABroadcastApartInEveryWindow)
{
    StampedReceiver other;
    QString error;
    ASSERT_TRUE(receiver.listenTcp(&error)) << error.toStdString();
    ASSERT_TRUE(other.listenTcp(&error)) << error.toStdString();
    frmSession *typing = tcpWindow(8, receiver, true);
    tcpWindow(8, other, true);
    ASSERT_FALSE(HasFatalFailure());
    typing->BROADCAST_COMMANDS(1);
    typeLine(typing, "BC-A|:s:800|BC-B");
    for (StampedReceiver *far : {&receiver, &other}) {
        ASSERT_TRUE(waitFor([&] { return far->arrivalOf("BC-B") >= 0; }, 30000)) << far->bytes().toStdString();
        EXPECT_GE(far->arrivalOf("BC-B") - far->arrivalOf("BC-A"), kPauseMs) << far->bytes().toStdString();
    }
    typing->BROADCAST_COMMANDS(0);
}
