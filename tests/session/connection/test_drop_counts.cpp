// A serial line without flow control keeps a bounded share of what arrives while the session
// does not take it, and drops the rest: the status bar counts the drops of each such stretch
// on its own (not since the port opened), says why the session did not take the data, and
// lets go of the count once a later stretch has lost nothing.
#include "ReceiveFixture.h"

#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "session/datapath/frmReceiveFile.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/SocatPtyPair.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

using transports::SerialControl;
using transports::SerialPortMap;

namespace {

constexpr int kPort = 18;
constexpr qint64 kBound = SerialControl::MaxWaitingInput;

QByteArray numberedLines(qsizetype size, int first)
{
    QByteArray out;
    out.reserve(size + 64);
    for (int n = first; out.size() < size; ++n)
        out += QByteArray::number(n).rightJustified(8, '0') + ' ' + QByteArray(54, char('a' + n % 26)) + '\n';
    out.truncate(size);
    return out;
}

class DropCounts : public ReceiveFixture
{
protected:
    void SetUp() override
    {
        ReceiveFixture::SetUp();
        QString error;
        ASSERT_TRUE(pty.start(&error)) << error.toStdString();
        SerialPortMap::setMappings({{kPort, pty.endA()}});
        farEnd = peers::openRawTty(pty.endB());
        ASSERT_GE(farEnd, 0);
        // The window's poll, at the program's own pace.
        QObject::connect(&poll, &QTimer::timeout, [this] { timers->tick(60); });
        poll.start(60);
    }
    void TearDown() override
    {
        poll.stop();
        writer.stop();
        ReceiveFixture::TearDown();
        if (farEnd >= 0)
            ::close(farEnd);
        SerialPortMap::setMappings({});
    }

    frmSession *session()
    {
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 1;
            s.ComPort = kPort;
            s.ComBaud = 115200;
            s.ComDataBits = 8;
            s.ComStopBits = 1;
            s.ComFlowControl = 0;
            s.LOGRaw = true;
            s.LOGHeader = false;
            s.LOGFooter = false;
        });
        w->SessionName = "line";
        EXPECT_TRUE(w->LOG_DATA_TO_FILE(1, logFile()));
        EXPECT_EQ(w->CONNECTION_STATE(1), 1) << panelText(w).toStdString();
        return w;
    }
    QString logFile() const { return path("raw.log"); }
    qint64 logged() const { return QFileInfo(logFile()).size(); }

    // Writes bytes into the far end at full speed, from a program of its own.
    void flood(const QByteArray &bytes)
    {
        static int n = 0;
        const QString source = path(QStringLiteral("flood-%1").arg(++n));
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        QString error;
        writer.stop();
        ASSERT_TRUE(writer.start("socat", {"-u", "OPEN:" + source, "FILE:" + pty.endB() + ",raw,echo=0"},
                                 path("writer.log"), &error))
            << error.toStdString();
    }
    // The flood has gone into the line and the line's drops reached total.
    bool flooded(frmSession *w, qint64 total)
    {
        return waitFor([&] { return !writer.isRunning() && part(w).COM().droppedInput() >= total; }, 120000);
    }
    QString statusText() const { return mainBar->tool("StatusBar", "msgbar")->caption(); }

    peers::SocatPtyPair pty;
    peers::PeerProcess writer;
    int farEnd = -1;
    QTimer poll;
};

} // namespace

// Two floods while paused each drop what lies beyond the bound: each is counted on its own
// and said as dropped while paused, and the line stays after the pause. A third pause whose
// flood fits in the bound loses nothing: the line goes once its data is taken.
TEST_F(DropCounts, EachPauseCountsItsOwnDrops)
{
    frmSession *w = session();
    const QString paused = QStringLiteral("line: %1 received bytes dropped while incoming data was paused").arg(2 * kBound);
    qint64 total = 0;
    qint64 expectLogged = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(w->PAUSE_INCOMING_DATA(1));
        flood(numberedLines(3 * kBound, 100000 * round));
        total += 2 * kBound;
        ASSERT_TRUE(flooded(w, total)) << part(w).COM().droppedInput();
        EXPECT_TRUE(waitFor([&] { return statusText() == paused; })) << statusText().toStdString();
        EXPECT_FALSE(w->PAUSE_INCOMING_DATA(0));
        expectLogged += kBound;
        ASSERT_TRUE(waitFor([&] { return logged() >= expectLogged; }, 60000)) << logged();
        EXPECT_EQ(statusText(), paused) << "the line stays once the data is taken";
    }
    EXPECT_EQ(part(w).COM().droppedInput(), total);

    ASSERT_TRUE(w->PAUSE_INCOMING_DATA(1));
    flood(numberedLines(kBound / 2, 900000));
    ASSERT_TRUE(flooded(w, total));
    EXPECT_FALSE(w->PAUSE_INCOMING_DATA(0));
    expectLogged += kBound / 2;
    ASSERT_TRUE(waitFor([&] { return logged() >= expectLogged; }, 60000)) << logged();
    EXPECT_TRUE(waitFor([&] { return !statusText().contains("dropped"); })) << statusText().toStdString();
    EXPECT_EQ(part(w).COM().droppedInput(), total) << "the third flood lost nothing";
    w->CONNECTION_STATE(0);
}

// While a transfer dialog is open between runs the session takes nothing: what arrives
// beyond the bound is dropped, and the status bar says so, naming the dialog.
TEST_F(DropCounts, ATransferDialogIsNamedAsTheCause)
{
    frmSession *w = session();
    const QString expected =
        QStringLiteral("line: %1 received bytes dropped while a file-transfer dialog was open").arg(2 * kBound);
    bool ran = false;
    QTimer::singleShot(0, w, [&] {
        auto *d = w->findChild<frmReceiveFile *>();
        ASSERT_NE(d, nullptr);
        ran = true;
        flood(numberedLines(3 * kBound, 0));
        EXPECT_TRUE(flooded(w, 2 * kBound)) << part(w).COM().droppedInput();
        EXPECT_TRUE(waitFor([&] { return statusText() == expected; })) << statusText().toStdString();
        d->cmdCancel->click();
    });
    w->receiveFile();
    EXPECT_TRUE(ran);
    ASSERT_TRUE(waitFor([&] { return logged() >= kBound; }, 60000)) << logged();
    EXPECT_EQ(statusText(), expected) << "the line stays once the data is taken";
    w->CONNECTION_STATE(0);
}
