// JScript over program objects as JScript reads it: a property gives its value, a method and
// a property with arguments are called, X(args) = v puts, typeof sees objects, Enumerator and
// VBArray walk what objects give, errors carry number and description.
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchClass.h"
#include "platform/automation/VariantArray.h"
#include "platform/script/ScriptControl.h"

#include <gtest/gtest.h>

using automation::ObjectRef;
using automation::Variant;
using script::ScriptControl;

namespace {

// A sheet of cells: Count and Ready read as values, Cell(row, col) takes arguments (and is
// the default member), Grid gives a 2 x 3 array, Shape tells the bounds of an array it is
// given, Fail raises the file system's "Path not found".
class Sheet : public automation::DispatchClass<Sheet>
{
public:
    static const automation::MemberTable<Sheet> &memberTable()
    {
        static const automation::MemberTable<Sheet> table =
            automation::MemberTable<Sheet>(QStringLiteral("Sheet"))
                .property(QStringLiteral("Count"), &Sheet::count)
                .property(QStringLiteral("Ready"), &Sheet::ready, &Sheet::setReady)
                .property(QStringLiteral("Cell"), &Sheet::cell, &Sheet::setCell)
                .defaultMember(QStringLiteral("Cell"))
                .method(QStringLiteral("Grid"), &Sheet::Grid)
                .method(QStringLiteral("Shape"), &Sheet::Shape)
                .method(QStringLiteral("Fail"), &Sheet::Fail);
        return table;
    }
    std::int32_t count() const { return 0; }
    bool ready() const { return m_ready; }
    void setReady(bool r) { m_ready = r; }
    Variant cell(std::int32_t row, std::int32_t col) const { return cells[row][col]; }
    void setCell(std::int32_t row, std::int32_t col, const Variant &v) { cells[row][col] = v; }
    Variant Grid() const
    {
        automation::VariantArray a({1, 2});
        for (std::int32_t i = 0; i <= 1; ++i)
            for (std::int32_t j = 0; j <= 2; ++j) {
                const std::int32_t at[] = {i, j};
                a.at(at) = Variant(i * 10 + j);
            }
        return Variant(a);
    }
    QString Shape(const Variant &v) const
    {
        QStringList bounds;
        for (int d = 1; d <= v.arrayValue().dimensions(); ++d) bounds << QString::number(v.arrayValue().upperBound(d));
        return bounds.join(u',');
    }
    void Fail() { throw automation::AutomationError(76, QStringLiteral("Path not found")); }

    bool m_ready = false;
    Variant cells[3][3];
};

struct Case {
    const char *code;
    const char *expected;   // the value as text, or "error N line L"
};

// Each case in a fresh JScript control holding a sheet as "s" (its members also globals) and
// a dictionary as "d".
void runCases(std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ScriptControl sc;
        ASSERT_TRUE(sc.setLanguage(QStringLiteral("JScript")));
        sc.addObject(QStringLiteral("s"), ObjectRef(new Sheet), true);
        ASSERT_TRUE(sc.addCode(QStringLiteral("var d = new ActiveXObject('Scripting.Dictionary');")));
        bool ok = false;
        const Variant v = sc.eval(QString::fromUtf8(c.code), &ok);
        const QString got = ok ? automation::CStr(v)
                               : QStringLiteral("error %1 line %2").arg(sc.error().number).arg(sc.error().line);
        EXPECT_EQ(got.toStdString(), c.expected) << sc.error().description.toStdString();
    }
}

TEST(JScriptBridge, PropertiesAreValuesAndMethodsAreCalled)
{
    runCases({
        {"s.Ready ? 'on' : 'off'", "off"},
        {"String(!s.Ready)", "true"},
        {"s.Count || 'none'", "none"},
        {"s.Count && 'some'", "0"},
        {"String(s.Count === 0)", "true"},
        {"if (s.Count) 'yes'; else 'no'", "no"},
        {"s.Ready = true; s.Ready ? 'on' : 'off'", "on"},
        {"typeof s.Count + ' ' + typeof s.Ready", "number boolean"},
        {"Ready ? 'on' : 'off'", "off"},   // a member as a global
        {"typeof Count", "number"},
        {"Ready = true; s.Ready ? 'on' : 'off'", "on"},
        {"d.Add('k', 5); d.Count ? d.Item('k') + d('k') : 'empty'", "10"},
        {"s.Cell(1, 2) === undefined ? 'empty' : 'set'", "empty"},
        {"var m = s.Grid; typeof m", "function"},
        {"s.Grid().length", "6"},
        {"s.NoSuchMember()", "error 438 line 1"},
    });
}

// An object of a class written in VBScript, handed to JScript: its fields and its Property
// Get without arguments are values too.
TEST(JScriptBridge, VBScriptObjectsGiveValues)
{
    ScriptControl vb;
    ASSERT_TRUE(vb.addCode(QStringLiteral("Class K\n Public Flag\n Property Get Size()\n Size = 0\n End Property\n"
                                          " Function Hello()\n Hello = \"hi\"\n End Function\nEnd Class\n"
                                          "Set obj = New K\nobj.Flag = False\n")))
        << vb.error().description.toStdString() << " line " << vb.error().line;
    const Variant k = vb.eval(QStringLiteral("obj"));
    ASSERT_TRUE(k.isObject());
    ScriptControl js;
    ASSERT_TRUE(js.setLanguage(QStringLiteral("JScript")));
    js.addObject(QStringLiteral("k"), k.objectRef(), false);
    EXPECT_EQ(automation::CStr(js.eval(QStringLiteral("[k.Flag ? 1 : 0, k.Size || 'zero', k.Hello()].join()"))),
              QStringLiteral("0,zero,hi"));
}

// X(args) = v is the put of a property with arguments; code that is no such put is left as
// it stands.
TEST(JScriptBridge, AssignmentToACallIsAPut)
{
    runCases({
        {"s.Cell(1, 2) = 7; s.Cell(1, 2)", "7"},
        {"s(1, 2) = 8; s.Cell(1, 2)", "8"},
        {"s['Cell'](0, 0) = 9; s(0, 0)", "9"},
        {"s.Cell(1, 1) = 1; s.Cell(1, 1) += 2; s.Cell(1, 1)", "3"},
        {"s.Cell(0, 1) = 5; s.Cell(0, 1)++; s.Cell(0, 1)", "6"},
        {"s.Cell(2, 2) = 'x'; s.Cell(s.Count, 0) = s.Cell(2, 2) + 'y'; s.Cell(0, 0)", "xy"},
        {"Cell(2, 1) = 4; s.Cell(2, 1)", "4"},
        {"d.Item('a') = 1; d.Item('a') = d.Item('a') + 1; d('b') = 3; d.Count + ':' + d.Item('a') + d('b')", "2:23"},
        {"s.Cell(\n1,\n0) = 4;\nnoSuchName;", "error 5009 line 4"},
        {"function f() { return 1; }\ntry { f() = 2; } catch (e) { e.number & 0xFFFF }", "5003"},
        // Not puts: a parenthesised name, a statement after if (...), texts, comments, a regex.
        {"var a = 1; (a) = 2; a", "2"},
        {"var b = 0; if (true) (b) = 3; b", "3"},
        {"'s.Cell(0, 0) = 1 ' + s.Cell(0, 0)", "s.Cell(0, 0) = 1 undefined"},
        {"`${'s.Cell(0, 0) = 1'} ` + s.Cell(0, 0)", "s.Cell(0, 0) = 1 undefined"},
        {"/* s.Cell(0, 0) = 1 */ // s.Cell(0, 0) = 1\ntypeof s.Cell(0, 0)", "undefined"},
        {"/s\\.Cell\\(0, 0\\) = 1/.test('s.Cell(0, 0) = 1')", "True"},
        {"s.Cell(0, 0) = ;", "error 1002 line 1"},
        // Code run through eval is turned the same way: the usual include, eval'd puts, eval
        // in eval; a direct eval still sees the caller's variables.
        {"eval(\"d.Item('k') = 1\"); d.Item('k')", "1"},
        {"eval('function put(k, v) {\\n  d.Item(k) = v;\\n}'); put('a', 5); d('a')", "5"},
        {"eval(\"eval(\\\"d('z') = 2\\\")\"); d('z')", "2"},
        {"(function () { var here = 3; return eval('here + 1'); })()", "4"},
        {"eval(42)", "42"},
        {"eval('s.Cell(0, 0) = ;')", "error 1002 line 1"},
    });
}

TEST(JScriptBridge, TypeofSeesObjects)
{
    runCases({
        {"typeof s", "object"},
        {"typeof (s)", "object"},
        {"var o = s; typeof o", "object"},
        {"typeof d + typeof new ActiveXObject('Scripting.Dictionary')", "objectobject"},
        {"typeof undeclared + ' ' + typeof(undeclared)", "undefined undefined"},
        {"typeof typeof s", "string"},
        {"typeof s.Grid()", "object"},
        {"typeof s.Cell", "function"},
        {"typeof function () {} + ' ' + typeof Math.max + ' ' + typeof this", "function function object"},
        {"var n = 1; typeof n++ + n", "number2"},
        {"'typeof s' + typeof 's'", "typeof sstring"},
    });
}

TEST(JScriptBridge, EnumeratorAndVBArray)
{
    runCases({
        {"d.Add('a', 1); d.Add('b', 2); var k = []; for (var e = new Enumerator(d); !e.atEnd(); e.moveNext()) "
         "k.push(e.item()); k.join()",
         "a,b"},
        {"var e = new Enumerator(); String(e.atEnd()) + typeof e.item()", "trueundefined"},
        {"d.Add('a', 1); var e = new Enumerator(d); e.moveNext(); e.moveNext(); var end = e.atEnd(); e.moveFirst(); "
         "end + e.item()",
         "truea"},
        {"try { new Enumerator(s); } catch (e) { (e.number & 0xFFFF) + ' ' + e.description }",
         "451 Object not a collection"},
        {"try { Enumerator.prototype.atEnd.call({}); } catch (e) { e.number & 0xFFFF }", "5015"},
        {"var v = new VBArray(s.Grid()); [v.dimensions(), v.lbound(2), v.ubound(1), v.ubound(2), v.getItem(1, 2)].join()",
         "2,0,1,2,12"},
        {"new VBArray(s.Grid()).toArray().join()", "0,10,1,11,2,12"},
        {"s.Shape(s.Grid())", "1,2"},
        {"d.Add('x', 1); new VBArray(d.Keys()).toArray().join() + new VBArray(d.Items()).ubound()", "x0"},
        {"try { new VBArray(s.Grid()).getItem(2, 0); } catch (e) { e.number & 0xFFFF }", "9"},
        {"try { new VBArray(s.Grid()).ubound(3); } catch (e) { e.number & 0xFFFF }", "9"},
        {"try { new VBArray(1); } catch (e) { (e.number & 0xFFFF) + ' ' + e.description }", "5013 VBArray expected"},
    });
}

TEST(JScriptBridge, ErrorsCarryNumberAndDescription)
{
    runCases({
        {"try { s.Fail(); } catch (e) { [e.number & 0xFFFF, e.description, e.number, e instanceof Error].join() }",
         "76,Path not found,-2146828212,true"},
        {"try { noSuch(); } catch (e) { [e.number & 0xFFFF, e.number, e.description === e.message].join() }",
         "5009,-2146823279,true"},
        {"try { null.x; } catch (e) { (e.number & 0xFFFF) + ' ' + e.description }", "5007 Object expected"},
        {"var u; try { u.x = 1; } catch (e) { (e.number & 0xFFFF) + ' ' + e.description }", "5007 Object expected"},
        {"var n = null; try { n.f(); } catch (e) { e.number & 0xFFFF }", "5007"},
        {"var v = 1; try { v(); } catch (e) { e.number & 0xFFFF }", "5002"},
        {"var e = new Error(7, 'mine'); [e.number, e.description, e.message].join()", "7,mine,mine"},
        {"var e = new Error('text'); [e.number, e.description].join()", "0,text"},
        {"class Own extends Error {} var o = new Own('x'); String(o instanceof Own && o instanceof Error)", "true"},
        {"var e = new Error(1, 'a'); e.description = 'b'; e.number = 2; e.number + e.description", "2b"},
        // What nobody catches is the control's error, at the line it came from.
        {"var x = 1;\n\ns.Fail();", "error 76 line 3"},
        {"\nthrow new Error(1234, 'own');", "error 1234 line 2"},
        {"var x = 1;\nundeclaredName + x", "error 5009 line 2"},
        {"throw new Error('plain');", "error 5022 line 1"},
        {"try { GetObject('report.doc'); } catch (e) { (e.number & 0xFFFF) + ' ' + e.description }",
         "429 ActiveX component can't create object"},
    });
}

TEST(JScriptBridge, EngineFunctionsGetObjectAndGetYear)
{
    runCases({
        {"ScriptEngine() + ' ' + ScriptEngineMajorVersion() + '.' + ScriptEngineMinorVersion() + ' ' + "
         "typeof ScriptEngineBuildVersion()",
         "JScript 5.8 number"},
        {"var g = GetObject('', 'Scripting.Dictionary'); g.Add(1, 2); g.Count", "1"},
        {"[new Date(2024, 2, 5).getYear(), new Date(1999, 0, 1).getYear(), new Date(1900, 0, 1).getYear(), "
         "new Date(1899, 11, 31).getYear(), new Date(2000, 0, 1).getYear()].join()",
         "2024,99,0,1899,2000"},
    });
}

} // namespace
