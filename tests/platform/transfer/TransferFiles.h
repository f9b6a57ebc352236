#pragma once

#include "tests/peers/PeerProcess.h"
#include "tests/peers/TransferPeer.h"

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <unistd.h>

// Files and waits of the file-transfer tests.
namespace transfer_tests {

// A protocol against its tool at the far end of a line.
struct ToolCase {
    const char *name;
    int protocol;
    int size;
    const char *farSend;    // %1: the file
    const char *farReceive; // %1: the file (for protocols without names)
    peers::Ending sendEnding = {};    // how farSend ends its work
    peers::Ending receiveEnding = {}; // how farReceive ends its work
};

inline void PrintTo(const ToolCase &k, std::ostream *os)
{
    *os << k.name;
}

// Bytes that look random, the same for the same size.
inline QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(quint32(size) * 2654435761u);
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.generate() & 0xff);
    return b;
}

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file of size zero bytes that takes no room on disk.
inline void writeSparseFile(const QString &path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits in a real event loop: the line, the child processes and the timers are served as
// soon as they have something (QTest::qWaitFor sleeps between turns, which makes every
// round trip of a block protocol tens of milliseconds long).
inline bool waitUntil(const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QTimer limit;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(5);
    limit.setSingleShot(true);
    limit.start(ms);
    loop.exec();
    return done();
}

using peers::startToolAtFarEnd;

// A device on a pty of its own (line, a link made by socat) that sends file (a name in
// folder) with sz as soon as it starts and drops the line when sz ends. Its last word ("OO",
// which ends the exchange) is lost on the way, as a sender's own flush at its exit can lose
// it, so the line goes while the receiver still waits for it.
inline bool startDeviceDroppingTheLine(peers::PeerProcess &device, const QString &folder, const QString &file,
                                       const QString &line, QString *error)
{
    QFile filter(folder + "/lose-last-word.pl");
    if (!filter.open(QIODevice::WriteOnly)
        || filter.write("while (sysread(STDIN, $b, 65536)) { syswrite(STDOUT, $b) unless $b eq 'OO'; }\n") < 0)
        return false;
    filter.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    const bool ok = device.start("socat", {"-t", "0", QStringLiteral("PTY,raw,echo=0,link=%1").arg(line),
                                           QStringLiteral("SYSTEM:sz -b %1 | perl lose-last-word.pl").arg(file)},
                                 folder + "/device.log", error);
    QDir::setCurrent(previous);
    return ok && device.waitForFiles({line}, 5000, error);
}

// The children of a process (this one unless told) that run program and have not ended.
inline QList<int> childrenRunning(const QString &program, int parent = 0)
{
    QList<int> out;
    const QString self = QString::number(parent > 0 ? parent : ::getpid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (pid.toInt() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ..."; comm may hold blanks, so read from its closing bracket.
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> rest = text.mid(close + 2).split(' ');
        const QByteArray comm = text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1);
        if (rest.size() > 1 && rest[0] != "Z" && rest[1] == self.toLatin1() && comm == program.toLatin1())
            out.append(pid.toInt());
    }
    return out;
}

} // namespace transfer_tests
