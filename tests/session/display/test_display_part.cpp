// The display step as a part of its own: built on a session core with recording ports, no
// session window and no main window around it.
#include "tests/session/support/PartCore.h"

#include "model/ConnectionMethods.h"
#include "model/clsSession.h"
#include "platform/lineview/LineViewControl.h"
#include "session/core/LinkOrigin.h"
#include "session/core/SessionCore.h"
#include "session/display/SessionDisplay.h"


#include <gtest/gtest.h>

namespace {

class DisplayPartTest : public ::testing::Test, protected PartCore
{
protected:
    SessionDisplay display{core, ports, ports};

    QByteArray receive(QByteArray text, const LinkOrigin &origin = {})
    {
        display.DisplayReceivedText(text, origin);
        return core.widgets().RT->text();
    }
};

TEST_F(DisplayPartTest, ReceivedTextReachesTheLineViewAndTheProcessedLog)
{
    session().TerminalEmulation = 1;
    session().TerminalRevealANSIEscapeCodes = false;
    session().bLogEnabled = true;
    session().LOGRaw = false;
    EXPECT_EQ(receive("\x1b[1mbold\x1b[0m plain\r\n"), "bold plain\n");
    EXPECT_EQ(ports.logged.join(), QByteArray("bold plain\n")); // as shown: the log part ends its lines

    // A raw log is written before the display step: the step itself writes nothing.
    ports.logged.clear();
    session().LOGRaw = true;
    receive("more\r\n");
    EXPECT_TRUE(ports.logged.isEmpty());
}

TEST_F(DisplayPartTest, SenderTagComesFromTheOrigin)
{
    struct Case {
        int method;
        bool udpTag, tcpTag;
        QByteArray shown;
    } const cases[] = {
        {cmRawUdp, true, false, "[127.0.0.1:5000] hello\n"},
        {cmRawUdp, false, false, "hello"},
        {cmRawTcpServer, false, true, "[127.0.0.1:5000] hello\n"},
        {cmRawTcpServer, true, false, "hello"},
    };
    LinkOrigin from;
    from.hasSender = true;
    from.senderAddress = QHostAddress::LocalHost;
    from.senderPort = 5000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.constData());
        core.widgets().RT->setText(QByteArray());
        session().ConnectionMethod = c.method;
        session().UDPIncludeSender = c.udpTag;
        session().TCPIncludeSender = c.tcpTag;
        EXPECT_EQ(receive("hello", from), c.shown);
    }
}

} // namespace
