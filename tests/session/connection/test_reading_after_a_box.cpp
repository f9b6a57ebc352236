// A box that opens while received data is handled (a script's MsgBox in Host_Receive, the
// post-processing error box) holds the reading up only while it is open. On every kind of
// link a real far end talks on while the box is up: a head that asks for the box, then a
// body as fast as the line takes it, then, after a pause, a last line. Once the box has
// been answered the session's raw log holds all of it, in order, the last line too.
#include "ConnectionFixture.h"
#include "HeldBox.h"
#include "HostKeyFixture.h"

#include "model/ConnectionMethods.h"
#include "model/LogonMethods.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "platform/transports/UdpSocket.h"
#include "session/connection/clsSSHFingerprintCache.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/RexecAccount.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TalkerPeer.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/TestModem.h"
#include "tests/peers/XinetdPeer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using peers::TalkerPeer;
using transports::SerialControl;
using transports::SerialPortMap;

namespace {

// A bound for every wait: generous, for a loaded machine.
constexpr int kBound = 60000;
constexpr qsizetype kNetworkBody = 1000000;
constexpr qsizetype kSerialBody = 256000;
// More than a serial line without flow control keeps while nothing takes its bytes, whatever
// the session took before the box opened: up to the bound while it was reading (it waits for
// the window, and the device for it), the bound again while the box is open.
constexpr qsizetype kOverflowingBody = 3000000;
constexpr int kLinePort = 61;
constexpr int kPassPort = 62;
constexpr int kDatagram = 1000;

const QByteArray kHead = "hello\nboom\n";
const QByteArray kTail = "the line after the pause\n";

// Numbered lines of 80 bytes, letters in runs that never spell "boom".
QByteArray numberedLines(qsizetype size)
{
    QByteArray out;
    out.reserve(size + 80);
    for (int n = 0; out.size() < size; ++n) {
        QByteArray line = QByteArray::number(n).rightJustified(7, '0') + ' ';
        while (line.size() < 79)
            line += char('a' + (line.size() + n) % 26);
        out += line + '\n';
    }
    out.truncate(size);
    return out;
}

// Host_Receive does what is given once, the first time "boom" comes (across the seam of
// two texts too), and hands every text on as it came.
QByteArray scriptDoing(const char *onBoom)
{
    return QByteArray("Dim tail, shown\r\n"
                      "Function Host_Receive(DATA)\r\n"
                      "  Host_Receive = DATA\r\n"
                      "  If Not shown Then\r\n"
                      "    Dim seen\r\n"
                      "    seen = tail & DATA\r\n"
                      "    tail = Right(seen, 3)\r\n"
                      "    If InStr(seen, \"boom\") > 0 Then\r\n"
                      "      shown = True\r\n"
                      "      ")
           + onBoom + "\r\n    End If\r\n  End If\r\nEnd Function\r\n";
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool fileEndsWith(const QString &path, const QByteArray &end)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < end.size() || !f.seek(f.size() - end.size()))
        return false;
    return f.read(end.size()) == end;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Where two texts first differ, for a failure's message.
QString firstDifference(const QByteArray &got, const QByteArray &want)
{
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return QStringLiteral("%1 bytes logged, %2 sent; the first difference at %3: logged \"%4\", sent \"%5\"")
        .arg(got.size())
        .arg(want.size())
        .arg(at)
        .arg(QString::fromLatin1(got.mid(at, 40).toHex(' ')), QString::fromLatin1(want.mid(at, 40).toHex(' ')));
}

// What talks to the session, and how it reaches it.
enum class Far {
    TcpListener, // socat listens and runs the talker on the session's connection
    TcpClient,   // socat connects to the session's listening port and runs the talker
    Udp,         // the talker sends datagrams
    Telnet,      // telnetd (of xinetd) runs the talker in place of the login
    Ssh,         // sshd runs the talker as the account's forced command
    Rexec,       // in.rexecd runs the talker as the session's command
    Rsh,         // in.rshd runs the talker as the session's command
    SerialLine,  // the talker writes into the far end of a pty pair
    Modem,       // a call through the test modem; the far host talks on the modem's line
    PassPort,    // the talker writes into the pass-through port of a serial session
};

struct Row {
    const char *name;
    Far far;
    int method;
    qsizetype body;
    const char *onBoom = "MsgBox \"boom seen\""; // what Host_Receive does on "boom"
    const char *box = "boom seen";               // a piece of that box's text
};

const Row kRows[] = {
    {"raw TCP client", Far::TcpListener, cmRawTcpClient, kNetworkBody},
    {"TCP server", Far::TcpClient, cmRawTcpServer, kNetworkBody},
    {"TCP server, post-processing error box", Far::TcpClient, cmRawTcpServer, kNetworkBody, "n = 1 / 0",
     "Post Processing Script Error"},
    {"UDP", Far::Udp, cmRawUdp, kNetworkBody},
    {"Telnet", Far::Telnet, cmTelnet, kNetworkBody},
    {"SSH", Far::Ssh, cmSSH2, kNetworkBody},
    {"rexec", Far::Rexec, cmREXEC, kNetworkBody},
    {"rsh", Far::Rsh, cmRSH, kNetworkBody},
    {"serial line", Far::SerialLine, cmRS232, kSerialBody},
    {"modem", Far::Modem, cmModem, kSerialBody},
    {"pass-through port", Far::PassPort, cmRS232, kSerialBody},
    {"serial line, more than it keeps", Far::SerialLine, cmRS232, kOverflowingBody},
};

bool onSerial(Far far)
{
    return far == Far::SerialLine || far == Far::Modem || far == Far::PassPort;
}

QString bodyName(qsizetype size)
{
    return QStringLiteral("body-%1").arg(size);
}

} // namespace

class ReadingAfterABox : public ReceiveFixture
{
protected:
    void SetUp() override
    {
        ReceiveFixture::SetUp();
        objPreferences.ScriptsDirectory = path("Scripts");
        QDir().mkpath(objPreferences.ScriptsDirectory);
    }
    void TearDown() override
    {
        ReceiveFixture::TearDown();
        SerialControl::setInstalledModems({});
        SerialPortMap::setMappings({});
        objPreferences.ScriptsDirectory.clear();
    }
    static void TearDownTestSuite()
    {
        sshd.reset();
        xinetd.reset();
        talker.reset();
    }

    // The last line a second after the body; after three where the body is more than a
    // serial line keeps: the box must have been answered by then, or the line would be
    // dropped as well.
    static TalkerPeer::Speech speech(qsizetype body)
    {
        return {kHead, bodyName(body), kTail, body > SerialControl::MaxWaitingInput ? 3000 : 1000, 20000};
    }

    // The peers the rows share, started once, the first time a row needs them; the reason
    // when one cannot start.
    static QString startTalker()
    {
        if (talker)
            return QString();
        QString error;
        auto made = std::make_unique<TalkerPeer>();
        if (!made->prepare(&error))
            return "talker: " + error;
        for (qsizetype size : {kNetworkBody, kSerialBody, kOverflowingBody})
            if (!made->addBody(bodyName(size), numberedLines(size), &error))
                return "talker: " + error;
        talker = std::move(made);
        return QString();
    }
    static QString startXinetd()
    {
        if (xinetd)
            return QString();
        QString error;
        if (!peers::TestAccount::ensure(&error) || !peers::RexecAccount::ensure(&error))
            return "test accounts: " + error;
        if (!talker->addLauncher("telnet-login", talker->command(speech(kNetworkBody)), &error))
            return "talker: " + error;
        xinetd = std::make_unique<peers::XinetdPeer>();
        xinetd->add(peers::XinetdPeer::externalService("telnet", "/usr/sbin/telnetd",
                                                       {"-h", "-E", talker->path("telnet-login")}));
        xinetd->add(peers::XinetdPeer::externalService("exec", "/usr/sbin/in.rexecd"));
        xinetd->add(peers::XinetdPeer::externalService("shell", "/usr/sbin/in.rshd"));
        if (!xinetd->start(&error)) {
            xinetd.reset();
            return "xinetd: " + error;
        }
        return QString();
    }
    static QString startSshd()
    {
        if (sshd)
            return QString();
        QString error;
        if (!peers::TestAccount::ensure(&error))
            return "test account: " + error;
        sshd = std::make_unique<peers::SshdPeer>();
        if (!sshd->start(&error, {"ForceCommand " + talker->command(speech(kNetworkBody))})) {
            sshd.reset();
            return "sshd: " + error;
        }
        return QString();
    }

    // The session of a row: its post-processing script, its raw log to logFile.
    frmSession *session(const Row &row, const QString &logFile, const std::function<void(clsSession &)> &edit)
    {
        QFile script(objPreferences.ScriptsDirectory + "/post.vbs");
        EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(scriptDoing(row.onBoom));
        script.close();
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = qint16(row.method);
            s.bPostProcessing = true;
            s.sPostProcessingScript = "post.vbs";
            s.sPostProcessingLanguage = "VBScript";
            s.LOGRaw = true;
            s.LOGHeader = false;
            s.LOGFooter = false;
            edit(s);
        });
        w->SessionName = row.name;
        w->ApplySessionToWindow(false);
        EXPECT_TRUE(w->state().bHasHostReceive);
        EXPECT_TRUE(w->LOG_DATA_TO_FILE(1, logFile));
        return w;
    }

    // Every row: the far end talks, the box opens on its head and is answered once the body
    // has gone (or the far end is held back); then everything it said must reach the log.
    void run(const Row &row, const QString &logFile)
    {
        QString error = startTalker();
        if (error.isEmpty() && (row.far == Far::Telnet || row.far == Far::Rexec || row.far == Far::Rsh))
            error = startXinetd();
        if (error.isEmpty() && row.far == Far::Ssh)
            error = startSshd();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        talker->resetMarks();
        const TalkerPeer::Speech words = speech(row.body);
        const QString command = talker->command(words);

        peers::PeerProcess far;
        peers::SocatPtyPair line, pass;
        peers::TestModem modem;
        const quint16 port = peers::freeLoopbackPort();
        const auto farLog = [&] { return path(QStringLiteral("far-%1.log").arg(row.name)); };
        // A program that writes the talker's words into the far end of a tty.
        const auto talkInto = [&](const QString &tty) {
            return far.start("socat", {"-u", "EXEC:" + command, "FILE:" + tty + ",raw,echo=0"}, farLog(), &error);
        };

        frmSession *w = session(row, logFile, [&](clsSession &s) {
            switch (row.far) {
            case Far::TcpListener:
            case Far::Telnet:
            case Far::Ssh:
            case Far::Rexec:
            case Far::Rsh:
                s.lPort = row.far == Far::TcpListener ? port
                          : row.far == Far::Ssh       ? sshd->port()
                                                      : xinetd->port(row.far == Far::Telnet  ? "telnet"
                                                                     : row.far == Far::Rexec ? "exec"
                                                                                             : "shell");
                s.SSHAuthenticationMethod = lmPasswordAtConnection;
                s.sUsername = row.far == Far::Rexec ? peers::RexecAccount::name() : peers::TestAccount::name();
                s.sPassword = row.far == Far::Rexec ? peers::RexecAccount::password() : peers::TestAccount::password();
                if (row.far == Far::Rexec || row.far == Far::Rsh)
                    s.sLogonCommand = command;
                break;
            case Far::TcpClient:
                s.TCPLocalAddress = "127.0.0.1";
                s.TCPLocalPort = port;
                break;
            case Far::Udp:
                s.UDPLocalAddress = "127.0.0.1";
                s.UDPLocalPort = port;
                s.UDPRemoteAddress = "127.0.0.1";
                s.UDPRemotePort = peers::freeLoopbackPort();
                break;
            case Far::SerialLine:
            case Far::PassPort:
                s.ComPort = kLinePort;
                s.ComBaud = 115200;
                s.ComDataBits = 8;
                s.ComStopBits = 1;
                s.passComPort = kPassPort;
                s.passComBaud = 115200;
                s.passComDataBits = 8;
                s.passComStopBits = 1;
                break;
            case Far::Modem:
                s.modemIndex = 0;
                s.ModemTelephoneNumber = "5550100";
                break;
            }
        });

        // The far end starts, before the session connects where it listens, after where it
        // calls.
        if (row.far == Far::TcpListener) {
            ASSERT_TRUE(far.start("socat", {"-d", "-d", QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                                            "EXEC:" + command},
                                  farLog(), &error))
                << error.toStdString();
            // Not by a connection of its own: socat serves the first that comes.
            ASSERT_TRUE(waitFor([&] { return far.logText().contains("listening on"); }, kBound)) << far.logText().toStdString();
        }
        if (row.far == Far::SerialLine || row.far == Far::PassPort) {
            ASSERT_TRUE(line.start(&error) && pass.start(&error)) << error.toStdString();
            SerialPortMap::setMappings({{kLinePort, line.endA()}, {kPassPort, pass.endA()}});
        }
        if (row.far == Far::Modem) {
            ASSERT_TRUE(line.start(&error) && modem.open(line.endB(), &error)) << error.toStdString();
            modem.setDialResult("5550100", "CONNECT 9600");
            SerialControl::setInstalledModems({{"Test Modem", line.endA(), QString(), 57600}});
        }
        if (row.far == Far::Ssh)
            clsSSHFingerprintCache().StoreFingerprint(clsSSHFingerprintCache::hostEntry("127.0.0.1", sshd->port()),
                                                      hostkeys::fingerprintOf(sshd->hostKeyPath() + ".pub"));

        boxes.holdWith = row.box;
        // A serial line is read on while the box is open (into its bound): its far end is
        // held back only while the session reads, before the box.
        boxes.answerWhen = [&] { return talker->marked("sent") || (!onSerial(row.far) && talker->marked("held")); };
        boxes.held = 0;
        boxes.timedOut = false;
        QSignalSpy modemEvents(&part(w).COM(), &SerialControl::modemEvent);
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);

        switch (row.far) {
        case Far::TcpClient:
            ASSERT_TRUE(far.start("socat", {QString("TCP:127.0.0.1:%1").arg(port), "EXEC:" + command}, farLog(), &error))
                << error.toStdString();
            break;
        case Far::Udp:
            ASSERT_TRUE(far.start("perl", talker->arguments(words, port, kDatagram, 50), farLog(), &error))
                << error.toStdString();
            break;
        case Far::SerialLine:
            ASSERT_TRUE(talkInto(line.endB())) << error.toStdString();
            break;
        case Far::PassPort:
            ASSERT_TRUE(w->PASS_MODE(1));
            ASSERT_TRUE(talkInto(pass.endB())) << error.toStdString();
            break;
        case Far::Modem:
            ASSERT_TRUE(waitFor(
                [&] {
                    for (const QList<QVariant> &e : modemEvents)
                        if (e.at(0).toInt() == SerialControl::ModemConnected)
                            return modem.connected();
                    return false;
                },
                kBound));
            ASSERT_TRUE(talkInto(line.endB())) << error.toStdString();
            break;
        default:
            break;
        }

        // The last line comes a second after the body; the serial ports are read by the
        // window's poll.
        const bool arrived = waitFor(
            [&] {
                if (onSerial(row.far))
                    timers->tick(60);
                return fileEndsWith(logFile, kTail);
            },
            kBound);
        EXPECT_EQ(boxes.held, 1) << "the box did not open";
        EXPECT_FALSE(boxes.timedOut) << "the far end neither sent its body nor was held back while the box was open";
        ASSERT_TRUE(arrived) << "the last line never came; the far end's marks: "
                             << talker->marks().join(' ').toStdString() << "; " << QFileInfo(logFile).size()
                             << " bytes logged";

        const QByteArray log = fileBytes(logFile);
        const qsizetype from = log.indexOf(kHead);
        ASSERT_GE(from, 0) << "the head is not in the log";
        const QByteArray got = log.mid(from);
        const QByteArray body = fileBytes(talker->path(bodyName(row.body)));
        const QByteArray want = kHead + body + kTail;
        // What a link that cannot hold its far end back dropped past its bound (it counts
        // it) is missing from the log: whole datagrams, or one run of a serial line's bytes.
        // All else is there, in order.
        const qint64 dropped = row.far == Far::Udp ? part(w).udpSocket()->droppedDatagrams()
                               : onSerial(row.far) ? part(w).COM().droppedInput() + part(w).comPass().droppedInput()
                                                   : 0;
        if (row.far == Far::Udp) {
            qsizetype at = kHead.size();
            qint64 missing = 0;
            for (qsizetype d = 0; d < body.size(); d += kDatagram) {
                const QByteArray datagram = body.mid(d, kDatagram);
                if (got.mid(at, datagram.size()) == datagram)
                    at += datagram.size();
                else
                    ++missing;
            }
            EXPECT_EQ(got.mid(at), kTail) << firstDifference(got, want).toStdString();
            EXPECT_EQ(missing, dropped);
        } else if (dropped > 0) {
            qsizetype gap = 0;
            while (gap < got.size() && got[gap] == want[gap])
                ++gap;
            EXPECT_EQ(got.size() + dropped, want.size());
            EXPECT_EQ(sha256(got.mid(gap)), sha256(want.mid(gap + dropped))) << "more than one run is missing";
        } else {
            EXPECT_EQ(sha256(got), sha256(want)) << firstDifference(got, want).toStdString();
        }
        if (onSerial(row.far)) {
            EXPECT_EQ(dropped > 0, row.body > SerialControl::MaxWaitingInput) << dropped << " bytes dropped";
        }
        if (dropped > 0) {
            const QString said = QString("%1: %2 received %3 dropped")
                                     .arg(row.name)
                                     .arg(dropped)
                                     .arg(row.far == Far::Udp ? "datagrams" : "bytes");
            EXPECT_TRUE(waitFor([&] { return mainBar->tool("StatusBar", "msgbar")->caption().startsWith(said); }))
                << mainBar->tool("StatusBar", "msgbar")->caption().toStdString();
        }

        EXPECT_EQ(w->CONNECTION_STATE(0), 0);
        if (onSerial(row.far)) {
            EXPECT_TRUE(waitFor([&] { return !part(w).COM().isPortOpen(); }, kBound));
        }
        far.stop();
        delete w->subWindow();
    }

    HeldBox boxes;
    static inline std::unique_ptr<TalkerPeer> talker;
    static inline std::unique_ptr<peers::XinetdPeer> xinetd;
    static inline std::unique_ptr<peers::SshdPeer> sshd;
};

// For every kind of link: what the far end said while the box was open, and after it, is
// all there once the box has been answered.
TEST_F(ReadingAfterABox, EveryLinkReadsOnOnceTheBoxIsAnswered)
{
    int n = 0;
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        run(row, path(QStringLiteral("raw-%1.log").arg(++n)));
    }
}
