// Compile errors from constant folding, long chains against the nesting limit, and the
// member identifiers a call site keeps.
#include "PrintObject.h"
#include "platform/automation/DispatchClass.h"
#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

namespace {

using automation::Variant;

// Joins first, count copies of link, then last: repeated("1", " + 1", 299) is a sum of 300 ones. A
// count of 0 leaves just first and last.
QString repeated(const QString &first, const QString &link, int count, const QString &last = {})
{
    QString s = first;
    // Room for the whole text is set aside up front, as callers ask for up to 60000 links and the
    // loop appends them one by one.
    s.reserve(first.size() + link.size() * count + last.size());
    for (int i = 0; i < count; ++i) s += link;
    return s + last;
}

TEST(ScriptCompileErrors, ErrorsRaisedWhileFoldingAreCompileErrorsOfTheirLine)
{
    for (const QString &code : {QStringLiteral("y = 1\nx = -1E999\n"), QStringLiteral("y = 1\nConst c = -1E999\n"),
                                QStringLiteral("Sub S\n  x = -1E999\nEnd Sub\n")}) {
        SCOPED_TRACE(code.toStdString());
        script::ScriptEngine engine;
        EXPECT_FALSE(engine.addCode(code));
        // 6 is VBScript's Overflow: 1E999 is far beyond the largest double, about 1.8E308.
        EXPECT_EQ(engine.error().number, 6);
        EXPECT_EQ(engine.error().line, 2);
        EXPECT_EQ(engine.error().source, QStringLiteral("Microsoft VBScript compilation error"));
        EXPECT_TRUE(engine.globalValue(QStringLiteral("y")).isEmpty());   // nothing of the unit ran
    }
    // A fresh engine, so the error read below cannot be one left by the loop.
    script::ScriptEngine engine;
    // Starts as true, so that the check below shows eval itself cleared it.
    bool ok = true;
    engine.eval(QStringLiteral("-1E999"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(engine.error().number, 6);
    // Execute compiles its string while the outer code is already running, so here the compile
    // error arrives as a run-time one: On Error Resume Next catches it, addCode succeeds and
    // Err.Number keeps the 6.
    ASSERT_TRUE(engine.addCode(QStringLiteral("On Error Resume Next\nExecute \"x = -1E999\"\nn = Err.Number\n")));
    EXPECT_EQ(automation::CLng(engine.globalValue(QStringLiteral("n"))), 6);
}

// Every kind of chain: long ones are refused with "Out of stack space" at compile time,
// short ones compile and run.
struct Chain {
    const char *name;
    // The statement is first, then link any number of times, then last. With two links the "set"
    // chain reads Set o.Self.Self = o.
    QString first, link, last;
};

std::vector<Chain> chains()
{
    std::vector<Chain> out;
    struct Op {
        const char *name, *text;
    };
    // Every operand is 1, so the short chains run without a division by zero or an overflow: 1 Mod
    // 1 Mod 1 is 0 Mod 1, which is 0.
    for (const Op &op : {Op{"power", " ^ "}, Op{"multiply", " * "}, Op{"divide", " / "}, Op{"intdiv", " \\ "},
                         Op{"mod", " Mod "}, Op{"add", " + "}, Op{"subtract", " - "}, Op{"concat", " & "},
                         Op{"equal", " = "}, Op{"less", " < "}, Op{"and", " And "}, Op{"or", " Or "},
                         Op{"xor", " Xor "}, Op{"eqv", " Eqv "}, Op{"imp", " Imp "}})
        out.push_back({op.name, QStringLiteral("x = 1"), QString::fromLatin1(op.text) + u'1', {}});
    out.push_back({"member", QStringLiteral("Set x = o"), QStringLiteral(".Self"), {}});
    // f holds the same object as o, so each (1) calls the default member Call1, which returns the
    // object for the next link.
    out.push_back({"call", QStringLiteral("Set x = f"), QStringLiteral("(1)"), {}});
    out.push_back({"member statement", QStringLiteral("o"), QStringLiteral(".Self"), QStringLiteral(".Run")});
    out.push_back({"member statement with arguments", QStringLiteral("o"), QStringLiteral(".Self"),
                   QStringLiteral(".Run2 1, 2")});
    out.push_back({"call statement", QStringLiteral("Call f"), QStringLiteral("(1)"), {}});
    out.push_back({"call statement with arguments", QStringLiteral("f"), QStringLiteral("(1)"),
                   QStringLiteral(".Run2 1, 2")});
    // The last .Self is assigned through Property Set; those before it are read through Property
    // Get.
    out.push_back({"set", QStringLiteral("Set o"), QStringLiteral(".Self"), QStringLiteral(" = o")});
    out.push_back({"not", QStringLiteral("x ="), QStringLiteral(" Not"), QStringLiteral(" 1")});
    out.push_back({"negation", QStringLiteral("x ="), QStringLiteral(" -"), QStringLiteral(" 1")});
    out.push_back({"single-line if", QStringLiteral("If 1 Then"), QStringLiteral(" If 1 Then"), QStringLiteral(" x = 1")});
    out.push_back({"else if", QStringLiteral("If 0 Then x = 0"), QStringLiteral(" Else If 0 Then x = 0"),
                   QStringLiteral(" Else x = 1")});
    return out;
}

// o.Self and f(1) are the object itself; the chains run on these.
const QString prelude = QStringLiteral(R"(
Class Item
  Public Property Get Self(): Set Self = Me: End Property
  Public Property Set Self(v): End Property
  Public Default Function Call1(n): Set Call1 = Me: End Function
  Public Sub Run: End Sub
  Public Sub Run2(a, b): End Sub
End Class
)");

QString chainProgram(const Chain &c, int links)
{
    return QStringLiteral("Set o = New Item\nSet f = o\n") + repeated(c.first, c.link, links, c.last) + u'\n';
}

TEST(ScriptNestingLimit, LongChainsAreRefusedAndShortOnesRun)
{
    for (const Chain &c : chains()) {
        SCOPED_TRACE(c.name);
        {
            script::ScriptEngine engine;
            // The prelude is a unit of its own, so lines of the chain program are counted from its
            // own start.
            ASSERT_TRUE(engine.addCode(prelude));
            EXPECT_FALSE(engine.addCode(chainProgram(c, 60000)));
            EXPECT_EQ(engine.error().number, 28) << engine.error().description.toStdString();
            EXPECT_EQ(engine.error().line, 3);
        }
        // The short chain gets a new engine, so nothing of the refused unit can affect it.
        script::ScriptEngine engine;
        ASSERT_TRUE(engine.addCode(prelude));
        EXPECT_TRUE(engine.addCode(chainProgram(c, 100)))
            << engine.error().number << " " << engine.error().description.toStdString();
    }
}

TEST(ScriptNestingLimit, ChainsCountInEvalAndBesideParentheses)
{
    script::ScriptEngine engine;
    bool ok = true;
    engine.eval(repeated(QStringLiteral("1"), QStringLiteral(" + 1"), 60000), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(engine.error().number, 28);
    // A chain inside parentheses inside a chain: the links of both count.
    engine.eval(QStringLiteral("1") + repeated(QString(), QStringLiteral(" + 1"), 250) + QStringLiteral(" + (1")
                    + repeated(QString(), QStringLiteral(" + 1"), 250) + u')',
                &ok);
    // Each run of 250 links is shorter than the 299 accepted below, so neither would be refused
    // alone; together with the link that joins them they make 501.
    EXPECT_FALSE(ok);
    EXPECT_EQ(engine.error().number, 28);
    // One leading 1 and 299 links: the sum equals the number of terms, so a lost link would show
    // in the value.
    const Variant v = engine.eval(repeated(QStringLiteral("1"), QStringLiteral(" + 1"), 299), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(automation::CLng(v), 300);
}

// ---- member identifiers kept by call sites ------------------------------------------

// A host class that counts how often its names are looked up.
template<int Order>
class Counted : public automation::DispatchClass<Counted<Order>>
{
public:
    // Counts the call, then leaves the search to the base class. The counter is static, which lets
    // this const method change it.
    automation::DispId memberId(QStringView name) const override
    {
        ++lookups;
        return automation::DispatchClass<Counted>::memberId(name);
    }
    // The table is built on the first call and then shared by all objects of the same Order; each
    // Order has its own.
    static const automation::MemberTable<Counted> &memberTable()
    {
        static const automation::MemberTable<Counted> table = [] {
            automation::MemberTable<Counted> t(QStringLiteral("Counted"));
            // Registers a readable and writable member. The accessors outlive this builder, so
            // they capture index by value; t is captured by reference because it is used only
            // during the build.
            auto prop = [&t](const char *name, int index) {
                t.property(
                    QString::fromLatin1(name), [index](Counted &c, automation::Arguments) { return c.values[index]; },
                    [index](Counted &c, automation::Arguments a) {
                        // The assigned value is the last argument.
                        c.values[index] = a.back();
                        return Variant();
                    });
            };
            // The two classes list the same names in opposite order: other identifiers.
            if (Order == 0) {
                // A name keeps its slot in both branches, First in 0 and Second in 1. Only the
                // order of registration differs, so an identifier carried over from the other
                // class would reach the wrong value.
                prop("First", 0);
                prop("Second", 1);
            } else {
                prop("Second", 1);
                prop("First", 0);
            }
            return t;
        }();
        return table;
    }
    Variant values[2];
    // Each instantiation has its own counter, shared by its objects, so a test must reset it
    // before counting.
    static inline int lookups = 0;
};

TEST(ScriptMemberCache, ACallSiteLooksItsNameUpOncePerClass)
{
    script::ScriptEngine engine;
    ASSERT_TRUE(engine.addCode(QStringLiteral(R"(
Function Repeat(h, n)
  Dim i
  h.First = 0
  For i = 1 To n
    h.First = h.First + 1
    h.Second = h.First * 2
  Next
  Repeat = h.Second
End Function
Function Both(a, b)
  Dim i, o
  For i = 1 To 10
    If i Mod 2 = 0 Then Set o = a Else Set o = b
    o.First = i
    o.Second = o.First + 100
  Next
  Both = a.Second & " " & b.Second
End Function
)")));
    automation::ObjectRef a(new Counted<0>), b(new Counted<1>);
    Counted<0>::lookups = 0;
    bool ok = false;
    EXPECT_EQ(automation::CLng(engine.run(QStringLiteral("Repeat"), {Variant(a), Variant(1000)}, &ok)), 2000);
    EXPECT_TRUE(ok);
    // Looking up at every call would take 4002: four in each of the 1000 rounds, plus the first
    // assignment and the final read.
    EXPECT_EQ(Counted<0>::lookups, 6);   // one for each member call in the text

    // One call site meeting objects of two classes in turn finds each one's own member.
    EXPECT_EQ(automation::CStr(engine.run(QStringLiteral("Both"), {Variant(a), Variant(b)}, &ok)),
              QStringLiteral("110 109"));
    // Even i goes to a and odd i to b, so the last values stored are 10 + 100 and 9 + 100.
    EXPECT_TRUE(ok);
}

TEST(ScriptMemberCache, ScriptClassesKeepTheirOwnMembersAndPrivacy)
{
    script::ScriptEngine engine;
    ASSERT_TRUE(engine.addCode(QStringLiteral(R"(
Class A
  Public Value, Other
End Class
Class B
  Public Other, Value
End Class
Class C
  Private Value
End Class
Function ValueOf(o)
  ValueOf = o.Value
End Function
Set x = New A : x.Value = "a"
Set y = New B : y.Value = "b"
r = ValueOf(x) & ValueOf(y) & ValueOf(x)
)")));
    // A and B declare Value at different positions. The third call returns to A after the same
    // call site has met B.
    EXPECT_EQ(automation::CStr(engine.globalValue(QStringLiteral("r"))), QStringLiteral("aba"));
    // Value is private in C, so the read from outside fails with 438, even though this call site
    // has already found a Value in A and B.
    EXPECT_FALSE(engine.addCode(QStringLiteral("ValueOf New C")));
    EXPECT_EQ(engine.error().number, 438);

    // An object of an engine that has gone: its class went with it, the call site that
    // knew it looks the name up again.
    const Variant a = engine.globalValue(QStringLiteral("x"));
    {
        script::ScriptEngine other;
        ASSERT_TRUE(other.addCode(QStringLiteral("Class D\n Public Value\nEnd Class\nSet obj = New D\nobj.Value = 1\n")));
        bool ok = false;
        EXPECT_EQ(automation::CLng(engine.run(QStringLiteral("ValueOf"), {other.globalValue(QStringLiteral("obj"))}, &ok)), 1);
        EXPECT_TRUE(ok);
        // This reference keeps the object alive through the reset, so the call below meets a live
        // object whose class is gone.
        const Variant d = other.globalValue(QStringLiteral("obj"));
        other.reset();
        engine.run(QStringLiteral("ValueOf"), {d}, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(engine.error().number, 438);
    }
    bool ok = false;
    // After the failed call the same call site still serves an object of its own engine.
    EXPECT_EQ(automation::CStr(engine.run(QStringLiteral("ValueOf"), {a}, &ok)), QStringLiteral("a"));
}

// A host object whose member runs script code that lets go of the variable holding it.
class Dropper : public automation::DispatchObject
{
public:
    explicit Dropper(script::ScriptEngine &e) : engine(e) {}
    // Destruction while running is set means the object died inside its own invoke.
    ~Dropper() override
    {
        ++destroyed;
        if (running) ++destroyedWhileRunning;
    }
    QString className() const override { return QStringLiteral("Dropper"); }
    automation::DispId memberId(QStringView) const override { return 1; }
    // The address of a static is the same for every Dropper, so all of them report one member set.
    const void *memberSet() const override { return &destroyed; }
    // Drop() clears g, the variable holding this object, while the call is still in progress. The
    // lines after eval use the object again, so the caller must hold a reference until invoke
    // returns.
    Variant invoke(automation::DispId, int, automation::Arguments) override
    {
        running = true;
        engine.eval(QStringLiteral("Drop()"));
        running = false;
        return Variant(className());
    }
    script::ScriptEngine &engine;
    bool running = false;
    static inline int destroyed = 0, destroyedWhileRunning = 0;
};

TEST(ScriptMemberCache, AnObjectLivesThroughItsCallWhenItsVariableLetsGo)
{
    script::ScriptEngine engine;
    ASSERT_TRUE(engine.addCode(QStringLiteral(R"(
Dim g
Function Drop(): Set g = Nothing: End Function
Sub Keep(o): Set g = o: End Sub
Function Direct(): Direct = g.Name: End Function
Function ThroughParameter(h): ThroughParameter = h.Name: End Function
Function Passing(): Passing = ThroughParameter(g): End Function
)")));
    Dropper::destroyed = Dropper::destroyedWhileRunning = 0;
    // Direct calls through the global itself. Passing hands g to a parameter, which VBScript
    // passes by reference, so clearing g empties h as well in the middle of h.Name.
    for (const char *caller : {"Direct", "Passing"}) {
        SCOPED_TRACE(caller);
        bool ok = false;
        // The temporary reference ends with this statement, which leaves g as the holder of the
        // object.
        engine.run(QStringLiteral("Keep"), {Variant(automation::ObjectRef(new Dropper(engine)))}, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(automation::CStr(engine.run(QString::fromLatin1(caller), {}, &ok)), QStringLiteral("Dropper"));
        EXPECT_TRUE(ok);
    }
    // One for each caller: the objects are released by Drop and not merely kept until the engine
    // goes.
    EXPECT_EQ(Dropper::destroyed, 2);
    EXPECT_EQ(Dropper::destroyedWhileRunning, 0);
}

} // namespace
