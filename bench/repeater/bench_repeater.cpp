// Received blocks that each hold the trigger, fed to the repeater in data mode one after the
// other (each once the previous block's cycle has ended): triggers per second. There is no
// peer program for this figure.
#include "tools/library/ToolSessionLinks.h"
#include "tools/repeater/RepeaterEngine.h"
#include "tools/repeater/frmCommandRepeater.h"

#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

namespace {

class NullSessions : public ToolSessionLinks
{
public:
    qint32 activeTerminalSession() const override { return 1; }
    qint32 documentCount() const override { return 1; }
    qint32 currentDocID() const override { return 1; }
    bool ActiveSessionSendData(const QString &) override { return true; }
    bool AllSessionSendData(const QString &) override { return true; }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int blocks = argc > 1 ? std::atoi(argv[1]) : 100000;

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

    QEventLoop loop;
    int fed = 0;
    QObject::connect(&w.engine(), &RepeaterEngine::cycleEnded, &loop, [&] {
        if (w.engine().cycleRunning())
            return;
        if (++fed >= blocks) {
            loop.quit();
            return;
        }
        w.ReceiveData(block);
    });
    w.StartRepeater(0); // its first cycle runs at once
    QElapsedTimer clock;
    clock.start();
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("bench: repeater.trigger ours=%.0f peer=none unit=ops/s ratio=none target=none\n",
                blocks / seconds);
    return fed >= blocks ? 0 : 1;
}
