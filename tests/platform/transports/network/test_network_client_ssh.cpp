#include "ClientProbe.h"
#include "platform/transports/PacedReader.h"

#include "platform/transports/NetworkError.h"
#include "platform/transports/SshModule.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace peers;

namespace {

const QString kPhrase = QStringLiteral("loopback pass phrase");

// One sshd for the whole file, a key the test account trusts (pass phrase protected) and
// one it does not.
class SshFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(TestAccount::ensure(&error)) << error.toStdString();
        s_keys = new QTemporaryDir;
        ASSERT_TRUE(runToCompletion("ssh-keygen", {"-q", "-t", "ed25519", "-N", kPhrase, "-f", keyPath()},
                                    10000, &error)) << error.toStdString();
        ASSERT_TRUE(runToCompletion("ssh-keygen", {"-q", "-t", "ed25519", "-N", kPhrase, "-f", strangerKeyPath()},
                                    10000, &error)) << error.toStdString();
        QFile garbage(s_keys->path() + "/garbage");
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("-----BEGIN OPENSSH PRIVATE KEY-----\nnot a key\n-----END OPENSSH PRIVATE KEY-----\n");
        garbage.close();

        s_sshd = new SshdPeer;
        ASSERT_TRUE(s_sshd->start(&error, {"LogLevel DEBUG3"})) << error.toStdString();
        // sshd reads the key list as the account: the folders must let it through.
        const QString keysDir = s_sshd->folder() + "/authorized_keys";
        QDir().mkpath(keysDir);
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(s_sshd->folder(), open);
        QFile::setPermissions(keysDir, open);
        QFile pub(keyPath() + ".pub");
        ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
        QFile authorized(keysDir + "/" + TestAccount::name());
        ASSERT_TRUE(authorized.open(QIODevice::WriteOnly));
        authorized.write(pub.readAll());
        authorized.close();
        authorized.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }

    static void TearDownTestSuite()
    {
        delete s_sshd;
        s_sshd = nullptr;
        delete s_keys;
        s_keys = nullptr;
    }

    static QString keyPath() { return s_keys->path() + "/user_key"; }
    static QString strangerKeyPath() { return s_keys->path() + "/stranger_key"; }

    static SshPrivateKey key(const QString &path, const QString &phrase)
    {
        SshPrivateKey k;
        k.load(path, phrase);
        return k;
    }

    void prepare(NetworkClient &client, int protocol = NetworkClient::Ssh2)
    {
        client.setProtocol(protocol);
        client.setLogin(TestAccount::name());
        client.setPassword(TestAccount::password());
        client.setAuthentication(NetworkClient::Password);
    }

    // The server's host key as the client must show it.
    static QString expectedFingerprint()
    {
        QFile pub(s_sshd->hostKeyPath() + ".pub");
        if (!pub.open(QIODevice::ReadOnly))
            return {};
        const QByteArray blob = QByteArray::fromBase64(pub.readAll().split(' ').value(1));
        return QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toHex(':'));
    }

    // sshd's whole log (the peer's own accessor gives only its tail).
    static QByteArray sshdLog()
    {
        QFile f(s_sshd->process().logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QTemporaryDir *s_keys;
    static SshdPeer *s_sshd;
};

QTemporaryDir *SshFixture::s_keys = nullptr;
SshdPeer *SshFixture::s_sshd = nullptr;

struct LogonCase {
    const char *name;
    int authentication;
    bool withPassword;
    bool withKey;
};

} // namespace

class SshLogon : public SshFixture, public ::testing::WithParamInterface<LogonCase>
{};

TEST_P(SshLogon, LogsOnRunsACommandAndReadsItsOutput)
{
    const LogonCase c = GetParam();
    NetworkClient client;
    prepare(client, NetworkClient::SshAuto);
    client.setAuthentication(c.authentication);
    client.setPassword(c.withPassword ? TestAccount::password() : QString());
    if (c.withKey)
        client.setPrivateKey(key(keyPath(), kPhrase));
    QList<int> states;
    QObject::connect(&client, &NetworkClient::stateChanged, [&](NetworkClient::State s) { states << s; });
    ClientProbe probe(client);

    client.connectToHost("127.0.0.1", s_sshd->port());
    EXPECT_EQ(client.state(), NetworkClient::Connecting);
    EXPECT_EQ(client.hostName(), "127.0.0.1");
    ASSERT_TRUE(probe.waitCompleted());
    ASSERT_EQ(probe.errorCode, 0) << probe.errorText.toStdString();
    EXPECT_EQ(probe.fingerprint, expectedFingerprint());
    EXPECT_TRUE(QRegularExpression("^([0-9a-f]{2}:){31}[0-9a-f]{2}$").match(probe.fingerprint).hasMatch());
    EXPECT_EQ(client.state(), NetworkClient::Connected);
    EXPECT_EQ(states, (QList<int>{NetworkClient::Connecting, NetworkClient::Connected}));

    client.write("echo zel$((6*7))mor\n");
    EXPECT_TRUE(probe.waitFor("zel42mor")) << probe.received.toStdString();
    client.disconnectFromHost();
    EXPECT_EQ(client.state(), NetworkClient::Disconnected);
    EXPECT_EQ(probe.disconnections, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SshLogon,
                         ::testing::Values(LogonCase{"Password", NetworkClient::Password, true, false},
                                           LogonCase{"KeyWithPassPhrase", NetworkClient::PublicKey, false, true},
                                           LogonCase{"KeyAndPassword", NetworkClient::KeyAndPassword, true, true},
                                           LogonCase{"KeyAndPasswordWithoutKey", NetworkClient::KeyAndPassword, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

struct FailureCase {
    const char *name;
    int protocol;
    int authentication;
    const char *login;    // nullptr: the test account
    const char *password; // nullptr: the test account's
    int key;              // 0 none, 1 ours with a wrong pass phrase, 2 not a key, 3 a key the server does not trust
    int expected;
};

} // namespace

class SshLogonFailure : public SshFixture, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(SshLogonFailure, CompletesWithTheCodeAndStaysDisconnected)
{
    const FailureCase c = GetParam();
    NetworkClient client;
    prepare(client, c.protocol);
    client.setAuthentication(c.authentication);
    if (c.login)
        client.setLogin(QString::fromLatin1(c.login));
    if (c.password)
        client.setPassword(QString::fromLatin1(c.password));
    if (c.key == 1)
        client.setPrivateKey(key(keyPath(), "wrong phrase"));
    else if (c.key == 2)
        client.setPrivateKey(key(s_keys->path() + "/garbage", kPhrase));
    else if (c.key == 3)
        client.setPrivateKey(key(strangerKeyPath(), kPhrase));
    ClientProbe probe(client);

    client.connectToHost("127.0.0.1", s_sshd->port());
    ASSERT_TRUE(probe.waitCompleted());
    EXPECT_EQ(probe.errorCode, c.expected) << probe.errorText.toStdString();
    EXPECT_FALSE(probe.errorText.isEmpty());
    EXPECT_EQ(client.state(), NetworkClient::Disconnected);
    EXPECT_EQ(probe.disconnections, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SshLogonFailure,
    ::testing::Values(
        FailureCase{"WrongPassword", NetworkClient::Ssh2, NetworkClient::Password, nullptr, "not the password", 0,
                    NetworkError::LogonRefused},
        FailureCase{"NoUserName", NetworkClient::Ssh2, NetworkClient::Password, "", "", 0,
                    NetworkError::NoCredentials},
        FailureCase{"NoPassword", NetworkClient::Ssh2, NetworkClient::Password, nullptr, "", 0,
                    NetworkError::NoCredentials},
        FailureCase{"KeyLogonWithoutKey", NetworkClient::Ssh2, NetworkClient::PublicKey, nullptr, nullptr, 0,
                    NetworkError::NoCredentials},
        FailureCase{"WrongPassPhrase", NetworkClient::Ssh2, NetworkClient::PublicKey, nullptr, nullptr, 1,
                    NetworkError::BadPrivateKey},
        FailureCase{"NotAKeyFile", NetworkClient::Ssh2, NetworkClient::KeyAndPassword, nullptr, nullptr, 2,
                    NetworkError::BadPrivateKey},
        FailureCase{"UntrustedKey", NetworkClient::Ssh2, NetworkClient::PublicKey, nullptr, nullptr, 3,
                    NetworkError::LogonRefused},
        FailureCase{"ProtocolOne", NetworkClient::Ssh1, NetworkClient::Password, nullptr, nullptr, 0,
                    NetworkError::ProtocolNotAvailable},
        FailureCase{"Ntlm", NetworkClient::Ssh2, NetworkClient::Ntlm, nullptr, nullptr, 0,
                    NetworkError::LogonKindNotAvailable}),
    [](const auto &info) { return std::string(info.param.name); });

// SSH lives in a module loaded on first use. Without it, reading a key and connecting fail
// with the reason, and the client stays usable: once the module is there again it connects.
TEST_F(SshFixture, WithoutTheModuleKeysAndConnectsFailWithTheReason)
{
    struct Restore {
        ~Restore() { sshmodule::setModulePath({}); }
    } restore;
    const QString missing = s_keys->path() + "/no-such-module.so";
    sshmodule::setModulePath(missing);

    const SshPrivateKey k = key(keyPath(), kPhrase);
    EXPECT_FALSE(k.isLoaded());
    EXPECT_TRUE(k.errorText().contains(keyPath())) << k.errorText().toStdString();
    EXPECT_TRUE(k.errorText().contains("module")) << k.errorText().toStdString();

    NetworkClient client;
    prepare(client);
    ClientProbe probe(client);
    client.connectToHost("127.0.0.1", s_sshd->port());
    ASSERT_TRUE(probe.waitCompleted());
    EXPECT_EQ(probe.errorCode, NetworkError::SshFailed);
    EXPECT_TRUE(probe.errorText.contains("module") && probe.errorText.contains(missing))
        << probe.errorText.toStdString();
    EXPECT_EQ(client.state(), NetworkClient::Disconnected);
    EXPECT_EQ(probe.disconnections, 0);

    sshmodule::setModulePath({});
    EXPECT_TRUE(key(keyPath(), kPhrase).isLoaded());
    ClientProbe again(client);
    EXPECT_TRUE(again.connects("127.0.0.1", s_sshd->port()));
    client.disconnectFromHost();
}

TEST_F(SshFixture, RejectingTheHostKeyStopsTheConnectBeforeLogon)
{
    NetworkClient client;
    prepare(client);
    ClientProbe probe(client, /*acceptHostKey=*/false);
    const qsizetype logBefore = sshdLog().size();
    client.connectToHost("127.0.0.1", s_sshd->port());
    ASSERT_TRUE(probe.waitCompleted());
    EXPECT_EQ(probe.errorCode, NetworkError::HostKeyRejected);
    EXPECT_EQ(probe.fingerprint, expectedFingerprint());
    EXPECT_EQ(client.state(), NetworkClient::Disconnected);
    // No logon reached the server.
    const QByteArray log = sshdLog().mid(logBefore);
    EXPECT_TRUE(log.contains("Connection from 127.0.0.1")) << log.toStdString();
    EXPECT_FALSE(log.contains("userauth-request")) << log.toStdString();

    // Without any handler nobody accepts the key either.
    NetworkClient unwatched;
    prepare(unwatched);
    int code = -1;
    QObject::connect(&unwatched, &NetworkClient::connectCompleted, [&](int c, const QString &) { code = c; });
    unwatched.connectToHost("127.0.0.1", s_sshd->port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return code != -1; }, 15000));
    EXPECT_EQ(code, NetworkError::HostKeyRejected);
}

TEST_F(SshFixture, TheServerGoingAwayRaisesDisconnection)
{
    // The shell ending, and the server's session process dying outright.
    for (const QByteArray &command : {QByteArray("exit\n"), QByteArray("kill -9 $PPID\n")}) {
        NetworkClient client;
        prepare(client);
        ClientProbe probe(client);
        ASSERT_TRUE(probe.connects("127.0.0.1", s_sshd->port()));
        client.write("echo ready$((1+1))\n");
        ASSERT_TRUE(probe.waitFor("ready2"));
        client.write(command);
        EXPECT_TRUE(probe.waitDisconnected()) << command.toStdString();
        EXPECT_EQ(probe.disconnections, 1);
        EXPECT_EQ(client.state(), NetworkClient::Disconnected);
    }
}

TEST_F(SshFixture, UnreadDataStaysInOrderUntilRead)
{
    NetworkClient client;
    prepare(client);
    ClientProbe probe(client);
    probe.readOnArrival = false;
    qint64 lastCount = 0;
    QObject::connect(&client, &NetworkClient::dataArrived, [&](qint64 count) { lastCount = count; });
    ASSERT_TRUE(probe.connects("127.0.0.1", s_sshd->port()));
    client.write("seq 1 20000 | tr -d '\\n'; echo; echo end$((2+3))\n");
    // Nobody reads: a block piles up (then the channel is held), and each arrival reports the
    // whole pile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= PacedReader::BlockSize; }, 15000));
    EXPECT_EQ(lastCount, client.bytesAvailable());
    QByteArray all;
    for (;;) {
        all += client.read(1000);
        if (all.contains("end5"))
            break;
        if (client.bytesAvailable() == 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() > 0; }, 15000))
                << all.right(200).toStdString();
        }
    }
    QByteArray expected;
    for (int i = 1; i <= 20000; ++i)
        expected += QByteArray::number(i);
    EXPECT_TRUE(all.contains(expected));
}

TEST_F(SshFixture, KeepAliveSendsMessagesAtTheInterval)
{
    NetworkClient client;
    prepare(client);
    client.setKeepAliveInterval(1);
    ClientProbe probe(client);
    ASSERT_TRUE(probe.connects("127.0.0.1", s_sshd->port()));
    const qsizetype logBefore = sshdLog().size();
    // SSH_MSG_IGNORE is message type 2.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return sshdLog().mid(logBefore).count("receive packet: type 2") >= 2;
    }, 10000));
}

TEST_F(SshFixture, EveryByteBeforeTheShellEndsArrivesBeforeDisconnection)
{
    NetworkClient client;
    prepare(client);
    ClientProbe probe(client);
    ASSERT_TRUE(probe.connects("127.0.0.1", s_sshd->port()));
    // The shell becomes seq: its output is the last thing before the server closes.
    client.write("exec seq 1 300000\n");
    ASSERT_TRUE(probe.waitDisconnected(30000));
    QByteArray expected;
    for (int i = 1; i <= 300000; ++i)
        expected += QByteArray::number(i) + "\r\n";
    EXPECT_TRUE(probe.received.endsWith(expected)) << probe.received.right(100).toStdString();
}

TEST_F(SshFixture, TheTerminalHasTheTypeAndSizeGivenAndFollowsResizes)
{
    NetworkClient client;
    prepare(client);
    client.setTerminalType("vt220");
    client.setColumns(100);
    client.setRows(30);
    ClientProbe probe(client);
    ASSERT_TRUE(probe.connects("127.0.0.1", s_sshd->port()));
    client.write("echo \"[$TERM $(stty size)]\"\n");
    EXPECT_TRUE(probe.waitFor("[vt220 30 100]")) << probe.received.toStdString();
    client.setColumns(132);
    client.setRows(43);
    client.write("echo \"[$(stty size)]\"\n");
    EXPECT_TRUE(probe.waitFor("[43 132]")) << probe.received.toStdString();
}

TEST_F(SshFixture, SendsMoreThanTheServersWindowByteExact)
{
    NetworkClient client;
    prepare(client);
    ClientProbe probe(client);
    ASSERT_TRUE(probe.connects("127.0.0.1", s_sshd->port()));
    // A raw terminal passes every byte value to sha256sum.
    constexpr int size = 4 * 1024 * 1024; // twice sshd's channel window
    client.write("stty raw -echo -iexten; echo RE$((1))ADY; head -c " + QByteArray::number(size)
                 + " | sha256sum; stty sane\n");
    ASSERT_TRUE(probe.waitFor("RE1ADY"));
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 256) & 0xff);
    client.write(data);
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    EXPECT_TRUE(probe.waitFor(digest, 30000)) << probe.received.right(200).toStdString();
}
