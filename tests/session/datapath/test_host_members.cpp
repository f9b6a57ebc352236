#include "tests/session/datapath/ScriptingFixture.h"

#include "foundation/clsTimer.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const char *const kDataMembers[] = {"FSO", "DebugWindow", "EDIT", "Session", "DataConverter", "Timer", "Queue"};

} // namespace

class HostMembersTest : public ScriptingFixture, public ::testing::WithParamInterface<const char *>
{
};

// Each data member takes what a script assigns, through "Host." and as a global, and reads
// it back: an object (Set in VBScript), a plain value, Nothing; a procedure's variable of
// the member's name without Dim is the member. Set of a plain value is refused as VBScript
// refuses it; a JScript "var" of the name is the script's own. In VBScript the global name
// Timer stays the language's own function: the host's timer is Host.Timer there.
TEST_P(HostMembersTest, DataMembersTakeAssignment)
{
    const bool js = QString::fromLatin1(GetParam()) == "JScript";
    auto engine = hostEngine(QString::fromLatin1(GetParam()));
    const auto run = [&](const QString &code) {
        const bool ok = engine->addCode(code);
        EXPECT_TRUE(ok) << code.toStdString() << ": " << engine->error().description.toStdString();
        return ok;
    };
    const auto value = [&](const QString &expression) { return automation::CStr(engine->eval(expression)); };
    for (const char *name : kDataMembers) {
        SCOPED_TRACE(name);
        const QString m = QString::fromLatin1(name);
        const QString lower = m.toLower();
        if (js) {
            // JScript names are case-sensitive: the member is the global of its exact name, and
            // a lower-case name is the script's own.
            run(m + " = new ActiveXObject(\"Scripting.Dictionary\"); " + m + ".Add(\"k\", 1);");
            EXPECT_EQ(value("Host." + m + ".Count"), "1") << "a top-level assignment is the member's";
            run("Host." + m + " = \"abc\";");
            EXPECT_EQ(value(m), "abc");
            run(m + " = 5;");
            EXPECT_EQ(value("Host." + m), "5");
            run(lower + " = 7;");
            EXPECT_EQ(value("Host." + m), "5") << "another case is another name";
            continue;
        }
        if (m == "Timer") {
            // As a global, Timer is VBScript's own function, which takes no assignment.
            EXPECT_FALSE(engine->addCode("Set timer = Nothing\n"));
            EXPECT_EQ(engine->error().number, 501);
            EXPECT_EQ(value("TypeName(Timer) & TypeName(Host.Timer)"), "SingleclsTimer");
            run("Set Host.Timer = CreateObject(\"Scripting.Dictionary\")\nHost.Timer.Add \"k\", 1\n");
            EXPECT_EQ(value("Host.Timer.Count"), "1");
            run("Host.Timer = 5\n");
            EXPECT_EQ(value("Host.Timer + 1"), "6");
            continue;
        }
        run("Set " + lower + " = CreateObject(\"Scripting.Dictionary\")\n" + lower + ".Add \"k\", 1\n");
        EXPECT_EQ(value("TypeName(Host." + m + ") & Host." + m + ".Count & (Host." + m + " Is " + m + ")"),
                  "Dictionary1True");
        run("Host." + m + " = \"abc\"\n");
        EXPECT_EQ(value(lower), "abc");
        run(lower + " = 5\n");
        EXPECT_EQ(value("Host." + m + " + 1"), "6");
        run("Set Host." + m + " = Nothing\n");
        EXPECT_EQ(value(m + " Is Nothing"), "True");
        run("Function Fill" + m + "()\n Set " + lower + " = CreateObject(\"Scripting.Dictionary\")\n " + lower
            + ".Add \"a\", 2\n Fill" + m + " = " + lower + "(\"a\")\nEnd Function\n");
        EXPECT_EQ(value("Fill" + m + "() & Host." + m + ".Item(\"a\")"), "22") << "in a procedure: the member";

        run(lower + " = Array(1, 2)\n" + lower + "(1) = 7\n");
        EXPECT_EQ(value(lower + "(0) & Host." + m + "(1)"), "17") << "an array's elements";
        run("Set Host." + m + " = CreateObject(\"Scripting.Dictionary\")\n" + lower + "(\"k\") = 3\n");
        EXPECT_EQ(value(lower + "(\"k\")"), "3") << "an object's default member";

        EXPECT_FALSE(engine->addCode("Set " + lower + " = 5\n"));
        EXPECT_EQ(engine->error().number, 424);
        EXPECT_FALSE(engine->addCode(lower + " = CreateObject(\"Scripting.FileSystemObject\")\n"));
        EXPECT_EQ(engine->error().number, 438) << "no default value to let";
        EXPECT_EQ(value("TypeName(Host." + m + ") & Host." + m + ".Count"), "Dictionary1")
            << "a refused assignment changes nothing";
    }
    if (js) {
        run("var fso = 7;");
        EXPECT_EQ(value("fso"), "7");
        EXPECT_EQ(value("Host.FSO"), "5") << "the script's own variable";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HostMembersTest, ::testing::Values("VBScript", "JScript"));

// The host and its window keep what they need of the members apart from what scripts see:
// after a script replaced them all, Host_Timer still ticks, the queue sent and a queue the
// script still holds still send, CurrentLine reads the line view and the conversions convert.
// DataConverter and FSO reread after a Set of Nothing stay Nothing.
TEST_F(ScriptingFixture, TheHostKeepsItsOwnMembers)
{
    script::ScriptControl &pp = loadPostProcessing("Dim ticks\r\nticks = 0\r\nSub Host_Timer()\r\n ticks = ticks + 1\r\nEnd Sub\r\n");
    w->stateForWrite().bHasHostTimer = true;
    auto engine = hostEngine("VBScript");
    ASSERT_TRUE(engine->addCode("Dim q\nSet q = Host.Queue\nHost.Timer.Interval = 500\nHost.Timer.Enabled = True\n"
                                "Host.Queue.Add \"a\", 300\nHost.Queue.Send\n"
                                "Set Host.Timer = Nothing\nqueue = 5\nSet Session = Nothing\nSet EDIT = Nothing\n"
                                "DataConverter = \"x\"\nSet DebugWindow = Nothing\nSet FSO = Nothing\n"))
        << engine->error().description.toStdString();
    ASSERT_TRUE(timers->tick(500));
    ASSERT_TRUE(timers->tick(500));
    EXPECT_EQ(automation::CLng(pp.eval("ticks")), 2);
    ASSERT_TRUE(timers->tick(300));
    EXPECT_EQ(sent(), "a\r\n");
    ASSERT_TRUE(engine->addCode("q.Add \"b\", 200\nq.Send\n"));
    ASSERT_TRUE(timers->tick(200));
    EXPECT_EQ(sent(), "b\r\n");

    engine->addCode("Host.Post \"last\"\n");
    EXPECT_EQ(automation::CStr(engine->eval("CurrentLine() & \" \" & Ascii2Dec(\"A\")")), "last 65,");
    EXPECT_EQ(automation::CStr(engine->eval("Queue & DataConverter & (FSO Is Nothing) & (Host.Timer Is Nothing)")), "5xTrueTrue");
    EXPECT_FALSE(engine->error().isSet()) << engine->error().description.toStdString();

    // A converter a script stores is the one the conversions call.
    ASSERT_TRUE(engine->addCode("Class Mine\n Function Ascii2Dec(d, delimiter)\n  Ascii2Dec = \"mine \" & d & delimiter\n"
                                " End Function\nEnd Class\nSet DataConverter = New Mine\n"));
    EXPECT_EQ(automation::CStr(engine->eval("Ascii2Dec(\"AB\")")), "mine AB,");
}

// The user-script corpus of scripts that need Host: each file's Run() through ":@" and as
// the session's post-processing script sends the line its "' expect:" comment gives.
TEST_F(ScriptingFixture, UserScriptsWithTheHost)
{
    const QDir corpus(QStringLiteral(HOST_SCRIPT_CORPUS_DIR));
    const QStringList files = corpus.entryList({"*.vbs"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    static const QRegularExpression expectRe(QStringLiteral("^' expect: (.*)$"), QRegularExpression::MultilineOption);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile f(corpus.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray code = f.readAll();
        const auto match = expectRe.match(QString::fromLatin1(code));
        ASSERT_TRUE(match.hasMatch());
        const QByteArray expected = match.captured(1).trimmed().toLatin1() + "\r\n";
        writeScript(file, code);
        const QString name = QFileInfo(file).completeBaseName();

        w->SendData(":@" + name + ".Run()");
        EXPECT_EQ(sent(), expected) << "through :@";

        session().bPostProcessing = true;
        session().sPostProcessingLanguage = "VBScript";
        session().sPostProcessingScript = file;
        w->ApplySessionToWindow(true);
        ASSERT_NE(w->state().PostProcessingScriptHost, nullptr);
        w->SendData(":!Host.Send(Run())");
        EXPECT_EQ(sent(), expected) << "as the post-processing script";
        EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
        session().bPostProcessing = false;
        w->ApplySessionToWindow(true);
    }
}

// A wait for the peer never ends early on the event loop's own timers, measured at the
// peer's receipt on the monotonic clock against the moment before the wait was asked for,
// however loaded the machine: a queued item's delay, a ":p:" pause, the host timer's ticks.
class WaitsTest : public ScriptingFixture
{
protected:
    WaitsTest() { realTimers = true; }

    // The peer's time of receipt of the nth (from 1) marker.
    qint64 receipt(const QByteArray &marker, int nth)
    {
        qint64 at = -1;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QByteArray seen;
                for (const auto &arrival : peer.arrivals()) {
                    seen += arrival.bytes;
                    if (seen.count(marker) >= nth) {
                        at = arrival.msecs;
                        return true;
                    }
                }
                return false;
            },
            30000))
            << marker.toStdString() << " #" << nth;
        return at;
    }
};

TEST_F(WaitsTest, WaitsNeverEndEarly)
{
    script::ScriptControl &pp = loadPostProcessing("Sub Host_Timer()\r\n Host.Send \"tick\"\r\nEnd Sub\r\n");
    Q_UNUSED(pp);
    auto engine = hostEngine("VBScript");
    const struct {
        const char *label;
        std::function<void()> ask;
        QByteArray marker;
        QList<int> leastMs; // for the first, second, ... marker
    } cases[] = {
        {"queued items of 500 ms", [&] { engine->addCode("Host.Queue.Add \"q\", 500\nHost.Queue.Add \"q\", 500\nHost.Queue.Send\n"); },
         "q\r\n", {500, 1000}},
        {"a pause of 800 ms", [&] { w->SendData("p;:p:800;p"); }, "p\r\n", {0, 800}},
        {"host timer of 300 ms", [&] {
             w->stateForWrite().bHasHostTimer = true;
             engine->addCode("Host.Timer.Interval = 300\nHost.Timer.Enabled = True\n");
         },
         "tick\r\n", {300, 600, 900}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        peer.clear();
        const qint64 asked = peer.now();
        c.ask();
        for (int i = 0; i < c.leastMs.size(); ++i) {
            const qint64 at = receipt(c.marker, i + 1);
            EXPECT_GE(at - asked, c.leastMs[i]) << "item " << i + 1;
        }
        EXPECT_FALSE(engine->error().isSet()) << engine->error().description.toStdString();
    }
    host().timer().setEnabled(false);
}
