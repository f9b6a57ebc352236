#include "SendFixture.h"

#include "foundation/modTimer.h"
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "session/window/SessionWindowObject.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>

namespace {

// Replaces the first "[" name "]" of the text, in any case, by value.
bool replaceFirst(QString &text, const QString &name, const QString &value)
{
    const QString token = QLatin1Char('[') + name + QLatin1Char(']');
    const qsizetype at = text.indexOf(token, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    text.replace(at, token.size(), value);
    return true;
}

} // namespace

class SendPipelineTest : public SendFixture
{
protected:
    void SetUp() override
    {
        SendFixture::SetUp();
        objPreferences.VariableManagerEnabled = true;
        objPreferences.ScriptsDirectory = dir.path();
        SessionWindowServices &services = sessionWindowServices();
        services.VariableManagerGetVariableCount = [] { return 1; };
        services.VariableManagerProcessString = [](QString &t) { return replaceFirst(t, "X", "v"); };
        services.RepeaterGetVariableCount = [] { return 1; };
        services.RepeaterProcessString = [](QString &t) { return replaceFirst(t, "R", "r"); };
    }
    void TearDown() override
    {
        objPreferences.VariableManagerEnabled = false;
        objPreferences.ScriptsDirectory.clear();
        SendFixture::TearDown();
    }

    void writeScript(const QString &name, const QByteArray &code)
    {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(code);
    }

    // A post-processing engine the way the settings load one, with Host_Send flagged.
    void loadPostProcessing(const QString &code)
    {
        auto engine = std::make_unique<script::ScriptControl>();
        engine->setLanguage("VBScript");
        engine->reset();
        engine->addObject("Session", w->automationObject(), false);
        ASSERT_TRUE(engine->addCode(code));
        w->stateForWrite().PostProcessingScriptHost = std::move(engine);
        w->stateForWrite().bHasHostSend = true;
    }
};

// The byte escape alone: what the first escape of a text becomes.
TEST(ReformatByteTest, FirstEscapeOfTheText)
{
    const struct {
        const char *in;
        QString out;
    } cases[] = {
        {"<<1B:x2>>", "1B"},
        {"<<&H1B:a1>>", "\x1b"},
        {"<<300:a1>>", "<<300:a1>>"},
        {"<<-1:a1>>", "<<-1:a1>>"},
        {"<<5:h>>", "<<5:h>>"},
        {"<<5:hx>>", "<<5:hx>>"},
        {"<<007:d2>>", "07"},
        {"<<10:h2>>", "0A"},
        {"<<65:a3>>", "00A"},
        {"<<2.5:a1>>", "\x02"},
        {"<<3.5:a1>>", "\x04"},
        {"<<&O17:d1>>", "15"},
        {"<< 1e1 :o1>>", "12"},
        {"<<255:b8>>", "11111111"},
        {"<<5:B8>>", "00000101"},
        {"<<abc:d1>>", "0"},
        {"<<0:a1>>", QString(QChar(0))},
        {"<<65:z1>>", "<<65:z1>>"},
        {"<<  >>", "<<  >>"},
        {"<<>>", "<<>>"},
        {"a<<66:a1>>b<<67:a1>>", "aBb<<67:a1>>"},
        {"x>><<65:a1", "x>><<65:a1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessionSend::ReformatByte(QString::fromLatin1(c.in)), c.out) << c.in;
}

// One command through txData: what reaches the wire, and what the line view echoes.
TEST_F(SendPipelineTest, CommandsReachTheWireAsProcessed)
{
    writeScript("s.vbs", "Function f\r\n  f = \"-F-\"\r\nEnd Function\r\n");
    const QString seven = "<<65:a1>><<66:a1>><<67:a1>><<68:a1>><<69:a1>><<70:a1>><<71:a1>>";
    const struct {
        QString command;
        bool advanced;
        QByteArray wire;
    } cases[] = {
        {"", true, "\r\n"},
        {"\"13,10\"", true, "\r\n"},
        {" \"'a',0,255\" ", true, QByteArray("a\0\xff", 3)},
        {"\"%NULL%\"", true, QByteArray(1, '\0')},
        {"\"13,10\"", false, "\"13,10\"\r\n"},
        {"<<1B:x2>>", true, "1B\r\n"},
        {"<<&H1B:a1>>", true, "\x1b\r\n"},
        {"<<300:a1>>", true, "<<300:a1>>\r\n"},
        {"<<5:h>>", true, "<<5:h>>\r\n"},
        {"<<007:d2>>", true, "07\r\n"},
        {"<<10:h2>>", true, "0A\r\n"},
        {"<<65:a3>>", true, "00A\r\n"},
        {"<<65:a1>>", false, "<<65:a1>>\r\n"},
        {seven, true, "ABCDEF<<71:a1>>\r\n"},
        {"<<300:a1>><<65:a1>>", true, "<<300:a1>><<65:a1>>\r\n"},
        {"[X] and [X]", true, "v and v\r\n"},
        {"[R] and [R]", true, "r and [R]\r\n"},
        {"a]b[X]", true, "a]b[X]\r\n"},
        {"[] [X]", true, "[] [X]\r\n"},
        {"x[@s.f]yz", false, "x-F-yz\r\n"},
        {"x[@missing.f]yz", false, "xyz\r\n"},
        {"x[@]y", false, "x[@]y\r\n"},
        {"[=1+2]", false, "3\r\n"},
        {QString(QChar(0xE9)) + QChar(0x20AC), false, "\xe9\xe2\x82\xac\r\n"},
        {QString(QChar(0)) + QChar(0xFF), false, QByteArray("\0\xff\r\n", 4)},
        {"abcd" + QString(QChar(0x100)) + "efgh", false, "abcd\xc4\x80" "efgh\r\n"},
        {"abcdefg" + QString::fromUtf8("\xf0\x9f\x98\x80"), false, "abcdefg\xf0\x9f\x98\x80\r\n"},
    };
    for (const auto &c : cases) {
        session().bAdvancedSendCommandsEnabled = c.advanced;
        session().bVariableReplacementEnabled = true;
        EXPECT_EQ(w->txData(c.command), !c.command.isEmpty()) << c.command.toStdString();
        EXPECT_EQ(sent(), c.wire) << c.command.toStdString();
    }
}

TEST_F(SendPipelineTest, EchoAndTheUnconnectedWindow)
{
    session().bLocalEcho = true;
    w->txData("");
    EXPECT_EQ(sent(), "\r\n");
    EXPECT_EQ(w->RT()->text(), "") << "the lone terminator is not echoed";
    w->txData("shown");
    EXPECT_EQ(sent(), "shown\r\n");
    EXPECT_TRUE(w->RT()->text().contains("shown"));

    session().bLocalEcho = false;
    w->CLEAR_DATA();
    w->txData("quiet");
    EXPECT_EQ(sent(), "quiet\r\n");
    EXPECT_EQ(w->RT()->text(), "");

    session().TerminatingCharEnabled = false;
    w->txData("bare");
    EXPECT_EQ(sent(), "bare");
    session().TerminatingCharEnabled = true;

    w->stateForWrite().cnConnectionState = 0;
    EXPECT_FALSE(w->txData("dropped"));
    EXPECT_FALSE(w->txData(""));
    w->SendData("dropped too");
    EXPECT_EQ(sent(), "");
}

TEST_F(SendPipelineTest, LinesSplitAtTheDelimiter)
{
    session().bMultiCommandEnabled = true;
    session().sCommandDelimiter = "||";
    w->SendData("a||||b");
    EXPECT_EQ(sent(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(w->state().sLastCommand, "a||||b");
    // A delimiter is taken from the left; what ends the line is a part too.
    w->SendData("a|||b||");
    EXPECT_EQ(sent(), "a\r\n|b\r\n\r\n");
    w->SendData("|a||b|");
    EXPECT_EQ(sent(), "|a\r\nb|\r\n");

    // Internal commands: "cls" clears the view, a pause parks the rest on tmrPauseCommands,
    // whose tick sends it through SendData again, which splits it once more; the last
    // command stays the line as the user sent it.
    session().sCommandDelimiter = "|";
    session().bInternalCommandsEnabled = true;
    w->PostData("old text");
    w->SendData("a|CLS|:p:500|b|c");
    EXPECT_EQ(sent(), "a\r\n");
    EXPECT_EQ(w->RT()->text(), "");
    clsTimer &pause = w->timers().tmrPauseCommands;
    EXPECT_TRUE(pause.Enabled());
    EXPECT_EQ(pause.Interval(), 500);
    EXPECT_EQ(automation::CStr(pause.Tag()), "b|c");
    ASSERT_TRUE(timers->tick(500));
    EXPECT_FALSE(pause.Enabled());
    EXPECT_EQ(sent(), "b\r\nc\r\n");
    EXPECT_EQ(w->state().sLastCommand, "a|CLS|:p:500|b|c");

    // A pause of 0 ms fires after the shortest period; a pause that ends the line leaves
    // the tag as it was and its tick sends the lone terminator.
    w->SendData("x|:p:0|y");
    EXPECT_EQ(sent(), "x\r\n");
    EXPECT_EQ(pause.Interval(), modTimer::ShortestPeriod);
    ASSERT_TRUE(timers->tick(modTimer::ShortestPeriod));
    EXPECT_EQ(sent(), "y\r\n");
    pause.setInterval(1000);
    w->SendData(":p:-20");
    EXPECT_EQ(pause.Interval(), modTimer::ShortestPeriod);
    ASSERT_TRUE(timers->tick(modTimer::ShortestPeriod));
    EXPECT_EQ(sent(), "\r\n");

    // Without internal commands "cls" and ":" parts are text.
    session().bInternalCommandsEnabled = false;
    w->SendData("cls|:p:5");
    EXPECT_EQ(sent(), "cls\r\n:p:5\r\n");
    EXPECT_FALSE(pause.Enabled());

    // Unknown ":" words go out as text; a single command is not split.
    session().bInternalCommandsEnabled = true;
    session().bMultiCommandEnabled = false;
    w->SendData(":foo|cls");
    EXPECT_EQ(sent(), ":foo|cls\r\n");
    w->SendData("Cls");
    EXPECT_EQ(sent(), "");
}

// The parts of a split line go out back to back in one turn; a part that waits or an
// internal command ends the slice, and the disconnect command goes out whole before the
// connection ends.
TEST_F(SendPipelineTest, PartsInOneTurnAndWhatEndsTheSlice)
{
    writeScript("s.vbs", "Function nap\r\n  Host.Pause 1\r\n  nap = \"z\"\r\nEnd Function\r\n");
    session().bMultiCommandEnabled = true;
    session().sCommandDelimiter = "||";
    session().bInternalCommandsEnabled = true;
    session().bLocalEcho = true;
    // A slice no busy machine uses up: what ends it here is the parts alone.
    send().setSlice(std::chrono::seconds(30));
    w->SendData("one||two");
    EXPECT_TRUE(w->RT()->text().contains("two")) << "both parts are handed over before SendData returns";
    EXPECT_EQ(sent(), "one\r\ntwo\r\n");

    const struct {
        const char *line;
        const char *wire;
    } cases[] = {
        {"first||:s:5||later", "first\r\nlater\r\n"},
        {"first||x[@s.nap]||later", "first\r\nxz\r\nlater\r\n"},
        {"first||:echo on||later", "first\r\nlater\r\n"},
    };
    for (const auto &c : cases) {
        w->CLEAR_DATA();
        w->SendData(c.line);
        EXPECT_TRUE(w->RT()->text().contains("first")) << c.line;
        EXPECT_FALSE(w->RT()->text().contains("later")) << c.line << ": the part after waits for a turn";
        EXPECT_EQ(sent(), c.wire) << c.line;
    }
    EXPECT_EQ(slept, (QList<int>{5, 1})) << "the sleep command and Host.Pause";
    session().bLocalEcho = false;

    session().bSendDisconnectCMD = true;
    session().sDisconnectCommand = "bye||exit";
    EXPECT_EQ(w->CONNECTION_STATE(0), 0);
    ASSERT_TRUE(peer.waitForEnd());
    EXPECT_TRUE(peer.endedWith().last().endsWith("#END#bye\r\nexit\r\n"))
        << peer.endedWith().last().toStdString();
}

// The parts of a slice go to the connection together, but what was handed over before a part
// that waits is on its way to the peer while it waits.
TEST_F(SendPipelineTest, PartsBeforeAWaitAreOnTheirWay)
{
    writeScript("s.vbs", "Function nap\r\n  Host.Pause 1\r\n  nap = \"z\"\r\nEnd Function\r\n");
    session().bMultiCommandEnabled = true;
    session().sCommandDelimiter = "||";
    session().bInternalCommandsEnabled = true;
    send().setSlice(std::chrono::seconds(30));
    for (const char *line : {"one||two||:s:5||later", "one||two||x[@s.nap]||later"}) {
        bool arrived = false;
        transmission().setSleeper([&](int) {
            arrived = QTest::qWaitFor([&] { return peer.bytes().contains("one\r\ntwo\r\n"); }, 5000);
        });
        w->SendData(line);
        EXPECT_TRUE(arrived) << line;
        EXPECT_TRUE(sent().endsWith("later\r\n")) << line;
    }
}

// A paste of 20,000 commands with the slice forced short, so that it runs over many turns.
class SlicedPasteTest : public SendPipelineTest
{
protected:
    static constexpr int kParts = 20000;

    void SetUp() override
    {
        SendPipelineTest::SetUp();
        // Each part passes the variable step once: the count of parts handed over.
        sessionWindowServices().VariableManagerProcessString = [this](QString &t) {
            ++handed;
            return replaceFirst(t, "N", "");
        };
        session().bMultiCommandEnabled = true;
        session().sCommandDelimiter = "|";
        session().bLocalEcho = false;
        session().bVariableReplacementEnabled = true;
        QStringList parts;
        for (int i = 0; i < kParts; ++i) {
            const QString command = QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0'));
            parts << command + QStringLiteral("[N]");
            wire << (command + QStringLiteral("\r\n")).toLatin1();
        }
        line = parts.join(QLatin1Char('|'));
        send().setSlice(std::chrono::microseconds(50));
    }

    // The wire bytes of the first n commands.
    QByteArray firstCommands(int n) const { return wire.mid(0, n).join(); }

    // Runs the event loop a turn at a time until done (a turn, not a wait for more events:
    // the paste posts its next slice all the time).
    static bool runUntil(const std::function<bool()> &done, int ms = 30000)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
        }
        return true;
    }

    int handed = 0;
    QString line;
    QList<QByteArray> wire;
};

// The paste reaches the peer whole and in order, and what the peer sends meanwhile is
// shown before the paste ends.
TEST_F(SlicedPasteTest, WholeInOrderWithReceivedDataBetween)
{
    w->SendData(line);
    EXPECT_GT(handed, 0);
    EXPECT_LT(handed, kParts) << "the rest of the line waits for later turns";
    int handedWhenShown = -1;
    bool replied = false;
    ASSERT_TRUE(runUntil([&] {
        if (!replied && !peer.bytes().isEmpty()) {
            peer.reply("PEER-SAYS");
            replied = true;
        }
        if (handedWhenShown < 0 && w->RT()->text().contains("PEER-SAYS"))
            handedWhenShown = handed;
        return handed == kParts && handedWhenShown >= 0;
    })) << handed << " parts handed over";
    EXPECT_LT(handedWhenShown, kParts) << "received data waits for the end of the paste";
    EXPECT_EQ(sent(), firstCommands(kParts));
}

// Closing the window mid-paste ends the line: no part after the close is handed over or
// written.
TEST_F(SlicedPasteTest, ClosingTheWindowEndsTheLine)
{
    w->SendData(line);
    ASSERT_TRUE(runUntil([&] { return handed >= 100; }));
    const int atClose = handed;
    const QPointer<frmSession> window(w);
    w->close();
    ASSERT_TRUE(runUntil([&] { return !window || window->state().bTornDown; }, 10000));
    ASSERT_TRUE(peer.waitForEnd());
    EXPECT_EQ(handed, atClose);
    EXPECT_EQ(peer.endedWith().last(), firstCommands(atClose));
}

TEST_F(SendPipelineTest, HostSendRewritesOrStopsTheLine)
{
    loadPostProcessing("Function Host_Send(s)\r\n"
                       "  If s = \"drop\" Then Host_Send = \"\" Else Host_Send = UCase(s)\r\n"
                       "End Function\r\n");
    w->SendData("hello");
    EXPECT_EQ(sent(), "HELLO\r\n");
    w->SendData("drop");
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(w->state().sLastCommand, "drop");
}

// A Host_Send that sends through the window again: the nested line skips Host_Send.
TEST_F(SendPipelineTest, NestedHostSendRunsOnce)
{
    loadPostProcessing("Function Host_Send(s)\r\n"
                       "  Session.SendData \"inner:\" & s\r\n"
                       "  Host_Send = \"outer:\" & s\r\n"
                       "End Function\r\n");
    w->SendData("x");
    EXPECT_EQ(sent(), "inner:x\r\nouter:x\r\n");
}
