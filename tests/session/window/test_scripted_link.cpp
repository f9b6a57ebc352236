#include "ScriptedLinkFixture.h"

#include "platform/terminal/TerminalViewControl.h"
#include "tests/model/SessionTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// A whole session window, its link for one connection method replaced by a scripted one and
// connected, logging to a file of its own.
class ScriptedLinkTest : public ScriptedLinkFixture
{
protected:
    void SetUp() override
    {
        ScriptedLinkFixture::SetUp();
        ASSERT_TRUE(QDir(data.path()).mkpath("Log Files"));
        session->LOGHeader = false;
        session->LOGFooter = false;
        session->LOGTimeStampLines = false;
    }

    QString logPath() const { return data.path() + "/Log Files/wing.log"; }
    QString terminalRow(int row) const { return w->widgets().TelnetDLX->rowText(row).trimmed(); }
};

const struct LinkCase {
    const char *name;
    int method;
} kLinks[] = {
    {"network (raw TCP)", 8},
    {"serial (RS232)", 1},
};

// Bytes in at the link: the terminal view takes them as they are, the line view the text
// without its escape sequences and carriage returns, and the log what the line view took.
TEST_F(ScriptedLinkTest, BytesInReachTheLineViewTheTerminalViewAndTheLog)
{
    for (const LinkCase &c : kLinks) {
        SCOPED_TRACE(c.name);
        session->TerminalEmulation = 1;
        FakeLink &link = connectThrough(c.method);
        ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath()));
        link.arrive("hello\r\n");
        link.arrive("\x1b[1mbold\x1b[0m and");
        link.arrive(" plain\r\n");
        EXPECT_EQ(shown(), "hello\nbold and plain\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return terminalRow(1) == "bold and plain"; }, 5000)) << terminalRow(1).toStdString();
        EXPECT_EQ(terminalRow(0), "hello");
        w->LOG_DATA_TO_FILE(0);
        EXPECT_EQ(sessiontest::readBytes(logPath()), "hello\nbold and plain\n");
        w->CONNECTION_STATE(0);
        QFile::remove(logPath());
        w->CLEAR_DATA();
    }
}

// Paused, every link keeps what arrives (a serial line as a network link) and hands it over,
// in order, at the resume: nothing reaches the views meanwhile, all of it afterwards.
TEST_F(ScriptedLinkTest, PausedIncomingData)
{
    for (const LinkCase &c : kLinks) {
        SCOPED_TRACE(c.name);
        FakeLink &link = connectThrough(c.method);
        w->PAUSE_INCOMING_DATA(1);
        link.arrive("one ");
        link.arrive("two");
        EXPECT_EQ(shown(), "");
        EXPECT_TRUE(link.hasWaitingData());
        EXPECT_EQ(terminalRow(0), "");
        w->PAUSE_INCOMING_DATA(0);
        EXPECT_FALSE(link.hasWaitingData());
        EXPECT_EQ(shown(), "one two");
        EXPECT_TRUE(QTest::qWaitFor([&] { return terminalRow(0) == "one two"; }, 5000)) << terminalRow(0).toStdString();
        w->CONNECTION_STATE(0);
        w->CLEAR_DATA();
    }
}

// Where bytes came from reaches the display: a datagram's sender as its tag, the
// pass-through port's label; what came from the pass-through port goes out of the line.
TEST_F(ScriptedLinkTest, TheOriginReachesTheDisplay)
{
    session->UDPIncludeSender = true;
    FakeLink &udp = connectThrough(15);
    udp.arrive("dgram", {.hasSender = true, .senderAddress = QHostAddress("10.1.2.3"), .senderPort = 4000});
    udp.arrive("more", {.hasSender = true, .senderAddress = QHostAddress("10.1.2.4"), .senderPort = 4001});
    EXPECT_EQ(shown(), "[10.1.2.3:4000] dgram\n[10.1.2.4:4001] more\n");
    w->CONNECTION_STATE(0);
    w->CLEAR_DATA();

    session->bEnablePassIdentify = true;
    session->sPassInput = "IN";
    session->sPassOutput = "OUT";
    FakeLink &serial = connectThrough(1);
    w->stateForWrite().bPassMode = true;
    serial.arrive("a", {.source = LinkOrigin::PassThrough});
    serial.arrive("b");
    EXPECT_EQ(shown(), "OUT : a\nIN : b\n");
    EXPECT_EQ(serial.written, "a");
}

} // namespace
