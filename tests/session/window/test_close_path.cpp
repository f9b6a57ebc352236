#include "ScriptedLinkFixture.h"

#include "model/ConnectionMethods.h"
#include "platform/transports/SerialControl.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace {

// A scripted link that counts its closes; a stuck one stays open, as a port that cannot be
// closed would.
class CountingLink : public FakeLink
{
public:
    void close() override
    {
        ++closes;
        if (!stuck)
            FakeLink::close();
    }
    int closes = 0;
    bool stuck = false;
};

class ClosePathTest : public ScriptedLinkFixture
{
protected:
    QString panel() const { return w->widgets().txtErrorMessage->toPlainText(); }
    bool panelShown() const { return !w->widgets().frameError->isHidden(); }
};

// A disconnect closes the link of every method once, the links that are down at once
// included; bConnected then says what the link is, but for the terminal control's
// connection, which leaves it as the connect set it.
TEST_F(ClosePathTest, ADisconnectClosesEachKindOfLinkOnce)
{
    for (const ConnectionMethodRow &row : kConnectionMethods) {
        SCOPED_TRACE(row.text);
        CountingLink &link = connectThrough<CountingLink>(row.code);
        EXPECT_EQ(w->CONNECTION_STATE(0), 0);
        EXPECT_EQ(link.closes, 1);
        EXPECT_FALSE(link.isOpen());
        EXPECT_EQ(session->bConnected, row.link == MethodLink::NetworkClient);
        EXPECT_FALSE(panelShown()) << panel().toStdString();
    }
}

// A serial port that stays open is no disconnect: the disconnect reports it on the error
// panel and bConnected stays on, on a line and on a modem alike. The disconnected state's own
// close goes on without a word, and so does the window's teardown.
TEST_F(ClosePathTest, ASerialPortThatStaysOpenIsReportedNotHidden)
{
    for (const int method : {int(cmRS232), int(cmModem)}) {
        SCOPED_TRACE(method);
        CountingLink &link = connectThrough<CountingLink>(method);
        link.stuck = true;
        EXPECT_EQ(w->CONNECTION_STATE(0), 0);
        EXPECT_EQ(link.closes, 1);
        EXPECT_TRUE(session->bConnected);
        EXPECT_TRUE(panelShown());
        EXPECT_TRUE(panel().contains(QString::number(transports::SerialControl::DeviceError))) << panel().toStdString();
        EXPECT_TRUE(panel().contains("did not close")) << panel().toStdString();
        w->CloseError();

        w->connection().ApplyDisconnectedState();
        EXPECT_EQ(link.closes, 2);
        EXPECT_TRUE(session->bConnected);
        EXPECT_FALSE(panelShown());
        link.stuck = false;
        w->CONNECTION_STATE(0);
    }

    CountingLink &link = connectThrough<CountingLink>(cmRS232);
    link.stuck = true;
    const QPointer<frmSession> window(w);
    w->CloseMe();
    EXPECT_EQ(link.closes, 1);
    EXPECT_TRUE(settle([&] { return window.isNull(); }));
    w = nullptr;
}

} // namespace
