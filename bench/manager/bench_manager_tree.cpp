// Builds the session tree over 10,000 session files in 100 groups of a temporary folder
// (offscreen, warm cache): the first build of LoadPreferences and a RefreshSessionManager,
// each to the end of its walk, against `find DIR -name '*.ztf' | wc -l` on the same folder.
//
//   bench_manager_tree [--files N]    (default 10,000, spread over 100 groups)

#include "bench/BenchRuns.h"
#include "manager/frmManager.h"
#include "preferences/clsProgramPreferences.h"
#include "model/modSessionFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kGroups = 100;
constexpr double kTarget = 0.1;
constexpr int kRounds = 5;

double walk(frmManager &m, bool first)
{
    QSignalSpy spy(&m, &frmManager::populated);
    QElapsedTimer t;
    t.start();
    if (first)
        m.LoadPreferences();
    else
        m.RefreshSessionManager();
    spy.wait(600000);
    return t.nsecsElapsed() / 1e9;
}

double findFiles(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("find \"$1\" -name '*.ztf' | wc -l"), QStringLiteral("sh"), dir});
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

void line(const char *name, double ours, double peer)
{
    std::printf("bench: %s ours=%.4f peer=%.4f unit=s ratio=%.3f target=%.1f\n", name, ours, peer, peer / ours,
                kTarget);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int files = 10000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::atoi(argv[i + 1]);

    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/Sessions");
    for (int g = 0; g < kGroups; ++g)
        QDir().mkpath(dir + QStringLiteral("/Group%1").arg(g, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < files; ++i) {
        clsSession s;
        s.sSessionFile = dir + QStringLiteral("/Group%1/Session%2.ztf").arg(i % kGroups, 3, 10, QLatin1Char('0')).arg(i);
        s.ConnectionMethod = qint16(i % 15);
        s.sHost = QStringLiteral("host%1").arg(i);
        WriteSessionFile(s);
    }
    objPreferences.SessionDirectory = dir;

    findFiles(dir); // warm the cache
    // Rounds of a new manager's load and refresh and of find in turn; each figure the median.
    std::vector<double> load, refresh, peer;
    for (int round = 0; round < kRounds; ++round) {
        frmManager m;
        load.push_back(walk(m, true));
        refresh.push_back(walk(m, false));
        peer.push_back(findFiles(dir));
    }
    line("manager.tree", bench::median(refresh), bench::median(peer));
    line("manager.tree.load", bench::median(load), bench::median(peer));
    return 0;
}
