// Session windows against real servers, as a user meets them every day: one Enter per line
// over SSH, no stray NUL over Telnet, one size change per resize, a status bar that follows
// a reconnect and one host-key question per connect.
#include "LineEndsFixture.h"

#include "documents/modDocuments.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/transports/NetworkClient.h"
#include "session/connection/frmSSHAuthentication.h"
#include "tests/peers/RecordingPeer.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"
#include "model/LogonMethods.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using peers::TestAccount;

namespace {

constexpr char IAC = char(255), SB = char(250), SE = char(240), WILL = char(251), DO = char(253);
constexpr char BINARY = 0, NAWS = 31;

QByteArray cmd(char verb, char option)
{
    return QByteArray() + IAC + verb + option;
}

const QByteArray kNul(1, '\0');
const QString kHostKeyTitle = QStringLiteral("Unknown Host Key/Fingerprint");

} // namespace

class LineEndsTest : public LineEndsFixture
{
protected:
    static void SetUpTestSuite() { setupError = startServers(); }
    static void TearDownTestSuite() { stopServers(); }
    void SetUp() override
    {
        HostKeyFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }

    int hostKeyQuestions() const
    {
        int n = 0;
        for (const auto &shown : prompts.shown())
            n += shown.kind == "message" && shown.title == kHostKeyTitle;
        return n;
    }

    static inline QString setupError;
};

// A shell on a pseudo-terminal takes CR and LF for an Enter each: a line sent as text ends
// with one CR, so a command is one command and the line after it answers what it asks. Each
// road of text lines (the command box; a script's, the library's and the repeater's sends; a
// text file's lines) is tried with a command that reads the next line. A raw send keeps its
// CR LF, and so two Enters; the terminator setting stays as it was.
TEST_F(LineEndsTest, OverSshEachLineIsOneEnter)
{
    frmSession *w = shellWindow();
    ASSERT_FALSE(HasFatalFailure());
    const QString textFile = path("lines.txt");
    QFile file(textFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("read a; echo [$a]\r\nfile\r\n");
    file.close();
    const struct {
        const char *road;
        std::function<void()> send;
        QByteArray answer;
    } roads[] = {
        {"command box",
         [&] {
             typeLine(w, "read a; echo [$a]");
             typeLine(w, "box");
         },
         "[box]"},
        {"script send",
         [&] {
             w->SendData("read a; echo [$a]");
             w->SendData("script");
         },
         "[script]"},
        {"text file",
         [&] {
             QTimer ticks; // the sender's start delay, ticked while its dialog runs
             QObject::connect(&ticks, &QTimer::timeout, [&] { timers->tick(500); });
             ticks.start(20);
             w->TransmitTextFile(textFile, true);
         },
         "[file]"},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        r.send();
        ASSERT_TRUE(waitUntil(w, r.answer + "\r\n:P: "));
    }
    w->SendRawData("read b; echo \"<$b>\"\r\n");
    ASSERT_TRUE(waitUntil(w, "<>\r\n:P: "));

    const QByteArray all = receivedJoined(w);
    EXPECT_FALSE(all.contains("[]")) << all.data();
    EXPECT_EQ(all.count(":P: "), 4) << "one prompt for each command: " << all.data();
    EXPECT_EQ(w->objSession->TerminatingCharacter, "\"13,10\"");
    EXPECT_EQ(w->state().TerminatingCharacter, "\r\n");
}

// A server that gives the shell no terminal reads lines from a pipe: there the line ends
// as it is set, or the shell would wait for ever for its end.
TEST_F(LineEndsTest, WithoutATerminalALineEndsAsSet)
{
    peers::SshdPeer noTerminal;
    QString error;
    ASSERT_TRUE(noTerminal.start(&error, {"PermitTTY no"})) << error.toStdString();
    frmSession *w = applied(sshWindow(noTerminal));
    ASSERT_EQ(connectThisTime(w), 0);
    typeLine(w, "echo tty$((40+2))");
    EXPECT_TRUE(waitUntil(w, "tty42"));
}

// What telnetd sends for a bare CR (CR NUL, here from printf) leaves no NUL in the line view
// or the raw log.
TEST_F(LineEndsTest, TelnetdsBareCrLeavesNoNul)
{
    peers::XinetdPeer xinetd;
    xinetd.add(peers::XinetdPeer::externalService("telnet", "/usr/sbin/telnetd"));
    QString error;
    ASSERT_TRUE(xinetd.start(&error)) << error.toStdString();
    frmSession *w = window([&](clsSession &s) {
        s.ConnectionMethod = 0;
        s.lPort = xinetd.port("telnet");
        s.LOGRaw = true;
    });
    const QString log = path("raw.log");
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, log));
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(waitUntil(w, "login: "));
    typeLine(w, TestAccount::name());
    ASSERT_TRUE(waitUntil(w, "assword:"));
    typeLine(w, TestAccount::password());
    ASSERT_TRUE(waitUntil(w, "$ "));
    typeLine(w, "printf 'bare\\rCR\\n'");
    ASSERT_TRUE(waitUntil(w, "bare\rCR\r\n"));
    EXPECT_FALSE(receivedJoined(w).contains(kNul));
    EXPECT_FALSE(w->RT()->text().contains(kNul));
    const QByteArray logged = hostkeys::fileBytes(log);
    EXPECT_TRUE(logged.contains("bare\rCR\r\n")) << logged.data();
    EXPECT_FALSE(logged.contains(kNul));
}

// A Telnet server that sends in binary mode, and a raw TCP peer, send NUL bytes as data:
// every byte reaches the view and the raw log. The same bytes from a Telnet server outside
// binary mode lose the NUL of their CR NUL.
TEST_F(LineEndsTest, BinaryModeAndRawTcpKeepEveryByte)
{
    const QByteArray data = "p\r" + kNul + "q" + kNul + "\r\n";
    const struct {
        const char *name;
        int method;
        QByteArray opening; // what the peer sends first
        QByteArray answer;  // what the client answers to it
        QByteArray shown;
    } cases[] = {
        {"Telnet in binary mode", 0, cmd(WILL, BINARY), cmd(DO, BINARY), data},
        {"raw TCP", 8, {}, {}, data},
        {"Telnet outside binary mode", 0, {}, {}, "p\rq" + kNul + "\r\n"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        peers::RecordingPeer peer;
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
        frmSession *w = window([&](clsSession &s) {
            s.ConnectionMethod = c.method;
            s.lPort = peer.port();
            s.LOGRaw = true;
        });
        const QString log = path(QString("raw%1.log").arg(++n));
        ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, log));
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        ASSERT_TRUE(peer.waitForClient(10000));
        ASSERT_TRUE(waitFor([&] { return part(w).networkClient().state() == NetworkClient::Connected; }));
        if (!c.opening.isEmpty()) {
            peer.reply(c.opening);
            ASSERT_TRUE(waitFor([&] { return peer.bytes().contains(c.answer); })) << peer.bytes().toHex().data();
        }
        peer.reply(data + "end");
        ASSERT_TRUE(waitUntil(w, "end"));
        EXPECT_EQ(receivedJoined(w), c.shown + "end");
        // The log starts with its heading.
        const QByteArray logged = hostkeys::fileBytes(log);
        EXPECT_TRUE(logged.endsWith(c.shown + "end")) << logged.toHex().data();
        EXPECT_EQ(logged.count(kNul), c.shown.count(kNul));
        EXPECT_EQ(w->RT()->text().count(kNul), c.shown.count(kNul));
    }
}

// A resize of the terminal view tells the server the new size once, with both numbers:
// sshd's shell runs a trap on each window change; a Telnet peer counts its NAWS.
TEST_F(LineEndsTest, OneSizeChangePerResize)
{
    const QList<QPair<int, int>> sizes = {{31, 97}, {27, 90}};
    {
        SCOPED_TRACE("SSH");
        frmSession *w = shellWindow();
        ASSERT_FALSE(HasFatalFailure());
        typeLine(w, "trap 'echo W $(stty size)' WINCH; echo re''ady; "
                    "while :; do if read -r l; then echo \"L $l\"; [ \"$l\" = end ] && break; fi; done");
        ASSERT_TRUE(waitUntil(w, "ready\r\n"));
        for (const auto &[rows, columns] : sizes) {
            forget(w);
            w->widgets().TelnetDLX->setScreenSize(rows, columns);
            typeLine(w, "mark");
            ASSERT_TRUE(waitUntil(w, "L mark\r\n"));
            static const QRegularExpression change("W \\d+ \\d+");
            QStringList changes;
            for (const auto &m : QString::fromLatin1(receivedJoined(w)).split("\r\n"))
                if (change.match(m).hasMatch())
                    changes << m;
            EXPECT_EQ(changes, QStringList{QString("W %1 %2").arg(rows).arg(columns)});
        }
        typeLine(w, "end");
        EXPECT_TRUE(waitUntil(w, ":P: "));
    }
    {
        SCOPED_TRACE("Telnet");
        peers::RecordingPeer peer;
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
        frmSession *w = window([&](clsSession &s) {
            s.ConnectionMethod = 0;
            s.lPort = peer.port();
        });
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        ASSERT_TRUE(peer.waitForClient(10000));
        peer.reply(cmd(DO, NAWS));
        const QByteArray nawsStart = QByteArray() + IAC + SB + NAWS;
        ASSERT_TRUE(waitFor([&] { return peer.bytes().contains(nawsStart) && peer.bytes().endsWith(QByteArray() + IAC + SE); }));
        for (const auto &[rows, columns] : sizes) {
            peer.clear();
            w->widgets().TelnetDLX->setScreenSize(rows, columns);
            w->SendRawData("|");
            ASSERT_TRUE(peer.waitForBytes(1 + 9));
            EXPECT_EQ(peer.bytes(), nawsStart + char(0) + char(columns) + char(0) + char(rows) + IAC + SE + "|")
                << peer.bytes().toHex().data();
        }
    }
}

// The status bar's "Connection closed by ..." of a session goes once the session connects
// again: it shows the session's summary.
TEST_F(LineEndsTest, AReconnectReplacesConnectionClosed)
{
    frmSession *w = shellWindow();
    ASSERT_FALSE(HasFatalFailure());
    typeLine(w, "exit");
    ASSERT_TRUE(waitFor([&] { return statusMessage().contains("Connection closed by 127.0.0.1"); }, 20000))
        << statusMessage().toStdString();
    ASSERT_EQ(connectThisTime(w), 0);
    ASSERT_TRUE(waitFor([&] { return receivedJoined(w).contains("$ "); }, 20000));
    EXPECT_EQ(statusMessage(), BuildSessionCaption(*w->objSession));
}

// An SSH session without credentials to a server whose key is not cached: the key is asked
// about once, No takes it for this connect only, the login prompt's connect goes on without
// asking again. The next connect asks again, as nothing was stored.
TEST_F(LineEndsTest, OneHostKeyQuestionPerConnect)
{
    frmSession *w = window([&](clsSession &s) {
        s.ConnectionMethod = 10;
        s.lPort = sshd->port();
        s.SSHAuthenticationMethod = lmDisabled;
    });
    QList<int> codes;
    QObject::connect(&part(w).networkClient(), &NetworkClient::connectCompleted, w,
                     [&](int code, const QString &) { codes.append(code); });
    prompts.answerMessage(ui::vbNo);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(waitFor([&] { return !codes.isEmpty(); }, 20000));
    ASSERT_NE(codes.first(), 0) << "refused without a user name";
    EXPECT_EQ(hostKeyQuestions(), 1);

    // The login prompt, answered as a user does.
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *d = qobject_cast<frmSSHAuthentication *>(QApplication::activeModalWidget());
        if (!d || answered)
            return;
        answered = true;
        d->txtLogonUserName->setText(TestAccount::name());
        d->txtLogonPassword->setText(TestAccount::password());
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    poll.start(10);
    ASSERT_TRUE(timers->tick(500));
    ASSERT_TRUE(answered);
    ASSERT_TRUE(waitFor([&] { return codes.size() == 2; }, 20000));
    EXPECT_EQ(codes.last(), 0);
    EXPECT_EQ(hostKeyQuestions(), 1) << "one question for one connect";
    EXPECT_FALSE(hostkeys::fileBytes(cacheFile()).contains(entry(*sshd)));

    ASSERT_EQ(w->CONNECTION_STATE(0), 0);
    EXPECT_EQ(connectThisTime(w), 0);
    EXPECT_EQ(hostKeyQuestions(), 2) << "a new connect asks again";
}
