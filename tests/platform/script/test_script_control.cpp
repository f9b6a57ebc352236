// The script control: VBScript and JScript behind one face, named objects, procedures,
// errors, the time limit and re-entry.
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchClass.h"
#include "platform/script/JScriptEngine.h"
#include "platform/script/ScriptControl.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using automation::ObjectRef;
using automation::Variant;
using script::ScriptControl;

namespace {

// A host-like object: Send collects text, Name is read/write, Twice computes, Reenter calls
// back into the control while its script runs.
class TestHost : public automation::DispatchClass<TestHost>
{
public:
    // The table is a function-local static, built on the first call and shared by all TestHost
    // instances. A script reaches a member only under a name listed here; sent, control and
    // reentryReset are left out and stay visible to the tests alone. Name carries a getter and a
    // setter, which is what lets a script assign to Host.Name.
    static const automation::MemberTable<TestHost> &memberTable()
    {
        static const automation::MemberTable<TestHost> table =
            automation::MemberTable<TestHost>(QStringLiteral("TestHost"))
                .method(QStringLiteral("Send"), &TestHost::Send)
                .property(QStringLiteral("Name"), &TestHost::name, &TestHost::setName)
                .method(QStringLiteral("Twice"), &TestHost::Twice)
                .method(QStringLiteral("Reenter"), &TestHost::Reenter);
        return table;
    }
    void Send(const QString &text) { sent << text; }
    QString name() const { return m_name; }
    void setName(const QString &n) { m_name = n; }
    double Twice(double x) const { return x * 2; }
    // Runs while the control is still inside the script that called it. The answer to the nested
    // reset is kept for the test to check, and the nested eval returns 2 as the value of the
    // script's call. control must be set before a script gets here, because it is dereferenced
    // without a test.
    Variant Reenter()
    {
        reentryReset = control->reset();
        return control->eval(QStringLiteral("1 + 1"));
    }

    QStringList sent;
    QString m_name = QStringLiteral("host");
    // Not owned. Only the re-entry test sets it; the other tests never call Reenter.
    ScriptControl *control = nullptr;
    // Starts as true, so a test that expects false can pass only if Reenter ran and its reset was
    // refused.
    bool reentryReset = true;
};

// What the program's expression and file calls do with the control: reset, add the host
// with its members as globals, then evaluate (after loading "<file>.vbs" for file calls).
QString executeStatement(ScriptControl &sc, const QString &expression, const ObjectRef &host)
{
    // The reset has to come before addObject and eval: it clears what an earlier call left behind,
    // and the host is then added afresh for this expression.
    sc.reset();
    sc.addObject(QStringLiteral("Host"), host, true);
    const Variant v = sc.eval(expression);
    // Null is turned into an empty string here, so it never reaches CStr.
    return v.isNull() ? QString() : automation::CStr(v);
}

QString functionCall(ScriptControl &sc, const QString &folder, const QString &call, const ObjectRef &host)
{
    // The split is at the first dot only: "a.b.c" gives the file "a" and the expression "b.c". A
    // call without a dot gives an empty expression.
    const QString file = call.section(u'.', 0, 0), expression = call.section(u'.', 1);
    QFile f(QDir(folder).filePath(file + QStringLiteral(".vbs")));
    // A file that cannot be opened, like an empty one below, ends the call before the reset. The
    // control then keeps its state and reports no error, which the test's "missing.F" case relies
    // on.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString code = QString::fromLatin1(f.readAll());
    if (code.isEmpty()) return {};
    sc.reset();
    sc.addObject(QStringLiteral("Host"), host, true);
    // Adding code also runs its top-level statements, so a file can set globals or call the host
    // before the expression is evaluated. The result is not looked at: eval follows even when the
    // code failed.
    sc.addCode(code);
    // With no expression after the file name, loading and running the file is the whole job.
    if (expression.isEmpty()) return {};
    const Variant v = sc.eval(expression);
    return v.isNull() ? QString() : automation::CStr(v);
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // A failed ASSERT leaves only this helper, not the calling test, and it needs a function that
    // returns void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is flushed and closed when f goes out of scope, so a caller can read it back at
    // once.
    f.write(text);
}

} // namespace

TEST(ScriptControl, ExpressionAndFileCalls)
{
    ScriptControl sc;
    QSignalSpy errors(&sc, &ScriptControl::errorOccurred);
    auto *host = new TestHost;
    // Holds a reference for the whole test, so the raw host pointer stays usable for reading sent
    // across the resets.
    const ObjectRef hostRef(host);
    EXPECT_EQ(executeStatement(sc, QStringLiteral("1+1"), hostRef), QStringLiteral("2"));
    EXPECT_EQ(executeStatement(sc, QStringLiteral("\"ab\" & Host.Name"), hostRef), QStringLiteral("abhost"));
    EXPECT_EQ(errors.count(), 0);

    QTemporaryDir dir;
    // The top level sets ran to "h" and calls Send without naming Host, which works only because
    // the members were added as globals. Greet then reads the global and returns "h" & "i".
    writeFile(dir.filePath(QStringLiteral("tools.vbs")),
              "Dim ran\r\nran = \"h\"\r\nSend \"loaded\"\r\nFunction Greet()\r\n  Greet = ran & \"i\"\r\nEnd Function\r\n");
    writeFile(dir.filePath(QStringLiteral("a.vbs")),
              "Class K\r\n  Public c\r\nEnd Class\r\nSet b = New K\r\nb.c = \"deep\"\r\n");
    EXPECT_EQ(functionCall(sc, dir.path(), QStringLiteral("tools.Greet"), hostRef), QStringLiteral("hi"));
    EXPECT_EQ(host->sent, QStringList{QStringLiteral("loaded")});
    EXPECT_EQ(functionCall(sc, dir.path(), QStringLiteral("missing.F"), hostRef), QString());
    // Here the part after the file name is no procedure: b is a global object made by the file's
    // top level, and b.c reads its field.
    EXPECT_EQ(functionCall(sc, dir.path(), QStringLiteral("a.b.c"), hostRef), QStringLiteral("deep"));
    EXPECT_EQ(errors.count(), 0);

    // No globals survive a reset.
    EXPECT_EQ(executeStatement(sc, QStringLiteral("IsEmpty(ran) And IsEmpty(b)"), hostRef), QStringLiteral("True"));
}

TEST(ScriptControl, ErrorsCarryWhatTheErrorBoxShows)
{
    ScriptControl sc;
    QSignalSpy errors(&sc, &ScriptControl::errorOccurred);
    // An incomplete expression yields Empty, and the error arrives through the signal and error(),
    // not as an exception.
    EXPECT_TRUE(sc.eval(QStringLiteral("1 +")).isEmpty());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(sc.error().source, QStringLiteral("Microsoft VBScript compilation error"));

    EXPECT_FALSE(sc.addCode(QStringLiteral("x = 1\ny = 2\nz = x / 0\n")));
    ASSERT_EQ(errors.count(), 2);
    const script::ScriptError e = sc.error();
    EXPECT_EQ(e.number, 11);
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(e.text, QStringLiteral("z = x / 0"));
    EXPECT_EQ(e.source, QStringLiteral("Microsoft VBScript runtime error"));
    EXPECT_EQ(e.description, QStringLiteral("Division by zero"));

    // Starts as true so that the false below must have been written by run.
    bool ok = true;
    sc.run(QStringLiteral("NoSuchThing"), {}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(errors.count(), 3);
    EXPECT_TRUE(sc.error().isSet());
}

TEST(ScriptControl, ProceduresAndRunInBothLanguages)
{
    ScriptControl sc;
    // A Function counts as having a return value and a Sub does not. The indexes below rely on the
    // listing keeping source order.
    ASSERT_TRUE(sc.addCode(QStringLiteral("Function Add(a, b)\n Add = a + b\nEnd Function\nSub Noop(x)\nEnd Sub\n")));
    const auto procs = sc.procedures();
    ASSERT_EQ(procs.size(), 2);
    EXPECT_EQ(procs[0].name, QStringLiteral("Add"));
    EXPECT_EQ(procs[0].argumentCount, 2);
    EXPECT_TRUE(procs[0].hasReturnValue);
    EXPECT_FALSE(procs[1].hasReturnValue);
    // VBScript names ignore case, so "ADD" finds Add, and 2 + 3 gives 5.
    EXPECT_EQ(automation::CLng(sc.run(QStringLiteral("ADD"), {Variant(std::int32_t(2)), Variant(std::int32_t(3))})), 5);

    // The language name is accepted in any case, while language() gives back the fixed spelling
    // "JScript".
    ASSERT_TRUE(sc.setLanguage(QStringLiteral("jscript")));
    EXPECT_EQ(sc.language(), QStringLiteral("JScript"));
    // Add and Noop belonged to the VBScript engine; after the switch the listing starts empty.
    EXPECT_TRUE(sc.procedures().isEmpty());
    ASSERT_TRUE(sc.addCode(QStringLiteral("function mul(a, b) { return a * b; }\nvar notAProcedure = 1;")));
    const auto js = sc.procedures();
    // Only the function is listed. The global variable from the same code is not a procedure.
    ASSERT_EQ(js.size(), 1);
    EXPECT_EQ(js[0].name, QStringLiteral("mul"));
    EXPECT_EQ(js[0].argumentCount, 2);
    // JavaScript itself tells case apart, but run finds mul under "MUL" as it does in VBScript, so
    // callers need not know which language is active. 6 * 7 gives 42.
    EXPECT_EQ(automation::CLng(sc.run(QStringLiteral("MUL"), {Variant(std::int32_t(6)), Variant(std::int32_t(7))})), 42);
    // JavaScript has one number type, yet the result must read "2" with no decimal part, the same
    // text VBScript gives.
    EXPECT_EQ(automation::CStr(sc.eval(QStringLiteral("1+1"))), QStringLiteral("2"));

    // Created only now, so the counts below start at zero and cover just the JScript errors. Each
    // expected count builds on the one before it.
    QSignalSpy errors(&sc, &ScriptControl::errorOccurred);
    EXPECT_FALSE(sc.addCode(QStringLiteral("function (")));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(sc.error().number, 1002);
    EXPECT_FALSE(sc.addCode(QStringLiteral("var a = 1;\nnoSuchFunction(a);\n")));
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(sc.error().number, 5009);
    EXPECT_EQ(sc.error().line, 2);
    EXPECT_EQ(sc.error().text, QStringLiteral("noSuchFunction(a);"));

    // A thrown value that is not an Error object is an error too, from each way in.
    EXPECT_FALSE(sc.addCode(QStringLiteral("throw 'plain text';")));
    ASSERT_EQ(errors.count(), 3);
    EXPECT_EQ(sc.error().number, 5022);
    EXPECT_EQ(sc.error().description, QStringLiteral("Exception thrown and not caught"));
    // One function covers both outcomes: a truthy argument is thrown, a falsy one falls through to
    // 'fine'. So 7 and "text" raise errors through eval and run, while 0 returns normally.
    ASSERT_TRUE(sc.addCode(QStringLiteral("function raise(v) { if (v) throw v; return 'fine'; }")));
    sc.eval(QStringLiteral("raise(7)"));
    ASSERT_EQ(errors.count(), 4);
    EXPECT_EQ(sc.error().number, 5022);
    sc.run(QStringLiteral("raise"), {Variant(QStringLiteral("text"))});
    ASSERT_EQ(errors.count(), 5);
    EXPECT_EQ(sc.error().number, 5022);
    EXPECT_EQ(automation::CStr(sc.run(QStringLiteral("raise"), {Variant(std::int32_t(0))})), QStringLiteral("fine"));
    EXPECT_EQ(automation::CStr(sc.eval(QStringLiteral("raise(0)"))), QStringLiteral("fine"));
    // The two calls with 0 must not have added an error to the five already counted.
    ASSERT_EQ(errors.count(), 5);
    EXPECT_FALSE(sc.setLanguage(QStringLiteral("Perl")));
}

// The JScript engine is a module the program loads when a control first chooses JScript:
// it must be found where the program looks for it, and without it choosing JScript is a
// script error that leaves the control working in VBScript.
TEST(ScriptControl, JScriptEngineIsAModuleAndItsAbsenceIsAScriptError)
{
    EXPECT_TRUE(QFileInfo::exists(script::jscriptModulePath())) << qPrintable(script::jscriptModulePath());
    QString why;
    // On failure the engine factory leaves its reason in why, which is printed with the failed
    // expectation.
    EXPECT_TRUE(script::createJScriptEngine(&why)) << qPrintable(why);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two ways of having no usable module. In the first round no file is written, so the path
    // leads nowhere; in the second the file exists but holds plain text that cannot be loaded.
    // Both must end in the same error.
    for (const char *content : {"", "not a library"}) {
        const QString missing = dir.filePath(QStringLiteral("libplatform_script_jscript.so"));
        if (*content) {
            // f lives only in this block, so the text is flushed and the file closed before the
            // control tries to load it.
            QFile f(missing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        script::setJScriptModulePath(missing);
        ScriptControl sc;
        QSignalSpy errors(&sc, &ScriptControl::errorOccurred);
        EXPECT_FALSE(sc.setLanguage(QStringLiteral("JScript")));
        // The module path is shared by all controls in the process, so the override is undone
        // straight after the one call that needs it. It must come before the next ASSERT, which
        // would leave the test on failure and hand the wrong path to later tests.
        script::setJScriptModulePath({});
        ASSERT_EQ(errors.count(), 1) << content;
        EXPECT_EQ(sc.error().number, 429);
        EXPECT_TRUE(sc.error().description.contains(QStringLiteral("JScript engine cannot be loaded")))
            << qPrintable(sc.error().description);
        // The failed switch must leave the old engine in place, and 6 * 7 shows that it still
        // evaluates.
        EXPECT_EQ(sc.language(), QStringLiteral("VBScript"));
        EXPECT_EQ(automation::CLng(sc.eval(QStringLiteral("6 * 7"))), 42);
        // Once the module is where it belongs, the same control takes JScript.
        ASSERT_TRUE(sc.setLanguage(QStringLiteral("JScript")));
        // An array literal with a length is valid JScript but not VBScript, so getting 3 shows
        // that the engine really changed.
        EXPECT_EQ(automation::CLng(sc.eval(QStringLiteral("[1, 2, 3].length"))), 3);
    }
}

// Only the module needs the toolkit's QML library: the program starts without loading it.
TEST(ScriptControl, OnlyTheJScriptModuleNeedsTheQmlLibrary)
{
    // Returns what ldd prints, which includes libraries pulled in through other libraries and not
    // just direct ones. The checks inside are EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    auto libraries = [](const QString &file) {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {file});
        EXPECT_TRUE(ldd.waitForFinished(30000)) << qPrintable(file);
        EXPECT_EQ(ldd.exitCode(), 0) << qPrintable(file);
        return QString::fromLocal8Bit(ldd.readAllStandardOutput());
    };
    // The program is expected in the same directory as the test binary, so it has to be built
    // before this test runs.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zelmor");
    ASSERT_TRUE(QFileInfo::exists(program)) << qPrintable(program);
    const QString needed = libraries(program);
    // Guards the next check: with empty or unusable output, the QML library would be missing from
    // the text for the wrong reason.
    EXPECT_TRUE(needed.contains(QStringLiteral("libQt6Core"))) << qPrintable(needed);
    EXPECT_FALSE(needed.contains(QStringLiteral("libQt6Qml"))) << qPrintable(needed);
    // Shows that the name searched for above is really how the library appears in a listing.
    EXPECT_TRUE(libraries(script::jscriptModulePath()).contains(QStringLiteral("libQt6Qml")));
}

TEST(ScriptControl, SameHostObjectFromVBScriptAndJScript)
{
    // Each language gets a new control and a new host, so nothing carries over. The trace adds the
    // language to any failure message.
    for (const char *language : {"VBScript", "JScript"}) {
        SCOPED_TRACE(language);
        ScriptControl sc;
        ASSERT_TRUE(sc.setLanguage(QString::fromLatin1(language)));
        auto *host = new TestHost;
        const ObjectRef hostRef(host);
        sc.addObject(QStringLiteral("Host"), hostRef, true);
        const bool vb = QLatin1String(language) == u"VBScript";
        // Mixes calls through Host with bare Send and Twice, which need the members as globals.
        // Twice(2) returns the double 4, which must join as "4" without decimals, so Name becomes
        // "n4".
        ASSERT_TRUE(sc.addCode(vb ? QStringLiteral("Host.Send \"a\"\nSend \"b\"\nHost.Name = \"n\" & Twice(2)\n")
                                  : QStringLiteral("Host.Send('a'); Send('b'); Host.Name = 'n' + Twice(2);")))
            << sc.error().description.toStdString();
        EXPECT_EQ(host->sent, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_EQ(host->name(), QStringLiteral("n4"));
        EXPECT_EQ(automation::CStr(sc.eval(vb ? QStringLiteral("Host.Name & \"!\"") : QStringLiteral("Host.Name + '!'"))),
                  QStringLiteral("n4!"));
        // Objects of the class registry, and values of their members.
        const QString dict = vb ? QStringLiteral("Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"k\", 5\n")
                                : QStringLiteral("var d = new ActiveXObject('Scripting.Dictionary'); d.Add('k', 5);");
        ASSERT_TRUE(sc.addCode(dict)) << sc.error().description.toStdString();
        // The item is 5 and the count is 1, hence 6. It also shows that d, made by addCode, is
        // still there for a later eval.
        EXPECT_EQ(automation::CLng(sc.eval(vb ? QStringLiteral("d.Item(\"k\") + d.Count") : QStringLiteral("d.Item('k') + d.Count"))), 6);
        // An object's error reaches the script's error.
        QSignalSpy errors(&sc, &ScriptControl::errorOccurred);
        // The key "k" is already in the dictionary, so adding it again fails inside the object.
        // Both languages must report the same number for it.
        EXPECT_FALSE(sc.addCode(vb ? QStringLiteral("d.Add \"k\", 6") : QStringLiteral("d.Add('k', 6);")));
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(sc.error().number, 457);
        // This class cannot be created from a script here; both ways of asking for it end in error
        // 429.
        EXPECT_FALSE(sc.addCode(vb ? QStringLiteral("Set w = CreateObject(\"WScript.Shell\")")
                                   : QStringLiteral("var w = new ActiveXObject('WScript.Shell');")));
        EXPECT_EQ(sc.error().number, 429);
    }
}

TEST(ScriptControl, RunawayScriptsStopAtTheTimeLimit)
{
    for (const char *language : {"VBScript", "JScript"}) {
        SCOPED_TRACE(language);
        ScriptControl sc;
        ASSERT_TRUE(sc.setLanguage(QString::fromLatin1(language)));
        // Reads the default before it is lowered, so that the endless loop below ends after 200
        // and not 10000.
        EXPECT_EQ(sc.timeout(), 10000);
        sc.setTimeout(200);
        QSignalSpy timeouts(&sc, &ScriptControl::timedOut);
        QSignalSpy errors(&sc, &ScriptControl::errorOccurred);
        const bool vb = QLatin1String(language) == u"VBScript";
        EXPECT_FALSE(sc.addCode(vb ? QStringLiteral("Do\nLoop") : QStringLiteral("while (true) {}")));
        // A time-out has its own signal and is kept apart from errors: addCode returns false, but
        // errorOccurred stays silent.
        EXPECT_EQ(timeouts.count(), 1);
        EXPECT_EQ(errors.count(), 0);
        // The engine is usable afterwards.
        EXPECT_EQ(automation::CStr(sc.eval(QStringLiteral("2*3"))), QStringLiteral("6"));
        // The later evaluation finished without a second time-out, so the used-up limit did not
        // carry over to it.
        EXPECT_EQ(timeouts.count(), 1);
    }
}

namespace {

// A user who takes a while to answer.
class SlowPrompts : public ui::ScriptedPrompts
{
public:
    // Delays first and then lets the base class supply the prepared answer. The delay is longer
    // than the limit set in the test below, which is the point of the class.
    int messageBox(const ui::MessageBoxRequest &r) override
    {
        QThread::msleep(500);
        return ScriptedPrompts::messageBox(r);
    }
};

} // namespace

TEST(ScriptControl, WaitingForTheUserDoesNotCountAndUICanBeRefused)
{
    SlowPrompts prompts;
    prompts.answerMessage(ui::vbYes);
    ScriptControl sc;
    // Shorter than the 500 that messageBox sleeps. If the wait counted as running time, the
    // evaluation would time out and not return vbYes.
    sc.setTimeout(300);
    QSignalSpy timeouts(&sc, &ScriptControl::timedOut);
    EXPECT_EQ(automation::CLng(sc.eval(QStringLiteral("MsgBox(\"Go on?\", vbYesNo + vbQuestion, \"T\")"))), ui::vbYes);
    EXPECT_EQ(timeouts.count(), 0);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("T"));
    EXPECT_EQ(prompts.shown()[0].style, ui::vbYesNo | ui::vbQuestion);

    prompts.answerInput(QStringLiteral("typed"));
    // The prepared answer must come back, not "x", the default offered by the script.
    EXPECT_EQ(automation::CStr(sc.eval(QStringLiteral("InputBox(\"Name?\", \"T\", \"x\")"))), QStringLiteral("typed"));

    // With UI off, MsgBox becomes script error 70. The spy is created just before, so the single
    // count belongs to this call.
    sc.setAllowUI(false);
    QSignalSpy errors(&sc, &ScriptControl::errorOccurred);
    sc.eval(QStringLiteral("MsgBox(\"no\")"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(sc.error().number, 70);

    // The subset refuses some classes and keeps others: the file system object fails with 429,
    // while the dictionary can still be created.
    sc.setUseSafeSubset(true);
    EXPECT_FALSE(sc.addCode(QStringLiteral("Set f = CreateObject(\"Scripting.FileSystemObject\")")));
    EXPECT_EQ(sc.error().number, 429);
    EXPECT_TRUE(sc.addCode(QStringLiteral("Set d = CreateObject(\"Scripting.Dictionary\")")));
}

TEST(ScriptControl, ReentryRunsInTheSameEngineWithoutResettingIt)
{
    for (const char *language : {"VBScript", "JScript"}) {
        SCOPED_TRACE(language);
        ScriptControl sc;
        ASSERT_TRUE(sc.setLanguage(QString::fromLatin1(language)));
        auto *host = new TestHost;
        host->control = &sc;
        // The temporary reference is handed over and the test keeps none, so host is read below
        // only while the control still holds the object. The members are not added as globals
        // here, so the script must write Host.Reenter.
        sc.addObject(QStringLiteral("Host"), ObjectRef(host));
        const bool vb = QLatin1String(language) == u"VBScript";
        ASSERT_TRUE(sc.addCode(vb ? QStringLiteral("g = 7\nr = Host.Reenter()\n") : QStringLiteral("var g = 7; var r = Host.Reenter();")))
            << sc.error().description.toStdString();
        EXPECT_FALSE(host->reentryReset);
        // g is still 7 after the nested reset attempt and r holds the nested result 2, so 7 * 10 +
        // 2 gives 72. Had the reset gone through, g would be lost.
        EXPECT_EQ(automation::CLng(sc.eval(QStringLiteral("g * 10 + r"))), 72);
        EXPECT_FALSE(sc.isRunning());
        // The same call that was refused inside the script succeeds once nothing is running.
        EXPECT_TRUE(sc.reset());
    }
}
