// A file sent over a line at the pace of 115200 baud, on a serial line or on a call the test
// modem bridges to the far tool's line: what the send dialog shows as sent is what the line
// took, within a few KB, at every report; Abort drops what the program still holds and
// sends the cancel; a Disconnect right after hangs the call up ("+++" after its quiet, then
// ATH) before the port closes, and the next Connect finds the modem in command mode. The
// runs are aborted after their first seconds: a whole 2 MB file would take three minutes.
#include "tests/session/datapath/PacedLineFixture.h"

#include "documents/modDocuments.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <climits>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using namespace transfer_session_tests;

namespace {

constexpr qint64 kKiB = 1024;
constexpr int kFileSize = 2 * 1024 * 1024;
// What the program may show beyond what the line took: the bound it keeps to (a block of
// the transfer program's output beyond it), and what the transfer program counts as sent
// a little before it has written it.
constexpr qint64 kFewKiB = 12 * kKiB;
constexpr const char *kAscii = "ASCII (Send Raw Text File, No Protocol)";

// What a pty takes in before its writer blocks: a line's buffer that no driver reports.
qint64 ptyBuffer()
{
    static const qint64 measured = [] {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return qint64(64 * kKiB);
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        qint64 total = 0;
        const QByteArray block(1024, 'x');
        for (ssize_t n; total < 1024 * kKiB && (n = ::write(slave, block.constData(), size_t(block.size()))) > 0;)
            total += n;
        ::close(slave);
        ::close(master);
        return total;
    }();
    return measured;
}

struct PacedCase {
    const char *test;
    bool dialUp;
    const char *protocol;   // as the dialogs' list names it
    const char *farReceive; // the far end's receiver
    const char *cancel;     // what the far end gets of our cancel (empty: none)
};

void PrintTo(const PacedCase &k, std::ostream *os)
{
    *os << k.test;
}

const PacedCase kCases[] = {
    {"ZMODEM_on_a_call", true, "ZMODEM", "rz -b", "\x18\x18\x18\x18\x18\x18\x18\x18"},
    {"YMODEM_on_a_call", true, "YMODEM", "rb -b", "\x18\x18\x18\x18\x18\x18\x18\x18"},
    {"KERMIT_on_a_call", true, "KERMIT", "gkermit -X -i -r", "ECanceled"},
    {"ZMODEM_on_a_serial_line", false, "ZMODEM", "rz -b", "\x18\x18\x18\x18\x18\x18\x18\x18"},
    {"ASCII_on_a_serial_line", false, kAscii, "dd of=got.bin status=none", ""},
};

class PacedSends : public PacedLineTest, public ::testing::WithParamInterface<PacedCase>
{
};

} // namespace

TEST_P(PacedSends, ShowWhatTheLineTookAndStopWhenTold)
{
    const PacedCase k = GetParam();
    openLine(k.dialUp);
    if (HasFatalFailure())
        return;
    writeFile(in() + "/ours.bin", randomBytes(kFileSize));
    frmSession *w = k.dialUp ? callingWindow() : serialWindow(true);
    ASSERT_EQ(w->state().cnConnectionState, 1);
    SerialControl &c = com(w);

    // Every report of bytes sent, against what the line had taken by then.
    const qint64 slack = ptyBuffer() + kFewKiB;
    int reports = 0;
    qint64 worst = LLONG_MIN;
    QStringList over;
    QObject::connect(&c, &SerialControl::transferEvent, w, [&](int action, int count) {
        if (action != 0 || count == 0)
            return;
        ++reports;
        const qint64 ahead = count - paced.taken();
        worst = std::max(worst, ahead);
        if (ahead > slack)
            over << QStringLiteral("%1 shown, %2 taken").arg(count).arg(paced.taken());
    });

    qint64 takenAtAbort = 0;
    startFar(QString::fromLatin1(k.farReceive));
    drive<frmSendFile>(w, &frmSession::sendFile, [&](frmSendFile &d) {
        d.cboProtocol->setCurrentText(QString::fromLatin1(k.protocol));
        d.txtFile->setText(in() + "/ours.bin");
        d.cmdSend->click();
        ASSERT_EQ(d.pageInFront(), d.frameProgress) << "the send started";
        // A few seconds of the line's pace.
        ASSERT_TRUE(waitUntil([&] { return paced.carried() >= 32 * kKiB; }, 60000))
            << paced.carried() << "\n" << far.logText().toStdString();
        ASSERT_TRUE(waitUntil([&] { return reports >= 3; }, 10000)) << reports;
        takenAtAbort = paced.taken();
        d.cmdAbort->click();
        ASSERT_TRUE(finished(d, 15000));
        // Only the cancel may wait for the line; then the program holds nothing for it.
        EXPECT_LE(c.outputPending(), 64);
        EXPECT_TRUE(waitUntil([&] { return c.outputPending() == 0; }, 10000)) << c.outputPending();
        d.cmdClose->click();
    });
    std::printf("%s: %d reports, shown at most %lld bytes beyond what the line took (a pty holds %lld)\n", k.test,
                reports, worst, ptyBuffer());
    EXPECT_TRUE(over.isEmpty()) << over.join('\n').toStdString();

    // After the Abort the line carries the cancel and falls silent: the far end has only
    // the first part of the file.
    ASSERT_TRUE(waitUntil([&] { return paced.buffered() == 0 && paced.quietMs() > 500; }, 20000));
    EXPECT_LT(paced.carried(), kFileSize / 4);
    EXPECT_LE(paced.taken() - takenAtAbort, 8 * kKiB) << "what the program still held went out after the Abort";
    const QByteArray cancel(k.cancel);
    if (!cancel.isEmpty()) {
        const qsizetype at = paced.carriedBytes().lastIndexOf(cancel);
        ASSERT_GE(at, 0) << "the cancel reached the far end";
        EXPECT_LE(paced.carriedBytes().size() - at, 256) << "the cancel is the last word";
    }

    if (!k.dialUp) {
        EXPECT_EQ(w->CONNECTION_STATE(0), 0);
        EXPECT_FALSE(c.isPortOpen());
        return;
    }
    // Disconnect right after: the escape after its quiet, ATH, the call ended with the port
    // still open; then the port closes.
    const qsizetype before = modem.commands().size();
    bool portOpenAtHangUp = false;
    QObject::connect(&modem, &peers::TestModem::callEnded, w, [&] { portOpenAtHangUp = c.isPortOpen(); });
    QSignalSpy ended(&part(w), &SessionConnection::hangUpEnded);
    EXPECT_EQ(w->CONNECTION_STATE(0), 0);
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, c.hangUpTimeLimit() + 10000))
        << modem.commands().join(' ').toStdString();
    EXPECT_FALSE(modem.connected()) << "the call is still up";
    EXPECT_EQ(modem.commands().mid(before), QStringList({"+++", "ATH"}));
    EXPECT_TRUE(portOpenAtHangUp) << "the port closed before the call ended";
    EXPECT_FALSE(c.isPortOpen());
    EXPECT_FALSE(c.hangUpUnanswered());

    // The next Connect: the modem answers its init, and the call is up again.
    const qsizetype again = modem.commands().size();
    EXPECT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(waitUntil([&] { return modem.connected() && w->state().bModemConnected; }, 30000))
        << modem.commands().join(' ').toStdString();
    EXPECT_EQ(modem.commands().mid(again), QStringList({SerialControl::DefaultInitCommand, "ATDT5550100"}));
    EXPECT_EQ(w->CONNECTION_STATE(0), 0);
    EXPECT_TRUE(waitUntil([&] { return !c.isPortOpen(); }, c.hangUpTimeLimit() + 10000));
}

INSTANTIATE_TEST_SUITE_P(Lines, PacedSends, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PacedCase> &i) { return std::string(i.param.test); });

// A Disconnect whose hang-up the modem never answers (the window's bound runs out first, as
// when the line cannot fall quiet): the port closes, and the window says that the call may
// still be up. The next Connect hangs that call up first (escape, ATH), then dials.
TEST_F(PacedLineTest, ACallLeftUpIsSaidAndHungUpBeforeTheNextCall)
{
    QString error;
    ASSERT_TRUE(host.start(&error)) << error.toStdString();
    m_dialUp = true;
    ASSERT_TRUE(modem.open(pair.endA(), &error)) << error.toStdString();
    modem.setDialResult(kNumber, "CONNECT 115200");
    SerialControl::setInstalledModems({{"Test Modem", pair.endB(), QString(), 115200}});
    frmSession *w = callingWindow();
    SerialControl &c = com(w);
    ASSERT_TRUE(c.send("typed just now"));
    EXPECT_EQ(w->CONNECTION_STATE(0), 0);
    EXPECT_TRUE(c.isPortOpen()) << "the hang-up waits for the line's quiet";
    // The window's bound runs out before the escape could go.
    ASSERT_TRUE(timers->tick(c.hangUpTimeLimit() + 1000));
    EXPECT_FALSE(c.isPortOpen());
    EXPECT_TRUE(modem.connected());
    EXPECT_TRUE(c.hangUpUnanswered());
    EXPECT_TRUE(SerialControl::callMayBeUp(pair.endB()));
    EXPECT_FALSE(w->widgets().frameError->isHidden());
    EXPECT_EQ(w->widgets().txtErrorMessage->toPlainText(),
              "The modem did not answer the hang-up: the call may still be up.");
    // The status bar says the same, not the call's number as if it were up.
    EXPECT_NE(statusMessage(), BuildSessionCaption(*w->objSession));
    EXPECT_TRUE(statusMessage().endsWith("The modem did not answer the hang-up: the call may still be up"))
        << statusMessage().toStdString();

    const qsizetype before = modem.commands().size();
    EXPECT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(waitUntil([&] { return w->state().bModemConnected; }, c.hangUpTimeLimit() + 10000))
        << modem.commands().join(' ').toStdString();
    EXPECT_EQ(modem.commands().mid(before),
              QStringList({"+++", "ATH", SerialControl::DefaultInitCommand, "ATDT5550100"}));
    EXPECT_FALSE(SerialControl::callMayBeUp(pair.endB()));
    EXPECT_EQ(w->CONNECTION_STATE(0), 0);
    ASSERT_TRUE(waitUntil([&] { return !c.isPortOpen(); }, c.hangUpTimeLimit() + 10000));
    EXPECT_FALSE(c.hangUpUnanswered());
}

// An XMODEM receive whose file cannot be written where the user asked (a folder took that
// name meanwhile) is kept beside it: the dialog then shows, and Open File opens, the file
// that was kept.
TEST_F(PacedLineTest, AFileKeptUnderAnotherNameIsTheOneShownAndOpened)
{
    frmSession *w = serialWindow(true);
    const QByteArray data = randomBytes(4096);
    writeFile(farDir() + "/data.bin", data);
    const QString target = in() + "/x.bin";
    const QString kept = target + ".1";
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        d.cboProtocol->setCurrentText("XMODEM");
        d.txtFile->setText(target);
        d.cmdReceive->click();
        EXPECT_EQ(d.txtFileReceiving->text(), target);
        ASSERT_TRUE(QDir().mkpath(target));
        startFar("sx -b data.bin");
        ASSERT_TRUE(finished(d)) << far.logText().toStdString();
        EXPECT_EQ(d.txtFileReceiving->text(), kept);
        ASSERT_EQ(shownMessages(prompts).size(), 1);
        EXPECT_TRUE(shownMessages(prompts).first().endsWith("\r\n\r\n" + kept)) << shownMessages(prompts).first().toStdString();
        d.cmdOpenFile->click();
        EXPECT_EQ(opened(), QStringList{kept});
        d.cmdClose->click();
    });
    EXPECT_TRUE(readFile(kept) == data);
    EXPECT_EQ(w->objSession->FileTransferReceiveFile, target) << "the typed path stays the session's";
}
