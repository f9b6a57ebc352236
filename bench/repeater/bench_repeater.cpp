// Received blocks that each hold the trigger, fed to the repeater in data mode one after the
// other (each once the previous block's cycle has ended): triggers per second.
//
//   bench: repeater.trigger - our repeater window against the floor: the least a repeater
//                             triggered by received data does for a trigger on the same event
//                             loop (the block, joined to the end of the one before, searched for
//                             the trigger ignoring case; the command handed to the session; the
//                             next block taken on a later turn of the loop). No program does this
//                             job as a peer. Our cycle lets waiting events in between its steps
//                             (after the command, before and after the variables step), so it
//                             takes four turns of the loop where the floor takes one.
//
// Rounds alternate between ours and the floor, so that both meet the same load; each figure
// is the median of its rounds'.
//
//   bench_repeater [blocks per round]    (default 20000)
#include "bench/BenchRuns.h"
#include "tools/library/ToolSessionLinks.h"
#include "tools/repeater/RepeaterEngine.h"
#include "tools/repeater/frmCommandRepeater.h"

#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 9;
// A round that has not ended by then has stopped triggering.
constexpr int kRoundLimitMs = 120000;

class NullSessions : public ToolSessionLinks
{
public:
    qint32 activeTerminalSession() const override { return 1; }
    qint32 documentCount() const override { return 1; }
    qint32 currentDocID() const override { return 1; }
    bool ActiveSessionSendData(const QString &text) override
    {
        sent += text.size();
        return true;
    }
    bool AllSessionSendData(const QString &text) override { return ActiveSessionSendData(text); }
    qint64 sent = 0;
};

// Turns the event loop until done() is called; false when the round limit passed first.
bool runLoop(const std::function<void(QEventLoop &)> &start)
{
    QEventLoop loop;
    bool ended = true;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        ended = false;
        loop.quit();
    });
    limit.start(kRoundLimitMs);
    start(loop);
    loop.exec();
    return ended;
}

// Triggers per second of our repeater, for blocks blocks (-1 when it stopped triggering).
double oursRound(frmCommandRepeater &w, const QString &block, int blocks)
{
    int fed = 0;
    QMetaObject::Connection next;
    QElapsedTimer clock;
    const bool ended = runLoop([&](QEventLoop &loop) {
        next = QObject::connect(&w.engine(), &RepeaterEngine::cycleEnded, &loop, [&] {
            if (w.engine().cycleRunning())
                return;
            if (++fed >= blocks) {
                loop.quit();
                return;
            }
            w.ReceiveData(block);
        });
        clock.start();
        w.ReceiveData(block);
    });
    QObject::disconnect(next);
    return ended ? blocks / (clock.nsecsElapsed() / 1e9) : -1;
}

// Triggers per second of the floor, for blocks blocks.
double floorRound(NullSessions &sessions, const QString &block, int blocks)
{
    const QString trigger = QStringLiteral("router# ");
    const QString command = QStringLiteral("show counter 1");
    QString tail;
    int fed = 0;
    QElapsedTimer clock;
    std::function<void()> receive;
    const bool ended = runLoop([&](QEventLoop &loop) {
        receive = [&] {
            const QString text = tail + block;
            const qsizetype at = text.indexOf(trigger, 0, Qt::CaseInsensitive);
            tail = text.right(trigger.size() - 1);
            if (at < 0)
                return;
            sessions.ActiveSessionSendData(command);
            QTimer::singleShot(0, &loop, [&] {
                if (++fed >= blocks)
                    loop.quit();
                else
                    receive();
            });
        };
        clock.start();
        receive();
    });
    return ended ? blocks / (clock.nsecsElapsed() / 1e9) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;

    NullSessions sessions;
    frmCommandRepeater w(sessions);
    FlexGrid &commands = w.grid(0);
    commands.setRows(2);
    commands.setText(1, 1, QStringLiteral("-1"));
    commands.setText(1, 2, QStringLiteral("show counter [n]"));
    FlexGrid &variables = w.grid(1);
    variables.setRows(2);
    const char *cells[] = {"-1", "n", "1", "+", "1"};
    for (int c = 0; c < 5; ++c)
        variables.setText(1, c + 1, QString::fromLatin1(cells[c]));
    w.setContinuous(true);
    w.setSendEntireList(false);
    w.setSendCommandOn(1);
    w.setDataSendOn(QStringLiteral("\"'router',35,32\"")); // "router# "

    // 4 KiB of printable text ending in the prompt.
    QString block;
    for (int i = 0; block.size() < 4096 - 8; ++i)
        block += QChar(u' ' + char16_t(i % 95));
    block += QStringLiteral("ROUTER# ");

    // Its first cycle runs at once; the rounds start once it has ended.
    runLoop([&](QEventLoop &loop) {
        QObject::connect(&w.engine(), &RepeaterEngine::cycleEnded, &loop, &QEventLoop::quit);
        w.StartRepeater(0);
    });

    std::vector<double> ours, floor;
    bool failed = false;
    for (int round = 0; round < kRounds && !failed; ++round) {
        const double rate = oursRound(w, block, blocks);
        failed = rate < 0;
        ours.push_back(rate);
        floor.push_back(floorRound(sessions, block, blocks));
    }
    if (failed) {
        std::printf("bench_repeater: the repeater stopped triggering\n");
        return 1;
    }
    const double o = bench::median(ours);
    const double f = bench::median(floor);
    std::printf("bench: repeater.trigger ours=%.0f peer=%.0f unit=ops/s ratio=%.3f target=0.2\n", o, f, o / f);
    return 0;
}
