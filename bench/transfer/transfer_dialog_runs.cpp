// Runs of the real send-file and receive-file dialogs of a serial session window, each way
// and for each protocol, against lrzsz and gkermit at the far end of a pty pair. The far end
// ends as a device does: a pause before its last bytes, then silence with the line open.
// The same tools run over a pty pair without the program for comparison. For each protocol
// and direction it prints the seconds of our runs (from the start button to the end of the
// run) and of the tools alone (min/median/max), and how long after its peer each of our runs
// ended. A measurement made by hand, not one of the benchmark lines:
//   transfer_dialog_runs [runs] [KiB] [pause ms] [keep ms] [protocol...]
// (defaults: 5 runs of 1024 KiB, a pause of 1200 ms, the line kept open 10000 ms).
#include "bench/transfer/BenchWait.h"
#include "documents/DocumentServices.h"
#include "model/clsSession.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBar.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/datapath/frmReceiveFile.h"
#include "session/datapath/frmSendFile.h"
#include "session/window/frmSession.h"
#include "shell/MainBarDesign.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/TransferPeer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

constexpr int kPort = 46;

// The commands name fixed files, data.bin for the source and got.bin for an XMODEM receiver.
// Runner creates, deletes and compares files by these names, so a changed name must change in both
// places.
struct Protocol {
    const char *name; // as the dialogs' list names it
    const char *farSend;
    const char *farReceive; // nullptr: no tool receives it
    const char *ourSend;    // the tool the program runs for it (for the tools-alone runs)
    const char *ourReceive;
    // Each ending belongs to what the far tool does, not to what the program does: a run in which
    // the program receives uses sendEnding, and one in which it sends uses receiveEnding.
    peers::Ending sendEnding;
    peers::Ending receiveEnding;
};

namespace lastWords = peers::lastWords;
// Runner tests for the prefix XMODEM in a name to know where the received file lands. The null
// commands of YMODEM-G make main skip its send direction and leave its tools-alone column at "-".
const Protocol kProtocols[] = {
    {"XMODEM", "sx -b data.bin", "rx -b got.bin", "sx -b data.bin", "rx -b got.bin", lastWords::xmodemSender,
     lastWords::xmodemReceiver},
    {"XMODEM/CRC", "sx -b data.bin", "rx -b -c got.bin", "sx -b data.bin", "rx -b -c got.bin",
     lastWords::xmodemSender, lastWords::xmodemReceiver},
    {"XMODEM 1K", "sx -b -k data.bin", "rx -b -c got.bin", "sx -b -k data.bin", "rx -b -c got.bin",
     lastWords::xmodemSender, lastWords::xmodemReceiver},
    {"YMODEM", "sb -b -k data.bin", "rb -b", "sb -b -k data.bin", "rb -b", lastWords::ymodemSender,
     lastWords::ymodemReceiver},
    {"YMODEM-G", "sb -b -k data.bin", nullptr, nullptr, nullptr, lastWords::ymodemSender, {}},
    {"ZMODEM", "sz -b data.bin", "rz -b", "sz -b data.bin", "rz -b", lastWords::zmodemSender,
     lastWords::zmodemReceiver},
    {"KERMIT", "gkermit -X -i -s data.bin", "gkermit -X -i -r", "gkermit -X -i -s data.bin", "gkermit -X -i -r",
     lastWords::kermitSender, lastWords::kermitReceiver},
};

// A file that cannot be opened yields a marker text instead of an empty array, so it cannot pass
// for a transfer of zero bytes when compared with the data.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Opens the tty only for the flush and closes it again before the far tool is started on the same
// line. A tty that does not open is passed over silently.
void flushLine(const QString &tty)
{
    const int fd = peers::openRawTty(tty);
    if (fd >= 0) {
        peers::flushTty(fd);
        ::close(fd);
    }
}

struct Figures {
    // Only successful runs add to the lists; a failed one raises failures alone, so the lists can
    // be shorter than the number of runs.
    QList<double> seconds;
    QList<double> lags; // ours after the far end, s
    int failures = 0;
};

// Takes its own copy because sorting reorders it. The median is the element at size / 2, the upper
// middle for an even count: of four values it is the third smallest.
QString spread(QList<double> v)
{
    if (v.isEmpty())
        return QStringLiteral("-");
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1/%2/%3").arg(v.first(), 0, 'f', 2).arg(v[v.size() / 2], 0, 'f', 2).arg(v.last(), 0, 'f', 2);
}

// Drives one session window over one lasting pty pair for every dialog run, and adds the results
// to the caller's Figures. It holds references, so window, pair and prompts must outlive it, and
// the folders in, far and near must already exist under root.
class Runner
{
public:
    Runner(frmSession &window, const QString &root, peers::SocatPtyPair &pair, ui::ScriptedPrompts &prompts,
           int pauseMs, int keepMs)
        : m_window(window), m_root(root), m_pair(pair), m_prompts(prompts), m_pauseMs(pauseMs), m_keepMs(keepMs)
    {
    }

    // One run through a dialog; false (with the reason on stderr) when it failed.
    bool dialogRun(const Protocol &p, bool sending, const QByteArray &data, Figures &f)
    {
        const QString in = m_root + "/in", far = m_root + "/far";
        // All runs send the same bytes, so a file left by an earlier run would pass the final
        // comparison even if nothing had arrived.
        for (const char *name : {"/data.bin", "/got.bin"}) {
            QFile::remove(in + name);
            QFile::remove(far + name);
        }
        writeAll((sending ? in : far) + "/data.bin", data);
        const QString marks = m_root + "/far.marks";
        peers::PeerProcess peer;
        bool ok = false;
        double seconds = 0, lag = 0;
        // A failed start is only reported here. The run goes on, and finish decides whether it
        // counts as failed.
        const auto startFar = [&] {
            flushLine(m_pair.endB());
            QString error;
            if (!peers::startToolEndingLikeADevice(peer, m_pair.endB(), far, sending ? p.farReceive : p.farSend,
                                                   sending ? p.receiveEnding : p.sendEnding, marks,
                                                   m_root + "/far.log", &error, m_pauseMs, m_keepMs))
                std::fprintf(stderr, "cannot start the far end: %s\n", qPrintable(error));
        };
        // Waits for both ends, judges the run and closes the dialog. endedAt is a reference
        // because the transferEvent handler sets it while waitFor serves the event loop.
        const auto finish = [&](ProtocolTransferDialog &d, QElapsedTimer &clock, qint64 &endedAt) {
            peers::FarEnd end;
            const bool both = waitFor([&] {
                end = peers::readFarEnd(marks);
                return endedAt >= 0 && end.endedAt >= 0;
            }, 600000);
            const QStringList boxes = [&] {
                QStringList out;
                for (const auto &s : m_prompts.shown())
                    out << s.text;
                return out;
            }();
            // XMODEM carries no file name, so the far rx writes the name on its command line,
            // got.bin. The other far receivers get no name and are expected to write data.bin. On
            // the program's side the dialog's file field names data.bin for every protocol.
            const QString got = sending ? (QString(p.name).startsWith("XMODEM") ? far + "/got.bin" : far + "/data.bin")
                                        : in + "/data.bin";
            // Matching bytes are not enough: both ends must have ended, the close button must be
            // enabled, and exactly one box may have appeared, with the expected opening words. If
            // a pause was asked for, the far end must have made at least one, or the run did not
            // test the intended ending.
            ok = both && d.cmdClose->isEnabled() && boxes.size() == 1
                 && boxes[0].startsWith(QStringLiteral("The following")) && readAll(got) == data
                 && (end.pauses > 0 || m_pauseMs == 0);
            seconds = endedAt / 1000.0;
            // Adding the clock's reference to endedAt puts our end on the same time scale as the
            // far end's. With a reference of 5000, endedAt 9000 and a far end at 13800, the lag is
            // (14000 - 13800) / 1000 = 0.2 s. A negative lag means our side ended first.
            lag = (clock.msecsSinceReference() + endedAt - end.endedAt) / 1000.0;
            if (!ok)
                std::fprintf(stderr, "%s %s failed: ended %d, far ended %d, pauses %d, boxes: %s\n", p.name,
                             sending ? "send" : "receive", int(endedAt >= 0), int(end.endedAt >= 0), end.pauses,
                             qPrintable(boxes.join(" / ")));
            d.cmdClose->click();
        };
        // Times d's run from the click that starts it to its end, then waits for both ends.
        const auto timeRun = [&](ProtocolTransferDialog &d, const std::function<void()> &start) {
            QElapsedTimer clock;
            qint64 endedAt = -1;
            QObject::connect(d.COM, &transports::SerialControl::transferEvent, &d, [&](int code, int) {
                // Only the first of these events sets the time; after it endedAt is no longer
                // negative and later ones are ignored.
                if ((code == 10 || code == 2) && endedAt < 0)
                    endedAt = clock.elapsed();
            });
            // The protocol is chosen before the clock starts, so the choice is not timed. The
            // table's name must match an entry of the list.
            d.cboProtocol->setCurrentText(p.name);
            clock.start();
            start();
            finish(d, clock, endedAt);
        };
        // finish expects exactly one box, so those of the previous run have to go first.
        m_prompts.clear();
        if (sending) {
            // The far receiver is started before the dialog opens, so its start-up is not in our
            // seconds.
            startFar();
            drive<frmSendFile>(&frmSession::sendFile, [&](frmSendFile &d) {
                timeRun(d, [&] {
                    d.txtFile->setText(in + "/data.bin");
                    d.cmdSend->click();
                });
            });
        } else {
            drive<frmReceiveFile>(&frmSession::receiveFile, [&](frmReceiveFile &d) {
                timeRun(d, [&] {
                    d.txtFolder->setText(in);
                    d.txtFile->setText(in + "/data.bin");
                    d.cmdReceive->click();
                    // The far sender starts only after the click, when the program has been told
                    // to receive. Its start-up therefore counts in our seconds, unlike in the send
                    // direction.
                    startFar();
                });
            });
        }
        // The far end may still be holding the line open for its keep time; stopping it ends that
        // wait before the next run uses the line.
        peer.stop();
        if (ok) {
            f.seconds << seconds;
            f.lags << lag;
        } else {
            ++f.failures;
        }
        return ok;
    }

    // The same tools over a pty pair of their own, the program's tool at the near end.
    bool toolsAlone(const Protocol &p, bool sending, const QByteArray &data, Figures &f)
    {
        const char *nearCommand = sending ? p.ourSend : p.ourReceive;
        // Without a tool there is nothing to compare: neither a time nor a failure is recorded.
        if (!nearCommand)
            return false;
        // A separate pair is needed because the session window keeps its port on m_pair open
        // throughout.
        peers::SocatPtyPair pair;
        QString error;
        if (!pair.start(&error))
            return false;
        const QString near = m_root + "/near", far = m_root + "/far";
        for (const QString &dir : {near, far})
            for (const char *name : {"/data.bin", "/got.bin"})
                QFile::remove(dir + name);
        writeAll((sending ? near : far) + "/data.bin", data);
        peers::PeerProcess nearPeer, farPeer;
        QElapsedTimer clock;
        // Started before both tools, so the start-up of each is part of the figure.
        clock.start();
        const QString nearMarks = m_root + "/near.marks", farMarks = m_root + "/far.marks";
        // The near tool gets an empty ending and no pause or keep time; only the far end behaves
        // like a device, as in the dialog runs.
        const bool started
            = peers::startToolEndingLikeADevice(nearPeer, pair.endA(), near, nearCommand, {}, nearMarks,
                                                m_root + "/near.log", &error, 0, 0)
              && peers::startToolEndingLikeADevice(farPeer, pair.endB(), far, sending ? p.farReceive : p.farSend,
                                                   sending ? p.receiveEnding : p.sendEnding, farMarks,
                                                   m_root + "/far.log", &error, m_pauseMs, m_keepMs);
        peers::FarEnd nearEnd;
        const bool ended = started && waitFor([&] {
            nearEnd = peers::readFarEnd(nearMarks);
            return nearEnd.endedAt >= 0;
        }, 600000);
        // Unlike in a dialog run, the near receiver is a tool too, so for XMODEM it also writes
        // got.bin.
        const QString got = sending ? (QString(p.name).startsWith("XMODEM") ? far + "/got.bin" : far + "/data.bin")
                                    : (QString(p.name).startsWith("XMODEM") ? near + "/got.bin" : near + "/data.bin");
        const bool ok = ended && nearEnd.status == 0 && readAll(got) == data;
        // The time ends with the near tool, so the far end's keep time is not counted.
        if (ok)
            f.seconds << (nearEnd.endedAt - clock.msecsSinceReference()) / 1000.0;
        else
            ++f.failures;
        farPeer.stop();
        nearPeer.stop();
        return ok;
    }

private:
    // Queues the steps before calling open, because the timer can fire only once an event loop
    // runs inside that call. The lambda refers to steps by reference, so it must run before drive
    // returns. If no dialog of type D is found, the steps are skipped and dialogRun counts a
    // failure.
    template<class D>
    void drive(void (frmSession::*open)(), const std::function<void(D &)> &steps)
    {
        QTimer::singleShot(0, &m_window, [&] {
            if (D *d = m_window.findChild<D *>())
                steps(*d);
        });
        (m_window.*open)();
    }

    frmSession &m_window;
    QString m_root;
    peers::SocatPtyPair &m_pair;
    ui::ScriptedPrompts &m_prompts;
    int m_pauseMs;
    int m_keepMs;
};

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? args[1].toInt() : 5;
    const int kib = args.size() > 2 ? args[2].toInt() : 1024;
    const int pauseMs = args.size() > 3 ? args[3].toInt() : 1200;
    const int keepMs = args.size() > 4 ? args[4].toInt() : 10000;
    // Protocol names start at the fifth argument, so all four numbers must precede them: "3 256 0
    // 2000 ZMODEM" makes three runs of 256 KiB without a pause, for ZMODEM only. An empty list
    // means every protocol.
    const QStringList only = args.mid(5);

    QMainWindow mainWindow;
    CommandBar mainBar(&mainWindow);
    buildBar(mainBar, MainBarDesign());
    documentServices().mainMenu.install(&mainBar);
    ui::ScriptedPrompts prompts;

    QTemporaryDir dir;
    for (const char *sub : {"/in", "/far", "/near"})
        QDir().mkpath(dir.path() + sub);
    peers::SocatPtyPair pair;
    QString error;
    if (!pair.start(&error)) {
        std::fprintf(stderr, "no pty pair: %s\n", qPrintable(error));
        return 1;
    }
    // Must precede CONNECTION_STATE(1): the session knows only the port number, and this maps it
    // to the pty. The far tools use the other end of the pair.
    transports::SerialPortMap::setMappings({{kPort, pair.endA()}});
    objPreferences.FileTransferDirectory = dir.path() + "/in/";

    frmSession window;
    SessionRef s = SessionRef::create();
    s->ConnectionMethod = 1;
    s->ComPort = kPort;
    s->ComBaud = 115200;
    s->ComParity = 0;
    s->ComDataBits = 8;
    s->ComStopBits = 1;
    window.objSession = s;
    if (window.CONNECTION_STATE(1) != 1) {
        std::fprintf(stderr, "the session did not open its port\n");
        return 1;
    }

    // A whole number of KiB fills XMODEM's 128-byte and 1024-byte blocks exactly, so no padding is
    // added and the received file can be compared byte for byte. It also divides by 4, so the
    // random words cover the whole buffer.
    QByteArray data(kib * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes at every start of the program.
    QRandomGenerator gen(11);
    gen.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    Runner runner(window, dir.path(), pair, prompts, pauseMs, keepMs);
    std::printf("%-11s %-8s %-20s %-20s %-20s %s\n", "protocol", "way", "ours s min/med/max",
                "tools alone s", "lag after peer s", "failed");
    int failed = 0;
    for (const Protocol &p : kProtocols) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(p.name)))
            continue;
        for (bool sending : {false, true}) {
            if (sending && !p.farReceive)
                continue;
            Figures ours, alone;
            // Dialog and tool runs take turns, so a slow spell of the machine tends to touch both
            // columns.
            for (int i = 0; i < runs; ++i) {
                runner.dialogRun(p, sending, data, ours);
                runner.toolsAlone(p, sending, data, alone);
            }
            // Only dialog failures count towards the exit status; those of the tools alone show
            // merely as missing times.
            failed += ours.failures;
            std::printf("%-11s %-8s %-20s %-20s %-20s %d/%d\n", p.name, sending ? "send" : "receive",
                        qPrintable(spread(ours.seconds)), qPrintable(spread(alone.seconds)),
                        qPrintable(spread(ours.lags)), ours.failures, runs);
            // A row can take minutes, and redirected output is buffered, so each is pushed out
            // when ready.
            std::fflush(stdout);
        }
    }
    window.CONNECTION_STATE(0);
    return failed == 0 ? 0 : 1;
}
