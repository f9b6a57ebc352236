#include "SerialFixtures.h"

using namespace serialtest;

namespace {

// Where a command (or "+++") begins in what the modem heard, with the time it arrived.
struct HeardAt {
    qint64 atMs = -1;
    qint64 quietBeforeMs = -1; // since the read before it
};

HeardAt heardAt(const TestModem &modem, const QByteArray &start)
{
    const QList<TestModem::Heard> &heard = modem.heard();
    for (qsizetype i = 0; i < heard.size(); ++i) {
        if (heard[i].bytes.startsWith(start))
            return {heard[i].atMs, i > 0 ? heard[i].atMs - heard[i - 1].atMs : heard[i].atMs};
    }
    return {};
}

} // namespace

// A connected call is hung up with the port open: quiet for longer than the modem's guard
// time (S12 of the init string when it sets one), "+++", the modem's OK, ATH, ATH's answer;
// only then is the dial over. The modem ignores DTR (&D0), so only the commands end the
// call. Verbose and numeric results alike, and with a far end that echoes the escape back
// just before the modem's answer.
TEST_F(ModemFixture, HangUpWaitsOutTheGuardTimeAndTheModemsAnswers)
{
    struct Case {
        const char *init;
        int guardMs;
        bool echo;
    };
    // S12=60: longer than the factory second; S12=5 with numeric results.
    const Case cases[] = {{"AT&FE0V1X4&D0S12=60", 1200, false}, {"ATE0V0&D0S12=5", 100, false},
                          {"ATE0V0&D0S12=5", 100, true}};
    ASSERT_TRUE(c.setPortOpen(true));
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.init) + (k.echo ? " echoed" : ""));
        modem.setFarEndEchoes(k.echo);
        c.setInitCommand(k.init);
        c.setPhoneNumber("5550100");
        QSignalSpy events(&c, &SerialControl::modemEvent);
        ASSERT_TRUE(c.setDialActive(true));
        ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemConnected));
        EXPECT_EQ(c.escapeGuardTime(), k.guardMs);
        ASSERT_TRUE(modem.connected());
        const qsizetype before = modem.heard().size();

        QSignalSpy ended(&c, &SerialControl::dialEnded);
        ASSERT_TRUE(c.setDialActive(false));
        EXPECT_TRUE(c.dialActive()) << "the hang-up takes its time";
        EXPECT_FALSE(c.send("typed meanwhile")) << "nothing breaks the quiet";
        ASSERT_TRUE(ended.wait(c.hangUpTimeLimit() + 10000));
        EXPECT_FALSE(c.dialActive());
        EXPECT_TRUE(c.isPortOpen()) << "the control leaves the port open";
        EXPECT_FALSE(modem.connected()) << "the call is still up";
        EXPECT_EQ(modem.commands().mid(modem.commands().size() - 2), QStringList({"+++", "ATH"}));
        const QList<TestModem::Heard> after = modem.heard().mid(before);
        ASSERT_EQ(after.size(), 2);
        EXPECT_EQ(after[0].bytes, "+++");
        EXPECT_EQ(after[1].bytes, "ATH\r");
        EXPECT_GT(heardAt(modem, "+++").quietBeforeMs, k.guardMs);
        EXPECT_GE(after[1].atMs - after[0].atMs, k.guardMs) << "ATH waits for the OK";
        // Without the OK taken, ATH would wait out the answer's bound of five seconds.
        EXPECT_LT(after[1].atMs - after[0].atMs, k.guardMs + 4000) << "ATH follows the OK";
        modem.setStoredS12(3);
    }
}

// The far end hung up (NO CARRIER): there is nothing to escape from, the hang-up ends at
// once and sends nothing.
TEST_F(ModemFixture, AfterNoCarrierTheHangUpSendsNothing)
{
    c.setPhoneNumber("5550100");
    QSignalSpy events(&c, &SerialControl::modemEvent);
    ASSERT_TRUE(c.setPortOpen(true));
    ASSERT_TRUE(c.setDialActive(true));
    ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemConnected));
    QSignalSpy comm(&c, &SerialControl::commEvent);
    modem.remoteHangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.carrierDetect(); }, 5000));
    EXPECT_EQ(c.commEventCode(), SerialControl::EV_CD);
    EXPECT_TRUE(c.readInput().contains("NO CARRIER"));
    const qsizetype heard = modem.heard().size();
    QSignalSpy ended(&c, &SerialControl::dialEnded);
    ASSERT_TRUE(c.setDialActive(false));
    EXPECT_FALSE(c.dialActive());
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(modem.heard().size(), heard);
}

// Numeric results (V0) end a dial as their words do; a refused init string is named.
TEST_F(ModemFixture, NumericResultsAndARefusedInitString)
{
    struct Case {
        const char *init;
        const char *number;
        int event;
        QString failure;
    };
    const Case cases[] = {
        {"ATE0V0", "5550100", SerialControl::ModemConnected, {}},
        {"ATE0V0", "5550101", SerialControl::ModemDialFailed, "BUSY"},
        {"ATE0V0", "5550102", SerialControl::ModemDialFailed, "NO DIALTONE"},
        {"ATE0V0", "5550199", SerialControl::ModemDialFailed, "NO CARRIER"},
        {"ATE0V1&Q9", "5550100", SerialControl::ModemDialFailed,
         "The modem refused the init string ATE0V1&Q9 (ERROR)"},
        {"ATE0V0&Q9", "5550100", SerialControl::ModemDialFailed,
         "The modem refused the init string ATE0V0&Q9 (ERROR)"},
    };
    modem.setRefusedCommand("ATE0V1&Q9");
    ASSERT_TRUE(c.setPortOpen(true));
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.init) + " " + k.number);
        modem.setRefusedCommand(QString::fromLatin1(k.init).endsWith("&Q9") ? k.init : "");
        c.setInitCommand(k.init);
        c.setPhoneNumber(k.number);
        QSignalSpy events(&c, &SerialControl::modemEvent);
        ASSERT_TRUE(c.setDialActive(true));
        ASSERT_EQ(nextModemEvent(events), k.event);
        EXPECT_EQ(c.modemFailureText(), k.failure);
        if (k.event == SerialControl::ModemConnected) {
            QSignalSpy ended(&c, &SerialControl::dialEnded);
            c.setDialActive(false);
            ASSERT_TRUE(ended.wait(c.hangUpTimeLimit() + 10000));
        }
    }
}

// An empty text puts the control's own commands back, and a modem whose list entry lost
// its init string dials with them again; what one connection left unread is gone when the
// port opens again.
TEST_F(ModemFixture, DefaultsComeBackAndTheBufferStartsEmpty)
{
    c.setInitCommand("ATZ");
    c.setAnswerCommand("ATS0=0A");
    c.setInitCommand(QString());
    c.setAnswerCommand(QString());
    EXPECT_EQ(c.initCommand(), SerialControl::DefaultInitCommand);
    EXPECT_EQ(c.answerCommand(), SerialControl::DefaultAnswerCommand);

    SerialControl::setInstalledModems({{"Test Modem", pair.endA(), "ATE0V1S12=3", 57600}});
    ASSERT_TRUE(c.setPortOpen(true));
    EXPECT_EQ(c.initForDial(), "ATE0V1S12=3");
    EXPECT_EQ(c.escapeGuardTime(), 60);
    SerialControl::setInstalledModems({{"Test Modem", pair.endA(), QString(), 57600}});
    ASSERT_TRUE(c.setPortOpen(true));
    EXPECT_EQ(c.initForDial(), SerialControl::DefaultInitCommand);

    QSignalSpy comm(&c, &SerialControl::commEvent);
    modem.sendRaw("left over");
    ASSERT_TRUE(comm.wait(5000));
    ASSERT_TRUE(c.setPortOpen(true));
    EXPECT_EQ(c.readInput(), "");
}
