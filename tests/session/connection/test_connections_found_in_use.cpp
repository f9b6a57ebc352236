#include "HostKeyFixture.h"

#include "platform/transports/ServiceClient.h"
#include "session/connection/clsSSHFingerprintCache.h"
#include "tests/peers/RexecAccount.h"
#include "tests/peers/XinetdPeer.h"
#include "model/LogonMethods.h"

#include <QProcess>

#include <algorithm>

using hostkeys::fileBytes;
using hostkeys::writeFile;
using peers::RexecAccount;
using peers::TestAccount;

namespace {

// A login through inetd starts a daemon, login and a shell: on a loaded machine that can take
// several seconds, so the waits for the peers are generous (they end as soon as the text shows).
constexpr int kPeerAnswerMs = 30000;

// OpenSSH's own fingerprint of a public key file: the second field of ssh-keygen -lf.
QString keygenFingerprint(const QString &publicKeyFile)
{
    QProcess keygen;
    keygen.start("ssh-keygen", {"-E", "sha256", "-lf", publicKeyFile});
    if (!keygen.waitForFinished(10000))
        return QString();
    return QString::fromLatin1(keygen.readAllStandardOutput()).split(' ').value(1);
}

} // namespace

// Host-key entries: port 22 keeps the bare host name, any other port is "[host]:port";
// fingerprints are shown as OpenSSH shows them.
TEST(HostKeyEntries, PortsAndShownForm)
{
    struct Entry {
        const char *host;
        int port;
        const char *entry;
    };
    const Entry entries[] = {
        {"host.example", 22, "host.example"},
        {" Host.Example ", 0, "Host.Example"},
        {" Host.Example ", 2222, "[Host.Example]:2222"},
        {"::1", 830, "[::1]:830"},
    };
    for (const Entry &e : entries)
        EXPECT_EQ(clsSSHFingerprintCache::hostEntry(e.host, e.port), e.entry) << e.host << ":" << e.port;

    const QByteArray digest = QCryptographicHash::hash("key", QCryptographicHash::Sha256);
    const QString sha256 =
        "SHA256:" + QString::fromLatin1(digest.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
    const QByteArray md5 = QCryptographicHash::hash("key", QCryptographicHash::Md5).toHex(':');
    struct Shown {
        QString fingerprint, shown;
    };
    const Shown shown[] = {
        {QString::fromLatin1(digest.toHex(':')), sha256},
        {QString::fromLatin1(digest.toHex(':').toUpper()), sha256},
        {" " + QString::fromLatin1(digest.toHex(':')) + " ", sha256},
        {QString::fromLatin1(md5).toUpper(), "MD5:" + QString::fromLatin1(md5)},
        {"not:a:fingerprint", "not:a:fingerprint"},
        {"ab:cd", "ab:cd"},
    };
    for (const Shown &s : shown)
        EXPECT_EQ(clsSSHFingerprintCache::displayForm(s.fingerprint), s.shown) << s.fingerprint.toStdString();
}

// Real servers: two sshd (other host keys, other ports of one host) and the r-services.
class FoundInUseTest : public HostKeyFixture
{
protected:
    static void SetUpTestSuite() { setupError = startServersAndRServices(); }
    static void TearDownTestSuite() { stopServers(); }
    void SetUp() override
    {
        ReceiveFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }

    int messageBoxes() const
    {
        return int(std::count_if(prompts.shown().cbegin(), prompts.shown().cend(),
                                 [](const ui::ScriptedPrompts::Shown &s) { return s.kind == "message"; }));
    }

    static QByteArray entryLine(const peers::SshdPeer &server)
    {
        return entry(server) + fingerprint(server).toLatin1() + "\r\n";
    }

    static inline QString setupError;
};

// An unknown key is shown as ssh-keygen -lf shows it; two servers on two ports of one host
// are two strangers, not one changed key, and each keeps an entry of its own.
TEST_F(FoundInUseTest, HostKeysPerPortInOpenSshForm)
{
    const QString shown = keygenFingerprint(keyFile(*sshd));
    ASSERT_TRUE(shown.startsWith("SHA256:")) << shown.toStdString();

    frmSession *w = sshWindow(*sshd);
    prompts.answerMessage(ui::vbYes);
    EXPECT_EQ(connect(w), 0);
    ui::ScriptedPrompts::Shown box = prompts.lastMessage();
    EXPECT_EQ(box.title, "Unknown Host Key/Fingerprint");
    EXPECT_TRUE(box.text.contains("\r\nThe server's host key/fingerprint is:\r\n" + shown + "\r\n"))
        << box.text.toStdString();
    EXPECT_EQ(fileBytes(cacheFile()), entryLine(*sshd));
    w->CONNECTION_STATE(0);

    frmSession *v = sshWindow(*other);
    prompts.clear();
    prompts.answerMessage(ui::vbYes);
    EXPECT_EQ(connect(v), 0);
    ASSERT_EQ(messageBoxes(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "Unknown Host Key/Fingerprint");
    EXPECT_EQ(fileBytes(cacheFile()), entryLine(*sshd) + entryLine(*other));
    v->CONNECTION_STATE(0);

    prompts.clear();
    EXPECT_EQ(connect(w), 0);
    EXPECT_EQ(connect(v), 0);
    EXPECT_EQ(messageBoxes(), 0) << "both known now";
}

// An entry stored before ports were recorded still vouches for its key on any port.
TEST_F(FoundInUseTest, EntriesWithoutAPortKeepWorking)
{
    writeFile(cacheFile(), "127.0.0.1|" + fingerprint(*other).toLatin1() + "\r\n");
    frmSession *w = sshWindow(*other);
    EXPECT_EQ(connect(w), 0);
    EXPECT_EQ(messageBoxes(), 0);
    EXPECT_EQ(w->state().cnConnectionState, 1);
}

// A changed key: one box whose title and text say the key changed, both keys in OpenSSH's
// form, Cancel by default; Yes puts the new key in the old one's place.
TEST_F(FoundInUseTest, ChangedHostKeyIsOneWarning)
{
    const QByteArray stale = entry(*other) + fingerprint(*sshd).toLatin1() + "\r\n";
    writeFile(cacheFile(), "[127.0.0.1]:1|aa\r\n" + stale);
    frmSession *w = sshWindow(*other);
    EXPECT_EQ(connect(w), 30030) << "unanswered, the default refuses";
    ASSERT_EQ(messageBoxes(), 1);
    const ui::ScriptedPrompts::Shown box = prompts.lastMessage();
    EXPECT_EQ(box.title, "WARNING: Host Key/Fingerprint Changed");
    EXPECT_EQ(box.style, ui::vbYesNoCancel | ui::vbExclamation | ui::vbDefaultButton3);
    EXPECT_TRUE(box.text.startsWith(QString("WARNING: the host key/fingerprint of [127.0.0.1]:%1 is not the one cached")
                                        .arg(other->port())))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("cached for this server is:\r\n" + keygenFingerprint(keyFile(*sshd)) + "\r\n"));
    EXPECT_TRUE(box.text.contains("offers now is:\r\n" + keygenFingerprint(keyFile(*other)) + "\r\n"));
    EXPECT_FALSE(box.text.contains("has not previously been cached"));

    prompts.clear();
    prompts.answerMessage(ui::vbYes);
    EXPECT_EQ(connect(w), 0);
    EXPECT_EQ(fileBytes(cacheFile()), "[127.0.0.1]:1|aa\r\n" + entryLine(*other));
}

// REXEC without a user name: the connection error path with a text that says what is
// missing, instead of a connect that ends without a word.
TEST_F(FoundInUseTest, RexecWithoutUserNameSaysSo)
{
    struct Case {
        LogonMethodCode logonMethod;
        const char *says;
    };
    const Case cases[] = {{lmDisabled, "\"-DISABLED-\""}, {lmPasswordAtConnection, "gives no user name"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logonMethod);
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 2;
            s.lPort = rservices->port("exec");
            s.SSHAuthenticationMethod = c.logonMethod;
            s.sPassword = RexecAccount::password();
            s.sLogonCommand = "echo hello";
        });
        EXPECT_EQ(w->CONNECTION_STATE(1), 0);
        EXPECT_EQ(w->state().cnConnectionState, 0);
        EXPECT_EQ(surfaceColours(w), disconnectedColours());
        const QString panel = panelText(w);
        EXPECT_TRUE(panel.startsWith("Connection Error: 30002\r\nREXEC logs on with a user name and a password"))
            << panel.toStdString();
        EXPECT_TRUE(panel.contains(c.says)) << panel.toStdString();
        delete w->subWindow();
    }
}

// The send path's writes reach real SSH, REXEC, RSH and RLOGIN servers: each runs what the
// window sends and answers with its result.
TEST_F(FoundInUseTest, SendsReachTheRemoteServices)
{
    struct Row {
        const char *what;
        int method;
        QString command; // the session's logon command (the r-services' remote command)
        QString sent;
        QByteArray answer;
    };
    const Row rows[] = {
        {"ssh", 10, "", "echo zelmor-$((6*7))", "zelmor-42"},
        {"rexec", 2, "read l; echo got-$l", "zelmor", "got-zelmor"},
        {"rsh", 3, "read l; echo got-$l", "zelmor", "got-zelmor"},
        {"rlogin", 4, "", "echo zelmor-$((6*7))", "zelmor-42"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = r.method;
            s.lPort = r.method == 10 ? sshd->port() : rservices->port(r.method == 2 ? "exec" : r.method == 3 ? "shell" : "login");
            s.SSHAuthenticationMethod = lmPasswordAtConnection;
            s.sUsername = r.method == 2 ? RexecAccount::name() : TestAccount::name();
            s.sPassword = r.method == 2 ? RexecAccount::password() : TestAccount::password();
            s.sLogonCommand = r.command;
        });
        record(w);
        prompts.answerMessage(ui::vbNo); // the host key, once
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        ASSERT_TRUE(waitFor(
            [&] {
                return r.method == 10 ? part(w).networkClient().state() == NetworkClient::Connected
                                      : part(w).TELNET().state() == transports::ServiceClient::Connected;
            },
            kPeerAnswerMs));
        if (r.command.isEmpty()) { // a shell: its prompt says it reads
            ASSERT_TRUE(waitFor([&] { return receivedJoined(w).contains("$ "); }, kPeerAnswerMs))
                << receivedJoined(w).toStdString() << peerLog();
        }
        w->stateForWrite().TerminatingCharacter = r.method == 4 ? "\r" : "\n";
        w->SendData(r.sent);
        EXPECT_TRUE(waitFor([&] { return receivedJoined(w).contains(r.answer); }, kPeerAnswerMs))
            << receivedJoined(w).toStdString() << peerLog();
        w->CONNECTION_STATE(0);
        delete w->subWindow();
    }
}

// RLOGIN: what rlogind says before the login text (its acknowledgement, and its control
// bytes sent as urgent data) is protocol, never shown.
TEST_F(FoundInUseTest, RloginShowsNoProtocolBytes)
{
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 4;
        s.lPort = rservices->port("login");
        s.sUsername = TestAccount::name();
    });
    record(w);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(waitFor([&] { return receivedJoined(w).contains("$ "); }, kPeerAnswerMs))
        << receivedJoined(w).toStdString() << peerLog();
    const QByteArray before = receivedJoined(w).left(receivedJoined(w).indexOf("$ "));
    EXPECT_FALSE(before.contains('\0')) << before.toHex(' ').toStdString();
    EXPECT_FALSE(before.contains('\x80')) << before.toHex(' ').toStdString();
    EXPECT_FALSE(shown(w).contains('\x80'));
    w->CONNECTION_STATE(0);
}
