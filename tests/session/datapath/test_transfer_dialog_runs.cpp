// Runs through the real receive-file and send-file dialogs of a serial session window, for
// each protocol, each way and twice in a row (Retry, Resend), against lrzsz and gkermit that
// end as a device does: a pause before their last bytes, then silence with the line open.
// Every run ends with the success box within moments of its peer, the files identical.
#include "tests/session/datapath/TransferSessionFixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>

#include <ostream>

using namespace transfer_session_tests;
namespace lastWords = peers::lastWords;

namespace {

// A run ends at most this long after its peer's tool has ended and its last bytes have gone:
// well before the protocols' own waits (ten seconds and more) would end a run whose peer's
// last bytes stayed behind, whatever the machine's load.
constexpr qint64 kLagMs = 5000;
constexpr int kKiB = 1024;

struct DialogCase {
    const char *test;
    const char *protocol; // as the dialogs' list names it
    int size;
    const char *farSend;    // sends data.bin
    const char *farReceive; // receives into got.bin (protocols without names); nullptr: no tool receives it
    peers::Ending sendEnding;
    peers::Ending receiveEnding;
};

void PrintTo(const DialogCase &k, std::ostream *os)
{
    *os << k.test;
}

// Sizes that keep each run short: XMODEM and YMODEM wait for an answer to every block.
const DialogCase kCases[] = {
    {"XMODEM", "XMODEM", 8 * kKiB, "sx -b data.bin", "rx -b got.bin", lastWords::xmodemSender,
     lastWords::xmodemReceiver},
    {"XMODEM_CRC", "XMODEM/CRC", 8 * kKiB, "sx -b data.bin", "rx -b -c got.bin", lastWords::xmodemSender,
     lastWords::xmodemReceiver},
    {"XMODEM_1K", "XMODEM 1K", 32 * kKiB, "sx -b -k data.bin", "rx -b -c got.bin", lastWords::xmodemSender,
     lastWords::xmodemReceiver},
    {"YMODEM", "YMODEM", 16 * kKiB, "sb -b -k data.bin", "rb -b", lastWords::ymodemSender,
     lastWords::ymodemReceiver},
    {"YMODEM_EMPTY_FILE", "YMODEM", 0, "sb -b -k data.bin", "rb -b", lastWords::ymodemSender,
     lastWords::ymodemReceiver},
    {"YMODEM_G", "YMODEM-G", 64 * kKiB, "sb -b -k data.bin", nullptr, lastWords::ymodemSender, {}},
    {"ZMODEM", "ZMODEM", 128 * kKiB, "sz -b data.bin", "rz -b", lastWords::zmodemSender, lastWords::zmodemReceiver},
    {"KERMIT", "KERMIT", 32 * kKiB, "gkermit -X -i -s data.bin", "gkermit -X -i -r", lastWords::kermitSender,
     lastWords::kermitReceiver},
};

class DialogRuns : public TransferSessionTest, public ::testing::WithParamInterface<DialogCase>
{
protected:
    // Times the run of d from start() to its end.
    struct Run {
        QElapsedTimer clock;
        qint64 endedAt = -1;
        void start()
        {
            endedAt = -1;
            clock.start();
        }
    };
    static void timeRuns(ProtocolTransferDialog &d, Run &run)
    {
        QObject::connect(d.COM, &SerialControl::transferEvent, &d, [&run](int code, int) {
            if ((code == 10 || code == 2) && run.endedAt < 0)
                run.endedAt = run.clock.elapsed();
        });
    }

    // Waits for the run and its far end; the run must end with the box, soon after the far
    // end's tool has ended and its last bytes have gone.
    void expectRunEnds(ProtocolTransferDialog &d, const Run &run, const QString &box, const char *what)
    {
        peers::FarEnd end;
        qint64 farAt = -1;
        const bool done = waitUntil([&] {
            if (farAt < 0) {
                end = peers::readFarEnd(marks());
                if (end.endedAt >= 0)
                    farAt = end.endedAt - run.clock.msecsSinceReference();
            }
            // A run that stalls shows well enough once it is far past its bound.
            return farAt >= 0 && (run.endedAt >= 0 || run.clock.elapsed() > farAt + 3 * kLagMs);
        }, 60000);
        ASSERT_TRUE(done) << what << ": ours " << run.endedAt << " ms\n" << far.logText().toStdString();
        ASSERT_GE(run.endedAt, 0) << what << ": no end " << run.clock.elapsed() - farAt << " ms after the far end";
        EXPECT_GE(end.pauses, 1) << what << ": the far end paused before its last bytes";
        EXPECT_LE(run.endedAt - farAt, kLagMs) << what << ": ours " << run.endedAt << " ms, far end " << farAt
                                               << " ms";
        RecordProperty(std::string(what) + " ms after the far end", int(run.endedAt - farAt));
        EXPECT_TRUE(d.cmdClose->isEnabled()) << what;
        EXPECT_EQ(shownMessages(prompts), QStringList{box}) << what << "\n" << far.logText().toStdString();
        far.stop();
    }
};

} // namespace

TEST_P(DialogRuns, EachWayTwiceEachRunEndingWithItsPeer)
{
    const DialogCase k = GetParam();
    const bool named = !QString::fromLatin1(k.protocol).startsWith(QLatin1String("XMODEM"));
    const QByteArray data = randomBytes(k.size);
    writeFile(farDir() + "/data.bin", data);
    writeFile(in() + "/data.bin", data);
    const QString got = in() + "/got";
    ASSERT_TRUE(QDir().mkpath(got));
    frmSession *w = serialWindow(true);

    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        Run run;
        timeRuns(d, run);
        for (const char *what : {"first receive", "second receive"}) {
            QFile::remove(got + "/data.bin");
            prompts.clear();
            d.cboProtocol->setCurrentText(k.protocol);
            d.txtFolder->setText(got);
            d.txtFile->setText(got + "/data.bin");
            run.start();
            d.cmdReceive->click();
            startFar(QString::fromLatin1(k.farSend), &k.sendEnding);
            expectRunEnds(d, run, "File Transfer|64|The following files were received successfully.\r\n\r\n" + got
                                      + "/data.bin", what);
            EXPECT_TRUE(QFileInfo::exists(got + "/data.bin") && readFile(got + "/data.bin") == data) << what;
            d.cmdRetry->click();
        }
        d.cmdCancel->click();
    });
    if (!k.farReceive)
        return;

    drive<frmSendFile>(w, &frmSession::sendFile, [&](frmSendFile &d) {
        Run run;
        timeRuns(d, run);
        const QString arrived = farDir() + (named ? "/data.bin" : "/got.bin");
        for (const char *what : {"first send", "second send"}) {
            QFile::remove(arrived);
            prompts.clear();
            startFar(QString::fromLatin1(k.farReceive), &k.receiveEnding);
            d.cboProtocol->setCurrentText(k.protocol);
            d.txtFile->setText(in() + "/data.bin");
            run.start();
            d.cmdSend->click();
            expectRunEnds(d, run, "File Transfer|64|The following file(s) transfered successfully.\r\n\r\n" + in()
                                      + "/data.bin", what);
            EXPECT_TRUE(QFileInfo::exists(arrived) && readFile(arrived) == data) << what;
            d.cmdResend->click();
        }
        d.cmdCancel->click();
    });
}

INSTANTIATE_TEST_SUITE_P(Protocols, DialogRuns, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialogCase> &i) { return std::string(i.param.test); });
