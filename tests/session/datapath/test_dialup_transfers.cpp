// File transfer on a Dial Up (Modem) call: the session dials the test modem, which connects
// the call to a far host's line (another pty pair) where lrzsz or gkermit runs. Every
// protocol runs each way on the call that is up, the files identical; a run stopped by Abort,
// or by the disconnect itself, is followed by a hang-up that the modem takes (its escape needs
// the guard time's quiet after the cancel's last byte).
#include "tests/session/datapath/TransferSessionFixture.h"

#include "model/ConnectionMethods.h"
#include "tests/peers/TestModem.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>

using namespace transfer_session_tests;

namespace {

constexpr int kKiB = 1024;
constexpr const char *kNumber = "5550100";

struct CallCase {
    const char *test;
    const char *protocol; // as the dialogs' list names it
    int size;
    const char *farSend;    // sends far.bin
    const char *farReceive; // receives ours.bin (into got.bin for the protocols without names)
};

void PrintTo(const CallCase &k, std::ostream *os)
{
    *os << k.test;
}

const CallCase kCases[] = {
    {"ZMODEM", "ZMODEM", 128 * kKiB, "sz -b far.bin", "rz -b"},
    {"XMODEM_1K", "XMODEM 1K", 32 * kKiB, "sx -b -k far.bin", "rx -b -c got.bin"},
    {"KERMIT", "KERMIT", 32 * kKiB, "gkermit -X -i -s far.bin", "gkermit -X -i -r"},
};

// The session's line ends at the test modem; the far end's tool talks on the far host's line.
class DialUpTransfers : public TransferSessionTest
{
protected:
    void SetUp() override
    {
        TransferSessionTest::SetUp();
        QString error;
        ASSERT_TRUE(host.start(&error)) << error.toStdString();
        ASSERT_TRUE(modem.open(pair.endB(), &error)) << error.toStdString();
        ASSERT_TRUE(modem.attachFarHost(host.endA(), &error)) << error.toStdString();
        modem.setDialResult(kNumber, "CONNECT 9600");
        SerialControl::setInstalledModems({{"Test Modem", pair.endA(), QString(), 57600}});
    }
    void TearDown() override
    {
        TransferSessionTest::TearDown();
        SerialControl::setInstalledModems({});
    }
    QString farLine() const override { return host.endB(); }

    // A Dial Up (Modem) window whose call is up.
    frmSession *callingWindow() { return dialledWindow(modem, kNumber); }

    peers::SocatPtyPair host;
    peers::TestModem modem;
};

class DialUpProtocols : public DialUpTransfers, public ::testing::WithParamInterface<CallCase>
{
};

} // namespace

TEST_P(DialUpProtocols, RunEachWayOnTheCall)
{
    const CallCase k = GetParam();
    const bool named = !QString::fromLatin1(k.protocol).startsWith(QLatin1String("XMODEM"));
    // Whole blocks: XMODEM pads the last one.
    const QByteArray theirs = randomBytes(k.size);
    QByteArray ours = theirs;
    std::reverse(ours.begin(), ours.end());
    writeFile(farDir() + "/far.bin", theirs);
    writeFile(in() + "/ours.bin", ours);
    const QString got = in() + "/got";
    ASSERT_TRUE(QDir().mkpath(got));
    frmSession *w = callingWindow();
    ASSERT_FALSE(com(w).transferBusy()) << "a call that is up carries transfers";

    QElapsedTimer clock;
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        d.cboProtocol->setCurrentText(k.protocol);
        d.txtFolder->setText(got);
        d.txtFile->setText(got + "/far.bin");
        clock.start();
        d.cmdReceive->click();
        ASSERT_EQ(d.pageInFront(), d.frameProgress) << "the receive started";
        startFar(QString::fromLatin1(k.farSend));
        ASSERT_TRUE(finished(d)) << far.logText().toStdString();
        EXPECT_EQ(shownMessages(prompts), QStringList{"File Transfer|64|The following files were received "
                                                      "successfully.\r\n\r\n" + got + "/far.bin"})
            << far.logText().toStdString();
        d.cmdClose->click();
    });
    std::printf("%s receive on the call: %d bytes in %lld ms\n", k.test, k.size, clock.elapsed());
    EXPECT_TRUE(readFile(got + "/far.bin") == theirs);
    ASSERT_TRUE(waitFarEnd());

    prompts.clear();
    const QString arrived = farDir() + (named ? "/ours.bin" : "/got.bin");
    drive<frmSendFile>(w, &frmSession::sendFile, [&](frmSendFile &d) {
        startFar(QString::fromLatin1(k.farReceive));
        d.cboProtocol->setCurrentText(k.protocol);
        d.txtFile->setText(in() + "/ours.bin");
        clock.start();
        d.cmdSend->click();
        ASSERT_EQ(d.pageInFront(), d.frameProgress) << "the send started";
        ASSERT_TRUE(finished(d)) << far.logText().toStdString();
        EXPECT_EQ(shownMessages(prompts), QStringList{"File Transfer|64|The following file(s) transfered "
                                                      "successfully.\r\n\r\n" + in() + "/ours.bin"})
            << far.logText().toStdString();
        d.cmdClose->click();
    });
    ASSERT_TRUE(waitFarEnd()) << far.logText().toStdString();
    std::printf("%s send on the call: %d bytes in %lld ms\n", k.test, k.size, clock.elapsed());
    EXPECT_TRUE(readFile(arrived) == ours);
    EXPECT_TRUE(modem.connected()) << "the call stays up";
    EXPECT_EQ(w->state().cnConnectionState, 1);
}

INSTANTIATE_TEST_SUITE_P(Protocols, DialUpProtocols, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CallCase> &i) { return std::string(i.param.test); });

// A ZMODEM receive stopped while its file is in hand, by Abort (then Close and Disconnect at
// once) or by the disconnect itself: the cancel goes out, and the hang-up after it is the
// modem's (the escape after the guard time's quiet, then ATH); the call ends, the port closes.
TEST_F(DialUpTransfers, DisconnectRightAfterAStoppedRunHangsUp)
{
    writeSparseFile(farDir() + "/big.bin", 4 * 1024 * 1024);
    for (const bool byAbort : {true, false}) {
        SCOPED_TRACE(byAbort ? "Abort, then Disconnect" : "Disconnect during the run");
        prompts.clear();
        frmSession *w = callingWindow();
        QSignalSpy ended(&modem, &peers::TestModem::callEnded);
        const int commandsBefore = int(modem.commands().size());
        drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
            bool inHand = false;
            QObject::connect(&com(w), &SerialControl::transferEvent, &d, [&](int action, int count) {
                inHand = inHand || (action == 1 && count > 0);
            });
            d.cboProtocol->setCurrentText("ZMODEM");
            d.txtFolder->setText(in());
            d.cmdReceive->click();
            startFar("sz -b big.bin", nullptr, true);
            ASSERT_TRUE(waitUntil([&] { return inHand; }, 30000)) << far.logText().toStdString();
            if (byAbort) {
                d.cmdAbort->click();
                ASSERT_TRUE(finished(d, 10000));
                d.cmdClose->click();
            } else {
                EXPECT_EQ(w->CONNECTION_STATE(0), 0);
                ASSERT_TRUE(finished(d, 10000));
            }
        });
        if (byAbort) {
            EXPECT_EQ(w->CONNECTION_STATE(0), 0);
        }
        // The modem reads the line in its own time.
        EXPECT_TRUE(waitUntil([&] { return modem.data().contains(QByteArray(8, char(0x18))); }, 10000))
            << "the cancel went out on the call";
        EXPECT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, com(w).hangUpTimeLimit() + 5000))
            << modem.commands().join(' ').toStdString();
        EXPECT_FALSE(modem.connected());
        EXPECT_EQ(modem.commands().mid(commandsBefore), QStringList({"+++", "ATH"}));
        EXPECT_TRUE(waitUntil([&] { return !com(w).isPortOpen(); }, 10000));
        EXPECT_EQ(w->state().cnConnectionState, 0);
        far.stop();
        delete w->subWindow();
    }
}
