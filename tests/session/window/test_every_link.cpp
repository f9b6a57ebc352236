#include "ScriptedLinkFixture.h"

#include "model/ConnectionMethods.h"
#include "platform/terminal/TerminalViewControl.h"

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

namespace {

// A whole session window whose link is a scripted one, for each connection method in turn.
class EveryLinkTest : public ScriptedLinkFixture
{
protected:
    TerminalViewControl *view() const { return w->widgets().TelnetDLX; }
};

// The host asks the terminal (status, cursor position, device attributes) and the user types
// between the questions: each answer reaches the link once, before the key typed after it.
TEST_F(EveryLinkTest, TheTerminalAnswersTheHostOnEveryLink)
{
    view()->setEmulation(TerminalEmulation::VT100);
    for (const ConnectionMethodRow &row : kConnectionMethods) {
        SCOPED_TRACE(row.text);
        FakeLink &link = connectThrough(row.code);
        ASSERT_EQ(w->state().cnConnectionState, 1);
        w->DirectTerminalMode();
        // rexec and rsh servers answer with a status byte before any text.
        if (w->state().bDropFirstChar)
            link.arrive(QByteArray(1, '\0'));
        link.arrive("\x1b[5n");
        QTest::keyClick(view(), Qt::Key_A);
        link.arrive("\r\nxy\x1b[6n");
        QTest::keyClick(view(), Qt::Key_B);
        link.arrive("\x1b[c");
        // The last answer goes out on the view's own timer, with no key to push it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return link.written.size() >= 19; }, 5000));
        EXPECT_EQ(link.written, QByteArray("\x1b[0na\x1b[2;3Rb\x1b[?1;2c"));
        w->CONNECTION_STATE(0);
        w->CLEAR_DATA();
        view()->clear();
    }
}

// A line of several commands: a stream link takes the commands in one write, a datagram
// link sends each command as a datagram of its own (a real UDP peer on loopback reads them).
TEST_F(EveryLinkTest, EachCommandIsADatagramOfItsOwnOnUdp)
{
    session->bMultiCommandEnabled = true;
    session->sCommandDelimiter = "|";

    FakeLink &serial = connectThrough(cmRS232);
    w->SendData("a|b|c");
    EXPECT_EQ(serial.written, "a\r\nb\r\nc\r\n");
    w->CONNECTION_STATE(0);

    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));
    session->ConnectionMethod = cmRawUdp;
    session->UDPLocalAddress = "127.0.0.1";
    session->UDPLocalPort = 0;
    session->UDPRemoteAddress = "127.0.0.1";
    session->UDPRemotePort = peer.localPort();
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    w->SendData("a|b|c");
    QList<QByteArray> datagrams;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        while (peer.hasPendingDatagrams())
            datagrams.append(peer.receiveDatagram().data());
        return datagrams.size() >= 3;
    }, 5000));
    EXPECT_EQ(datagrams, QList<QByteArray>({"a\r\n", "b\r\n", "c\r\n"}));
}

} // namespace
