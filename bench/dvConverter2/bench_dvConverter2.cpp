// Converts 64 MiB of random bytes to hexadecimal (grouped), decimal and binary, and times
// xxd / od on the same file in the same run: each figure the median of five runs.
#include "bench/BenchRuns.h"
#include "dvConverter2/ByteEngines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/mman.h>
#include <sys/resource.h>

using namespace dvConverter2;

namespace {

double runPeer(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

long peakKiB()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
long statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Starts a new peak: the resident high-water mark drops to what is resident now.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype size = qsizetype(qEnvironmentVariableIntValue("BENCH_MIB") > 0
                                         ? qEnvironmentVariableIntValue("BENCH_MIB")
                                         : 64) << 20;
    QTemporaryDir dir;
    const QString path = dir.path() + "/random.bin";
    {
        QByteArray data(size, Qt::Uninitialized);
        QRandomGenerator64 rng(12345);
        rng.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != size)
            return 1;
    }

    struct Job {
        const char *name;
        ByteEngineOptions options;
        QString peer;
        QStringList peerArgs;
        double target;
    };
    ByteEngineOptions hex;
    hex.code = cmAscii2Hex;
    hex.groupBytes = 2;
    hex.delimiter = " ";
    ByteEngineOptions dec;
    dec.code = cmAscii2Dec;
    dec.delimiter = " ";
    ByteEngineOptions bin;
    bin.code = cmAscii2Bin;
    bin.delimiter = " ";
    const Job jobs[] = {
        {"dvConverter2.hex", hex, "xxd", {"-p", path}, 10},
        {"dvConverter2.dec", dec, "od", {"-An", "-tu1", "-v", path}, 1},
        {"dvConverter2.bin", bin, "xxd", {"-b", path}, 1},
    };

    // Memory: what a conversion adds to the resident set at its peak (the mapped input, the
    // result and whatever the conversion holds besides), against its input + output. The
    // program and its libraries, resident before the conversion starts, are on neither side.
    // The first reading of the status raises the resident peak by some 140 KiB that is gone
    // again when the run ends, with no conversion at all: it is done once before the runs so
    // that no job counts it. Likewise the converter's code is brought in by one small
    // conversion of each kind first: its pages belong to the program, not to a conversion.
    statusKiB("VmRSS");
    for (const Job &job : jobs)
        ConvertBytes(job.options, QByteArray(4096, 'x'));
    long worstExtraKiB = 0;
    qsizetype worstNeedKiB = 0;
    long residentBeforeKiB = 0;
    for (const Job &job : jobs) {
        qsizetype outSize = 0;
        long extraKiB = 0;
        // One conversion of the file: its time, from the file's opening to the result.
        const auto convertFile = [&](qsizetype *outBytes) {
            QElapsedTimer clock;
            clock.start();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return 1e100;
            // The file is mapped whole, as a reader of a large capture would.
            void *mapped = ::mmap(nullptr, size_t(f.size()), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                                  f.handle(), 0);
            if (mapped == MAP_FAILED)
                return 1e100;
            const QByteArray in = QByteArray::fromRawData(static_cast<const char *>(mapped), f.size());
            const QByteArray out = ConvertBytes(job.options, in);
            const double seconds = clock.nsecsElapsed() / 1e9;
            ::munmap(mapped, size_t(f.size()));
            *outBytes = out.size();
            return seconds;
        };
        // Runs of ours and of the peer in turn; the medians. Each of ours is timed as the
        // second of two conversions in a row, as the peer's run finds the file and its own
        // code where its last run left them. On a virtual machine memory the system took
        // back from a process a second or two earlier may have been handed back to the host,
        // and its first touch then costs the host's page faults: the same 160 MB took 10 ms
        // right after it was freed and ~200 ms three seconds later, so a single conversion's
        // time says more about when the last one ended than about the conversion.
        const auto [ours, peer] = bench::alternating(5, [&] {
            qsizetype warm = 0;
            convertFile(&warm);
            resetPeak();
            const long before = statusKiB("VmRSS");
            residentBeforeKiB = std::max(residentBeforeKiB, before);
            const double seconds = convertFile(&outSize);
            extraKiB = std::max(extraKiB, statusKiB("VmHWM") - before);
            return seconds;
        }, [&] { return runPeer(job.peer, job.peerArgs); });
        std::printf("bench: %s ours=%.3f peer=%.3f unit=s ratio=%.2f target=%g\n", job.name,
                    ours, peer, peer > 0 ? peer / ours : 0.0, job.target);
        // The job that holds the most beyond its input + output is the one shown.
        const qsizetype needKiB = (size + outSize) / 1024;
        if (worstExtraKiB == 0 || double(needKiB) / double(extraKiB) < double(worstNeedKiB) / double(worstExtraKiB)) {
            worstNeedKiB = needKiB;
            worstExtraKiB = extraKiB;
        }
    }
    std::printf("dvConverter2.memory: peak of the whole run %ld KiB, resident before a conversion %ld KiB\n",
                peakKiB(), residentBeforeKiB);
    std::printf("bench: dvConverter2.memory ours=%ld peer=%lld unit=KiB ratio=%.3f target=1\n",
                worstExtraKiB, static_cast<long long>(worstNeedKiB),
                double(worstNeedKiB) / double(worstExtraKiB));
    return 0;
}
