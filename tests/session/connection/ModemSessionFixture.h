/*
 * Gives a window a modem to dial without any hardware. SetUp puts the test modem on one end of a
 * pty pair and maps the other end as a COM port, dialWindow makes a session that dials through
 * that port, and waitEvent waits for a numbered event in a signal spy.
 */
#pragma once

#include "ReceiveFixture.h"

#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/TestModem.h"

#include <QSignalSpy>

using transports::SerialControl;
using transports::SerialPortMap;

// A Hayes modem of our own on a third pty pair, mapped as COM43 and as the modem list's
// first entry.
class SessionModemTest : public ReceiveFixture
{
protected:
    static constexpr int kModemPort = 43;
    void SetUp() override
    {
        ReceiveFixture::SetUp();
        QString error;
        ASSERT_TRUE(line.start(&error)) << error.toStdString();
        ASSERT_TRUE(modem.open(line.endB(), &error)) << error.toStdString();
        SerialPortMap::setMappings({{kModemPort, line.endA()}});
        SerialControl::setInstalledModems({{"Test Modem", line.endA(), QString(), 57600}});
    }
    void TearDown() override
    {
        // The base deletes the windows here, so the modem list and port map are emptied only once
        // no window is left to use them.
        ReceiveFixture::TearDown();
        SerialControl::setInstalledModems({});
        SerialPortMap::setMappings({});
    }
    frmSession *dialWindow(const QString &number)
    {
        return openWindow([&](clsSession &s) {
            s.ConnectionMethod = 1;
            s.ComPort = kModemPort;
            s.ComBaud = 57600;
            s.ComDataBits = 8;
            s.ComStopBits = 1;
            s.ModemHayesDial = true;
            s.ModemTelephoneNumber = number;
        });
    }
    bool waitEvent(QSignalSpy &events, int code)
    {
        // The spy keeps what it has recorded, so a code that arrived before this call counts at
        // once; the wait gives up after 8 s.
        return QTest::qWaitFor([&] {
            for (const QList<QVariant> &e : events)
                if (e.at(0).toInt() == code)
                    return true;
            return false;
        }, 8000);
    }

    peers::SocatPtyPair line;
    peers::TestModem modem;
};
