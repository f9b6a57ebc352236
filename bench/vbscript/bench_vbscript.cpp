// bench: vbscript.loop / vbscript.strings / vbscript.calls / vbscript.members — our
// interpreter against python3 running the same algorithms, the median of a few alternating
// rounds, times in seconds.
#include "bench/BenchRuns.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchClass.h"
#include "platform/script/ScriptEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

const char *const vbCode = R"(
Function NumericLoop()
  Dim i, s
  s = 0
  For i = 1 To 10000000
    s = s + i Mod 7
  Next
  NumericLoop = s
End Function

Function BuildString()
  Dim src, s, i
  src = "abcdefghijklmnopqrstuvwxyz"
  s = ""
  For i = 1 To 1048576
    s = s & Mid(src, (i Mod 26) + 1, 1)
  Next
  BuildString = Len(s)
End Function

Function AddOne(x)
  AddOne = x + 1
End Function

Function ManyCalls()
  Dim i, y
  y = 0
  For i = 1 To 1000000
    y = AddOne(y)
  Next
  ManyCalls = y
End Function

Function Members()
  Dim i
  Host.Member178 = 0
  For i = 1 To 1000000
    Host.Member178 = Host.Member178 + 1
    Host.Member120 = Host.Member60
    Host.Member1 = Not Host.Member1
  Next
  Members = Host.Member178
End Function
)";

const char *const pyCode = R"(
import time
def numeric_loop():
    s = 0
    for i in range(1, 10000001):
        s = s + i % 7
    return s
def build_string():
    src = "abcdefghijklmnopqrstuvwxyz"
    s = ""
    for i in range(1, 1048577):
        k = i % 26
        s = s + src[k:k + 1]
    return len(s)
def add_one(x):
    return x + 1
def many_calls():
    y = 0
    for i in range(1, 1000001):
        y = add_one(y)
    return y
class Host:
    def __init__(self):
        for k in range(1, 179):
            setattr(self, "Member%d" % k, 0)
        self.Member1 = False
        self.Member60 = "text"
def members(h):
    setattr(h, "Member178", 0)
    for i in range(1, 1000001):
        setattr(h, "Member178", getattr(h, "Member178") + 1)
        setattr(h, "Member120", getattr(h, "Member60"))
        setattr(h, "Member1", not getattr(h, "Member1"))
    return getattr(h, "Member178")
for f, a in ((numeric_loop, ()), (build_string, ()), (many_calls, ()), (members, (Host(),))):
    t = time.perf_counter()
    r = f(*a)
    print(time.perf_counter() - t, r)
)";

// A host object with as many members as a session's script object: properties Member1 ..
// Member178, found by name like any object's.
class Host : public automation::DispatchClass<Host>
{
public:
    static constexpr int Count = 178;
    Host()
    {
        for (auto &v : values) v = automation::Variant(std::int16_t(0));
        values[0] = automation::Variant(false);
        values[59] = automation::Variant(QStringLiteral("text"));
    }
    static const automation::MemberTable<Host> &memberTable()
    {
        static const automation::MemberTable<Host> table = [] {
            automation::MemberTable<Host> t(QStringLiteral("Host"));
            for (int k = 0; k < Count; ++k) {
                t.property(
                    QStringLiteral("Member%1").arg(k + 1),
                    [k](Host &h, automation::Arguments) { return h.values[k]; },
                    [k](Host &h, automation::Arguments a) {
                        h.values[k] = a.back();
                        return automation::Variant();
                    });
            }
            return t;
        }();
        return table;
    }
    automation::Variant values[Count];
};

constexpr int Runs = 7;

} // namespace

int main(int argc, char **argv)
{
    // Ours runs in this process and python3 in one of its own: both on one processor, so that
    // they meet the same one (on a virtual machine one processor can run half as fast as
    // another for minutes).
    bench::stayOnOneProcessor();
    QCoreApplication app(argc, argv);
    script::ScriptEngine engine;
    // The host object reaches scripts as the program gives them its objects: by name.
    engine.addObject(QStringLiteral("Host"), automation::ObjectRef(new Host));
    if (!engine.addCode(QString::fromLatin1(vbCode))) {
        std::fprintf(stderr, "compile error %d: %s\n", engine.error().number,
                     qPrintable(engine.error().description));
        return 1;
    }
    constexpr int Benches = 4;
    const char *names[] = {"loop", "strings", "calls", "members"};
    const char *procs[] = {"NumericLoop", "BuildString", "ManyCalls", "Members"};
    std::vector<double> ours[Benches], peer[Benches];
    QString ourResults[Benches];
    // Rounds alternate between us and python3, so both meet the same load; the median of each.
    for (int round = 0; round < Runs; ++round) {
        for (int k = 0; k < Benches; ++k) {
            QElapsedTimer t;
            t.start();
            bool ok = false;
            const automation::Variant v = engine.run(QString::fromLatin1(procs[k]), {}, &ok);
            const double secs = t.nsecsElapsed() / 1e9;
            if (!ok) {
                std::fprintf(stderr, "%s failed: %s\n", procs[k], qPrintable(engine.error().description));
                return 1;
            }
            ourResults[k] = automation::CStr(v);
            ours[k].push_back(secs);
        }
        QProcess py;
        py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(pyCode)});
        if (!py.waitForFinished(300000) || py.exitCode() != 0) {
            std::fprintf(stderr, "python3 did not run: %s\n", qPrintable(py.errorString()));
            return 1;
        }
        const QStringList lines = QString::fromLatin1(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (int k = 0; k < Benches && k < lines.size(); ++k) {
            const QStringList parts = lines[k].split(u' ');
            peer[k].push_back(parts.value(0).toDouble());
            if (parts.value(1) != ourResults[k])
                std::fprintf(stderr, "results differ for %s: ours %s, python %s\n", names[k],
                             qPrintable(ourResults[k]), qPrintable(parts.value(1)));
        }
    }
    // String building is held above python3 by a margin, not on the line.
    const double targets[] = {1, 1.2, 1, 1};
    for (int k = 0; k < Benches; ++k) {
        const double o = bench::median(ours[k]), p = bench::median(peer[k]);
        std::printf("bench: vbscript.%s ours=%.3f peer=%.3f unit=s ratio=%.2f target=%g\n", names[k], o, p,
                    o > 0 ? p / o : 0.0, targets[k]);
    }
    return 0;
}
