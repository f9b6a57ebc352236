// bench: vbscript.loop / vbscript.strings / vbscript.calls / vbscript.members — our
// interpreter against python3 running the same algorithms, the median of a few alternating
// rounds, processor times in seconds. Each runs long enough on both sides (a second or
// more) that a busy machine moves its ratio little from run to run.
#include "bench/BenchRuns.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchClass.h"
#include "platform/script/ScriptEngine.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <ctime>

namespace {

const char *const vbCode = R"(
Function NumericLoop(n)
  Dim i, s
  s = 0
  For i = 1 To n
    s = s + i Mod 7
  Next
  NumericLoop = s
End Function

Function BuildString(n)
  Dim src, s, i
  src = "abcdefghijklmnopqrstuvwxyz"
  s = ""
  For i = 1 To n
    s = s & Mid(src, (i Mod 26) + 1, 1)
  Next
  BuildString = Len(s)
End Function

Function AddOne(x)
  AddOne = x + 1
End Function

Function ManyCalls(n)
  Dim i, y
  y = 0
  For i = 1 To n
    y = AddOne(y)
  Next
  ManyCalls = y
End Function

Function Members(n)
  Dim i
  Host.Member178 = 0
  For i = 1 To n
    Host.Member178 = Host.Member178 + 1
    Host.Member120 = Host.Member60
    Host.Member1 = Not Host.Member1
  Next
  Members = Host.Member178
End Function
)";

const char *const pyCode = R"(
import sys, time
def numeric_loop(n):
    s = 0
    for i in range(1, n + 1):
        s = s + i % 7
    return s
def build_string(n):
    src = "abcdefghijklmnopqrstuvwxyz"
    s = ""
    for i in range(1, n + 1):
        k = i % 26
        s = s + src[k:k + 1]
    return len(s)
def add_one(x):
    return x + 1
def many_calls(n):
    y = 0
    for i in range(1, n + 1):
        y = add_one(y)
    return y
class Host:
    def __init__(self):
        for k in range(1, 179):
            setattr(self, "Member%d" % k, 0)
        self.Member1 = False
        self.Member60 = "text"
def members(n, h):
    setattr(h, "Member178", 0)
    for i in range(1, n + 1):
        setattr(h, "Member178", getattr(h, "Member178") + 1)
        setattr(h, "Member120", getattr(h, "Member60"))
        setattr(h, "Member1", not getattr(h, "Member1"))
    return getattr(h, "Member178")
which, n = int(sys.argv[1]), int(sys.argv[2])
run = (numeric_loop, build_string, many_calls, members)[which]
a = (n, Host()) if which == 3 else (n,)
t = time.process_time()
r = run(*a)
print(time.process_time() - t, r)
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
constexpr std::int32_t LoopCount = 70000000;
constexpr std::int32_t StringCount = 20000000;
constexpr std::int32_t CallCount = 50000000;
constexpr std::int32_t MemberCount = 7000000;

// The processor time each side spends on the work (this thread's; python3's process's), in
// seconds: what other programs on a busy machine take of the processor meanwhile does not
// count, so the ratio holds from run to run.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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
    // The work of each, the same on both sides: about a second or more of it on each.
    const std::int32_t counts[] = {LoopCount, StringCount, CallCount, MemberCount};
    std::vector<double> ours[Benches], peer[Benches];
    // Each round runs each bench on our side, then at once on python3's, so that the two meet
    // the same load; the median of each side over the rounds.
    for (int round = 0; round < Runs; ++round) {
        for (int k = 0; k < Benches; ++k) {
            const double start = threadSeconds();
            bool ok = false;
            const automation::Variant v =
                engine.run(QString::fromLatin1(procs[k]), {automation::Variant(counts[k])}, &ok);
            ours[k].push_back(threadSeconds() - start);
            if (!ok) {
                std::fprintf(stderr, "%s failed: %s\n", procs[k], qPrintable(engine.error().description));
                return 1;
            }
            QProcess py;
            py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(pyCode),
                                                 QString::number(k), QString::number(counts[k])});
            if (!py.waitForFinished(300000) || py.exitCode() != 0) {
                std::fprintf(stderr, "python3 did not run: %s\n", qPrintable(py.errorString()));
                return 1;
            }
            const QStringList parts = QString::fromLatin1(py.readAllStandardOutput()).trimmed().split(u' ');
            peer[k].push_back(parts.value(0).toDouble());
            if (parts.value(1) != automation::CStr(v))
                std::fprintf(stderr, "results differ for %s: ours %s, python %s\n", names[k],
                             qPrintable(automation::CStr(v)), qPrintable(parts.value(1)));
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
