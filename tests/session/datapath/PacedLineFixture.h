#pragma once

// A serial session whose line runs at the pace of 115200 baud (a paced pty between the
// session's port and the far tool's line), straight or through the test modem on a call.
#include "tests/session/datapath/TransferSessionFixture.h"

#include "model/ConnectionMethods.h"
#include "tests/peers/PacedLine.h"
#include "tests/peers/TestModem.h"

namespace transfer_session_tests {

constexpr int kLinePace = 11520; // bytes per second: 115200 baud, 8N1
constexpr const char *kNumber = "5550100";

class PacedLineTest : public TransferSessionTest
{
protected:
    // The session's line is paced; on a call the paced line leads to the test modem, which
    // bridges the call to the far host's line.
    void openLine(bool dialUp)
    {
        m_dialUp = dialUp;
        QString error;
        ASSERT_TRUE(paced.open(pair.endA(), kLinePace, &error)) << error.toStdString();
        if (dialUp) {
            ASSERT_TRUE(host.start(&error)) << error.toStdString();
            ASSERT_TRUE(modem.open(pair.endB(), &error)) << error.toStdString();
            ASSERT_TRUE(modem.attachFarHost(host.endA(), &error)) << error.toStdString();
            modem.setDialResult(kNumber, "CONNECT 115200");
            SerialControl::setInstalledModems({{"Test Modem", paced.device(), QString(), 115200}});
        } else {
            SerialPortMap::setMappings({{kPort, paced.device()}});
        }
    }
    void TearDown() override
    {
        TransferSessionTest::TearDown();
        SerialControl::setInstalledModems({});
    }
    QString farLine() const override { return m_dialUp ? host.endB() : pair.endB(); }

    // A Dial Up (Modem) window whose call is up.
    frmSession *callingWindow() { return dialledWindow(modem, kNumber); }

    peers::PacedLine paced;
    peers::SocatPtyPair host;
    peers::TestModem modem;
    bool m_dialUp = false;
};

} // namespace transfer_session_tests
