#include "SerialFixtures.h"

#include "platform/transfer/TransferProtocol.h"

#include <QTemporaryDir>

#include <unistd.h>

using namespace serialtest;

// A call is hung up with "+++" once nothing has gone out to the modem for a little longer
// than its guard time: at once on a line that has been quiet that long already, and only
// after the whole quiet time when a byte went just before, or went after the command (the
// cancel of a transfer stopped with the call). The modem's own count of the quiet decides
// whether it takes the escape; the guard time of two seconds is far beyond what a loaded
// machine adds to a turn of its event loop.
TEST_F(ModemFixture, TheEscapeWaitsOnlyForTheQuietStillNeeded)
{
    enum LastByte { LongAgo, JustBefore, AfterTheCommand };
    struct Case {
        const char *name;
        LastByte last;
    };
    const Case cases[] = {
        {"a line quiet for longer than the quiet time", LongAgo},
        {"a byte sent just before", JustBefore},
        {"a transfer's cancel after the command", AfterTheCommand},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(c.setPortOpen(true));
    c.setInitCommand("ATE0V1&D0S12=100");
    c.setPhoneNumber("5550100");
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QSignalSpy events(&c, &SerialControl::modemEvent);
        ASSERT_TRUE(c.setDialActive(true));
        ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemConnected));
        const int guard = c.escapeGuardTime();
        ASSERT_EQ(guard, 2000);
        if (k.last == JustBefore) {
            ASSERT_TRUE(c.send("x"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return modem.data().endsWith("x"); }, 5000));
        } else {
            if (k.last == AfterTheCommand) {
                c.setTransferProtocol(transfer::TransferProtocol::YmodemG);
                c.setReceiveFolder(folder.path());
                ASSERT_TRUE(c.setReceiving(true));
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return modem.quietMs() > c.escapeQuietTime(); }, 30000));
        }
        const qsizetype before = modem.heard().size();
        const qint64 commandAt = modem.clockMs();
        QSignalSpy ended(&c, &SerialControl::dialEnded);
        // As a session hangs up: the call first, then whatever else is busy.
        ASSERT_TRUE(c.setDialActive(false));
        c.setTransferBusy(false);
        ASSERT_TRUE(ended.wait(c.hangUpTimeLimit() + 10000));
        EXPECT_FALSE(modem.connected()) << "the call is still up";
        EXPECT_EQ(modem.commands().mid(modem.commands().size() - 2), QStringList({"+++", "ATH"}));
        const QList<TestModem::Heard> heard = modem.heard().mid(before - 1);
        qsizetype escape = 1;
        while (escape < heard.size() && heard[escape].bytes != "+++")
            ++escape;
        ASSERT_LT(escape, heard.size()) << "no escape";
        if (k.last == AfterTheCommand) {
            EXPECT_GE(escape, 2) << "the cancel went after the command";
        }
        EXPECT_GT(heard[escape].atMs - heard[escape - 1].atMs, guard) << "the quiet before the escape";
        if (k.last == LongAgo) {
            EXPECT_LT(heard[escape].atMs - commandAt, guard) << "the escape waits for no quiet the line already had";
        }
        RecordProperty(std::string(k.name) + ": ms from the command to the escape", int(heard[escape].atMs - commandAt));
    }
}

// An escape that the modem did not take, because it heard the line busy just before (a
// device that still carried bytes after the control had stopped writing), goes once more
// after the quiet that has passed since; the hang-up then ends as usual, answered.
TEST_F(ModemFixture, AnEscapeTheModemDidNotTakeGoesOnceMore)
{
    ASSERT_TRUE(c.setPortOpen(true));
    c.setInitCommand("ATE0V1&D0S12=50");
    c.setPhoneNumber("5550100");
    QSignalSpy events(&c, &SerialControl::modemEvent);
    ASSERT_TRUE(c.setDialActive(true));
    ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemConnected));
    ASSERT_TRUE(QTest::qWaitFor([&] { return modem.quietMs() > c.escapeQuietTime(); }, 30000));
    // What the device still carries, as the modem hears it: right before the escape.
    const int device = peers::openRawTty(pair.endA());
    ASSERT_GE(device, 0);
    QSignalSpy ended(&c, &SerialControl::dialEnded);
    ASSERT_TRUE(c.setDialActive(false));
    ASSERT_EQ(::write(device, "x", 1), 1);
    ::close(device);
    ASSERT_TRUE(ended.wait(c.hangUpTimeLimit() + 10000));
    EXPECT_FALSE(modem.connected()) << "the call is still up";
    EXPECT_EQ(modem.commands().mid(modem.commands().size() - 2), QStringList({"+++", "ATH"}));
    int escapes = 0;
    for (const TestModem::Heard &h : modem.heard())
        escapes += h.bytes.endsWith("+++");
    EXPECT_EQ(escapes, 2) << "the escape went twice";
    EXPECT_FALSE(c.hangUpUnanswered());
}

// A hang-up that the port's closing cuts short leaves the call possibly up: the control says
// so, and the next dial on that device frees the modem first (escape, ATH), then dials.
TEST_F(ModemFixture, ADialAfterAnUnansweredHangUpFreesTheModemFirst)
{
    ASSERT_TRUE(c.setPortOpen(true));
    c.setInitCommand("ATE0V1&D0S12=10");
    c.setPhoneNumber("5550100");
    QSignalSpy events(&c, &SerialControl::modemEvent);
    ASSERT_TRUE(c.setDialActive(true));
    ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemConnected));
    ASSERT_TRUE(c.send("typed just now"));
    ASSERT_TRUE(c.setDialActive(false));
    ASSERT_TRUE(c.setPortOpen(false));
    EXPECT_TRUE(c.hangUpUnanswered());
    EXPECT_TRUE(SerialControl::callMayBeUp(pair.endA()));
    EXPECT_TRUE(modem.connected());

    const qsizetype before = modem.commands().size();
    ASSERT_TRUE(c.setPortOpen(true));
    ASSERT_TRUE(c.setDialActive(true));
    ASSERT_EQ(nextModemEvent(events, c.hangUpTimeLimit() + 10000), int(SerialControl::ModemConnected));
    EXPECT_EQ(modem.commands().mid(before), QStringList({"+++", "ATH", "ATE0V1&D0S12=10", "ATDT5550100"}));
    EXPECT_FALSE(SerialControl::callMayBeUp(pair.endA()));
}
