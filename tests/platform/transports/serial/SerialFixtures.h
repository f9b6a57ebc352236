#pragma once

#include "FakeSerialLines.h"

#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/TestModem.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace serialtest {

using namespace transports;
using peers::SocatPtyPair;
using peers::TestModem;

constexpr int kPort = 42; // a port number mapped to the pty of each test

inline QByteArray readControl(SerialControl &c, int count, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs) {
        QTest::qWait(10);
        got += c.readInput();
    }
    return got;
}

class SerialFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(pair.start(&error)) << error.toStdString();
        SerialPortMap::setMappings({{kPort, pair.endA()}});
    }
    void TearDown() override { SerialPortMap::setMappings({}); }

    SocatPtyPair pair;
};

// The control open on the pty when the pty's device goes away; events holds what the
// control reported from then on (at least one event).
class VanishedDeviceFixture : public SerialFixture
{
protected:
    void SetUp() override
    {
        SerialFixture::SetUp();
        if (HasFatalFailure())
            return;
        c.setPortNumber(kPort);
        ASSERT_TRUE(c.setPortOpen(true));
        events.emplace(&c, &SerialControl::commEvent);
        pair.stop();
        ASSERT_TRUE(events->wait(5000));
    }

    SerialControl c;
    std::optional<QSignalSpy> events;
};

// A modem of our own on the far end of the pty, with three numbers to dial.
class ModemFixture : public SerialFixture
{
protected:
    void SetUp() override
    {
        SerialFixture::SetUp();
        QString error;
        ASSERT_TRUE(modem.open(pair.endB(), &error)) << error.toStdString();
        modem.setDialResult("5550100", "CONNECT 9600");
        modem.setDialResult("5550101", "BUSY");
        modem.setDialResult("5550102", "NO DIALTONE");
        SerialControl::setInstalledModems({{"Test Modem", pair.endA(), QString(), 57600}});
        c.setLineMode(SerialControl::LineModem);
        c.setModemIndex(0);
        modem.setStoredS12(3); // 60 ms: hang-ups stay quick
        c.setEscapeGuardTime(60);
    }
    void TearDown() override
    {
        SerialControl::setInstalledModems({});
        SerialFixture::TearDown();
    }

    // Waits for the next modem event; its code, or 0 on time-out.
    int nextModemEvent(QSignalSpy &spy, int timeoutMs = 5000)
    {
        const qsizetype before = spy.size();
        if (spy.size() == before && !spy.wait(timeoutMs))
            return 0;
        return spy.at(before).at(0).toInt();
    }

    TestModem modem;
    FakeSerialLines::State lines; // outlives the control that reports to it
    SerialControl c;
};

} // namespace serialtest
