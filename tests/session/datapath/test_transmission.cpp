#include "SendFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentWindowArray.h"
#include "platform/automation/Conversions.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/ServiceClient.h"
#include "platform/transports/TcpListener.h"
#include "platform/transports/UdpSocket.h"
#include "session/connection/SessionLink.h"
#include "session/datapath/cScriptingHostQueue.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/platform/transports/serial/FakeSerialLines.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QUdpSocket>

#include <poll.h>
#include <unistd.h>

class TransmissionTest : public SendFixture
{
protected:
    // Ticks the pacing timer at the interval it runs with; what reached the peer.
    QByteArray tickPacer(int interval)
    {
        EXPECT_EQ(w->state().TransmissionTimer->Interval(), interval);
        EXPECT_TRUE(timers->tick(interval)) << interval;
        return sent();
    }
    QString counter() const { return w->widgets().lblBuffering->text(); }
};

// Character mode: one character a tick, the line delay after a CR; the counter counts down
// and shows "-" at the tick after the last character.
TEST_F(TransmissionTest, CharacterPacing)
{
    pace(10, 500);
    w->SendRawData("ab\rcd");
    EXPECT_EQ(sent(), "") << "nothing before the first tick";
    EXPECT_TRUE(transmission().textWaiting());
    const struct {
        int interval;
        QByteArray wire;
        QString left;
    } steps[] = {{1, "a", "4"}, {10, "b", "3"}, {10, "\r", "2"}, {500, "c", "1"}, {10, "d", "0"}, {10, "", "-"}};
    for (const auto &step : steps) {
        EXPECT_EQ(tickPacer(step.interval), step.wire) << step.interval;
        EXPECT_EQ(counter(), step.left);
    }
    EXPECT_FALSE(w->state().TransmissionTimer->Enabled());
    EXPECT_FALSE(transmission().textWaiting());
}

// Line mode: up to and including each CR; an LF after a CR starts the next chunk.
TEST_F(TransmissionTest, LinePacing)
{
    pace(0, 500);
    w->SendRawData("a\r\nb\r\n");
    EXPECT_EQ(tickPacer(1), "a\r");
    EXPECT_EQ(tickPacer(500), "\nb\r");
    EXPECT_EQ(tickPacer(500), "\n");
    EXPECT_FALSE(w->state().TransmissionTimer->Enabled());

    // More text while it drips lengthens the backlog; both delays 0 write at once.
    w->SendRawData("x\ry\r");
    w->SendRawData("z");
    EXPECT_EQ(tickPacer(1), "x\r");
    EXPECT_EQ(tickPacer(500), "y\r");
    EXPECT_EQ(tickPacer(500), "z");
    pace(0, 0);
    w->SendRawData("direct");
    EXPECT_EQ(sent(), "direct");
    // No timer, no pacing.
    pace(10, 10);
    w->stateForWrite().TransmissionTimer.reset();
    w->SendRawData("unpaced");
    EXPECT_EQ(sent(), "unpaced");
}

// A click on the counter and a disconnect drop what waits.
TEST_F(TransmissionTest, BacklogDropped)
{
    pace(10, 0);
    w->SendRawData("abcdef");
    EXPECT_EQ(tickPacer(1), "a");
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w->widgets().lblBuffering, &click);
    EXPECT_FALSE(w->state().TransmissionTimer->Enabled());
    EXPECT_EQ(transmission().backlogSize(), 0);
    EXPECT_FALSE(timers->tick(10));
    EXPECT_EQ(sent(), "");

    w->SendRawData("ghij");
    EXPECT_EQ(transmission().backlogSize(), 4);
    w->CONNECTION_STATE(0);
    EXPECT_EQ(transmission().backlogSize(), 0);
    EXPECT_FALSE(w->state().TransmissionTimer->Enabled());
}

// Raw text, control codes and the repeat of the last command, processed or raw.
TEST_F(TransmissionTest, RawSendsAndRepeats)
{
    objPreferences.VariableManagerEnabled = true;
    session().bVariableReplacementEnabled = true;
    int value = 1;
    sessionWindowServices().VariableManagerGetVariableCount = [] { return 1; };
    sessionWindowServices().VariableManagerProcessString = [&](QString &t) {
        t.replace("[N]", QString::number(value++));
        return true;
    };
    session().bLocalEcho = true;
    w->SendRawData("r[N]");
    EXPECT_EQ(sent(), "r[N]");
    EXPECT_TRUE(w->RT()->text().contains("r[N]"));
    w->ResendLastCommand();
    EXPECT_EQ(sent(), "r[N]");
    w->SendData("p[N]");
    EXPECT_EQ(sent(), "p1\r\n");
    w->ResendLastCommand();
    EXPECT_EQ(sent(), "p2\r\n");
    w->SendControlCode(31);
    EXPECT_EQ(sent(), "\x1f");
    w->SendControlCode(0);
    EXPECT_EQ(sent(), QByteArray(1, '\0'));
    objPreferences.VariableManagerEnabled = false;
}

// The script queue: each item's delay before it, 50 ms for a later item without one, an
// empty item skipped, held while a pause runs.
TEST_F(TransmissionTest, SendQueueTicks)
{
    auto queueRef = automation::makeObject<cScriptingHostQueue>();
    auto &queue = static_cast<cScriptingHostQueue &>(*queueRef);
    queue.Add("a", 0);
    queue.Add("", 30);
    queue.Add("b", 2000);
    queue.Add("c", -5);
    w->stateForWrite().objSendQueue = queueRef;
    clsTimer &timer = *w->state().tmrSendQueue;
    timer.setInterval(0);
    timer.setEnabled(true);

    ASSERT_TRUE(timers->tick(0));
    EXPECT_EQ(sent(), "a\r\n");
    EXPECT_EQ(timer.Interval(), 30);
    ASSERT_TRUE(timers->tick(30));
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(queue.Count(), 2);
    EXPECT_EQ(timer.Interval(), 2000);
    ASSERT_TRUE(timers->tick(2000));
    EXPECT_EQ(sent(), "b\r\n");
    EXPECT_EQ(timer.Interval(), 50);

    w->timers().tmrPauseCommands.setEnabled(true);
    ASSERT_TRUE(timers->tick(50));
    EXPECT_EQ(queue.Count(), 1) << "held while a pause runs";
    EXPECT_TRUE(timer.Enabled());
    w->timers().tmrPauseCommands.setEnabled(false);
    ASSERT_TRUE(timers->tick(50));
    EXPECT_EQ(sent(), "c\r\n");
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(queue.Count(), 0);

    // A tick without a queue reports it.
    w->stateForWrite().objSendQueue = automation::ObjectRef();
    timer.setEnabled(true);
    ASSERT_TRUE(timers->tick(50));
    EXPECT_EQ(prompts.lastMessage().text, "Send Queue Timer Error: Object variable not set");
}

// Broadcast: processed in the sending window, then to every open window, each ending the line
// with its own terminator (none while its terminator is off) and echoing it by its own
// setting; a quoted command goes to every window byte for byte. The sending window's repeat
// processes its line again and broadcasts it the same way. Shift+Enter forces the broadcast
// for one command.
TEST_F(TransmissionTest, BroadcastReachesEveryWindow)
{
    resetDocumentRegistry();
    documentServices().factories.insert(4, [] { return new frmSession; });
    documentServices().mdiArea = &area;
    peers::RecordingPeer other;
    QString error;
    ASSERT_TRUE(other.start(&error));
    auto registered = [&](peers::RecordingPeer &recorder) {
        auto *window = dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
        SessionRef s = SessionRef::create();
        s->ConnectionMethod = 8;
        s->sHost = "127.0.0.1";
        s->lPort = recorder.port();
        s->bLocalEcho = true;
        window->objSession = s;
        EXPECT_EQ(window->CONNECTION_STATE(1), 1);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window->connection().networkClient().state() == NetworkClient::Connected; }, 5000));
        window->stateForWrite().TerminatingCharacter = "\r\n";
        return window;
    };
    peers::RecordingPeer first;
    ASSERT_TRUE(first.start(&error));
    frmSession *a = registered(first);
    frmSession *b = registered(other);
    b->stateForWrite().TerminatingCharacter = "\n";
    objPreferences.VariableManagerEnabled = true;
    a->objSession->bVariableReplacementEnabled = true;
    int calls = 0;
    sessionWindowServices().VariableManagerGetVariableCount = [] { return 1; };
    sessionWindowServices().VariableManagerProcessString = [&](QString &t) {
        ++calls;
        t.replace("[V]", "value");
        return true;
    };

    a->stateForWrite().bBroadcast = true;
    a->SendData("[V]");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sentBefore(first, a), "value\r\n");
    EXPECT_EQ(sentBefore(other, b), "value\n");
    EXPECT_EQ(a->RT()->text().count("value"), 2) << a->RT()->text().toStdString();
    EXPECT_EQ(b->RT()->text().count("value"), 1);
    a->ResendLastCommand();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(sentBefore(first, a), "value\r\n");
    EXPECT_EQ(sentBefore(other, b), "value\n");

    b->objSession->TerminatingCharEnabled = false;
    a->SendData("bare");
    EXPECT_EQ(sentBefore(first, a), "bare\r\n");
    EXPECT_EQ(sentBefore(other, b), "bare");
    a->objSession->bAdvancedSendCommandsEnabled = true;
    a->SendData("\"65,13,10\"");
    EXPECT_EQ(sentBefore(first, a), "A\r\n");
    EXPECT_EQ(sentBefore(other, b), "A\r\n");
    b->objSession->TerminatingCharEnabled = true;

    a->stateForWrite().bBroadcast = false;
    a->cbCMD()->setEditText("forced");
    a->cbCMD()->setFocus();
    QTest::keyClick(a->cbCMD(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(sentBefore(first, a), "forced\r\n");
    EXPECT_EQ(sentBefore(other, b), "forced\n");
    a->cbCMD()->setEditText("alone");
    QTest::keyClick(a->cbCMD(), Qt::Key_Return);
    EXPECT_EQ(sentBefore(first, a), "alone\r\n");
    EXPECT_EQ(sentBefore(other, b), "");

    objPreferences.VariableManagerEnabled = false;
    for (frmSession *window : {a, b})
        delete window->subWindow();
    resetDocumentRegistry();
    documentServices() = DocumentServices();
}

// One write of each transport class reaches its peer.
TEST_F(TransmissionTest, EveryTransportWrites)
{
    QString error;
    // Telnet and the echo service client to the recorder: the text, after the options.
    for (int method : {0, 5}) {
        frmSession *window = openWindow([&](clsSession &s) {
            s.ConnectionMethod = method;
            s.lPort = peer.port();
        });
        const int before = peer.clients();
        ASSERT_EQ(window->CONNECTION_STATE(1), 1) << method;
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.clients() > before; }, 5000)) << method;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return method == 0 ? window->connection().networkClient().state() == NetworkClient::Connected
                                   : window->connection().TELNET().state() == transports::ServiceClient::Connected;
            },
            5000));
        window->SendRawData("written " + QString::number(method));
        const QByteArray got = sentBefore(peer, window);
        EXPECT_TRUE(got.endsWith("written " + QByteArray::number(method))) << method << ": " << got.toStdString();
        window->CONNECTION_STATE(0);
    }

    // UDP: one datagram to the remote end set at the connect.
    QUdpSocket far;
    ASSERT_TRUE(far.bind(QHostAddress::LocalHost, 0));
    frmSession *udp = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 15;
        s.UDPLocalAddress = " * ";
        s.UDPLocalPort = 0;
        s.UDPRemoteAddress = "127.0.0.1";
        s.UDPRemotePort = far.localPort();
    });
    ASSERT_EQ(udp->CONNECTION_STATE(1), 1);
    udp->SendRawData("datagram");
    ASSERT_TRUE(QTest::qWaitFor([&] { return far.hasPendingDatagrams(); }, 5000));
    QByteArray datagram(int(far.pendingDatagramSize()), '\0');
    far.readDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(datagram, "datagram");
    udp->CONNECTION_STATE(0);

    // The TCP server drops text until a client is connected.
    const quint16 port = peers::freeLoopbackPort();
    frmSession *server = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 16;
        s.TCPLocalAddress = "127.0.0.1";
        s.TCPLocalPort = port;
    });
    ASSERT_EQ(server->CONNECTION_STATE(1), 1);
    server->SendRawData("lost ");
    const QString out = dir.path() + "/client.out";
    peers::PeerProcess client;
    ASSERT_TRUE(client.start("socat", {"-u", QString("TCP:127.0.0.1:%1").arg(port), "OPEN:" + out + ",creat"},
                             out + ".log", &error))
        << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->connection().TCPServerSocketState() == 4; }, 5000));
    server->SendRawData("kept");
    auto fileBytes = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes() == "kept"; }, 5000)) << fileBytes().toStdString();
    server->CONNECTION_STATE(0);
}

// Serial: the port written to and its break held for the asked time; no break elsewhere.
TEST_F(TransmissionTest, SerialWriteAndBreak)
{
    peers::SocatPtyPair pair;
    QString error;
    ASSERT_TRUE(pair.start(&error)) << error.toStdString();
    FakeSerialLines::State lines;
    frmSession *serial = serialWindow(pair, 7, {}, std::make_unique<FakeSerialLines>(&lines));
    ASSERT_NE(serial, nullptr);
    const int far = peers::openRawTty(pair.endB());
    ASSERT_GE(far, 0);
    peers::flushTty(far);
    QList<int> breaks;
    QByteArray beforeBreak; // what the far end had got when the break came on
    serial->transmission().setSleeper([&](int ms) {
        breaks.append(ms);
        EXPECT_EQ(lines.calls.filter("break").last(), "break=1") << "the break is on while the sleeper holds";
        // No event runs here, as in the program's own sleep: the bytes are on the line or
        // never come.
        for (QDeadlineTimer bound(5000); !beforeBreak.endsWith("before") && !bound.hasExpired();) {
            pollfd p {far, POLLIN, 0};
            if (::poll(&p, 1, int(bound.remainingTime())) <= 0)
                continue;
            char buffer[256];
            if (const ssize_t n = ::read(far, buffer, sizeof buffer); n > 0)
                beforeBreak.append(buffer, n);
        }
    });

    serial->SendRawData(QString::fromLatin1("\x00\xff serial", 9));
    const QByteArray got = readUntil(far, 'l');
    EXPECT_EQ(got, QByteArray("\x00\xff serial", 9));

    lines.calls.clear();
    serial->SendRawData("before");
    serial->BreakSignal(150);
    EXPECT_EQ(breaks, QList<int>{150});
    EXPECT_EQ(beforeBreak, "before") << "what was sent goes before the break";
    EXPECT_EQ(lines.calls.filter("break"), QStringList({"break=1", "break=0"}));
    beforeBreak = "before";
    serial->BreakSignal();
    EXPECT_EQ(breaks, QList<int>({150, 150}));

    w->BreakSignal(150);
    EXPECT_TRUE(slept.isEmpty()) << "no break on a network session";
    ::close(far);
    serial->connection().COM().setPortOpen(false);
}
