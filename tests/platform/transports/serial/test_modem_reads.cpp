#include "SerialFixtures.h"

using namespace serialtest;

TEST_F(ModemFixture, TheHostsFirstBytesAndACarrierLossAcrossReadsReachTheSession)
{
    modem.setConnectGreeting("login: "); // one write: "\r\nCONNECT 9600\r\nlogin: "
    QSignalSpy events(&c, &SerialControl::modemEvent);
    c.setPhoneNumber("5550100");
    ASSERT_TRUE(c.setPortOpen(true));
    ASSERT_TRUE(c.setDialActive(true));
    ASSERT_EQ(nextModemEvent(events), int(SerialControl::ModemConnected));
    EXPECT_EQ(readControl(c, 7, 5000), "login: ");

    // The line has no carrier signals here: the modem's text tells the call is gone, even
    // when it arrives in two reads.
    QList<int> codes;
    QObject::connect(&c, &SerialControl::commEvent, [&] { codes << c.commEventCode(); });
    modem.sendRaw("\r\nNO CAR");
    EXPECT_EQ(readControl(c, 8, 5000), "\r\nNO CAR");
    EXPECT_FALSE(codes.contains(SerialControl::EV_CD));
    EXPECT_TRUE(c.carrierDetect());
    modem.sendRaw("RIER\r\n");
    EXPECT_EQ(readControl(c, 6, 5000), "RIER\r\n");
    EXPECT_TRUE(codes.contains(SerialControl::EV_CD));
    EXPECT_FALSE(c.carrierDetect());
}
