// Rates of the script engine's hot path (convert, compute, compare Variants) against
// QVariant doing the same work in the same run. Prints one "bench:" line per figure.
#include "bench/BenchRuns.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/Operators.h"

#include <QVariant>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace automation;

namespace {

volatile double sink = 0;

// Operations per second of f, which performs `batch` operations per call: the median of
// seven spans of 60 ms each, so that a span in which another program took the processor
// moves it little.
double rate(const std::function<void()> &f, int batch)
{
    using Clock = std::chrono::steady_clock;
    f(); // warm up
    std::vector<double> rates;
    for (int span = 0; span < 7; ++span) {
        long calls = 0;
        const auto start = Clock::now();
        auto now = start;
        while (now - start < std::chrono::milliseconds(60)) {
            f();
            ++calls;
            now = Clock::now();
        }
        rates.push_back(double(calls) * batch / std::chrono::duration<double>(now - start).count());
    }
    return bench::median(rates);
}

void report(const char *name, double ours, double peer, double target)
{
    std::printf("bench: %s ours=%.0f peer=%.0f unit=ops/s ratio=%.2f target=%.2f\n", name, ours, peer, ours / peer,
                target);
}

constexpr int Batch = 1000;

} // namespace

int main()
{
    // Numbers: a + b * 2, compared with a limit.
    const double arithOurs = rate(
        [] {
            Variant a(std::int32_t(1)), b(2.5), limit(1e9);
            for (int i = 0; i < Batch; ++i) {
                a = add(a, multiply(b, Variant(std::int16_t(2))));
                if (compare(a, limit) == CompareResult::Greater)
                    a = Variant(std::int32_t(0));
            }
            sink = CDbl(a);
        },
        Batch);
    const double arithPeer = rate(
        [] {
            QVariant a(1), b(2.5), limit(1e9);
            for (int i = 0; i < Batch; ++i) {
                a = QVariant(a.toDouble() + b.toDouble() * QVariant(2).toDouble());
                if (QVariant::compare(a, limit) == QPartialOrdering::Greater)
                    a = QVariant(0);
            }
            sink = a.toDouble();
        },
        Batch);
    report("automation.arithmetic", arithOurs, arithPeer, 1.0);

    // Text to number and number to text.
    const QString texts[] = {QStringLiteral("12345"), QStringLiteral("-2.5"), QStringLiteral("  7 "),
                             QStringLiteral("1.5E3")};
    const double convOurs = rate(
        [&] {
            double total = 0;
            for (int i = 0; i < Batch; ++i) {
                const Variant v(texts[i & 3]);
                total += CDbl(v);
                total += CStr(Variant(total)).size();
            }
            sink = total;
        },
        Batch);
    const double convPeer = rate(
        [&] {
            double total = 0;
            for (int i = 0; i < Batch; ++i) {
                const QVariant v(texts[i & 3].trimmed());
                total += v.toDouble();
                total += QVariant(total).toString().size();
            }
            sink = total;
        },
        Batch);
    report("automation.conversion", convOurs, convPeer, 1.0);

    // Copying and comparing strings.
    const Variant left(QStringLiteral("The quick brown fox")), right(QStringLiteral("The quick brown fog"));
    const QVariant qleft(left.stringValue()), qright(right.stringValue());
    const double cmpOurs = rate(
        [&] {
            int n = 0;
            for (int i = 0; i < Batch; ++i) {
                const Variant a = left;
                n += int(compare(a, right));
            }
            sink = n;
        },
        Batch);
    const double cmpPeer = rate(
        [&] {
            int n = 0;
            for (int i = 0; i < Batch; ++i) {
                const QVariant a = qleft;
                n += QVariant::compare(a, qright) == QPartialOrdering::Greater ? 1 : 0;
            }
            sink = n;
        },
        Batch);
    report("automation.string_compare", cmpOurs, cmpPeer, 1.0);
    return 0;
}
