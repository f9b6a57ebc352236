// Transfers over one serial line (a socat pty pair) against lrzsz and gkermit at the far
// end: each run ends with its protocol, within moments of its peer, whether it follows a
// complete run or an aborted one. Every peer ends as a device does: a pause before its last
// bytes, then silence with its end of the line still open, so nothing that comes after
// them pushes them through.
#include "platform/transfer/TransferProtocol.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/platform/transfer/TransferFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using transfer::TransferProtocol;
using transports::SerialControl;
using transports::SerialPortMap;
using namespace transfer_tests;
namespace lastWords = peers::lastWords;
using peers::Ending;
using peers::FarEnd;

namespace {

constexpr int kPort = 44;
constexpr int kKiB = 1024;
// A run ends at most this long after its peer's tool has ended and its last bytes have gone:
// well before the protocols' own waits (ten seconds and more) would end a run whose peer's
// last bytes stayed behind, whatever the machine's load.
constexpr qint64 kLagMs = 6000;
// The far end's file in an aborted run: many times what it sends before it holds.
constexpr int kAbortedSize = 1024 * kKiB;

// Sizes that keep each run within a second or two: XMODEM and YMODEM wait for an answer to
// every block. YMODEM-G has no tool that receives it.
const ToolCase kProtocols[] = {
    {"XMODEM", TransferProtocol::Xmodem, 16 * kKiB, "sx -b %1", "rx -b %1", lastWords::xmodemSender, lastWords::xmodemReceiver},
    {"XMODEM_CRC", TransferProtocol::XmodemCrc, 16 * kKiB, "sx -b %1", "rx -b -c %1", lastWords::xmodemSender,
     lastWords::xmodemReceiver},
    {"XMODEM_1K", TransferProtocol::Xmodem1K, 64 * kKiB, "sx -b -k %1", "rx -b -c %1", lastWords::xmodemSender,
     lastWords::xmodemReceiver},
    {"YMODEM", TransferProtocol::Ymodem, 32 * kKiB, "sb -b -k %1", "rb -b", lastWords::ymodemSender, lastWords::ymodemReceiver},
    {"YMODEM_EMPTY_FILE", TransferProtocol::Ymodem, 0, "sb -b -k %1", "rb -b", lastWords::ymodemSender, lastWords::ymodemReceiver},
    {"YMODEM_G", TransferProtocol::YmodemG, 256 * kKiB, "sb -b -k %1", nullptr, lastWords::ymodemSender, {}},
    {"ZMODEM", TransferProtocol::Zmodem, 256 * kKiB, "sz -b %1", "rz -b", lastWords::zmodemSender, lastWords::zmodemReceiver},
    {"KERMIT", TransferProtocol::Kermit, 64 * kKiB, "gkermit -X -i -s %1", "gkermit -X -i -r", lastWords::kermitSender,
     lastWords::kermitReceiver},
};

class SerialTransfers : public ::testing::TestWithParam<ToolCase>
{
protected:
    // One pty pair for the whole program: every run flushes what it needs to.
    static void SetUpTestSuite()
    {
        pair = std::make_unique<peers::SocatPtyPair>();
        QString error;
        if (!pair->start(&error))
            setupError = error;
    }
    static void TearDownTestSuite() { pair.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(setupError.isEmpty()) << setupError.toStdString();
        SerialPortMap::setMappings({{kPort, pair->endA()}});
        ASSERT_TRUE(QDir().mkpath(in()));
        ASSERT_TRUE(QDir().mkpath(farDir()));
        control.setPortNumber(kPort);
        ASSERT_TRUE(control.setPortOpen(true)) << control.lastErrorText().toStdString();
        QObject::connect(&control, &SerialControl::transferEvent, &control, [this](int code, int) {
            if ((code == 10 || code == 2) && endedAt < 0) {
                endedAt = clock.elapsed();
                endCode = code;
            }
        });
    }
    void TearDown() override
    {
        far.stop();
        SerialPortMap::setMappings({});
    }

    QString in() const { return dir.path() + "/in"; }
    QString farDir() const { return dir.path() + "/far"; }
    QString marks() const { return dir.path() + "/far.marks"; }

    // The far end, on a line drained of what an earlier run left in it; with an ending, it
    // ends as a device does; held, it holds the rest of its file back after the first bytes
    // until our cancel.
    void startFar(const QString &command, const Ending *ending = nullptr, bool held = false)
    {
        far.stop(); // the last one may still hold its end of the line open
        const int fd = peers::openRawTty(pair->endB());
        ASSERT_GE(fd, 0);
        peers::flushTty(fd);
        ::close(fd);
        QString error;
        const QString log = dir.path() + "/far.log";
        const bool started = ending ? peers::startToolEndingLikeADevice(far, pair->endB(), farDir(), command, *ending,
                                                                 marks(), log, &error)
                             : held ? peers::startToolHeldUntilCancel(far, pair->endB(), farDir(), command, log, &error)
                                    : startToolAtFarEnd(far, pair->endB(), farDir(), command, log, &error);
        ASSERT_TRUE(started) << error.toStdString();
    }

    void beginRun()
    {
        endedAt = -1;
        endCode = 0;
        clock.start();
    }

    // Waits for our run and the far end; ours must end complete, and soon after the far
    // end's tool has ended and its last bytes have gone.
    void expectBothEnd(const char *what)
    {
        FarEnd farEnd;
        qint64 farAt = -1;
        const bool done = waitUntil([&] {
            if (farAt < 0) {
                farEnd = peers::readFarEnd(marks());
                if (farEnd.endedAt >= 0)
                    farAt = farEnd.endedAt - clock.msecsSinceReference();
            }
            // A run that stalls shows well enough once it is far past its bound.
            return farAt >= 0 && (endedAt >= 0 || clock.elapsed() > farAt + 3 * kLagMs);
        }, 60000);
        ASSERT_TRUE(done) << what << ": ours " << endedAt << " ms, far end " << farAt << " ms\n"
                          << far.logText().toStdString();
        ASSERT_GE(endedAt, 0) << what << ": no end of ours " << clock.elapsed() - farAt
                              << " ms after the far end";
        EXPECT_GE(farEnd.pauses, 1) << what << ": the far end paused before its last bytes";
        EXPECT_EQ(farEnd.status, 0) << what << "\n" << far.logText().toStdString();
        EXPECT_EQ(endCode, 10) << what << ": " << control.transferFailureText().toStdString() << "\n"
                               << far.logText().toStdString();
        EXPECT_TRUE(control.transferFailureText().isEmpty()) << what;
        EXPECT_LE(endedAt - farAt, kLagMs) << what << ": ours " << endedAt << " ms, far end " << farAt << " ms";
        RecordProperty(std::string(what) + " ms after the far end", int(endedAt - farAt));
        far.stop();
    }

    void receiveOnce(const ToolCase &p, const QByteArray &data, const char *what)
    {
        const bool named = TransferProtocol::carriesNames(p.protocol);
        const QString target = in() + (named ? "/data.bin" : "/chosen.bin");
        QFile::remove(target);
        control.setTransferProtocol(p.protocol);
        control.setReceiveFolder(in());
        control.setTransferFile(named ? QString() : target);
        beginRun();
        ASSERT_TRUE(control.setReceiving(true)) << control.lastErrorText().toStdString();
        startFar(QString::fromLatin1(p.farSend).arg("data.bin"), &p.sendEnding);
        expectBothEnd(what);
        EXPECT_TRUE(QFileInfo::exists(target)) << what;
        EXPECT_TRUE(readFile(target) == data) << what;
    }

    void sendOnce(const ToolCase &p, const QByteArray &data, const char *what)
    {
        const QString received = farDir() + "/got.bin";
        QFile::remove(received);
        QFile::remove(farDir() + "/data.bin");
        control.setTransferProtocol(p.protocol);
        control.setTransferFile(in() + "/data.bin");
        const QString command = QString::fromLatin1(p.farReceive);
        startFar(command.contains("%1") ? command.arg("got.bin") : command, &p.receiveEnding);
        beginRun();
        ASSERT_TRUE(control.setSending(true)) << control.lastErrorText().toStdString();
        expectBothEnd(what);
        // Protocols with names keep the sender's.
        const QString got = TransferProtocol::carriesNames(p.protocol) ? farDir() + "/data.bin" : received;
        EXPECT_TRUE(QFileInfo::exists(got)) << what;
        EXPECT_TRUE(readFile(got) == data) << what;
    }

    // A receive aborted while data certainly flows, however fast the machine: the far end
    // sends the first bytes of a larger file at once and holds the rest until our cancel has
    // reached it; then it is left to give up by itself.
    void abortedReceive(const ToolCase &p)
    {
        control.setTransferProtocol(p.protocol);
        control.setReceiveFolder(in());
        control.setTransferFile(in() + "/aborted.bin");
        writeFile(farDir() + "/big.bin", randomBytes(kAbortedSize));
        beginRun();
        ASSERT_TRUE(control.setReceiving(true));
        startFar(QString::fromLatin1(p.farSend).arg("big.bin"), nullptr, true);
        int received = 0;
        const QMetaObject::Connection progress = QObject::connect(
            &control, &SerialControl::transferEvent, &control,
            [&received](int code, int count) { if (code == 1) received = count; });
        const bool flowing = waitUntil([&] { return received > 0 || endedAt >= 0; }, 20000);
        QObject::disconnect(progress);
        ASSERT_TRUE(flowing) << far.logText().toStdString();
        ASSERT_LT(endedAt, 0) << "the run ended (" << endCode << ") before its abort: the far end did not hold\n"
                              << far.logText().toStdString();
        control.setReceiving(false);
        ASSERT_TRUE(waitUntil([&] { return endedAt >= 0; }, 10000));
        EXPECT_EQ(endCode, 2) << control.transferFailureText().toStdString();
        EXPECT_EQ(control.transferFailureText(), "Aborted");
        EXPECT_LT(QFileInfo(control.transferFile()).size(), kAbortedSize);
        far.stop();
        // What the far end had sent before it stopped is still on its way: taken until the
        // line has been quiet for a while, so that the next run starts on a clean line.
        QElapsedTimer quiet;
        quiet.start();
        EXPECT_TRUE(waitUntil([&] {
            if (!control.readInput().isEmpty())
                quiet.restart();
            return quiet.elapsed() > 1000;
        }, 10000));
    }

    static inline std::unique_ptr<peers::SocatPtyPair> pair;
    static inline QString setupError;
    QTemporaryDir dir;
    peers::PeerProcess far;
    SerialControl control;
    QElapsedTimer clock;
    qint64 endedAt = -1;
    int endCode = 0;
};

// Receiving then sending, each twice; the first receive follows an aborted one (but for the
// XMODEM variants after the first and the empty YMODEM file: one family, one aborted run).
TEST_P(SerialTransfers, EachRunEndsWithItsPeer)
{
    const ToolCase p = GetParam();
    const QByteArray data = randomBytes(p.size);
    writeFile(farDir() + "/data.bin", data);
    writeFile(in() + "/data.bin", data);
    if (p.protocol != TransferProtocol::XmodemCrc && p.protocol != TransferProtocol::Xmodem1K && p.size > 0)
        abortedReceive(p);
    for (const char *what : {"first receive", "second receive"})
        receiveOnce(p, data, what);
    if (!p.farReceive)
        return;
    writeFile(in() + "/data.bin", data);
    for (const char *what : {"first send", "second send"})
        sendOnce(p, data, what);
}

INSTANTIATE_TEST_SUITE_P(Tools, SerialTransfers, ::testing::ValuesIn(kProtocols),
                         [](const ::testing::TestParamInfo<ToolCase> &i) { return std::string(i.param.name); });

using SerialRunFailures = SerialTransfers;

// A run the far end cancels says why it failed, in the helper's own words.
TEST_F(SerialRunFailures, TheHelpersComplaintSaysWhy)
{
    writeFile(farDir() + "/cancel.sh", "printf '\\030\\030\\030\\030\\030\\030\\030\\030'; sleep 10\n");
    control.setTransferProtocol(TransferProtocol::XmodemCrc);
    control.setTransferFile(in() + "/chosen.bin");
    beginRun();
    ASSERT_TRUE(control.setReceiving(true));
    startFar("sh cancel.sh");
    ASSERT_TRUE(waitUntil([&] { return endedAt >= 0; }, 30000)) << far.logText().toStdString();
    EXPECT_EQ(endCode, 2);
    EXPECT_EQ(control.transferFailureText(), "rx ended with exit code 128: Sender Cancelled");
}

// The device drops the line right after its batch, while the receiver still waits for the
// exchange's last word: the file that arrived whole is received, and the lost line is
// reported as the line's own error.
TEST(SerialLineGone, AFileCompleteBeforeTheLineWentIsReceived)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/in"));
    const QByteArray data = randomBytes(1000000);
    writeFile(dir.path() + "/data.bin", data);
    const QString line = dir.path() + "/line";
    peers::PeerProcess device;
    QString error;
    ASSERT_TRUE(startDeviceDroppingTheLine(device, dir.path(), "data.bin", line, &error)) << error.toStdString();

    SerialPortMap::setMappings({{kPort, line}});
    SerialControl control;
    control.setPortNumber(kPort);
    ASSERT_TRUE(control.setPortOpen(true)) << control.lastErrorText().toStdString();
    QList<int> codes;
    QList<int> lineEvents;
    QObject::connect(&control, &SerialControl::transferEvent, &control, [&](int code, int) { codes.append(code); });
    // A dial-up session hangs up when its line fails, and the hang-up stops what is busy.
    QObject::connect(&control, &SerialControl::commEvent, &control, [&] {
        lineEvents.append(control.commEventCode());
        if (control.commEventCode() == SerialControl::SCOMM_ER_RXFAILED)
            control.setTransferBusy(false);
    });
    control.setTransferProtocol(TransferProtocol::Zmodem);
    control.setReceiveFolder(dir.path() + "/in");
    ASSERT_TRUE(control.setReceiving(true));
    ASSERT_TRUE(waitUntil([&] { return codes.contains(10) || codes.contains(2); }, 30000));
    EXPECT_EQ(codes.last(), 10) << control.transferFailureText().toStdString() << "\n" << device.logText().toStdString();
    EXPECT_TRUE(control.transferFailureText().isEmpty()) << control.transferFailureText().toStdString();
    EXPECT_EQ(codes.count(6), 1);
    EXPECT_TRUE(readFile(dir.path() + "/in/data.bin") == data);
    // The line's end is the line's own news.
    EXPECT_TRUE(waitUntil([&] { return !device.isRunning() && !control.isPortOpen(); }, 5000));
    EXPECT_TRUE(lineEvents.contains(SerialControl::SCOMM_ER_RXFAILED)) << lineEvents.size();
    EXPECT_EQ(control.lastError(), SerialControl::DeviceError);
    SerialPortMap::setMappings({});
}

} // namespace
