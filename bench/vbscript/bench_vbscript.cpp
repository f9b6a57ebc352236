// bench: vbscript.loop / vbscript.strings / vbscript.calls — our interpreter against
// python3 running the same algorithms, best of a few alternating rounds, times in seconds.
#include "platform/automation/Conversions.h"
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
for f in (numeric_loop, build_string, many_calls):
    t = time.perf_counter()
    r = f()
    print(time.perf_counter() - t, r)
)";

constexpr int Runs = 5;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    script::ScriptEngine engine;
    if (!engine.addCode(QString::fromLatin1(vbCode))) {
        std::fprintf(stderr, "compile error %d: %s\n", engine.error().number,
                     qPrintable(engine.error().description));
        return 1;
    }
    const char *names[] = {"loop", "strings", "calls"};
    const char *procs[] = {"NumericLoop", "BuildString", "ManyCalls"};
    double ours[3] = {1e100, 1e100, 1e100};
    double peer[3] = {1e100, 1e100, 1e100};
    QString ourResults[3];
    // Rounds alternate between us and python3, so both meet the same load; best of each.
    for (int round = 0; round < Runs; ++round) {
        for (int k = 0; k < 3; ++k) {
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
            ours[k] = std::min(ours[k], secs);
        }
        QProcess py;
        py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(pyCode)});
        if (!py.waitForFinished(300000) || py.exitCode() != 0) {
            std::fprintf(stderr, "python3 did not run: %s\n", qPrintable(py.errorString()));
            return 1;
        }
        const QStringList lines = QString::fromLatin1(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (int k = 0; k < 3 && k < lines.size(); ++k) {
            const QStringList parts = lines[k].split(u' ');
            peer[k] = std::min(peer[k], parts.value(0).toDouble());
            if (parts.value(1) != ourResults[k])
                std::fprintf(stderr, "results differ for %s: ours %s, python %s\n", names[k],
                             qPrintable(ourResults[k]), qPrintable(parts.value(1)));
        }
    }
    for (int k = 0; k < 3; ++k)
        std::printf("bench: vbscript.%s ours=%.3f peer=%.3f unit=s ratio=%.2f target=1\n", names[k], ours[k], peer[k],
                    ours[k] > 0 ? peer[k] / ours[k] : 0.0);
    return 0;
}
