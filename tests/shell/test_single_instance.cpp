/*
 * Tests that a second start of the program hands its command line to the instance already running.
 * The first group keeps holder and clients in this process: a SingleInstance becomes the holder
 * with its first anotherInstanceRunning() call, and raw sockets or further SingleInstance objects
 * then talk to its server path. The second group starts real programs: a small holder writes each
 * message it takes to holder.log, and the tests read that log to see what arrived. A holder must
 * be up before any second instance starts, or the second would become the holder itself.
 */
#include "tests/shell/StartupFixture.h"

#include "tests/peers/PeerProcess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <csignal>

namespace {

// Builds the wire form, four length bytes in big-endian order and then the payload. The length is
// given separately so that a test can declare more than it sends.
QByteArray frame(const QByteArray &payload, quint32 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(length, bytes.data());
    return bytes + payload;
}

QByteArray frame(const QByteArray &payload)
{
    return frame(payload, quint32(payload.size()));
}

} // namespace

// The instance protocol inside one process: a holder and raw clients.
class SingleInstanceTest : public StartupFixture
{
};

TEST_F(SingleInstanceTest, NamesComeFromTheCanonicalConfigFolder)
{
    // Both folders must exist first, because canonicalFilePath() returns an empty string for a
    // path that does not exist.
    ASSERT_TRUE(QDir().mkpath(path("other")));
    ASSERT_TRUE(QDir().mkpath(path("config")));
    ASSERT_TRUE(QFile::link(path("config"), path("linked")));
    SingleInstance a(path("config"), path("run"));
    SingleInstance viaLink(path("linked"), path("run"));
    SingleInstance other(path("other"), path("run"));

    const QByteArray digest = QCryptographicHash::hash(QFileInfo(path("config")).canonicalFilePath().toUtf8(),
                                                       QCryptographicHash::Sha256);
    // Sixteen hex digits are the first 8 of the 32 bytes of the SHA-256 digest.
    const QString base = path("run/zelmor-") + QString::fromLatin1(digest.toHex().left(16));
    EXPECT_EQ(a.lockFilePath(), base + ".lock");
    EXPECT_EQ(a.serverPath(), base + ".sock");
    EXPECT_EQ(viaLink.lockFilePath(), a.lockFilePath());
    EXPECT_NE(other.lockFilePath(), a.lockFilePath());

    EXPECT_FALSE(a.anotherInstanceRunning());
    EXPECT_FALSE(a.anotherInstanceRunning()); // the holder passes every later test
    // The link resolves to the folder that a already holds, so this object is the second instance
    // although its path is spelled differently.
    EXPECT_TRUE(viaLink.anotherInstanceRunning());
    EXPECT_FALSE(other.anotherInstanceRunning());
}

TEST_F(SingleInstanceTest, FrameTextCarriesTheTrimmedCommandLine)
{
    // Blank input gives the bare word, and any other text follows it after a newline. Only the
    // outer blanks go; the quotes and the space inside the path stay.
    EXPECT_EQ(SingleInstance::frameText(""), "activate");
    EXPECT_EQ(SingleInstance::frameText("   "), "activate");
    EXPECT_EQ(SingleInstance::frameText("  \"/s/a b.ztf\" "), "activate\n\"/s/a b.ztf\"");
}

TEST_F(SingleInstanceTest, BadFramesAreDroppedWithoutAnswer)
{
    SingleInstance holder;
    // Shortened so that the two cases that never complete a frame end well within the 3 s wait
    // below.
    holder.setConnectionTimeout(300);
    ASSERT_FALSE(holder.anotherInstanceRunning());

    // The first case declares 65537 bytes and carries 10. The bytes 0xff and 0xfe cannot occur in
    // UTF-8. The last case is the four length bytes and "ac", so the holder is left waiting for
    // six more.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"above 64 KiB", frame(QByteArray(10, 'x'), 64 * 1024 + 1)},
        {"not UTF-8", frame("activate\n\xff\xfe")},
        {"not a hand-off", frame("open lab.ztf")},
        {"nothing sent", QByteArray()},
        {"half a frame", frame("activate").left(6)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket client;
        QSignalSpy closed(&client, &QLocalSocket::disconnected);
        client.connectToServer(holder.serverPath());
        ASSERT_TRUE(client.waitForConnected(2000));
        if (!c.bytes.isEmpty())
            client.write(c.bytes);
        // The wait runs this process's event loop, which the holder shares with the client.
        ASSERT_TRUE(closed.wait(3000));
        EXPECT_EQ(client.bytesAvailable(), 0);
        EXPECT_FALSE(holder.hasMessage());
    }

    // A silent connection does not hold up the next one.
    QLocalSocket silent;
    silent.connectToServer(holder.serverPath());
    ASSERT_TRUE(silent.waitForConnected(2000));
    SingleInstance second;
    ASSERT_TRUE(second.anotherInstanceRunning());
    EXPECT_EQ(second.handOff("lab.ztf"), SingleInstance::HandedOff);
    EXPECT_EQ(holder.takeMessage(), QStringLiteral("lab.ztf"));
    // No message is nullopt, which differs from the empty string that a start without arguments
    // delivers.
    EXPECT_EQ(holder.takeMessage(), std::nullopt);
}

TEST_F(SingleInstanceTest, ACommandLineAbove64KiBIsNotSent)
{
    SingleInstance holder;
    ASSERT_FALSE(holder.anotherInstanceRunning());
    SingleInstance second;
    // sizeof("activate") is 9, the eight letters and the terminating null, which here counts for
    // the newline. The payload is therefore exactly maxFrameBytes long, and one more character
    // exceeds it.
    const QString limit(SingleInstance::maxFrameBytes - int(sizeof("activate")), u'x');
    EXPECT_EQ(second.handOff(limit), SingleInstance::HandedOff);
    EXPECT_EQ(second.handOff(limit + u'x'), SingleInstance::TooLong);
    EXPECT_EQ(holder.takeMessage(), limit);
    EXPECT_FALSE(holder.hasMessage());
}

// The real program as the second instance, a small program holding the instance as the first.
class HandOffProcessTest : public StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        setSetting("load", "splash", "false");
        objRegistry.reset();
    }

    static QString program(const char *name)
    {
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
    }

    // An ASSERT in a helper leaves only the helper, not the test that called it. Waiting for the
    // "listening" line keeps a second instance from starting before there is a holder to find.
    void startHolder(const QStringList &args = {})
    {
        QString error;
        ASSERT_TRUE(holder.start(program("startup_instance_holder"), args, path("holder.log"), &error))
            << error.toStdString();
        ASSERT_TRUE(waitForLog(path("holder.log"), "listening\n", 1)) << holder.logText().toStdString();
    }

    // Waits until text occurs count times in the file, within 10 s.
    static bool waitForLog(const QString &file, const QString &text, int count)
    {
        // Reads the whole file again at each poll, so count is the total since the file began, not
        // the number of new occurrences.
        return QTest::qWaitFor([&] { return QString::fromUtf8(readFile(file)).count(text) >= count; }, 10000);
    }

    // Cuts the nine characters of "message [" and the closing bracket, so "message [lab.ztf]"
    // gives "lab.ztf" and "message []" gives an empty string.
    QStringList messages() const
    {
        QStringList found;
        for (const QString &line : QString::fromUtf8(readFile(path("holder.log"))).split('\n'))
            if (line.startsWith("message ["))
                found.append(line.mid(9).chopped(1));
        return found;
    }

    // A status of -1 stands for a crash or a program that did not end, so neither can pass for
    // exit code 0 or 1.
    struct Ended {
        int status = -1;
        QString stderrText;
    };

    // Runs the program as a second instance to its end; one still running after a minute is
    // stopped and did not end.
    static Ended runSecond(const QStringList &args, const QString &folder = QString())
    {
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        if (!folder.isEmpty())
            p.setWorkingDirectory(folder);
        p.start(program("zelmor"), args);
        Ended e;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(2000);
            e.stderrText = QStringLiteral("did not end");
            return e;
        }
        e.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        e.stderrText = QString::fromLocal8Bit(p.readAllStandardError());
        return e;
    }

    // Starts the program with "-debug" and waits until it showed its main window.
    void startNormally(peers::PeerProcess &zelmor)
    {
        QString error;
        ASSERT_TRUE(zelmor.start(program("zelmor"), {"-debug"}, path("zelmor.log"), &error)) << error.toStdString();
        ASSERT_TRUE(waitForLog(path("state/zelmor-debug.log"), "START - loading main application window", 1))
            << zelmor.logText().toStdString();
        // A start that had handed off would have ended instead of staying up.
        EXPECT_TRUE(zelmor.isRunning());
    }

    peers::PeerProcess holder;
};

TEST_F(HandOffProcessTest, CommandLinesArriveAsTheRunningInstanceNeedsThem)
{
    startHolder();
    ASSERT_TRUE(QDir().mkpath(path("cwd")));
    writeFile(path("cwd/lab.ztf"), "session");
    const QString spaced = QStringLiteral("\"") + path("my sessions/lab.ztf") + QStringLiteral("\"");
    // A relative name that exists in the sender's folder arrives absolute, because the running
    // instance has a working folder of its own; quotes around it are kept. A name with no file
    // behind it and a URL arrive unchanged, and no argument arrives as an empty message.
    const struct {
        QStringList args;
        QString folder;
        QString arrives;
    } cases[] = {
        {{"  " + spaced + " "}, {}, spaced},
        {{"lab.ztf"}, path("cwd"), QFileInfo(path("cwd")).canonicalFilePath() + "/lab.ztf"},
        {{"\"lab.ztf\""}, path("cwd"), "\"" + QFileInfo(path("cwd")).canonicalFilePath() + "/lab.ztf\""},
        {{"missing.ztf"}, path("cwd"), "missing.ztf"},
        {{"telnet://127.0.0.1:9"}, {}, "telnet://127.0.0.1:9"},
        {{}, {}, ""},
    };
    QStringList expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Ended e = runSecond(c.args, c.folder);
        EXPECT_EQ(e.status, 0) << e.stderrText.toStdString();
        expected.append(c.arrives);
        // Waits for this message before the next start, so the log keeps the order of the cases.
        ASSERT_TRUE(waitForLog(path("holder.log"), "message [", int(expected.size())));
    }
    EXPECT_EQ(messages(), expected);
}

TEST_F(HandOffProcessTest, FiveSecondInstancesAtOnce)
{
    startHolder();
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 1; i <= 5; ++i) {
        starts.push_back(std::make_unique<QProcess>());
        starts.back()->setStandardInputFile(QProcess::nullDevice());
        starts.back()->start(program("zelmor"), {QStringLiteral("five-%1").arg(i)});
    }
    // All five are already running when the first wait begins. Their messages may arrive in any
    // order, hence the sort below.
    for (auto &p : starts) {
        ASSERT_TRUE(p->waitForFinished(15000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    ASSERT_TRUE(waitForLog(path("holder.log"), "message [", 5));
    QStringList got = messages();
    got.sort();
    EXPECT_EQ(got, (QStringList{"five-1", "five-2", "five-3", "five-4", "five-5"}));
}

TEST_F(HandOffProcessTest, ALockLeftByAKilledProcessIsTakenOver)
{
    startHolder();
    // SIGKILL cannot be caught, so the holder has no chance to remove its lock and socket files.
    ASSERT_EQ(::kill(holder.pid(), SIGKILL), 0);
    holder.stop();
    // Used only for its paths until the program is up; asking it for another instance earlier
    // could make the probe the holder.
    SingleInstance probe;
    ASSERT_TRUE(QFile::exists(probe.lockFilePath()));
    ASSERT_TRUE(QFile::exists(probe.serverPath()));

    peers::PeerProcess zelmor;
    startNormally(zelmor);
    // The new process holds the instance and takes hand-offs.
    ASSERT_TRUE(probe.anotherInstanceRunning());
    EXPECT_EQ(probe.handOff("after"), SingleInstance::HandedOff);
    zelmor.stop();
}

TEST_F(HandOffProcessTest, MultiInstanceAllowedStartsNormally)
{
    setSetting("load", "multi-instance", "TRUE");
    objRegistry.reset();
    startHolder();
    peers::PeerProcess zelmor;
    startNormally(zelmor);
    zelmor.stop();
    // The holder was listening all along, so an empty list shows that the program started without
    // handing anything over.
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(HandOffProcessTest, ARunningInstanceThatNeverAnswers)
{
    // This holder keeps the instance but sends no answer, so the second start must end with status
    // 1 and an error text rather than start normally.
    startHolder({"--no-ack"});
    QElapsedTimer clock;
    clock.start();
    const Ended e = runSecond({"lab.ztf"});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.stderrText, "zelmor: the running instance did not take the command line\n");
    // It gives up after its five seconds; starting and ending a process on a loaded machine
    // takes a few more, never this many.
    EXPECT_LT(clock.elapsed(), 30000);
}
