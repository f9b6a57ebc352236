// Every link ends a line sent as text its own way, seen at the real peers: a broadcast
// reaches each window as if it had been typed there, and a shell that rlogind runs on a
// pseudo-terminal gets one Enter per line, while rsh's and rexec's commands read the line
// end as it is set.
#include "LineEndsFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentWindowArray.h"
#include "platform/transports/SerialPortMap.h"
#include "platform/transports/ServiceClient.h"
#include "tests/peers/RecordingPeer.h"
#include "tests/peers/RexecAccount.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/TestAccount.h"
#include "model/LogonMethods.h"

#include <QFile>

#include <unistd.h>

using peers::RexecAccount;
using peers::TestAccount;

namespace {

constexpr int kSerialPort = 43;

// The data of a Telnet stream: its commands (IAC verb option, IAC SB ... IAC SE) left out.
QByteArray telnetData(const QByteArray &stream)
{
    constexpr char IAC = char(255), SB = char(250), SE = char(240);
    QByteArray data;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        if (stream[i] != IAC) {
            data += stream[i];
        } else if (i + 1 < stream.size() && stream[i + 1] == SB) {
            const qsizetype end = stream.indexOf(QByteArray() + IAC + SE, i);
            i = end < 0 ? stream.size() : end + 1;
        } else {
            i += 2;
        }
    }
    return data;
}

} // namespace

class LineEndsPerLinkTest : public LineEndsFixture
{
protected:
    static void SetUpTestSuite() { setupError = startServersAndRServices(); }
    static void TearDownTestSuite() { stopServers(); }
    void SetUp() override
    {
        HostKeyFixture::SetUp();
        resetDocumentRegistry();
        documentServices().factories.insert(4, [] { return new frmSession; });
        documentServices().mdiArea = &area;
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }
    void TearDown() override
    {
        for (QMdiSubWindow *sub : area.subWindowList())
            delete sub;
        resetDocumentRegistry();
        documentServices() = DocumentServices();
        transports::SerialPortMap::setMappings({});
        HostKeyFixture::TearDown();
    }

    // A new window that the main window's registry lists, as every open session window is.
    static frmSession *registered() { return dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4))); }

    static inline QString setupError;
};

// Broadcast on in an SSH, a Telnet and a serial window in turn, a line typed in each; then
// Shift+Enter with a line and with an empty box (the line end alone), and a raw send
// broadcast. Each peer gets every line with its own window's line end: sshd's shell (on a
// terminal, read raw by cat) one CR, the Telnet server and the serial device CR LF; the
// raw send reaches all three byte for byte. Each window echoes by its own setting.
TEST_F(LineEndsPerLinkTest, ABroadcastLineEndsInEachWindowAsIfTypedThere)
{
    frmSession *ssh = shellWindow(registered());
    ASSERT_FALSE(HasFatalFailure());
    const QString sshFile = TestAccount::home() + QString("/zelmor-broadcast-%1").arg(::getpid());
    QFile::remove(sshFile);
    typeLine(ssh, "stty raw -echo; echo rea''dy; exec cat > " + sshFile);
    ASSERT_TRUE(waitUntil(ssh, "ready"));

    peers::RecordingPeer telnetPeer;
    QString error;
    ASSERT_TRUE(telnetPeer.start(&error)) << error.toStdString();
    frmSession *telnet = window(
        [&](clsSession &s) {
            s.ConnectionMethod = 0;
            s.lPort = telnetPeer.port();
            s.bLocalEcho = true;
        },
        registered());
    ASSERT_EQ(telnet->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(waitFor([&] { return part(telnet).networkClient().state() == NetworkClient::Connected; }));

    peers::SocatPtyPair cable;
    ASSERT_TRUE(cable.start(&error)) << error.toStdString();
    transports::SerialPortMap::setMappings({{kSerialPort, cable.endA()}});
    const int device = peers::openRawTty(cable.endB());
    ASSERT_GE(device, 0);
    frmSession *serial = window(
        [&](clsSession &s) {
            s.ConnectionMethod = 1;
            s.ComPort = kSerialPort;
            s.ComBaud = 115200;
            s.ComParity = 0;
            s.ComDataBits = 8;
            s.ComStopBits = 1;
        },
        registered());
    ASSERT_EQ(serial->CONNECTION_STATE(1), 1);

    const struct {
        frmSession *w;
        QString line;
    } typed[] = {{ssh, "from-ssh"}, {telnet, "from-telnet"}, {serial, "from-serial"}};
    for (const auto &t : typed) {
        t.w->BROADCAST_COMMANDS(1);
        typeLine(t.w, t.line);
        t.w->BROADCAST_COMMANDS(0);
    }
    typeLine(telnet, "forced", Qt::ShiftModifier);
    typeLine(serial, "", Qt::ShiftModifier);
    serial->BROADCAST_COMMANDS(1);
    serial->SendRawData("raw\r\n");
    serial->BROADCAST_COMMANDS(0);

    const auto expected = [](const QByteArray &end) {
        return "from-ssh" + end + "from-telnet" + end + "from-serial" + end + "forced" + end + end + "raw\r\n";
    };
    QByteArray fromDevice;
    const auto arrived = [&](const char *peer, const std::function<QByteArray()> &bytes, const QByteArray &want) {
        SCOPED_TRACE(peer);
        EXPECT_TRUE(waitFor([&] { return bytes().endsWith("raw\r\n"); }, 20000));
        EXPECT_EQ(bytes().toStdString(), want.toStdString());
    };
    arrived("sshd", [&] { return hostkeys::fileBytes(sshFile); }, expected("\r"));
    arrived("Telnet server", [&] { return telnetData(telnetPeer.bytes()); }, expected("\r\n"));
    arrived("serial device",
            [&] {
                char buf[4096];
                ssize_t n;
                while ((n = ::read(device, buf, sizeof buf)) > 0)
                    fromDevice.append(buf, n);
                return fromDevice;
            },
            expected("\r\n"));
    ::close(device);

    EXPECT_TRUE(shown(telnet).contains("from-serial")) << "the Telnet window echoes";
    EXPECT_FALSE(shown(serial).contains("from-telnet")) << "the serial window does not";
    for (frmSession *w : {ssh, telnet, serial})
        EXPECT_EQ(w->objSession->TerminatingCharacter, "\"13,10\"") << "the setting stays";
    ssh->CONNECTION_STATE(0);
    QFile::remove(sshFile);
}

// The r-services from the command box. rlogind runs the shell on a pseudo-terminal: a
// command that reads a line waits for the next one typed, and each command gives one
// prompt. rshd and rexecd run the command on a pipe, which reads the line end as it is set
// (its CR shown here as "^"), as a program reading lines from a file does.
TEST_F(LineEndsPerLinkTest, RloginGivesOneEnterPerLineRshAndRexecTheLineEndAsSet)
{
    const QString readsALine = "read l; echo \"[$l]\" | tr '\\r' '^'";
    const struct {
        const char *service;
        int method;
        QString user, password;
        QString command; // the session's remote command; a shell when empty
        QByteArray answer;
    } rows[] = {
        {"login", 4, TestAccount::name(), QString(), QString(), "[zelmor]\r\n:P: "},
        {"shell", 3, TestAccount::name(), QString(), readsALine, "[zelmor^]\n"},
        {"exec", 2, RexecAccount::name(), RexecAccount::password(), readsALine, "[zelmor^]\n"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.service);
        frmSession *w = window([&](clsSession &s) {
            s.ConnectionMethod = r.method;
            s.lPort = rservices->port(r.service);
            s.SSHAuthenticationMethod = lmPasswordAtConnection;
            s.sUsername = r.user;
            s.sPassword = r.password;
            s.sLogonCommand = r.command;
        });
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        if (r.command.isEmpty()) {
            setPrompt(w);
            ASSERT_FALSE(HasFatalFailure()) << peerLog();
            typeLine(w, readsALine);
        } else {
            ASSERT_TRUE(waitFor([&] { return part(w).TELNET().state() == transports::ServiceClient::Connected; }))
                << peerLog();
        }
        typeLine(w, "zelmor");
        ASSERT_TRUE(waitUntil(w, r.answer)) << peerLog();
        if (r.command.isEmpty()) {
            typeLine(w, "echo RLOGIN-$((6*7))");
            ASSERT_TRUE(waitUntil(w, "RLOGIN-42\r\n:P: "));
            const QByteArray all = receivedJoined(w);
            EXPECT_EQ(all.count(":P: "), 2) << "one prompt for each command: " << all.data();
            EXPECT_FALSE(all.contains("[]")) << all.data();
        }
        w->CONNECTION_STATE(0);
        delete w->subWindow();
    }
}

// An account that rlogind asks a password of: the password typed into the command box
// logs on, and each command after it is one Enter, one prompt.
TEST_F(LineEndsPerLinkTest, RloginLogonTypedThenOnePromptPerCommand)
{
    frmSession *w = window([&](clsSession &s) {
        s.ConnectionMethod = 4;
        s.lPort = rservices->port("login");
        s.sUsername = RexecAccount::name();
    });
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(waitUntil(w, "assword: ")) << peerLog();
    typeLine(w, RexecAccount::password());
    ASSERT_TRUE(waitUntil(w, "\n$ "));
    forget(w);
    typeLine(w, "echo RLOGIN-$((6*7))");
    ASSERT_TRUE(waitUntil(w, "RLOGIN-42\r\n$ "));
    typeLine(w, "echo do''ne");
    ASSERT_TRUE(waitUntil(w, "done\r\n$ "));
    EXPECT_EQ(receivedJoined(w).toStdString(), "echo RLOGIN-$((6*7))\r\nRLOGIN-42\r\n$ echo do''ne\r\ndone\r\n$ ");
    w->CONNECTION_STATE(0);
}
