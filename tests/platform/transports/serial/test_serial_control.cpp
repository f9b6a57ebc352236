/*
 * Drives SerialControl through opening, settings, line signals and dialling, with a test peer at
 * the far end in place of a real device. A test configures the control, opens the port, then
 * compares what reaches the other side with the control's own events and error codes. Waiting has
 * to keep the Qt event loop running, because the control reports through it. Port mappings and the
 * list of installed modems belong to the whole process, so the tests that set them here empty them
 * again at the end.
 */
#include "SerialFixtures.h"

#include <poll.h>
#include <unistd.h>

using namespace serialtest;

namespace {

// Has every byte value once, so NUL, CR, LF, XON and XOFF, which a terminal driver may swallow or
// translate, are all tried.
QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

// Returns once at least count bytes are in or the time is up, so a short result means a time-out,
// and one read of up to 1024 bytes can go past count. The poll lasts only 20 ms so that Qt events,
// which a control in this same thread depends on, are served between reads.
QByteArray readFd(int fd, int count, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs) {
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buf[1024];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, int(n));
        }
        QCoreApplication::processEvents();
    }
    return got;
}

} // namespace

TEST_F(SerialFixture, EveryByteCrossesBothWaysAndTheSecondOpenIsRefused)
{
    SerialControl c;
    c.setPortNumber(kPort);
    ASSERT_TRUE(c.setSettings("115200,n,8,1"));
    ASSERT_TRUE(c.setPortOpen(true)) << c.lastErrorText().toStdString();
    EXPECT_TRUE(c.isPortOpen());
    // The far end must be raw, otherwise its line discipline would echo, translate or act on some
    // of the 256 values.
    const int far = peers::openRawTty(pair.endB());
    ASSERT_GE(far, 0);

    ASSERT_TRUE(c.send(allBytes()));
    EXPECT_EQ(readFd(far, 256, 5000), allBytes());
    ASSERT_EQ(::write(far, allBytes().constData(), 256), 256);
    EXPECT_EQ(readControl(c, 256, 5000), allBytes());

    SerialControl other;
    other.setPortNumber(kPort);
    EXPECT_FALSE(other.setPortOpen(true));
    EXPECT_EQ(other.lastError(), SerialControl::PortInUse);

    // Opening an open port again closes it first and applies the new settings.
    ASSERT_TRUE(c.setSettings("76900,n,8,2"));
    ASSERT_TRUE(c.setPortOpen(true)) << c.lastErrorText().toStdString();
    EXPECT_EQ(c.settings(), "76900,n,8,2");
    c.setPortOpen(false);
    EXPECT_FALSE(c.isPortOpen());
    EXPECT_FALSE(c.send("x"));
    ::close(far);
}

TEST_F(SerialFixture, RefusedSettingsPortsAndModes)
{
    SerialControl c;
    // An empty speed and a capital parity letter pass; a missing field, an unknown parity letter,
    // 4 data bits, 3 stop bits or a speed that is no number do not.
    struct Case { const char *text; bool ok; };
    const Case cases[] = {
        {"9600,o,8,2", true}, {",N,8,1", true}, {"9600,x,8,1", false}, {"9600,n,4,1", false},
        {"9600,n,8,3", false}, {"9600,8,1", false}, {"fast,n,8,1", false},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(c.setSettings(k.text), k.ok) << k.text;
        if (!k.ok) {
            EXPECT_EQ(c.lastError(), SerialControl::InvalidSettings) << k.text;
        }
    }
    EXPECT_FALSE(c.setHandshaking(8));

    c.setPortNumber(999);
    EXPECT_FALSE(c.setPortOpen(true));
    EXPECT_EQ(c.lastError(), SerialControl::InvalidPortNumber);

    // A pty has no RS-485 mode: the open fails with a clear error and leaves it closed.
    c.setPortNumber(kPort);
    c.setLineMode(SerialControl::LineRs485);
    EXPECT_FALSE(c.setPortOpen(true));
    EXPECT_EQ(c.lastError(), SerialControl::Rs485Unsupported);
    EXPECT_FALSE(c.isPortOpen());

    // The RS-485 mode left from above would make the open fail, so RS-232 is set first. From the
    // second pass on the port is already open, and opening it again applies the new handshake.
    for (int code = 0; code <= 7; ++code) {
        c.setLineMode(SerialControl::LineRs232);
        ASSERT_TRUE(c.setHandshaking(code));
        EXPECT_TRUE(c.setPortOpen(true)) << code << c.lastErrorText().toStdString();
    }
}

// The device is already gone when the body starts. The count is checked after the wait, so an
// error repeating on the dead port would show as a second event.
TEST_F(VanishedDeviceFixture, AVanishedDeviceRaisesOneEventAndClosesThePort)
{
    QTest::qWait(300); // a hung-up port must not turn into a stream of events
    EXPECT_EQ(events->size(), 1);
    EXPECT_EQ(c.commEventCode(), SerialControl::SCOMM_ER_RXFAILED);
    EXPECT_FALSE(c.isPortOpen());
}

TEST_F(SerialFixture, LineSignalsGoThroughTheLineBackend)
{
    FakeSerialLines::State lines; // outlives the control that reports to it
    SerialControl c;
    // Ownership of the backend passes to the control; the test stays in touch through lines, which
    // logs the calls and supplies the input signals.
    c.setLineSignals(std::make_unique<FakeSerialLines>(&lines));
    c.setPortNumber(kPort);
    c.setDtr(false);
    ASSERT_TRUE(c.setPortOpen(true));
    c.setRts(false);
    c.setBreakState(true);
    c.setBreakState(false);
    EXPECT_TRUE(lines.calls.contains("dtr=0"));
    EXPECT_TRUE(lines.calls.contains("rts=0"));
    // The filter drops the other calls, so the joined text proves both the order and that the
    // break was switched just twice.
    EXPECT_EQ(lines.calls.filter("break").join(','), "break=1,break=0");
    EXPECT_TRUE(c.carrierDetect());

    QSignalSpy events(&c, &SerialControl::commEvent);
    // Changing the field raises no signal by itself: the control has to notice the new level and
    // report it within two seconds.
    lines.inputs.dcd = false;
    ASSERT_TRUE(events.wait(2000));
    EXPECT_EQ(c.commEventCode(), SerialControl::EV_CD);
    EXPECT_FALSE(c.carrierDetect());

    // A DTR/DSR handshake cannot be left to the driver: DTR stays on.
    lines.calls.clear();
    ASSERT_TRUE(c.setHandshaking(4));
    c.setDtr(false);
    EXPECT_TRUE(lines.calls.contains("dtr=1"));

    lines.rs485 = true;
    c.setLineMode(SerialControl::LineRs485);
    EXPECT_TRUE(c.setPortOpen(true));
    EXPECT_TRUE(lines.calls.contains("rs485=1"));
}

// A default number is the family's base plus the index: ttyS starts at 1, ttyUSB at 33, ttyACM at
// 97, ttyAMA at 161 and rfcomm at 177, so ttyACM2 is 97 + 2 = 99. ttyS32 would come to 33, which
// belongs to ttyUSB0, and therefore gets 0, no number.
TEST(SerialPortMapping, DefaultNumbersAndMappings)
{
    struct Case { const char *device; int number; };
    const Case cases[] = {
        {"/dev/ttyS0", 1}, {"/dev/ttyS31", 32}, {"/dev/ttyUSB0", 33}, {"/dev/ttyACM2", 99},
        {"/dev/ttyAMA0", 161}, {"/dev/rfcomm1", 178}, {"/dev/ttyS32", 0}, {"/dev/pts/3", 0},
        {"/dev/ttyUSBx", 0},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(SerialPortMap::defaultNumber(k.device), k.number) << k.device;
        if (k.number) {
            EXPECT_EQ(SerialPortMap::devicePath(k.number), k.device);
        }
    }
    // A mapping wins over the default, which for 1 is /dev/ttyS0; a number with neither gives an
    // empty path.
    SerialPortMap::setMappings({{1, "/tmp/link"}});
    EXPECT_EQ(SerialPortMap::devicePath(1), "/tmp/link");
    EXPECT_EQ(SerialPortMap::devicePath(300), "");
    SerialPortMap::setMappings({});
}

// The system's list read ahead (as the program's start does) gives the ports a fresh read
// gives, once; the read after it is fresh again.
TEST(SerialPortMapping, TheListReadAheadIsTheListOnce)
{
    // The yardstick for both later reads, so a device plugged in or pulled during the test would
    // make it fail.
    const QList<SerialPortMap::Port> fresh = SerialPortMap::availablePorts();
    SerialPortMap::readSystemListAhead();
    SerialPortMap::readSystemListAhead(); // a second ask while one is under way starts none
    EXPECT_EQ(SerialPortMap::availablePorts(), fresh);
    EXPECT_EQ(SerialPortMap::availablePorts(), fresh);
}

// --- modems -------------------------------------------------------------------------------

TEST_F(ModemFixture, DialConnectsCarriesDataAndHangsUp)
{
    EXPECT_EQ(c.modemCount(), 1);
    EXPECT_EQ(c.modemName(), "Test Modem");
    QSignalSpy events(&c, &SerialControl::modemEvent);
    c.setPhoneNumber("5550100");
    c.setDialTimeout(100);
    ASSERT_TRUE(c.setPortOpen(true)) << c.lastErrorText().toStdString();
    ASSERT_TRUE(c.setDialActive(true));
    ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemConnected));
    EXPECT_GT(events.last().at(1).toInt(), 90); // remaining seconds of the time-out
    EXPECT_EQ(c.dialCommand(), "ATDT5550100");
    EXPECT_EQ(modem.commands().value(0), "ATE0L1M0Q0V1&C1&D2&S1S0=0");
    EXPECT_EQ(modem.commands().value(1), "ATDT5550100");
    EXPECT_TRUE(c.carrierDetect());

    // Connected: bytes flow both ways, the modem's own answers no longer filtered.
    ASSERT_TRUE(c.send(QByteArray("\x00hello\xff", 7)));
    QElapsedTimer clock;
    clock.start();
    while (modem.data().size() < 7 && clock.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_EQ(modem.data(), QByteArray("\x00hello\xff", 7));
    modem.sendRaw("reply");
    EXPECT_EQ(readControl(c, 5, 5000), "reply");

    // Both spies are in place before the hang-up, which runs on after setDialActive returns until
    // dialEnded. The escape "+++" has to come before ATH, as a connected modem takes ATH for data
    // until it is back in command mode.
    QSignalSpy commands(&modem, &TestModem::commandReceived);
    QSignalSpy ended(&c, &SerialControl::dialEnded);
    ASSERT_TRUE(c.setDialActive(false));
    ASSERT_TRUE(ended.wait(c.hangUpTimeLimit() + 10000));
    ASSERT_GE(commands.size(), 2);
    EXPECT_EQ(commands.at(0).at(0).toString(), "+++");
    EXPECT_EQ(commands.at(1).at(0).toString(), "ATH");
    EXPECT_FALSE(c.dialActive());
}

// The port is opened once for the three dials: a failed dial must leave the control able to dial
// again without a reopen.
TEST_F(ModemFixture, EachDialFailureIsReportedWithTheModemsText)
{
    struct Case { const char *number; const char *text; };
    const Case cases[] = {
        {"5550101", "BUSY"}, {"5550102", "NO DIALTONE"}, {"5550199", "NO CARRIER"},
    };
    ASSERT_TRUE(c.setPortOpen(true));
    for (const Case &k : cases) {
        QSignalSpy events(&c, &SerialControl::modemEvent);
        c.setPhoneNumber(k.number);
        ASSERT_TRUE(c.setDialActive(true));
        ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemDialFailed)) << k.number;
        EXPECT_EQ(c.modemFailureText(), k.text);
        EXPECT_FALSE(c.dialActive());
    }
}

// With an empty phone number, activating the dial waits for a call instead of placing one. The
// ring is reported first; the control then answers with ATA and reports the connection.
TEST_F(ModemFixture, WaitsForACallAndAnswersIt)
{
    QSignalSpy events(&c, &SerialControl::modemEvent);
    c.setPhoneNumber(QString());
    c.setDialTimeout(7200);
    ASSERT_TRUE(c.setPortOpen(true));
    QSignalSpy commands(&modem, &TestModem::commandReceived);
    ASSERT_TRUE(c.setDialActive(true));
    ASSERT_TRUE(commands.wait(3000)); // the init command: now waiting for a call
    modem.ring();
    ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemRing));
    ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemConnected));
    EXPECT_TRUE(modem.commands().contains("ATA"));
    EXPECT_TRUE(modem.connected());
}

// On a plain RS-232 port the init and dial commands go out exactly as given, with no ATDT built
// from a phone number. The lost call is noticed from the carrier signal here, without any text
// from the modem.
TEST_F(ModemFixture, HayesDialOnAPortAndCarrierLoss)
{
    c.setLineSignals(std::make_unique<FakeSerialLines>(&lines));
    c.setLineMode(SerialControl::LineRs232);
    c.setPortNumber(kPort);
    c.setInitCommand("ATZ");
    c.setDialCommand("ATX4DT,5550100");
    QSignalSpy events(&c, &SerialControl::modemEvent);
    ASSERT_TRUE(c.setPortOpen(true));
    ASSERT_TRUE(c.setDialActive(true));
    ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemConnected));
    EXPECT_EQ(modem.commands(), QStringList({"ATZ", "ATX4DT,5550100"}));

    QSignalSpy comm(&c, &SerialControl::commEvent);
    lines.inputs.dcd = false;
    ASSERT_TRUE(comm.wait(2000));
    EXPECT_EQ(c.commEventCode(), SerialControl::EV_CD);
    EXPECT_FALSE(c.carrierDetect());
}

TEST_F(ModemFixture, ADialThatNeverCompletesTimesOut)
{
    modem.setDialResult("5550103", ""); // the modem says nothing
    QSignalSpy events(&c, &SerialControl::modemEvent);
    c.setPhoneNumber("5550103");
    c.setDialTimeout(1);
    ASSERT_TRUE(c.setPortOpen(true));
    ASSERT_TRUE(c.setDialActive(true));
    // The 5 second wait leaves room for the 1 second dial time-out. The modem is silent, so NO
    // ANSWER is the control's own text.
    ASSERT_EQ(nextModemEvent(events, 5000), int(SerialControl::ModemDialFailed));
    EXPECT_EQ(c.modemFailureText(), "NO ANSWER");
}

// Both failures share one code, so the text tells them apart: index 3 in an empty list finds
// nothing configured, while index -1 with one modem listed selects none and the text gives the
// count. The first half relies on the list being empty at the start.
TEST(SerialModemList, NoModemConfiguredOrNoneAtTheIndex)
{
    SerialControl c;
    c.setLineMode(SerialControl::LineModem);
    c.setModemIndex(3);
    EXPECT_FALSE(c.setPortOpen(true));
    EXPECT_EQ(c.lastError(), SerialControl::ModemNotFound);
    EXPECT_EQ(c.lastErrorText(), "No modem is configured");
    EXPECT_EQ(c.modemName(), "");
    SerialControl::setInstalledModems({{"A", "/dev/null", QString(), 57600}});
    c.setModemIndex(-1);
    EXPECT_FALSE(c.setPortOpen(true));
    EXPECT_EQ(c.lastError(), SerialControl::ModemNotFound);
    EXPECT_EQ(c.lastErrorText(), "No modem is selected (1 configured)");
    SerialControl::setInstalledModems({});
}
