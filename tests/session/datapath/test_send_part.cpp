// The send part on its own: command entry, send pipeline and transmission on a session core
// with recording ports, no session window.
#include "tests/session/support/PartCore.h"

#include "foundation/clsTimer.h"
#include "model/ConnectionMethods.h"
#include "model/clsSession.h"
#include "session/core/SessionCore.h"
#include "session/datapath/SessionCommandEntry.h"
#include "session/datapath/SessionSend.h"
#include "session/datapath/SessionTransmission.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SendPartTest : public ::testing::Test, protected PartCore
{
protected:
    void SetUp() override
    {
        session().ConnectionMethod = cmRawTcpClient;
        session().bMultiCommandEnabled = true;
        session().sCommandDelimiter = QStringLiteral("|");
        session().bInternalCommandsEnabled = true;
        core.stateForWrite().TerminatingCharacter = QStringLiteral("\r\n");
        core.stateForWrite().cnConnectionState = 1;
    }

    // The turns of the event loop the rest of a line waits for.
    static void turns()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    SessionTransmission transmission{core, ports, ports, ports};
    SessionSend send{core, transmission, ports, ports, ports, ports, ports, ports, ports, ports};
    SessionCommandEntry entry{core, ports, ports};
};

// The parts of a line go to the link in one write, unless the link takes messages or the
// echo comes between them.
TEST_F(SendPartTest, PartsOfALineShareAWrite)
{
    const struct {
        const char *name;
        int method;
        bool echo;
        QList<QByteArray> written;
    } cases[] = {
        {"stream", cmRawTcpClient, false, {"a\r\nb\r\nc\r\n"}},
        {"messages", cmRawUdp, false, {"a\r\n", "b\r\n", "c\r\n"}},
        {"echoed", cmRawTcpClient, true, {"a\r\n", "b\r\n", "c\r\n"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ports.written.clear();
        ports.shown.clear();
        session().ConnectionMethod = c.method;
        session().bLocalEcho = c.echo;
        send.SendData(QStringLiteral("a|b|c"), false, false);
        turns();
        EXPECT_EQ(ports.written, c.written);
        EXPECT_EQ(ports.shown.size(), c.echo ? 3 : 0);
    }
}

// Internal commands reach the ports that keep what they ask for, between the texts around
// them, which go out first.
TEST_F(SendPartTest, InternalCommandsTakeTheirPortsInOrder)
{
    send.SendData(QStringLiteral("one|:cls|two|:c|:log|three|:rc"), false, false);
    turns();
    EXPECT_EQ(ports.written, (QList<QByteArray>{"one\r\n", "two\r\n", "three\r\n"}));
    QStringList asked;
    for (const QString &call : ports.calls) {
        if (call != QLatin1String("ResumeNewLineTracking"))
            asked.append(call);
    }
    EXPECT_EQ(asked, (QStringList{"CLEAR_DATA", "CONNECTION_STATE 1", "LOG_DATA_TO_FILE 2", "InitiateReconnect"}));

    // Disconnected, text goes nowhere; the commands still run.
    ports.written.clear();
    ports.calls.clear();
    core.stateForWrite().cnConnectionState = 0;
    send.SendData(QStringLiteral("lost|:c"), false, false);
    turns();
    EXPECT_TRUE(ports.written.isEmpty());
    EXPECT_TRUE(ports.calls.contains(QStringLiteral("CONNECTION_STATE 1")));
}

// Paced text waits in the backlog and leaves a line per tick; dropping it empties it.
TEST_F(SendPartTest, PacedTextWaitsForTheTimer)
{
    session().TransmissionsDelayEnabled = true;
    session().TransmissionsLineDelay = 50;
    core.stateForWrite().TransmissionTimer = std::make_unique<clsTimer>();
    transmission.TransmissionTimerChanged();
    send.SendData(QStringLiteral("x|y"), false, false); // both parts in one slice: no turn needed
    EXPECT_TRUE(ports.written.isEmpty());
    EXPECT_TRUE(transmission.textWaiting());
    EXPECT_TRUE(ports.calls.contains(QStringLiteral("UpdatePictureStatus")));
    transmission.TransmissionTimer_Timer();
    EXPECT_EQ(ports.written, QList<QByteArray>{"x\r"});
    transmission.dropBacklog();
    EXPECT_FALSE(transmission.textWaiting());
    EXPECT_EQ(transmission.backlogSize(), 0);
    transmission.TransmissionTimer_Timer();
    EXPECT_EQ(ports.written.size(), 1);
}

// Enter in the command box hands the typed command, wrapped, to the send path and keeps it
// first in the history; the key took the keyboard hook off first. Disconnected, nothing
// goes.
TEST_F(SendPartTest, CommandBoxSendsThroughTheSendPort)
{
    SessionWidgets &ws = core.widgets();
    session().CommandPrefixEnabled = true;
    session().CommandSuffixEnabled = true;
    ws.commandWrapper[0]->setText(QStringLiteral("pre-"));
    ws.commandWrapper[1]->setText(QStringLiteral("-suf"));
    EXPECT_EQ(session().CommandPrefix, QStringLiteral("pre-"));
    QComboBox &box = *ws.cbCMD;
    box.setEditText(QStringLiteral("cmd"));
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(ports.calls, (QStringList{"RemoveKeyHook", "SendData pre-cmd-suf"}));
    EXPECT_EQ(box.itemText(0), QStringLiteral("cmd"));
    EXPECT_TRUE(box.currentText().isEmpty());

    ports.calls.clear();
    core.stateForWrite().cnConnectionState = 0;
    box.setEditText(QStringLiteral("later"));
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(ports.calls.contains(QStringLiteral("SendData pre-later-suf")));
    EXPECT_EQ(box.currentText(), QStringLiteral("later"));
}

} // namespace
