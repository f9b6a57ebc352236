// bench: session.send, seconds for a 1 MiB paste from the command box to a loopback sink,
// against socat sending the same resulting bytes to the same kind of sink. Each run is timed
// until the sink has counted every byte; what it received is compared with the paste after.
// Each figure is the median of its rounds.
#include "bench/BenchRuns.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBar.h"
#include "platform/transports/NetworkClient.h"
#include "documents/DocumentServices.h"
#include "foundation/ProcessMemory.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/SessionConnection.h"
#include "model/clsSession.h"
#include "session/core/SessionWindowServices.h"
#include "session/window/frmSession.h"
#include "shell/MainBarDesign.h"
#include "tools/library/VariableNames.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryFile>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The pasted line comes to 16384 × 62 characters plus 16383 two-character delimiters, 1,048,574 in
// all. On the wire it is shorter: [PORT] becomes 12 and each command gains CR LF, so 16384 × 60
// bytes plus the one prefix and the one suffix make 983,042.
constexpr int kCommands = 16384;
constexpr int kRounds = 7;

// A loopback listener on a thread of its own that counts what its clients send, so that
// counting costs the sender's event loop nothing.
class Sink
{
public:
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then reads
    // back. When a step fails, port stays 0 and no reader thread is started.
    Sink()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        reader = std::thread([this] {
            // One client is accepted per Sink, so each round needs a new one.
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                return;
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                // Zero means the client has closed, a negative value a read error; both end the
                // count.
                if (n <= 0)
                    break;
                received.append(buffer, size_t(n));
                bytes += n;
            }
            ::close(client);
            // Set only after a client was accepted and its stream ended. If accept fails, it stays
            // false and waitForEnd runs to its deadline.
            ended = true;
        });
    }
    // Shutting the listener down wakes a reader still blocked in accept, so that the join can
    // return. A reader that already has a client leaves only when that client closes.
    ~Sink()
    {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        if (reader.joinable())
            reader.join();
    }
    // Turns this thread's event loop while it polls, because the window and QProcess need their
    // events handled here. The result comes from the count, not the deadline, so bytes that arrive
    // at the last moment still count.
    bool waitFor(qint64 count, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (bytes < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return bytes >= count;
    }
    // Waits until the client has closed; then received holds all it sent.
    bool waitForEnd(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!ended && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!ended)
            return false;
        // The join makes received readable from this thread without a lock. It also leaves reader
        // unjoinable, so the destructor skips its own join, and a second successful wait on the
        // same Sink is not possible.
        reader.join();
        return true;
    }
    int listener = -1;
    quint16 port = 0;
    std::atomic<qint64> bytes{0};
    std::atomic<bool> ended{false};
    std::string received; // the reader's until ended
    std::thread reader;
};

// The number is padded to five digits, so command 7 holds "unit 00007". The filled pattern has 64
// characters, and the last argument of leftJustified cuts it to 62, ending in "uplink-cor".
QString command(int i)
{
    // 62 characters with the variable name in it.
    QString c = QStringLiteral("set interfaces ge-0/0/[PORT] unit %1 description uplink-core-").arg(i % 100000, 5, 10,
                                                                                                    QLatin1Char('0'));
    return c.leftJustified(62, QLatin1Char('x'), true);
}

} // namespace

int main(int argc, char **argv)
{
    // The process takes memory as the program does (app/main.cpp).
    foundation::prepareMemoryForBulkData();
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The main window's bar, which the connection's menus follow.
    QMainWindow mainWindow;
    CommandBar mainBar(&mainWindow);
    buildBar(mainBar, MainBarDesign());
    documentServices().mainMenu.install(&mainBar);

    const QString value = QStringLiteral("12");
    objPreferences.VariableManagerEnabled = true;
    sessionWindowServices().VariableManagerGetVariableCount = [] { return 1; };
    // One variable, replaced as the variable manager replaces each of its variables.
    const QString name = QStringLiteral("PORT");
    // Holds name and value by reference; both live until main returns, longer than any window that
    // calls it.
    sessionWindowServices().VariableManagerProcessString = [&](QString &text) {
        return variableNames::replaceFirstToken(text, name, value);
    };

    QStringList commands;
    QByteArray expected;
    // The prefix opens the line and the suffix ends it; each command ends with CR LF.
    for (int i = 0; i < kCommands; ++i) {
        commands << command(i);
        // Builds the expected bytes independently of the session. The first command becomes "<set
        // interfaces ge-0/0/12 unit 00000 description uplink-cor" and CR LF, 61 bytes.
        QString sent = command(i).replace(QStringLiteral("[PORT]"), value);
        if (i == 0)
            sent.prepend(QLatin1Char('<'));
        if (i == kCommands - 1)
            sent.append(QLatin1Char('>'));
        expected += (sent + QStringLiteral("\r\n")).toLatin1();
    }
    const QString line = commands.join(QStringLiteral("||"));

    std::vector<double> ours;
    for (int round = 0; round < kRounds; ++round) {
        // Declared before the window, so the window is destroyed first and the sink's reader is
        // joined after it.
        Sink sink;
        frmSession window;
        SessionRef s = SessionRef::create();
        s->ConnectionMethod = 8;
        s->sHost = QStringLiteral("127.0.0.1");
        s->lPort = sink.port;
        s->bMultiCommandEnabled = true;
        s->sCommandDelimiter = QStringLiteral("||");
        s->bVariableReplacementEnabled = true;
        s->CommandPrefix = QStringLiteral("<");
        s->CommandSuffix = QStringLiteral(">");
        s->bLocalEcho = false;
        window.objSession = s;
        window.CommandPrefixAndSuffixEnabled(true);
        window.stateForWrite().TerminatingCharacter = QStringLiteral("\r\n");
        const int state = window.CONNECTION_STATE(1);
        QDeadlineTimer up(5000);
        // The connection completes through the event loop, so the paste waits until the client
        // reports Connected, for five seconds at most.
        while (window.connection().networkClient().state() != NetworkClient::Connected && !up.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (state != 1 || window.connection().networkClient().state() != NetworkClient::Connected) {
            std::fprintf(stderr, "session.send: the session did not connect (%d)\n", state);
            return 1;
        }
        window.cbCMD()->setEditText(line);
        // A Qt line edit has a maximum length, 32767 by default, far below this paste. A shortened
        // text would make the timing meaningless, so the round stops here.
        if (window.cbCMD()->currentText() != line) {
            std::fprintf(stderr, "session.send: the command box holds %lld characters\n",
                         qint64(window.cbCMD()->currentText().size()));
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        window.SendCommandData(false, false);
        if (!sink.waitFor(expected.size(), 120000)) {
            std::fprintf(stderr, "session.send: only %lld of %lld bytes arrived\n", qint64(sink.bytes),
                         qint64(expected.size()));
            return 1;
        }
        // Taken before the disconnect and the comparison, so neither is in the figure.
        ours.push_back(clock.nsecsElapsed() / 1e9);
        // Closing our end gives the sink its end of stream, which waitForEnd needs.
        window.CONNECTION_STATE(0);
        if (!sink.waitForEnd(10000) || sink.received != expected.toStdString()) {
            std::fprintf(stderr, "session.send: the sink received other bytes than the paste's\n");
            return 1;
        }
    }

    QTemporaryFile file;
    // The flush matters because socat reads the file by name, not through this object's buffer.
    if (!file.open() || file.write(expected) != expected.size() || !file.flush())
        return 1;
    std::vector<double> peer;
    for (int round = 0; round < kRounds; ++round) {
        Sink sink;
        QProcess socat;
        socat.setStandardInputFile(file.fileName());
        QElapsedTimer clock;
        // Started before the process, so the peer's time includes launching socat but not its
        // exit.
        clock.start();
        socat.start(QStringLiteral("socat"),
                    {QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:%1").arg(sink.port)});
        if (!sink.waitFor(expected.size(), 120000)) {
            std::fprintf(stderr, "session.send: socat delivered %lld bytes\n", qint64(sink.bytes));
            return 1;
        }
        peer.push_back(clock.nsecsElapsed() / 1e9);
        socat.waitForFinished(5000);
        if (!sink.waitForEnd(10000) || sink.received != expected.toStdString()) {
            std::fprintf(stderr, "session.send: socat delivered other bytes than the paste's\n");
            return 1;
        }
    }
    const double o = bench::median(ours), p = bench::median(peer);
    // The ratio is peer time over ours, so higher is better for the session: 0.04 s against
    // socat's 0.02 s gives 0.5, just the target.
    std::printf("bench: session.send ours=%.4f peer=%.4f unit=s ratio=%.3f target=0.5\n", o, p, p / o);
    return 0;
}
