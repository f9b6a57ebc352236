// Floods of received data into a real session window of the real main window, from real
// peers on loopback at full speed: the program survives, the log holds every byte (raw) or
// every line (formatted), memory stays bounded and the user interface keeps answering.
#include "tests/shell/FloodFixture.h"

#include "documents/DocumentRegistry.h"
#include "foundation/clsRegistryInstance.h"
#include "platform/automation/Variant.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/transports/SerialPortMap.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"
#include "model/LogonMethods.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <memory>

namespace {

constexpr qsizetype kFloodBytes = 20 * 1024 * 1024;
// What a flood may add to the resident memory of the program: the line view keeps the
// whole 20 MB (text and styles), the terminal view its back log, Qt its buffers.
constexpr qint64 kFloodMemoryMiB = 300;
// How late a timer of the user interface may fire while a flood arrives, counting the
// program's own time only: a window that answers this late is frozen. How late it fires
// while a flood arrives on a quiet machine is a benchmark's figure (session.flood.lateness),
// which a loaded machine would only blur here.
constexpr qint64 kFrozenMs = instrumented::ms(3000);

enum class Transport { RawTcp, Telnet, Ssh, Serial };

// Lines of text; random bytes; printable text without a line end; lines ended by a CR alone,
// which the line view shows as one line.
enum class Source { Text, Random, Flat, CrLines };

struct FloodCase {
    const char *name;
    Transport transport;
    Source source;
    bool terminalView;
    bool rawLog;
};

const char *sourceName(Source source)
{
    switch (source) {
    case Source::Text:
        return "text";
    case Source::Random:
        return "random";
    case Source::Flat:
        return "flat";
    case Source::CrLines:
        return "cr-lines";
    }
    return "";
}

// The source files are shared by the cases; each case starts its own peer.
class SessionFloodTest : public FloodFixture, public ::testing::WithParamInterface<FloodCase>
{
protected:
    static void SetUpTestSuite()
    {
        files = std::make_unique<QTemporaryDir>();
        // The test account's sshd reads the files too.
        QFile::setPermissions(files->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                 | QFile::ExeOther);
        const QByteArray line = "line of text 0123456789\n";
        text = line.repeated(kFloodBytes / line.size());
        random = QByteArray(kFloodBytes, '\0');
        QRandomGenerator gen(20);
        gen.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        QByteArray telnetRandom = random;
        telnetRandom.replace("\xff", "\xff\xff"); // a Telnet server doubles the byte 255
        QByteArray flat = "printable text without a line end 0123456789. ";
        flat = flat.repeated(kFloodBytes / flat.size());
        QByteArray crLines = text;
        crLines.replace('\n', '\r');
        for (const auto &[name, bytes] : {std::pair{"text", text}, std::pair{"random", random},
                                          std::pair{"random.telnet", telnetRandom}, std::pair{"flat", flat},
                                          std::pair{"cr-lines", crLines}, std::pair{"random.end", random + "\nend"}}) {
            QFile f(source(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            f.setPermissions(f.permissions() | QFile::ReadOther | QFile::ReadGroup);
        }
    }
    static void TearDownTestSuite()
    {
        files.reset();
        text.clear();
        random.clear();
    }
    static QString source(const QString &name) { return files->path() + "/" + name; }

    void TearDown() override
    {
        FloodFixture::TearDown();
        transports::SerialPortMap::setMappings({});
    }

    static inline std::unique_ptr<QTemporaryDir> files;
    static inline QByteArray text;
    static inline QByteArray random;
};

// What a formatted log with a stamp before each line makes of the source: its lines
// without CR, empty ones left out.
QList<QByteArray> formattedLines(const QByteArray &source)
{
    QList<QByteArray> lines;
    for (QByteArray line : source.split('\n')) {
        line.replace('\r', QByteArray());
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QList<QByteArray> loggedLines(const QByteArray &log)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < log.size()) {
        qsizetype end = log.indexOf("\r\n", from);
        if (end < 0)
            end = log.size();
        const QByteArray line = log.mid(from, end - from);
        const qsizetype stampEnd = line.indexOf("] ");
        lines.append(line.startsWith('[') && stampEnd > 0 ? line.mid(stampEnd + 2) : line);
        from = end + 2;
    }
    return lines;
}

TEST_P(SessionFloodTest, SurvivesAndLogsEverything)
{
    const FloodCase c = GetParam();
    const QString file = source(sourceName(c.source));
    QByteArray data = c.source == Source::Text ? text : c.source == Source::Random ? random : readAll(file);
    // Telnet: the NUL of each CR NUL belongs to the line end.
    if (c.transport == Transport::Telnet)
        data.replace(QByteArray("\r\0", 2), "\r");
    const QString log = dir.path() + "/flood.log";

    std::unique_ptr<peers::SshdPeer> sshd;
    peers::SocatPtyPair pty;
    quint16 port = 0;
    QString error;
    switch (c.transport) {
    case Transport::RawTcp:
        port = startFileServer(file);
        break;
    case Transport::Telnet:
        port = startFileServer(c.source == Source::Random ? source("random.telnet") : file);
        break;
    case Transport::Ssh:
        ASSERT_TRUE(peers::TestAccount::ensure(&error)) << error.toStdString();
        sshd = std::make_unique<peers::SshdPeer>();
        // A raw line: the pty passes every byte as it is.
        ASSERT_TRUE(sshd->start(&error, {"ForceCommand stty raw -echo; exec cat " + file, "PrintMotd no",
                                         "PrintLastLog no"}))
            << error.toStdString();
        port = sshd->port();
        prompts.answerMessage(ui::vbNo); // the unknown host key: this time only
        break;
    case Transport::Serial:
        ASSERT_TRUE(pty.start(&error)) << error.toStdString();
        transports::SerialPortMap::setMappings({{7, pty.endA()}});
        break;
    }

    frmSession *w = openSession([&](clsSession &s) {
        s.ConnectionMethod = c.transport == Transport::RawTcp ? 8
                             : c.transport == Transport::Telnet ? 0
                             : c.transport == Transport::Ssh    ? 10
                                                                : 1;
        s.lPort = port;
        s.ComPort = 7;
        s.ComBaud = 115200;
        s.ComParity = 0;
        s.ComDataBits = 8;
        s.ComStopBits = 1;
        s.sUsername = peers::TestAccount::name();
        s.sPassword = peers::TestAccount::password();
        s.SSHAuthenticationMethod = lmPasswordAtConnection; // the password of the session
        s.TerminalActive = c.terminalView;
        s.LOGRaw = c.rawLog;
        s.LOGTimeStampLines = !c.rawLog;
        s.LOGEndOfLineTerminator = 2;
    });
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, log));
    // Worked out before the flood: the probe measures the program, not the test.
    const QList<QByteArray> lines = c.rawLog ? QList<QByteArray>() : formattedLines(data);
    qint64 lineBytes = 0;
    for (const QByteArray &line : lines)
        lineBytes += line.size();
    const qint64 before = residentMiB();
    UiProbe probe;
    ASSERT_EQ(w->CONNECTION_STATE(1), 1) << w->widgets().txtErrorMessage->toPlainText().toStdString();
    // The far end: a socat writes the file into it as fast as the line takes it, while the
    // test keeps the end open, so that the cable stays up when the writer is done.
    int farEnd = -1;
    peers::PeerProcess writer;
    if (c.transport == Transport::Serial) {
        farEnd = peers::openRawTty(pty.endB());
        ASSERT_GE(farEnd, 0);
        ASSERT_TRUE(writer.start("socat", {"-u", "OPEN:" + file, "FILE:" + pty.endB() + ",raw,echo=0"},
                                 dir.path() + "/writer.log", &error))
            << error.toStdString();
    }
    const auto closeFarEnd = qScopeGuard([&] {
        if (farEnd >= 0)
            ::close(farEnd);
    });

    // The log's full size: the source itself, or its lines each with a stamp and CR LF.
    auto wanted = [&]() -> qint64 {
        if (c.rawLog)
            return data.size();
        QFile f(log);
        const qsizetype stamp = f.open(QIODevice::ReadOnly) ? f.read(64).indexOf("] ") + 2 : -1;
        if (stamp < 2)
            return -1;
        const qint64 size = lineBytes + lines.size() * (stamp + 2);
        return data.endsWith('\n') ? size : size - 2;
    };
    QElapsedTimer took;
    took.start();
    qint64 full = -1;
    ASSERT_TRUE(waitWhileFlowing([&] {
        if (full < 0)
            full = wanted();
        return full >= 0 && QFileInfo(log).size() >= full;
    }, [&] { return QFileInfo(log).size(); })) << QFileInfo(log).size() << " of " << full;
    const QByteArray logged = readAll(log);
    if (c.rawLog) {
        EXPECT_TRUE(logged == data) << logged.size();
    } else {
        const QList<QByteArray> got = loggedLines(logged);
        ASSERT_EQ(got.size(), lines.size());
        EXPECT_TRUE(got == lines);
    }
    EXPECT_LE(probe.worstLateMs(), kFrozenMs);
    EXPECT_LE(probe.peakMiB() - before, kFloodMemoryMiB);
    std::printf("%s: %lld ms, %lld MiB more at most, timer late by %lld ms at worst (%lld ms with the time "
                "spent waiting for a processor)\n",
                c.name, took.elapsed(), probe.peakMiB() - before, probe.worstLateMs(), probe.worstWallLateMs());
}

INSTANTIATE_TEST_SUITE_P(
    Floods, SessionFloodTest,
    ::testing::Values(FloodCase{"RawTextLineRawLog", Transport::RawTcp, Source::Text, false, true},
                      FloodCase{"RawRandomTerminalFormatted", Transport::RawTcp, Source::Random, true, false},
                      FloodCase{"TelnetTextTerminalRawLog", Transport::Telnet, Source::Text, true, true},
                      FloodCase{"TelnetRandomLineFormatted", Transport::Telnet, Source::Random, false, false},
                      FloodCase{"SshTextLineFormatted", Transport::Ssh, Source::Text, false, false},
                      FloodCase{"SshRandomTerminalRawLog", Transport::Ssh, Source::Random, true, true},
                      FloodCase{"SerialTextTerminalFormatted", Transport::Serial, Source::Text, true, false},
                      FloodCase{"SerialRandomLineRawLog", Transport::Serial, Source::Random, false, true},
                      // One line that never ends, and lines the view joins into one.
                      FloodCase{"RawFlatLineRawLog", Transport::RawTcp, Source::Flat, false, true},
                      FloodCase{"RawCrLinesLineRawLog", Transport::RawTcp, Source::CrLines, false, true}),
    [](const ::testing::TestParamInfo<FloodCase> &info) { return std::string(info.param.name); });

// Random bytes in the hex view with time stamps, then a short line: when the flood is over
// the view shows its last line from the left edge, as it does for text, not some line near
// the top, nor scrolled to the right by the long lines before.
TEST_F(SessionFloodTest, HexViewFollowsABinaryFloodToItsLastLine)
{
    const quint16 port = startFileServer(source("random.end"));
    frmSession *w = openSession([&](clsSession &s) {
        s.ConnectionMethod = 8;
        s.lPort = port;
        s.nConversionFormat = 3; // hexadecimal
        s.TimestampEnabled = true;
    });
    ASSERT_NE(w, nullptr);
    LineViewControl &rt = *w->RT();
    ASSERT_EQ(w->CONNECTION_STATE(1), 1) << w->widgets().txtErrorMessage->toPlainText().toStdString();
    // The peer closes once it has sent everything: then every byte has been shown, in
    // pieces of three characters and more, but for the oldest rows the view's bound in bytes
    // let go.
    ASSERT_TRUE(waitWhileFlowing([&] { return w->state().cnConnectionState == 0; },
                                 [&] { return rt.textLength() + rt.linesDropped() + rt.firstLineCut(); }));
    if (rt.linesDropped() == 0 && rt.firstLineCut() == 0)
        EXPECT_GE(rt.textLength(), 3 * (random.size() + 4));
    else
        EXPECT_GE(rt.textLength(), LineViewControl::MaxBytes * 7 / 8 - 1024);
    const auto *area = rt.findChild<QAbstractScrollArea *>();
    ASSERT_NE(area, nullptr);
    const auto following = [&] {
        return rt.firstVisibleLine() + rt.visibleLineCount() >= rt.lineCount() && area->horizontalScrollBar()->value() == 0;
    };
    // Shown at the latest after the next frames.
    EXPECT_TRUE(QTest::qWaitFor(following, instrumented::ms(5000)))
        << "first shown " << rt.firstVisibleLine() << " of " << rt.lineCount() << " lines, scrolled by "
        << area->horizontalScrollBar()->value();
    EXPECT_TRUE(w->state().bNewLineTracking);
    EXPECT_TRUE(rt.lineText(rt.lineCount() - 1).endsWith("65h,6Eh,64h,")) << rt.tailText(40).toStdString();
}

// An endless stream for a minute: the window keeps answering, the line view keeps its
// limit from the settings store, and a disconnect stops the stream at once.
class ChargenFloodTest : public FloodFixture
{
protected:
    static constexpr int kMaxLines = 200000;
    void SetUp() override
    {
        FloodFixture::SetUp();
        // The settings store as the program's start sets it up.
        objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
        ASSERT_TRUE(objRegistry->SettingSet(QString(), "LineViewMaxLines",
                                            automation::Variant(QString::number(kMaxLines))));
    }
    void TearDown() override
    {
        FloodFixture::TearDown();
        objRegistry->SettingSet(QString(), "LineViewMaxLines", automation::Variant(QString()));
    }
};

TEST_F(ChargenFloodTest, AMinuteOfChargenInBoundedMemory)
{
    peers::XinetdPeer xinetd;
    xinetd.add(peers::XinetdPeer::internalService("chargen", false));
    QString error;
    ASSERT_TRUE(xinetd.start(&error)) << error.toStdString();

    frmSession *w = openSession([&](clsSession &s) {
        s.ConnectionMethod = 7;
        s.lPort = xinetd.port("chargen-tcp");
    });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->RT()->maxLines(), kMaxLines);

    const qint64 before = residentMiB();
    UiProbe probe;
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    QElapsedTimer running;
    running.start();
    qint64 shownMax = 0;
    // Not a wait for something to happen: the stream is to run this long.
    (void)QTest::qWaitFor([&] {
        shownMax = std::max<qint64>(shownMax, w->RT()->lineCount());
        return running.elapsed() >= 60000;
    }, 61000);
    EXPECT_GT(w->RT()->textLength(), 0);
    EXPECT_LE(shownMax, kMaxLines);
    EXPECT_GE(shownMax, kMaxLines - kMaxLines / 64); // the stream filled the view to its limit
    EXPECT_LE(probe.worstLateMs(), kFrozenMs);
    // The view's limit bounds memory: 200,000 lines of 74 characters, text and styles.
    EXPECT_LE(probe.peakMiB() - before, 200);

    // The disconnect returns at once, counting the program's own time: what the machine kept
    // it waiting for a processor is left out, as in the probe.
    QElapsedTimer disconnecting;
    disconnecting.start();
    const qint64 waitedBefore = waitedForCpuMs();
    EXPECT_EQ(w->CONNECTION_STATE(0), 0);
    EXPECT_LE(disconnecting.elapsed() - (waitedForCpuMs() - waitedBefore), kFrozenMs);
    // Nothing more arrives: what the view shows comes to rest (what was already on its way
    // may still be shown) where a stream that went on would keep changing it.
    QByteArray last = w->RT()->tailText(200);
    QElapsedTimer still;
    still.start();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QByteArray now = w->RT()->tailText(200);
        if (now != last) {
            last = now;
            still.restart();
        }
        return still.elapsed() >= 1000;
    }, instrumented::ms(20000)));
    std::printf("chargen: %lld MiB more at most, timer late by %lld ms at worst (%lld ms with waits for a "
                "processor)\n",
                probe.peakMiB() - before, probe.worstLateMs(), probe.worstWallLateMs());
}

} // namespace
