/*
 * Runs VBScript and JScript against a connected session window and checks what scripts can do
 * there: functions called from script files, the Host object, the send queue, the window timer,
 * the entry points of the post-processing script, a text file transmission and the debug window.
 * What scripts send goes through the window to a test peer, and sent() gives what arrived since it
 * was last asked, so the order of the checks matters. The window's timers fire when a test calls
 * tick, and message boxes are collected in prompts, where a test reads their text.
 */
#include "tests/session/datapath/ScriptingFixture.h"

#include "dvConverter2/Convert.h"
#include "platform/bars/CommandBand.h"
#include "session/datapath/cScriptingHostQueue.h"
#include "session/datapath/frmDebug.h"

#include "documents/DocumentRegistry.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTimer>

namespace {

// Compared with the whole box text, so a timeout is told apart from a script error, whose box
// starts with the same first line.
const QString kTimeoutText = QStringLiteral("Scripting Error encountered\r\n\r\nZelmor.Scripting exceeded the allowed timeout.");

} // namespace

// Runs code through the shared script manager with the window's host object, the way statement
// text and "file.function" names are run.
class ScriptManagerTest : public ScriptingFixture
{
protected:
    QString statement(const QString &code) { return objScriptMgr().ExecuteStatement(code, w->state().ScriptHostInterface); }
    QString call(const QString &name) { return objScriptMgr().FunctionCall(name, w->state().ScriptHostInterface); }
};

TEST_F(ScriptManagerTest, StatementsAndFunctions)
{
    // Greet gives "hi top" only if the file's top-level statements ran before the function was
    // called.
    writeScript("tools.vbs", "Dim seen\r\nseen = \"top\"\r\nFunction Greet()\r\n Greet = \"hi \" & seen\r\nEnd Function\r\n");
    // The name "a.b.c" means file "a" and expression "b.c"; a split at the last point would look
    // for a file "a.b" instead.
    writeScript("a.vbs", "Class K\r\n Public c\r\nEnd Class\r\nDim b\r\nSet b = New K\r\nb.c = \"deep\"\r\n");
    // n starts out Empty, so one run of the file makes it 1. A second call that gave 2 would mean
    // the engine had been reused.
    writeScript("count.vbs", "Dim n\r\nn = n + 1\r\nFunction Value()\r\n Value = n\r\nEnd Function\r\n");
    // The file holds é as the single byte E9, so it must be read as Latin-1; as UTF-8 that byte
    // would be invalid.
    writeScript("latin.vbs", "Function T()\r\n T = \"\xe9\"\r\nEnd Function\r\n");
    writeScript("empty.vbs", "");
    // The file in the subfolder exists and defines f, so the empty results for "sub/x.f" and its
    // absolute path show that paths are refused, not that the file is missing.
    QDir().mkpath(dir.path() + "/sub");
    writeScript("sub/x.vbs", "Function f()\r\n f = \"read\"\r\nEnd Function\r\n");
    const struct {
        bool file;
        QString in;
        QString out;
    } cases[] = {
        {false, "1+1", "2"},
        {false, "\"ab\" & \"c\"", "abc"},
        {false, "Null", ""},
        {true, "tools.Greet", "hi top"},  // top-level statements ran first
        {true, "a.b.c", "deep"},         // split at the first point
        {true, "count.Value", "1"},
        {true, "count.Value", "1"},      // nothing survives a call
        {false, "n", ""},
        {true, "latin.T", QStringLiteral("\u00e9")},
        {true, "missing.F", ""},
        {true, "empty.F", ""},
        {true, "tools", ""},
        {true, "sub/x.f", ""},
        {true, dir.path() + "/sub/x.f", ""},
        {true, "..\\x.f", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.file ? call(c.in) : statement(c.in), c.out) << c.in.toStdString();
    EXPECT_TRUE(prompts.shown().isEmpty()) << "missing, empty and refused files show nothing";
    EXPECT_EQ(statement("Host.Ascii2Dec(\"A\")"), "65,") << "the host and its members as globals";
    EXPECT_EQ(statement("Ascii2Dec(\"A\")"), "65,");
}

TEST_F(ScriptManagerTest, ErrorAndTimeoutBoxes)
{
    // An incomplete expression is a syntax error, so the box comes from parsing and its line is 1.
    EXPECT_EQ(statement("1 +"), "");
    ASSERT_EQ(prompts.shown().size(), 1);
    const auto box = prompts.lastMessage();
    EXPECT_EQ(box.title, "Scripting Error");
    EXPECT_EQ(box.style, ui::vbCritical);
    const QStringList lines = box.text.split("\r\n");
    ASSERT_EQ(lines.size(), 10) << box.text.toStdString();
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"Scripting Error encountered", "", "Zelmor.Scripting error: "}));
    EXPECT_EQ(lines[3], "Line:   1");
    EXPECT_TRUE(lines[4].startsWith("Column: "));
    EXPECT_TRUE(lines[5].startsWith("Source: Microsoft VBScript"));
    // The pattern wants a plain positive number: no minus sign and no leading zero.
    EXPECT_TRUE(QRegularExpression("^Number: [1-9][0-9]*$").match(lines[6]).hasMatch()) << lines[6].toStdString();
    EXPECT_TRUE(lines[7].startsWith("Description: "));
    EXPECT_EQ(lines[8], "");

    prompts.clear();
    // The loop has no exit, so the call can come back only through the time limit set below.
    writeScript("spin.vbs", "Function Spin()\r\n Do\r\n Loop\r\nEnd Function\r\n");
    objScriptMgr().setTimeout(200);
    EXPECT_EQ(call("spin.Spin"), "");
    bool timedOut = false;
    // Looks through the boxes for the timeout text instead of counting them, so a further box
    // beside it does not fail the test.
    for (const auto &shown : prompts.shown())
        timedOut = timedOut || (shown.text == kTimeoutText && shown.title == "Scripting Error");
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(statement("2*3"), "6") << "the manager serves again";
}

// A script call inside a line that a script sends runs in a second engine, never in the
// one still running; nesting ends at a depth of 8.
TEST_F(ScriptManagerTest, NestedCallsRunInASecondEngine)
{
    // keep is read after the nested call has returned. Had "[=6*7]" run in the same engine after a
    // reset, its value would be gone. The nested line goes out first, so 42 comes before the
    // function's own result.
    writeScript("nest.vbs", "Dim keep\r\nkeep = \"kept\"\r\nFunction Go()\r\n Host.Send \"[=6*7]\"\r\n Go = keep\r\nEnd Function\r\n");
    w->SendData(":@nest.Go");
    EXPECT_EQ(sent(), "42\r\nkept\r\n");

    // Go sends a line that calls Go again, so without a depth limit this would not end.
    writeScript("loop.vbs", "Function Go()\r\n Host.Send \"[@loop.Go]\"\r\n Go = \"z\"\r\nEnd Function\r\n");
    w->SendData(":@loop.Go");
    const QByteArray got = sent();
    EXPECT_TRUE(got.endsWith("z\r\n")) << got.toStdString();
    // One "z" for the outer call and one for each of eight nested calls makes at most 9.
    EXPECT_LE(got.count("z\r\n"), 9) << "bounded nesting";
}

// The parameter is the script language by name, so that each test written for this class runs once
// per language.
class ScriptHostTest : public ScriptingFixture, public ::testing::WithParamInterface<const char *>
{
};

// What a script asks of Host, in both languages (JScript: the same statements with ()).
TEST_P(ScriptHostTest, MethodsActOnTheWindow)
{
    const QString language = QString::fromLatin1(GetParam());
    const bool js = language == "JScript";
    auto engine = hostEngine(language);
    // The same engine serves the whole test, so an error left by a step would show in the check at
    // the end.
    const auto run = [&](const QString &code) { return engine->eval(code); };

    run("Host.Send(\"hello\")");
    // Send works without "Host." because the host's members are globals too; the ":=" line is
    // evaluated and its result 2 is sent.
    run("Send(\":=1+1\")");
    EXPECT_EQ(sent(), "hello\r\n2\r\n");

    run("Host.Clear()");
    EXPECT_EQ(viewText(), "");
    run("Host.Post(\"abc\")");
    EXPECT_EQ(viewText(), "abc");
    EXPECT_EQ(automation::CStr(run("Host.CurrentLine()")), "abc");
    // VBScript strings have no backslash escapes, so the line end is written as vbCrLf there.
    run(js ? "Host.Post(\"\\r\\n\")" : "Host.Post(vbCrLf)");
    EXPECT_EQ(automation::CStr(run("Host.CurrentLine()")), "");
    EXPECT_EQ(automation::CLng(run("Host.EDIT.LineCount")), 2);

    EXPECT_FALSE(automation::CBool(run("Host.PlayWAV(\"" + dir.path() + "/missing.wav\")")));
    run("Host.Pause()");
    run("Host.Pause(20)");
    run("Host.Pause(-20)");
    // Without an argument Pause sleeps 1000 ms, 20 is taken as given, and -20 does not sleep at
    // all, so the list has two entries.
    EXPECT_EQ(slept, (QList<int>{1000, 20}));

    EXPECT_EQ(automation::CStr(run("Host.Session.SessionName")), w->SessionName);
    EXPECT_EQ(automation::CLng(run("Host.Timer.Interval")), 1000);
    EXPECT_FALSE(automation::CBool(run("Host.Timer.Enabled")));

    run("Host.Disconnect()");
    EXPECT_EQ(w->state().cnConnectionState, 0);
    // Counted after the disconnect, so a rise can come only from Host.Connect. The connection is
    // made while events run, hence the wait.
    const int before = peer.clients();
    run("Host.Connect()");
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.clients() > before; }, 5000));
    EXPECT_FALSE(engine->error().isSet()) << engine->error().description.toStdString();
}

// The nine conversions give what dvConverter2 gives with the host's fixed arguments.
TEST_P(ScriptHostTest, ConversionsEqualTheConverter)
{
    const bool js = QString::fromLatin1(GetParam()) == "JScript";
    auto engine = hostEngine(QString::fromLatin1(GetParam()));
    // Five bytes: a letter, CR, LF, the control character 1 and another letter. The explicit
    // length fixes that count, and the literal below spells the same bytes in each language.
    const QByteArray data("A\r\n\x01z", 5);
    const QString literal = js ? QStringLiteral("\"A\\r\\n\\x01z\"") : QStringLiteral("\"A\" & vbCrLf & Chr(1) & \"z\"");
    dvConverter2::Convert c;
    // The expected texts come from the converter itself, so the test pins the arguments the host
    // passes, such as "," and the suffix "h" or "o", and not the output format.
    const struct {
        const char *method;
        QByteArray expected;
    } cases[] = {
        {"Ascii2AsciiCC", c.Ascii2AsciiCC(data, ",")},
        {"Ascii2AsciiHexMix", c.Ascii2AsciiHexMix(data, ",", {}, {}, {}, "h")},
        {"Ascii2AsciiHexMixCC", c.Ascii2AsciiHexMixCC(data, ",", {}, {}, {}, "h")},
        {"Ascii2Bin", c.Ascii2Bin(data, ",")},
        {"Ascii2ByteAnalysis", c.Ascii2ByteAnalysis(data, {}, {}, {}, {}, "h")},
        {"Ascii2Dec", c.Ascii2Dec(data, ",")},
        {"Ascii2Hex", c.Ascii2Hex(data, ",", {}, "h", true)},
        {"Ascii2HexCC", c.Ascii2HexCC(data, ",", {}, "h")},
        {"Ascii2Oct", c.Ascii2Oct(data, ",", {}, "o")},
    };
    for (const auto &k : cases) {
        const automation::Variant got = engine->eval(QStringLiteral("Host.%1(%2)").arg(k.method, literal));
        EXPECT_EQ(automation::CStr(got), QString::fromLatin1(k.expected)) << k.method;
    }
    EXPECT_FALSE(engine->error().isSet()) << engine->error().description.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptHostTest, ::testing::Values("VBScript", "JScript"));

// The send queue: each item waits its own delay, the first one its Delay as it stands.
TEST_F(ScriptingFixture, QueueWorksOffOnTheWindowTimer)
{
    auto engine = hostEngine("VBScript");
    clsTimer &timer = *w->state().tmrSendQueue;
    engine->eval("Host.Queue.Send()");
    EXPECT_FALSE(timer.Enabled()) << "an empty queue starts nothing";

    // addCode runs the top-level statements at once, so the queue is filled and started when it
    // returns. "a" has no delay of its own and gets 50 ms.
    engine->addCode("Host.Queue.Add \"a\"\r\nHost.Queue.Add \"\", 30\r\nHost.Queue.Add \"b\", 2000\r\nHost.Queue.Send\r\n");
    EXPECT_EQ(automation::CLng(engine->eval("Host.Queue.Count")), 3);
    // Items count from 1, so Item(3) is the last one added.
    EXPECT_EQ(automation::CStr(engine->eval("Host.Queue.Item(3).Command")), "b");
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 50);
    ASSERT_TRUE(timers->tick(50));
    EXPECT_EQ(sent(), "a\r\n");
    // The empty item still uses up its 30 ms, but nothing is sent for it, not even a line end; the
    // timer then goes on to the 2000 ms of "b".
    ASSERT_TRUE(timers->tick(30));
    EXPECT_EQ(sent(), "") << "the empty item is skipped";
    EXPECT_EQ(timer.Interval(), 2000);
    // The line pauses itself for 700 ms with "y" parked behind the pause.
    w->SendData("x;:p:700;y");
    EXPECT_EQ(sent(), "x\r\n");
    // The queue's tick falls into the pause, so "b" must stay queued and not slip in before "y".
    // After the pause has sent "y", the next queue tick sends "b".
    ASSERT_TRUE(timers->tick(2000));
    EXPECT_EQ(sent(), "") << "held during the pause";
    ASSERT_TRUE(timers->tick(700));
    ASSERT_TRUE(timers->tick(2000));
    EXPECT_EQ(sent(), "y\r\nb\r\n");
    EXPECT_FALSE(timer.Enabled());

    engine->addCode("Host.Queue.Add \"c\", -40\r\nHost.Queue.Add \"d\"\r\nHost.Queue.Send\r\n");
    EXPECT_EQ(timer.Interval(), 0) << "a negative first delay counts as 0";
    // Clearing before the tick must stop the timer as well as empty the list, so neither "c" nor
    // "d" goes out.
    engine->eval("Host.Queue.Clear()");
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(automation::CLng(engine->eval("Host.Queue.Count")), 0);
    EXPECT_EQ(sent(), "");
}

// Host.Timer ticks run Host_Timer only while the loaded script defines it; Log writes
// only while logging; ":!" and ExecuteScriptStatement run in the loaded script.
TEST_F(ScriptingFixture, EntryPointsOfThePostProcessingScript)
{
    script::ScriptControl &pp = loadPostProcessing(
        "Dim ticks\r\nticks = 0\r\nSub Host_Timer()\r\n ticks = ticks + 1\r\nEnd Sub\r\n"
        "Function Shout(s)\r\n Shout = UCase(s)\r\nEnd Function\r\n");
    // This second engine only sets up the timer through Host. The ticks must run Host_Timer in pp,
    // the window's own script.
    auto engine = hostEngine("VBScript");
    engine->addCode("Host.Timer.Interval = 500\r\nHost.Timer.Enabled = True\r\n");
    ASSERT_TRUE(timers->tick(500));
    EXPECT_EQ(automation::CLng(pp.eval("ticks")), 0) << "not flagged: not run";
    w->stateForWrite().bHasHostTimer = true;
    ASSERT_TRUE(timers->tick(500));
    ASSERT_TRUE(timers->tick(500));
    // Two ticks since the flag was set give 2; the earlier one is not made up for.
    EXPECT_EQ(automation::CLng(pp.eval("ticks")), 2);

    // Shout and ticks exist only in pp, so "Q2" shows that the statement ran there and not in a
    // new engine.
    w->SendData(":!Host.Send(Shout(\"q\") & ticks)");
    EXPECT_EQ(sent(), "Q2\r\n");

    prompts.clear();
    w->ExecuteScriptStatement("1 +");
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Post Processing Script Error: \r\n\r\n"));
    // Number and description are taken from the engine's error, so the test does not depend on
    // their exact values.
    EXPECT_TRUE(prompts.lastMessage().text.contains("\r\n\r\nError Number: " + QString::number(pp.error().number)
                                                    + "\r\n\r\n"));
    EXPECT_TRUE(prompts.lastMessage().text.contains("\r\n\r\n" + pp.error().description + "\r\n\r\n"));
    EXPECT_EQ(prompts.lastMessage().style, ui::vbCritical);

    session().bLogEnabled = false;
    session().sLogFile = dir.path() + "/log.txt";
    engine->eval("Host.Log(\"secret\")");
    EXPECT_FALSE(QFile::exists(dir.path() + "/log.txt"));

    // A refused connect reaches Host_ConnectionError with its text.
    pp.addCode("Dim failure\r\nSub Host_ConnectionError(m)\r\n failure = m\r\nEnd Sub\r\n");
    w->stateForWrite().bHasHostConnectionError = true;
    w->CONNECTION_STATE(0);
    // Listening picks a free port and closing gives it up again, so the connect below goes to a
    // port where nothing listens and is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    session().lPort = closed.serverPort();
    closed.close();
    w->CONNECTION_STATE(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !automation::CStr(pp.eval("failure")).isEmpty(); }, 5000));
    // toPlainText ends lines with LF alone, so the script's CR LF is reduced to that before
    // comparing.
    EXPECT_EQ(automation::CStr(pp.eval("failure")).replace("\r\n", "\n"), w->widgets().txtErrorMessage->toPlainText());
}

// Host.TransmitTextFile holds the script's time limit while its dialog sends.
TEST_F(ScriptingFixture, TransmitOutlastsTheScriptLimit)
{
    QByteArray lines;
    for (int i = 0; i < 12; ++i)
        lines += "line" + QByteArray::number(i) + "\r\n";
    const QString file = writeFile("paced.txt", lines);
    // The dialog runs inside addCode, which does not return until the sending is over, so a real
    // timer has to drive the window's timers from the event loop meanwhile.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        timers->tick(100);
        timers->tick(500);
    });
    // Nothing goes before the first tick, a quarter of a second from now.
    ticker.start(250);
    auto engine = hostEngine("VBScript");
    // The limit is shorter than the 250 ms before the first tick, so the script would be cut off
    // if its time went on counting during the transmission.
    engine->setTimeout(200);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(engine->addCode("Host.TransmitTextFile \"" + file + "\"\r\nDim done\r\ndone = 1\r\n"));
    ticker.stop();
    EXPECT_GT(clock.elapsed(), 200);
    // done is set after the transmit call, so 1 shows that the script went on to its end.
    EXPECT_EQ(automation::CLng(engine->eval("done")), 1);
    EXPECT_EQ(sent(), lines);
}

// One debug window for every host: a number posts its decimal text, the view shows its
// end, a post after closing opens it again with that line alone.
TEST_F(ScriptingFixture, DebugWindow)
{
    documentServices().mdiArea = &area;
    auto engine = hostEngine("VBScript");
    engine->addCode("Host.DebugWindow.Post 42\r\nHost.DebugWindow.Post \"\"\r\nHost.DebugWindow.Post \"last\"\r\n");
    frmDebug *debug = frmDebug::loaded();
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->windowTitle(), "Zelmor DEBUG");
    EXPECT_EQ(debug->RT()->text(), "42\r\n\r\nlast\r\n");
    EXPECT_EQ(debug->DocumentID, 0);
    EXPECT_EQ(debug->subWindow()->mdiArea(), &area);

    CommandTool *highlight = mainBar->tool("popView", "highlight");
    // Checked beforehand so that the test can see the activation clear it.
    highlight->setChecked(true);
    debug->Form_Activate();
    EXPECT_FALSE(highlight->checked());
    EXPECT_EQ(DocumentRegistry.ActiveTerminalSession, -1);
    EXPECT_EQ(debug->CONNECTION_STATE(3), 4);
    EXPECT_EQ(debug->DC_SET_CONVERSION(1), 11);

    debug->CloseMe();
    // Closing finishes in the event loop, so the test waits until no debug window is loaded before
    // it posts again.
    ASSERT_TRUE(settle([] { return frmDebug::loaded() == nullptr; }));
    // The post goes to the host's object directly, without a script engine; the object still works
    // after its window has closed and opens a new one.
    w->scripting().host()->DebugWindow().objectRef()->call(u"Post", {automation::Variant(QStringLiteral("again"))});
    ASSERT_NE(frmDebug::loaded(), nullptr);
    EXPECT_EQ(frmDebug::loaded()->RT()->text(), "again\r\n");
    // The engine from before the close reaches the new window too, since Host.DebugWindow is
    // looked up again.
    engine->addCode("Host.DebugWindow.Clear\r\n");
    EXPECT_EQ(frmDebug::loaded()->RT()->text(), "");
    // Closed and waited for, so that the window is not left over for a later test.
    frmDebug::loaded()->CloseMe();
    settle([] { return frmDebug::loaded() == nullptr; });
}
