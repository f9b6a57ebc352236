/*
 * Logs windows on to a real sshd by password, by private key and by temporary credentials, then
 * disconnects them. The suite's setup makes a key pair, starts the server and lists the public key
 * for the test account. Every row of the test's table then opens its own window, connects, and
 * waits for the completion code, where 0 means success.
 */
#include "ConnectionFixture.h"

#include "platform/transports/NetworkClient.h"
#include "platform/transports/SshPrivateKey.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"
#include "model/LogonMethods.h"

#include <QDir>
#include <QFile>
#include <QTest>

using peers::TestAccount;

namespace {
// ssh-keygen encrypts the key with this phrase and the test loads it with the same one, so the two
// uses must agree.
const QString kPhrase = QStringLiteral("loopback pass phrase");
}

// One sshd for the file and a pass-phrase key that the test account trusts.
class ConnectionSshTest : public ConnectionFixture
{
protected:
    // A failed step leaves its reason in setupError and stops the rest; SetUp then fails each test
    // with that reason.
    static void SetUpTestSuite()
    {
        QString error;
        if (!TestAccount::ensure(&error)) {
            setupError = error;
            return;
        }
        // keyPath() looks into this folder, so it has to exist before the key is made.
        keys = std::make_unique<QTemporaryDir>();
        if (!peers::runToCompletion("ssh-keygen", {"-q", "-t", "ed25519", "-N", kPhrase, "-f", keyPath()}, 10000,
                                    &error)) {
            setupError = error;
            return;
        }
        sshd = std::make_unique<peers::SshdPeer>();
        if (!sshd->start(&error)) {
            setupError = error;
            return;
        }
        // sshd reads the key list as the account: the folders must let it through.
        const QString keysDir = sshd->folder() + "/authorized_keys";
        QDir().mkpath(keysDir);
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                          | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(sshd->folder(), open);
        QFile::setPermissions(keysDir, open);
        QFile pub(keyPath() + ".pub");
        // The list is a file named after the account, inside the authorized_keys folder.
        QFile authorized(keysDir + "/" + TestAccount::name());
        if (!pub.open(QIODevice::ReadOnly) || !authorized.open(QIODevice::WriteOnly)) {
            setupError = "authorized key";
            return;
        }
        authorized.write(pub.readAll());
        // Closing writes the buffered key out, so it is on disk before the first logon.
        authorized.close();
        authorized.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    static void TearDownTestSuite()
    {
        sshd.reset();
        keys.reset();
    }
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        // The base is already set up at this point, which matters because TearDown still runs
        // after a failure here, while the test body does not.
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }
    static QString keyPath() { return keys->path() + "/user_key"; }

    // Static, so that one key and one server serve the whole suite.
    static inline std::unique_ptr<QTemporaryDir> keys;
    static inline std::unique_ptr<peers::SshdPeer> sshd;
    static inline QString setupError;
};

// The logon table and the login prompt's temporary credentials, each against sshd.
TEST_F(ConnectionSshTest, LogonsReachTheServer)
{
    // The temp fields go into the window's state, user and password into its session; loginUsed is
    // the name the client must end up with.
    struct Case {
        const char *label;
        LogonMethodCode logon;
        const char *user, *password, *tempUser, *tempPassword;
        bool withKey;
        const char *loginUsed;
    };
    // The table holds bare pointers into these two byte arrays, so they must outlive it.
    const QByteArray account = TestAccount::name().toLatin1();
    const QByteArray secret = TestAccount::password().toLatin1();
    const Case cases[] = {
        {"password", lmPasswordAtConnection, account, secret, "", "", false, account},
        {"password, temporary user ignored", lmPasswordAtConnection, account, secret, "nobody", "wrong", false,
         account},
        {"key with pass phrase", lmPrivateKey, account, "", "", "", true, account},
        {"no logon, temporary user", lmDisabled, "", "", account, secret, false, account},
    };
    for (const Case &c : cases) {
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 10;
            s.lPort = sshd->port();
            s.SSHAuthenticationMethod = c.logon;
            s.sUsername = c.user;
            s.sPassword = c.password;
        });
        // Set before the connect, which picks the login. In the second row "nobody" loses to the
        // session's own account; in the fourth the logon is disabled and the temporary account is
        // used.
        w->stateForWrite().TempUsername = c.tempUser;
        w->stateForWrite().TempPassword = c.tempPassword;
        if (c.withKey) {
            w->stateForWrite().objPrivateKey = std::make_unique<SshPrivateKey>();
            ASSERT_TRUE(w->state().objPrivateKey->load(keyPath(), kPhrase));
        }
        NetworkClient &client = part(w).networkClient();
        int code = -1;
        // The answer goes back through the pointer, so the handler must be connected before the
        // connection starts.
        QObject::connect(&client, &NetworkClient::hostKeyReceived, w, [](const QString &, bool *accept) { *accept = true; });
        QObject::connect(&client, &NetworkClient::connectCompleted, w, [&](int c2, const QString &) { code = c2; });
        // The request returns 1 while the logon is still under way; its outcome comes later
        // through connectCompleted, hence the wait on code.
        ASSERT_EQ(w->CONNECTION_STATE(1), 1) << c.label;
        EXPECT_EQ(client.login(), c.loginUsed) << c.label;
        ASSERT_TRUE(QTest::qWaitFor([&] { return code != -1; }, 15000)) << c.label;
        EXPECT_EQ(code, 0) << c.label;
        EXPECT_EQ(w->CONNECTION_STATE(0), 0) << c.label;
        EXPECT_EQ(client.state(), NetworkClient::Disconnected) << c.label;
        delete w->subWindow();
    }
}
