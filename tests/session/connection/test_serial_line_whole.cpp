// A serial line without flow control, its far end writing into a pty as fast as the line
// takes it, the window's poll at its 60 ms: while the session reads, the line waits for the
// poll and nothing is dropped; while a box is open or incoming data is paused, what arrives
// is kept up to the bound, shown and logged afterwards, and what comes beyond the bound is
// dropped, counted and said in the status bar.
#include "HeldBox.h"
#include "ReceiveFixture.h"

#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/shell/UiProbe.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

using transports::SerialControl;
using transports::SerialPortMap;

namespace {

constexpr int kPort = 17;
constexpr qsizetype kFlood = 20 * 1024 * 1024;
constexpr qint64 kBound = SerialControl::MaxWaitingInput;
// A flood that stopped: nothing more arrived for this long (a loaded machine slows a flood
// down, however long it takes in all).
constexpr qint64 kStalledMs = 30000;
// What a flood may add to the resident memory: the line view keeps all of it, text and styles.
constexpr qint64 kFloodMemoryMiB = 300;

QByteArray randomBytes(qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator gen{quint32(size)};
    gen.fillRange(reinterpret_cast<quint32 *>(out.data()), size / 4);
    return out;
}

// Numbered lines of 64 bytes.
QByteArray numberedLines(qsizetype size, int first = 0)
{
    QByteArray out;
    out.reserve(size + 64);
    for (int n = first; out.size() < size; ++n)
        out += QByteArray::number(n).rightJustified(8, '0') + ' ' + QByteArray(54, char('a' + n % 26)) + '\n';
    out.truncate(size);
    return out;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class SerialLineWhole : public ReceiveFixture
{
protected:
    void SetUp() override
    {
        ReceiveFixture::SetUp();
        QString error;
        ASSERT_TRUE(pty.start(&error)) << error.toStdString();
        SerialPortMap::setMappings({{kPort, pty.endA()}});
        // The far end stays open while its writers come and go: the cable stays up.
        farEnd = peers::openRawTty(pty.endB());
        ASSERT_GE(farEnd, 0);
        // The window's poll, at the program's own pace.
        QObject::connect(&poll, &QTimer::timeout, [this] { timers->tick(60); });
        poll.start(60);
        objPreferences.ScriptsDirectory = path("Scripts");
        QDir().mkpath(objPreferences.ScriptsDirectory);
    }
    void TearDown() override
    {
        poll.stop();
        writer.stop();
        ReceiveFixture::TearDown();
        if (farEnd >= 0)
            ::close(farEnd);
        SerialPortMap::setMappings({});
        objPreferences.ScriptsDirectory.clear();
    }

    QString logFile() const { return path("raw.log"); }

    // A session on the line, without flow control, logging raw; with a Host_Receive that
    // opens a box when "boom" comes, when asked.
    frmSession *session(bool boxOnBoom = false)
    {
        if (boxOnBoom) {
            QFile script(objPreferences.ScriptsDirectory + "/post.vbs");
            EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
            script.write("Function Host_Receive(DATA)\r\n"
                         "  Host_Receive = DATA\r\n"
                         "  If InStr(DATA, \"boom\") > 0 Then MsgBox \"boom seen\"\r\n"
                         "End Function\r\n");
        }
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 1;
            s.ComPort = kPort;
            s.ComBaud = 115200;
            s.ComDataBits = 8;
            s.ComStopBits = 1;
            s.ComFlowControl = 0;
            s.bPostProcessing = boxOnBoom;
            s.sPostProcessingScript = boxOnBoom ? "post.vbs" : "";
            s.sPostProcessingLanguage = "VBScript";
            s.LOGRaw = true;
            s.LOGHeader = false;
            s.LOGFooter = false;
        });
        w->SessionName = "line";
        w->ApplySessionToWindow(false);
        EXPECT_EQ(w->state().bHasHostReceive, boxOnBoom);
        EXPECT_TRUE(w->LOG_DATA_TO_FILE(1, logFile()));
        EXPECT_EQ(w->CONNECTION_STATE(1), 1) << panelText(w).toStdString();
        return w;
    }

    // Writes bytes into the far end at full speed, from a program of its own.
    void write(const QByteArray &bytes)
    {
        static int n = 0;
        const QString source = path(QStringLiteral("source-%1").arg(++n));
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        QString error;
        writer.stop();
        ASSERT_TRUE(writer.start("socat", {"-u", "OPEN:" + source, "FILE:" + pty.endB() + ",raw,echo=0"},
                                 path("writer.log"), &error))
            << error.toStdString();
    }
    // Waits in a real event loop (a wait that sleeps between turns would slow the reading
    // down) until done() holds; false once progress() has not changed for kStalledMs.
    static bool whileFlowing(const std::function<bool()> &done, const std::function<qint64()> &progress)
    {
        QEventLoop loop;
        QTimer check;
        QElapsedTimer still;
        still.start();
        qint64 last = progress();
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            const qint64 now = progress();
            if (done()) {
                loop.quit();
            } else if (now != last) {
                last = now;
                still.restart();
            } else if (still.elapsed() > kStalledMs) {
                loop.quit();
            }
        });
        check.start(20);
        loop.exec();
        return done();
    }
    qint64 logged() const { return QFileInfo(logFile()).size(); }
    bool logReaches(qint64 size)
    {
        return whileFlowing([&] { return logged() >= size; }, [&] { return logged(); });
    }
    // The writer has ended, and the line's drops have reached at least n.
    bool writtenAndDropped(frmSession *w, qint64 n)
    {
        SerialControl &com = part(w).COM();
        return whileFlowing([&] { return !writer.isRunning() && com.droppedInput() >= n; },
                            [&] { return com.droppedInput() + (writer.isRunning() ? 0 : 1); });
    }

    QString statusText() const { return mainBar->tool("StatusBar", "msgbar")->caption(); }
    static QString droppedText(qint64 n) { return QStringLiteral("line: %1 received bytes dropped").arg(n); }

    peers::SocatPtyPair pty;
    peers::PeerProcess writer;
    int farEnd = -1;
    QTimer poll;
    HeldBox boxes;
};

// 20 MB of random bytes at full pty speed: the raw log is the source, nothing dropped, in
// bounded memory.
TEST_F(SerialLineWhole, ReadingLosesNothingAtFullSpeed)
{
    const QByteArray data = randomBytes(kFlood);
    frmSession *w = session();
    const qint64 before = residentMiB();
    UiProbe probe;
    QElapsedTimer took;
    took.start();
    write(data);
    ASSERT_TRUE(logReaches(data.size())) << logged() << " of " << data.size() << " bytes logged, "
                                         << part(w).COM().droppedInput() << " dropped";
    const qint64 ms = took.elapsed();
    const QByteArray logged = fileBytes(logFile());
    EXPECT_EQ(logged.size(), data.size());
    EXPECT_EQ(sha256(logged), sha256(data));
    EXPECT_EQ(part(w).COM().droppedInput(), 0);
    EXPECT_FALSE(statusText().contains("dropped")) << statusText().toStdString();
    EXPECT_LE(probe.peakMiB() - before, kFloodMemoryMiB);
    std::printf("20 MB flood: %lld bytes logged in %lld ms, %lld MiB more at most\n", qint64(logged.size()), ms,
                probe.peakMiB() - before);
}

// The box opens on the head; the body comes while it is open: the bound's worth is kept and
// logged once the box is answered, the rest dropped, counted and said.
TEST_F(SerialLineWhole, ABoxKeepsTheBoundAndCountsTheRest)
{
    const QByteArray head = "hello\nboom\n";
    const QByteArray body = numberedLines(3 * kBound);
    frmSession *w = session(true);
    boxes.holdWith = "boom seen";
    boxes.onShown = [&] { write(body); };
    boxes.answerWhen = [&] { return !writer.isRunning() && part(w).COM().droppedInput() >= body.size() - kBound; };
    ASSERT_EQ(::write(farEnd, head.constData(), size_t(head.size())), head.size());
    ASSERT_TRUE(logReaches(head.size() + kBound)) << logged();
    EXPECT_EQ(boxes.held, 1);
    EXPECT_FALSE(boxes.timedOut);
    EXPECT_TRUE(fileBytes(logFile()) == head + body.left(kBound));
    EXPECT_EQ(part(w).COM().droppedInput(), body.size() - kBound);
    EXPECT_TRUE(waitFor([&] { return statusText().startsWith(droppedText(body.size() - kBound)); }))
        << statusText().toStdString();
}

// Paused, what arrives waits, up to the bound, and is shown and logged when the pause ends;
// paused again, what comes beyond the bound is dropped, counted and said.
TEST_F(SerialLineWhole, APauseKeepsUpToTheBound)
{
    frmSession *w = session();
    const QByteArray within = numberedLines(kBound - 4096);
    ASSERT_TRUE(w->PAUSE_INCOMING_DATA(1));
    write(within);
    ASSERT_TRUE(writtenAndDropped(w, 0));
    EXPECT_EQ(logged(), 0) << "nothing is logged while paused";
    EXPECT_TRUE(shown(w).isEmpty());
    EXPECT_FALSE(w->PAUSE_INCOMING_DATA(0));
    ASSERT_TRUE(logReaches(within.size()));
    EXPECT_TRUE(fileBytes(logFile()) == within);
    EXPECT_TRUE(waitFor([&] { return shown(w).endsWith(within.right(64)); })) << shown(w).right(64).toStdString();
    EXPECT_EQ(part(w).COM().droppedInput(), 0);

    const QByteArray beyond = numberedLines(3 * kBound, 100000);
    ASSERT_TRUE(w->PAUSE_INCOMING_DATA(1));
    write(beyond);
    ASSERT_TRUE(writtenAndDropped(w, beyond.size() - kBound)) << part(w).COM().droppedInput();
    EXPECT_FALSE(w->PAUSE_INCOMING_DATA(0));
    ASSERT_TRUE(logReaches(within.size() + kBound));
    EXPECT_TRUE(fileBytes(logFile()) == within + beyond.left(kBound));
    EXPECT_EQ(part(w).COM().droppedInput(), beyond.size() - kBound);
    EXPECT_TRUE(waitFor([&] { return statusText().startsWith(droppedText(beyond.size() - kBound)); }))
        << statusText().toStdString();
}
