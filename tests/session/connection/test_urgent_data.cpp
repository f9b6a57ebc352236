// Urgent data from a network peer, as telnetd sends it when the user interrupts: the IAC of
// its "IAC DM" goes out of band. The session reads it in the stream, where the Telnet layer
// takes the pair out; raw TCP keeps every byte.
#include "ReceiveFixture.h"

#include "platform/transports/TelnetCodec.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class UrgentDataTest : public ReceiveFixture
{};

TEST_F(UrgentDataTest, TheDataMarkLeavesNoByteInTheViewOrTheRawLog)
{
    const struct {
        const char *name;
        int method;
        QByteArray expected;
    } cases[] = {
        {"Telnet", 0, "before^Cafter"},
        {"raw TCP", 8, "before^C\xff\xf2" "after"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The peer: a line, the interrupt's echo, then the data mark with its IAC urgent,
        // more text, and silence with the connection open.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            const int fd = int(server.nextPendingConnection()->socketDescriptor());
            ::send(fd, "before^C", 8, 0);
            ::send(fd, "\xff", 1, MSG_OOB);
            ::send(fd, "\xf2" "after", 6, 0);
        });
        const QString log = path(QStringLiteral("raw-%1.log").arg(c.method));
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = c.method;
            s.lPort = server.serverPort();
            s.LOGRaw = true;
            s.LOGHeader = false;
            s.LOGFooter = false;
        });
        ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, log));
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        ASSERT_TRUE(waitFor([&] { return shown(w).contains("after") && fileBytes(log).contains("after"); }, 15000))
            << shown(w).toStdString();
        EXPECT_TRUE(shown(w).endsWith(c.expected)) << shown(w).toStdString();
        EXPECT_EQ(fileBytes(log), c.expected);
        w->CONNECTION_STATE(0);
        delete w->subWindow();
    }
}

// The system ends a read at the urgent byte: the pair may come split across reads.
TEST(UrgentDataCodec, TheDataMarkIsNoDataInPiecesOfAnySize)
{
    const QByteArray wire = "ab\xff\xf2" "cd";
    for (qsizetype piece = 1; piece <= wire.size(); ++piece) {
        TelnetCodec codec(1, 1, "xterm", 80, 24);
        QByteArray data;
        for (qsizetype at = 0; at < wire.size(); at += piece)
            codec.receive(wire.mid(at, piece), &data);
        EXPECT_EQ(data, "abcd") << piece;
    }
}
