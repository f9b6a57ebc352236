/*
 * Checks the test peers themselves, so that a failure elsewhere can be told from a broken peer.
 * Each test starts a real process or account, talks to it over a pty or a loopback socket, and
 * compares what comes back. Reads loop until enough has arrived or a time limit passes, because a
 * reply may come in pieces. Two tests also keep the peer's pid beyond its scope, to see that its
 * destructor ended the process.
 */
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <csignal>
#include <poll.h>
#include <unistd.h>

using namespace peers;

namespace {

// Polls in steps of 50 ms, so the time limit is noticed even when nothing arrives. A timeout
// returns the bytes got so far, and a last read may bring more than count; comparing the result
// with the expected bytes catches both.
QByteArray readExactly(int fd, int count, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs) {
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, int(n));
        }
    }
    return got;
}

} // namespace

TEST(SocatPtyPairPeer, EveryByteValueCrossesBothWaysAndTheProcessEnds)
{
    QString error;
    // Declared outside the block because the pair, and its process object, are gone when the pid
    // is checked.
    pid_t pid = -1;
    {
        SocatPtyPair pair;
        ASSERT_TRUE(pair.start(&error)) << error.toStdString();
        pid = pair.process().pid();
        const int a = openRawTty(pair.endA());
        const int b = openRawTty(pair.endB());
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        flushTty(a);
        flushTty(b);

        // All 256 values include NUL, CR, LF and the flow control characters, which a terminal not
        // in raw mode could change or swallow.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        ASSERT_EQ(::write(a, all.constData(), all.size()), all.size());
        EXPECT_EQ(readExactly(b, all.size(), 5000), all);
        ASSERT_EQ(::write(b, "reply", 5), 5);
        EXPECT_EQ(readExactly(a, 5, 5000), QByteArray("reply"));
        ::close(a);
        ::close(b);
    }
    // Gone and reaped: signal 0 finds no such process.
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST(SshdPeer, AcceptsOnLoopbackAndSendsItsBanner)
{
    QString error;
    pid_t pid = -1;
    {
        SshdPeer sshd;
        ASSERT_TRUE(sshd.start(&error)) << error.toStdString();
        pid = sshd.process().pid();
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, sshd.port());
        ASSERT_TRUE(s.waitForConnected(5000));
        QByteArray banner;
        QElapsedTimer clock;
        clock.start();
        // The banner is complete at its line feed; until then each round adds what has arrived.
        while (!banner.contains('\n') && clock.elapsed() < 5000) {
            s.waitForReadyRead(200);
            banner += s.readAll();
        }
        EXPECT_TRUE(banner.startsWith("SSH-2.0-")) << banner.toStdString();
    }
    // The process must also have been waited for: a zombie still accepts signal 0, and kill()
    // would return 0.
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST(PeerProcess, ReportsAPeerThatExitsAtOnceWithItsLog)
{
    QTemporaryDir dir;
    PeerProcess p;
    QString error;
    // Starting succeeds because the shell does run; its early exit is left for waitForPort() to
    // report, with the exit status and the log text in the error.
    ASSERT_TRUE(p.start("sh", {"-c", "echo no such service >&2; exit 3"}, dir.path() + "/log",
                        &error));
    EXPECT_FALSE(p.waitForPort(freeLoopbackPort(), 3000, &error));
    EXPECT_TRUE(error.contains("exited with 3")) << error.toStdString();
    EXPECT_TRUE(error.contains("no such service")) << error.toStdString();
}

TEST(XinetdPeer, ServesEchoOnItsOwnPort)
{
    XinetdPeer xinetd;
    xinetd.add(XinetdPeer::internalService("echo", false));
    QString error;
    ASSERT_TRUE(xinetd.start(&error)) << error.toStdString();
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, xinetd.port("echo-tcp"));
    ASSERT_TRUE(s.waitForConnected(5000));
    // The length is given because the data starts with a NUL, where a plain C string would end.
    // The 9 bytes are NUL, 0xff, a space, "line", CR and LF.
    const QByteArray sent("\x00\xff line\r\n", 9);
    s.write(sent);
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < sent.size() && clock.elapsed() < 5000) {
        s.waitForReadyRead(200);
        got += s.readAll();
    }
    EXPECT_EQ(got, sent);
}

// A port taken by another process before xinetd binds it: xinetd drops that service and
// keeps running while the other process answers on the port. The peer starts again on
// ports of its own, and the service answers where port() says.
TEST(XinetdPeer, MovesAServiceWhosePortWasTaken)
{
    // This server keeps listening for the whole test, so the port stays taken on every attempt.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    XinetdPeer xinetd;
    XinetdPeer::Service echo = XinetdPeer::internalService("echo", false);
    // A port that is not 0 is kept for the first attempt, which makes the collision certain
    // instead of a matter of luck.
    echo.port = other.serverPort();
    xinetd.add(echo);
    QString error;
    ASSERT_TRUE(xinetd.start(&error)) << error.toStdString();
    ASSERT_NE(xinetd.port("echo-tcp"), other.serverPort());
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, xinetd.port("echo-tcp"));
    ASSERT_TRUE(s.waitForConnected(5000));
    s.write("ping\n");
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    // The reply is complete at 5 bytes, "ping" and its line feed.
    while (got.size() < 5 && clock.elapsed() < 10000) {
        s.waitForReadyRead(200);
        got += s.readAll();
    }
    EXPECT_EQ(got, "ping\n");
    EXPECT_FALSE(other.hasPendingConnections());
}

TEST(TestAccount, ExistsWithItsRhosts)
{
    QString error;
    ASSERT_TRUE(TestAccount::ensure(&error)) << error.toStdString();
    // The second call finds the account already made and must succeed as well, since test
    // processes share it.
    ASSERT_TRUE(TestAccount::ensure(&error)) << error.toStdString(); // idempotent
    QFile rhosts(TestAccount::home() + "/.rhosts");
    ASSERT_TRUE(rhosts.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rhosts.readAll().contains("127.0.0.1 root"));
}
