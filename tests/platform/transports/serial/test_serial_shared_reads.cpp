// Another process reads the session's tty for a moment (a second terminal, a program that
// probes ports): the reads that find their bytes gone are no lost device.
#include "SerialFixtures.h"

#include <QPointer>
#include <QSerialPort>

#include <atomic>
#include <thread>

#include <poll.h>
#include <unistd.h>

using namespace serialtest;

TEST_F(SerialFixture, ABriefSecondReaderLeavesThePortOpenAndReading)
{
    SerialControl c;
    c.setPortNumber(kPort);
    ASSERT_TRUE(c.setPortOpen(true));
    QList<int> events;
    QObject::connect(&c, &SerialControl::commEvent, &c, [&] { events.append(c.commEventCode()); });
    const QPointer<QSerialPort> port = c.findChild<QSerialPort *>();
    ASSERT_FALSE(port.isNull());
    // The reads that came back empty-handed, as the port reported them.
    std::atomic<int> emptyReads{0};
    QObject::connect(port, &QSerialPort::errorOccurred, &c, [&](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError)
            ++emptyReads;
    });

    // The other reader shares the open tty (a descriptor of its own for it), and the device
    // sends a byte a millisecond, until the two readers have met a few times.
    const int other = ::dup(int(port->handle()));
    const int device = peers::openRawTty(pair.endB());
    ASSERT_GE(other, 0);
    ASSERT_GE(device, 0);
    std::atomic<bool> stop{false};
    std::thread otherReader([&] {
        char byte;
        while (!stop) {
            pollfd p {other, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0)
                (void)::read(other, &byte, 1);
        }
    });
    std::thread sender([&] {
        while (!stop) {
            (void)::write(device, "x", 1);
            ::usleep(1000);
        }
    });
    const bool met = QTest::qWaitFor([&] { return emptyReads >= 3 || !c.isPortOpen(); }, 20000);
    stop = true;
    otherReader.join();
    sender.join();
    ::close(other);
    ASSERT_TRUE(met) << "the two readers never met";

    EXPECT_TRUE(c.isPortOpen());
    EXPECT_EQ(c.lastError(), 0) << c.lastErrorText().toStdString();
    EXPECT_FALSE(events.contains(SerialControl::SCOMM_ER_RXFAILED));
    // What the device sends now comes, with nothing after it.
    (void)c.readInput();
    ASSERT_EQ(::write(device, "END", 3), 3);
    QByteArray got;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        got += c.readInput();
        return got.endsWith("END");
    }, 5000)) << got.right(20).toStdString();
    ::close(device);
}
