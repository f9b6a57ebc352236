// The engine's face to its callers: named objects, code units, Eval, Run, the procedure
// listing, error details, time-out and stop, reset, and the built-in registration seam.
#include "PrintObject.h"
#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

using automation::ObjectRef;
using automation::Variant;
using script::ScriptEngine;

namespace {

struct EngineFixture : testing::Test {
    // Every test starts with a new engine and the print object added with its members as globals,
    // so scripts can write Print and Value without Out. printRef keeps the object alive, so print
    // can still be read after the engine lets go of it.
    EngineFixture()
    {
        print = new PrintObject;
        printRef = ObjectRef(print);
        engine.addObject(QStringLiteral("Out"), printRef, true);
    }
    ScriptEngine engine;
    PrintObject *print;
    ObjectRef printRef;
};

TEST_F(EngineFixture, ListsProceduresInSourceOrderAcrossUnits)
{
    ASSERT_TRUE(engine.addCode(QStringLiteral("Sub Host_Connected()\nEnd Sub\n"
                                              "Function Host_Receive(DATA)\nEnd Function\n"
                                              "Class Hidden\nSub Member()\nEnd Sub\nEnd Class\n")));
    ASSERT_TRUE(engine.addCode(QStringLiteral("Private Function Two(a, ByVal b)\nEnd Function\n")));
    const auto procs = engine.procedures();
    // The Sub inside the class is not listed, which leaves two procedures from the first unit. The
    // third comes from the second unit, and being Private does not hide it.
    ASSERT_EQ(procs.size(), 3);
    EXPECT_EQ(procs[0].name, QStringLiteral("Host_Connected"));
    EXPECT_FALSE(procs[0].hasReturnValue);
    EXPECT_EQ(procs[0].argumentCount, 0);
    EXPECT_EQ(procs[1].name, QStringLiteral("Host_Receive"));
    EXPECT_TRUE(procs[1].hasReturnValue);
    EXPECT_EQ(procs[1].argumentCount, 1);
    EXPECT_EQ(procs[2].argumentCount, 2);
    EXPECT_TRUE(engine.hasProcedure(QStringLiteral("host_receive")));
}

TEST_F(EngineFixture, NamedObjectByNameAndByItsMembers)
{
    // Without a qualifier, Value means the object's property both when read and when assigned. 5 +
    // 1 prints 6, and the bare assignment of "x" changes Out.Value instead of creating a script
    // variable.
    ASSERT_TRUE(engine.addCode(QStringLiteral("Out.Value = 5\nPrint Value + 1\nValue = \"x\"\nOut.Print Out.Value")));
    EXPECT_EQ(print->lines, QStringList({QStringLiteral("6"), QStringLiteral("x")}));
}

TEST_F(EngineFixture, EvalSeesLoadedCodeAndReturnsValuesAsTheyAre)
{
    ASSERT_TRUE(engine.addCode(QStringLiteral("g = 20\nFunction Half(x)\nHalf = x / 2\nEnd Function\n"
                                              "Class K\nPublic N\nEnd Class")));
    bool ok = false;
    EXPECT_EQ(automation::CStr(engine.eval(QStringLiteral("1+1"), &ok)), QStringLiteral("2"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(automation::CStr(engine.eval(QStringLiteral("Half(g) & \"!\""))), QStringLiteral("10!"));
    // eval hands back the instance itself, which the caller can then use from C++. The field is
    // written as "N" and read as "n", since member names ignore case.
    const Variant obj = engine.eval(QStringLiteral("New K"));
    ASSERT_TRUE(obj.isObject());
    obj.objectRef()->let(u"N", Variant(std::int16_t(3)));
    EXPECT_EQ(automation::CLng(obj.objectRef()->get(u"n")), 3);
    EXPECT_EQ(obj.typeName(), QStringLiteral("K"));
    // An unknown name evaluates to Empty; a syntax error is reported and gives Empty.
    EXPECT_TRUE(engine.eval(QStringLiteral("nosuchname"), &ok).isEmpty());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(engine.eval(QStringLiteral("1 +"), &ok).isEmpty());
    // ok is what tells the two Empty results apart: true for the unknown name, false for the
    // broken expression.
    EXPECT_FALSE(ok);
    EXPECT_EQ(engine.error().number, 1023);
}

TEST_F(EngineFixture, RunWritesByReferenceArgumentsBack)
{
    ASSERT_TRUE(engine.addCode(QStringLiteral("Function Host_Send(DATA)\nDATA = DATA & \"!\"\n"
                                              "Host_Send = UCaseLike(DATA)\nEnd Function\n"
                                              "Function UCaseLike(s)\nUCaseLike = \"[\" & s & \"]\"\nEnd Function")));
    // Has to be a named list, because run writes changed arguments back into it. The script turns
    // "hi" into "hi!" before wrapping it, so the result is "[hi!]" and args[0] ends up as "hi!".
    QList<Variant> args{Variant(QStringLiteral("hi"))};
    bool ok = false;
    const Variant r = engine.run(QStringLiteral("HOST_SEND"), args, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.stringValue(), QStringLiteral("[hi!]"));
    EXPECT_EQ(args[0].stringValue(), QStringLiteral("hi!"));
    engine.run(QStringLiteral("Missing"), {}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(engine.error().number, 35);
    // The procedure exists but expects one argument, so this is a different error from calling an
    // unknown name.
    engine.run(QStringLiteral("Host_Send"), {}, &ok);
    EXPECT_EQ(engine.error().number, 450);
}

TEST_F(EngineFixture, ErrorCarriesLineColumnSourceAndText)
{
    std::vector<script::ScriptError> seen;
    engine.setErrorHandler([&](const script::ScriptError &e) { seen.push_back(e); });
    EXPECT_FALSE(engine.addCode(QStringLiteral("x = 1\n  y = x / 0\n")));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].number, 11);
    EXPECT_EQ(seen[0].line, 2);
    // Columns count from 0 while lines count from 1: y follows two spaces, hence 2. The quoted
    // text has lost that indentation.
    EXPECT_EQ(seen[0].column, 2);
    EXPECT_EQ(seen[0].text, QStringLiteral("y = x / 0"));
    EXPECT_EQ(seen[0].source, QStringLiteral("Microsoft VBScript runtime error"));
    EXPECT_EQ(seen[0].description, QStringLiteral("Division by zero"));

    EXPECT_FALSE(engine.addCode(QStringLiteral("Print 1\nx = 1 +* 2")));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].number, 1023);
    EXPECT_EQ(seen[1].line, 2);
    // In "x = 1 +* 2" the plus is at column 6 and the asterisk, the first token that cannot
    // follow, is at 7.
    EXPECT_EQ(seen[1].column, 7);
    EXPECT_EQ(seen[1].source, QStringLiteral("Microsoft VBScript compilation error"));
    EXPECT_TRUE(print->lines.isEmpty());   // nothing of the faulty unit ran
}

TEST_F(EngineFixture, TimeoutStopsEndlessLoopsEvenUnderResumeNext)
{
    int timeouts = 0;
    engine.setTimeoutHandler([&] { ++timeouts; });
    engine.setTimeout(100);
    // Resume Next skips ordinary script errors, so a time-out treated as one would be swallowed
    // and the loop would go on. It must end the whole run and call the handler just once.
    EXPECT_FALSE(engine.addCode(QStringLiteral("On Error Resume Next\nDo\nx = x + 1\nLoop")));
    EXPECT_TRUE(engine.timedOut());
    EXPECT_EQ(timeouts, 1);
    // Recursion without a loop is stopped at its calls; the engine stays usable.
    EXPECT_FALSE(engine.addCode(QStringLiteral("Sub R()\nR2\nEnd Sub\nSub R2()\nFor i = 1 To 1000000000\nNext\nEnd Sub\nR")));
    EXPECT_TRUE(engine.timedOut());
    EXPECT_EQ(automation::CLng(engine.eval(QStringLiteral("2*3"))), 6);
    // The flag describes the latest run only; the successful evaluation has cleared it.
    EXPECT_FALSE(engine.timedOut());
}

// Stops the engine from inside a host call, as a timer or another thread would.
class Stopper : public automation::DispatchObject
{
public:
    explicit Stopper(ScriptEngine &e) : engine(e) {}
    QString className() const override { return QStringLiteral("Stopper"); }
    // Any member name maps to the same id, so whatever the script calls ends up in invoke.
    automation::DispId memberId(QStringView) const override { return 1; }
    Variant invoke(automation::DispId, int, automation::Arguments) override
    {
        engine.stop();
        return {};
    }
    // A plain reference, so the engine must outlive this object or at least any call made on it.
    ScriptEngine &engine;
};

TEST_F(EngineFixture, StopEndsTheRunningCode)
{
    engine.addObject(QStringLiteral("Stopper"), ObjectRef(new Stopper(engine)));
    // The host call returns normally after asking for the stop, and the engine must then give up
    // before the endless loop can hold it.
    EXPECT_FALSE(engine.addCode(QStringLiteral("Stopper.Now\nWhile True\nWend")));
    // A requested stop shows through the same flag as an expired time limit.
    EXPECT_TRUE(engine.timedOut());
}

TEST_F(EngineFixture, ResetDropsCodeAndReleasesObjects)
{
    // The terminator prints through Out while the reset is under way. Script objects must
    // therefore be released before the named objects are dropped, or "gone" would never be
    // printed.
    ASSERT_TRUE(engine.addCode(QStringLiteral("Class T\nSub Class_Terminate()\nOut.Print \"gone\"\nEnd Sub\nEnd Class\n"
                                              "Set keep = New T\ng = 1\nSub P()\nEnd Sub")));
    engine.reset();
    EXPECT_EQ(print->lines, QStringList({QStringLiteral("gone")}));
    EXPECT_TRUE(engine.procedures().isEmpty());
    // With g forgotten, the name is simply unknown and evaluates to Empty.
    EXPECT_TRUE(engine.eval(QStringLiteral("g")).isEmpty());
    bool ok = true;
    engine.eval(QStringLiteral("Out.Print 1"), &ok);   // named objects went too
    EXPECT_FALSE(ok);
}

TEST_F(EngineFixture, ObjectOutlivingTheEngineCodeIsInert)
{
    Variant obj;
    {
        // The inner scope destroys this engine while obj still holds an instance of its class.
        ScriptEngine other;
        ASSERT_TRUE(other.addCode(QStringLiteral("Class K\nFunction F()\nF = 1\nEnd Function\nEnd Class")));
        obj = other.eval(QStringLiteral("New K"));
    }
    ASSERT_TRUE(obj.isObject());
    // The class code is gone with its engine, so the call must fail with an exception the caller
    // can catch.
    EXPECT_THROW(obj.objectRef()->call(u"F"), automation::AutomationError);
}

TEST_F(EngineFixture, BuiltinsAreRegisteredThroughTheLibrary)
{
    // The two numbers are the fewest and the most arguments accepted. The constant and the
    // function are used together below: 42 * 3 gives 126.
    engine.library().addFunction(QStringLiteral("Triple"), 1, 1, [](ScriptEngine &, automation::Arguments a) {
        return Variant(automation::CLng(a[0]) * 3);
    });
    engine.library().addConstant(QStringLiteral("vbAnswer"), Variant(std::int16_t(42)));
    ASSERT_TRUE(engine.addCode(QStringLiteral("Print Triple(vbAnswer)\nPrint Len(\"abc\"), Mid(\"abcdef\", 2, 3), Chr(65)")));
    EXPECT_EQ(print->lines, QStringList({QStringLiteral("126"), QStringLiteral("3 bcd A")}));
    // A script's own procedure of the same name wins.
    ASSERT_TRUE(engine.addCode(QStringLiteral("Function Triple(x)\nTriple = 0\nEnd Function\nPrint Triple(1)")));
    // The built-in would have given 3, so 0 shows that the script's function was called.
    EXPECT_EQ(print->lines.last(), QStringLiteral("0"));
}

TEST_F(EngineFixture, CoreFunctionGivenAgainServesCodeCompiledBefore)
{
    // With "abc" the two Mid calls pick "b" and "c", which gives "<bc". The procedure is compiled
    // here once and not added again after Mid is replaced.
    ASSERT_TRUE(engine.addCode(QStringLiteral(
        "Function Pieces(t)\nDim s\ns = \"<\"\ns = s & Mid(t, 2, 1)\nPieces = s & Mid(t, 3, 1)\nEnd Function")));
    EXPECT_EQ(automation::CStr(engine.run(QStringLiteral("Pieces"), {Variant(QStringLiteral("abc"))})),
              QStringLiteral("<bc"));
    // Puts a new Mid in place of the core one. It returns "#" and the start position, so the two
    // calls yield "#2" and "#3". Code compiled earlier must pick it up and not keep using the old
    // function.
    engine.library().addFunction(QStringLiteral("Mid"), 2, 3, [](ScriptEngine &, automation::Arguments a) {
        return Variant(QStringLiteral("#") + automation::CStr(a[1]));
    });
    EXPECT_EQ(automation::CStr(engine.run(QStringLiteral("Pieces"), {Variant(QStringLiteral("abc"))})),
              QStringLiteral("<#2#3"));
}

// A host object whose method runs script code of the same engine while a script runs.
class Reenter : public automation::DispatchObject
{
public:
    explicit Reenter(ScriptEngine &e) : engine(e) {}
    QString className() const override { return QStringLiteral("Reenter"); }
    automation::DispId memberId(QStringView) const override { return 1; }
    Variant invoke(automation::DispId, int, automation::Arguments args) override
    {
        engine.reset();   // refused while code runs
        // Evaluates the text passed by the script in the engine that is still running it, so the
        // expression sees that script's globals.
        return engine.eval(automation::CStr(args[0]));
    }
    ScriptEngine &engine;
};

TEST_F(EngineFixture, ReentryEvaluatesInTheRunningEngine)
{
    engine.addObject(QStringLiteral("Re"), ObjectRef(new Reenter(engine)));
    ASSERT_TRUE(engine.addCode(QStringLiteral("g = 4\nPrint Re.Go(\"g * 2\")\nPrint g")));
    // The nested "g * 2" saw g as 4 and gave 8. The second line shows that g kept its value
    // through the refused reset.
    EXPECT_EQ(print->lines, QStringList({QStringLiteral("8"), QStringLiteral("4")}));
}

} // namespace

namespace {

// A host object that fails with an exception of another kind than the automation error.
class Faulty : public automation::DispatchObject
{
public:
    QString className() const override { return QStringLiteral("Faulty"); }
    automation::DispId memberId(QStringView) const override { return 1; }
    // Not an AutomationError, so the engine has to catch it separately to keep it from escaping
    // through addCode.
    Variant invoke(automation::DispId, int, automation::Arguments) override { throw std::runtime_error("broken"); }
};

TEST_F(EngineFixture, ForeignExceptionsBecomeScriptErrors)
{
    engine.addObject(QStringLiteral("Faulty"), ObjectRef(new Faulty));
    EXPECT_FALSE(engine.addCode(QStringLiteral("Print 1\nFaulty.Go\nPrint 2")));
    // Foreign exceptions share this one number, and the text of what() becomes the description.
    // The error ends the unit, so "Print 2" is never reached.
    EXPECT_EQ(engine.error().number, 51);
    EXPECT_EQ(engine.error().description, QStringLiteral("broken"));
    EXPECT_EQ(print->lines, QStringList({QStringLiteral("1")}));
    EXPECT_EQ(automation::CLng(engine.eval(QStringLiteral("1+2"))), 3);   // still usable
}

} // namespace
