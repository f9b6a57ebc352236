#include "HostKeyFixture.h"

#include "session/connection/clsSSHFingerprintCache.h"
#include "tests/peers/PeerProcess.h"
#include "model/LogonMethods.h"

#include <sys/wait.h>
#include <unistd.h>

using hostkeys::fileBytes;
using hostkeys::writeFile;
using peers::TestAccount;

namespace {

const char *const kQuestion =
    "The server's host key/fingerprint has not previously been cached by Zelmor.  There is no gurantee that the "
    "server is the computer you may think it is.\r\n"
    "\r\n"
    "The server's host key/fingerprint is:\r\n"
    "%1\r\n"
    "\r\n"
    "Do you want to connect and automatically allow connections to this host key/fingerprint in future "
    "connections?\r\n"
    "\r\n"
    "-----------------------------------------------------------------------\r\n"
    "\r\n"
    "Click [YES] if you trust this host and want to remember this server's host key/fingerprint and not be "
    "prompted in future connection attempts.\r\n"
    "\r\n"
    "Click [NO] if you want to connect to this host just this time but not store the server's host "
    "key/fingerprint for future connections.\r\n"
    "\r\n"
    "Click [CANCEL] if you do not trust this host and want to adandon this connection.";

} // namespace

// The cache on its own: the key rule, blank lines, duplicates, two ports of one host, and
// what a missing or unwritable file answers.
TEST(FingerprintCache, Table)
{
    QTemporaryDir dir;
    clsSSHFingerprintCache cache(dir.path());
    EXPECT_FALSE(cache.IsFingerprintCached("host", "aa:bb")) << "no file";
    cache.StoreFingerprint("  MyHost.Example  ", " AA:BB:CC ");
    EXPECT_EQ(fileBytes(cache.filePath()), "myhost.example|aa:bb:cc\r\n");
    struct Case {
        const char *host, *fingerprint;
        bool cached;
    };
    const Case lookups[] = {
        {"myhost.example", "aa:bb:cc", true},
        {" MYHOST.example ", "AA:bb:CC", true},
        {"myhost.example", "aa:bb:cd", false},
        {"myhost", "aa:bb:cc", false},
    };
    for (const Case &c : lookups)
        EXPECT_EQ(cache.IsFingerprintCached(c.host, c.fingerprint), c.cached) << c.host << " " << c.fingerprint;

    // Blank lines and blanks around lines, a duplicate: every other line still matches.
    writeFile(cache.filePath(), "\r\n  a|11  \r\n\r\nB|22\r\nb|22\r\n\n");
    EXPECT_TRUE(cache.IsFingerprintCached("a", "11"));
    EXPECT_TRUE(cache.IsFingerprintCached("b", "22"));
    EXPECT_EQ(cache.fingerprintsOf("B"), QStringList({"22", "22"}));
    cache.StoreFingerprint("b", "22");
    EXPECT_TRUE(fileBytes(cache.filePath()).endsWith("b|22\r\n\nb|22\r\n")) << "appended, the rest untouched";
    // The cache itself knows no ports: the window gives them in the host part.
    EXPECT_TRUE(cache.IsFingerprintCached("a", "11"));
    cache.replaceFingerprint(" A ", "33");
    EXPECT_EQ(cache.fingerprintsOf("a"), QStringList({"33"}));
    EXPECT_EQ(cache.fingerprintsOf("b").size(), 3);

    // A file that cannot be read holds nothing; one that cannot be written stays as it was.
    if (::geteuid() != 0) {
        QFile::setPermissions(cache.filePath(), QFileDevice::WriteOwner);
        EXPECT_FALSE(cache.IsFingerprintCached("a", "33"));
    }
    QFile::setPermissions(cache.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray before = fileBytes(cache.filePath());
    clsSSHFingerprintCache nowhere(dir.path() + "/missing/folder");
    nowhere.StoreFingerprint("x", "y");
    EXPECT_FALSE(nowhere.IsFingerprintCached("x", "y"));
    EXPECT_EQ(fileBytes(cache.filePath()), before);
}

// Two processes storing at once lose no line.
TEST(FingerprintCache, TwoProcessesLoseNoLine)
{
    QTemporaryDir dir;
    constexpr int kEach = 40;
    pid_t children[2] = {};
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            clsSSHFingerprintCache cache(dir.path());
            for (int i = 0; i < kEach; ++i)
                cache.StoreFingerprint(QString("host%1").arg(p), QString("%1").arg(i));
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    clsSSHFingerprintCache cache(dir.path());
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(cache.fingerprintsOf(QString("host%1").arg(p)).size(), kEach);
}

// Two sshd with different host keys on one host.
class HostKeyTest : public HostKeyFixture
{
protected:
    static void SetUpTestSuite() { setupError = startServers(); }
    static void TearDownTestSuite() { stopServers(); }
    void SetUp() override
    {
        ReceiveFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }

    static inline QString setupError;
};

TEST_F(HostKeyTest, AnswersToTheQuestion)
{
    const QString fp = fingerprint(*sshd);
    ASSERT_FALSE(fp.isEmpty());

    // No: connects once, stores nothing.
    frmSession *w = sshWindow(*sshd);
    prompts.answerMessage(ui::vbNo);
    EXPECT_EQ(connect(w), 0);
    const ui::ScriptedPrompts::Shown box = prompts.lastMessage();
    EXPECT_EQ(box.title, "Unknown Host Key/Fingerprint");
    EXPECT_EQ(box.text, QString(kQuestion).arg(clsSSHFingerprintCache::displayForm(fp)));
    EXPECT_EQ(box.style, ui::vbYesNoCancel | ui::vbExclamation);
    EXPECT_FALSE(QFile::exists(cacheFile()));
    w->CONNECTION_STATE(0);

    // Asked again; Yes stores one lower-case line and the next connect asks nothing.
    prompts.clear();
    prompts.answerMessage(ui::vbYes);
    EXPECT_EQ(connect(w), 0);
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(fileBytes(cacheFile()), entry(*sshd) + fp.toLatin1() + "\r\n");
    w->CONNECTION_STATE(0);
    prompts.clear();
    EXPECT_EQ(connect(w), 0);
    EXPECT_TRUE(prompts.shown().isEmpty());
    w->CONNECTION_STATE(0);

    // Cancel refuses: the connect fails with 30030 and the window ends in state 0.
    QFile::remove(cacheFile());
    prompts.answerMessage(ui::vbCancel);
    EXPECT_EQ(connect(w), 30030);
    EXPECT_EQ(w->state().cnConnectionState, 0);
    EXPECT_EQ(surfaceColours(w), disconnectedColours());
    EXPECT_FALSE(QFile::exists(cacheFile()));
}

// A key other than the stored one: the warning first, Cancel by default; Yes keeps one
// line for the host.
TEST_F(HostKeyTest, ChangedKeyWarns)
{
    const QString stored = fingerprint(*sshd);
    const QString offered = fingerprint(*other);
    ASSERT_NE(stored, offered);
    clsSSHFingerprintCache(path("Config"))
        .StoreFingerprint(clsSSHFingerprintCache::hostEntry("127.0.0.1", other->port()), stored);

    frmSession *w = sshWindow(*other);
    EXPECT_EQ(connect(w), 30030) << "unanswered, the default refuses";
    ui::ScriptedPrompts::Shown box = prompts.lastMessage();
    EXPECT_TRUE(box.text.startsWith("WARNING: the host key/fingerprint of [127.0.0.1]:")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(clsSSHFingerprintCache::displayForm(stored)));
    EXPECT_TRUE(box.text.contains(clsSSHFingerprintCache::displayForm(offered)));
    EXPECT_EQ(box.style, ui::vbYesNoCancel | ui::vbExclamation | ui::vbDefaultButton3);

    prompts.answerMessage(ui::vbYes);
    EXPECT_EQ(connect(w), 0);
    EXPECT_EQ(fileBytes(cacheFile()), entry(*other) + offered.toLatin1() + "\r\n");
    w->CONNECTION_STATE(0);
}

// A wrong password: the authentication box, the count back to "0", the prompt timer on.
TEST_F(HostKeyTest, WrongPasswordShowsTheBox)
{
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 10;
        s.lPort = sshd->port();
        s.SSHAuthenticationMethod = lmPasswordAtConnection;
        s.sUsername = TestAccount::name();
        s.sPassword = "not the password";
    });
    clsSSHFingerprintCache(path("Config")).StoreFingerprint("127.0.0.1", fingerprint(*sshd));
    w->timers().tmrPromptLogin.setTag(automation::Variant(QString("2")));
    EXPECT_EQ(connect(w), 30016);
    const ui::ScriptedPrompts::Shown box = prompts.lastMessage();
    EXPECT_EQ(box.title, "Authentication Failed (30016)");
    EXPECT_TRUE(box.text.startsWith("Invalid Authentication Credentials!\r\n\r\n")) << box.text.toStdString();
    EXPECT_EQ(box.style, ui::vbCritical);
    EXPECT_EQ(automation::CStr(w->timers().tmrPromptLogin.Tag()), "0");
    EXPECT_TRUE(w->timers().tmrPromptLogin.Enabled());
    EXPECT_EQ(w->state().cnConnectionState, 0);
}
