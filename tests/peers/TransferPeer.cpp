/*
 * Builds the command lines that put a transfer tool behind socat on a pty, optionally inside a
 * Perl wrapper that controls its timing. Both wrapped starts end in the plain start, which
 * launches socat in the transfer folder. The ending wrapper is given a marks file, which is read
 * back afterwards to learn how the tool ended.
 */
#include "tests/peers/TransferPeer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace peers {

bool startToolAtFarEnd(PeerProcess &far, const QString &tty, const QString &folder, const QString &command,
                       const QString &logPath, QString *error)
{
    const QString previous = QDir::currentPath();
    // The child takes its working directory from this process. The change affects the whole
    // process, so it is undone straight after the start, whether that succeeded or not.
    QDir::setCurrent(folder);
    const bool ok = far.start("socat", {QStringLiteral("FILE:%1,raw,echo=0").arg(tty), QStringLiteral("EXEC:%1").arg(command)},
                              logPath, error);
    QDir::setCurrent(previous);
    return ok;
}

bool startToolEndingLikeADevice(PeerProcess &far, const QString &tty, const QString &folder, const QString &command,
                                const Ending &ending, const QString &marks, const QString &logPath, QString *error,
                                int pauseMs, int keepMs)
{
    // Marks from an earlier run would otherwise be read as this one's.
    QFile::remove(marks);
    // The patterns go in hex: socat's address syntax and the split into arguments leave
    // them alone then.
    QString wrapper = QStringLiteral("perl %1/last-word.pl --marks %2 --pause %3 --keep %4")
                          .arg(QStringLiteral(ZELMOR_PEERS_DIR), marks)
                          .arg(pauseMs)
                          .arg(keepMs);
    // As an example, "^OO$" is passed as 5e4f4f24. A null pattern leaves its option out.
    if (ending.before)
        wrapper += QStringLiteral(" --before ") + QString::fromLatin1(QByteArray(ending.before).toHex());
    if (ending.after)
        wrapper += QStringLiteral(" --after ") + QString::fromLatin1(QByteArray(ending.after).toHex());
    if (ending.lost)
        wrapper += QStringLiteral(" --lose");
    return startToolAtFarEnd(far, tty, folder, wrapper + QStringLiteral(" -- ") + command, logPath, error);
}

bool startToolHeldUntilCancel(PeerProcess &far, const QString &tty, const QString &folder, const QString &command,
                              const QString &logPath, QString *error, qint64 passBytes)
{
    // The hex is of the pattern's text, backslashes included, not of the bytes it matches.
    static const QByteArray cancel = QByteArrayLiteral("\\x18\\x18|\\x01..E").toHex();
    const QString wrapper = QStringLiteral("perl %1/held-sender.pl --pass %2 --release %3 -- ")
                                .arg(QStringLiteral(ZELMOR_PEERS_DIR))
                                .arg(passBytes)
                                .arg(QString::fromLatin1(cancel));
    return startToolAtFarEnd(far, tty, folder, wrapper + command, logPath, error);
}

// A file that cannot be opened gives the defaults, so endedAt stays -1. A line "end 81234 0" sets
// endedAt to 81234 and status to 0; pause and loss lines are counted.
FarEnd readFarEnd(const QString &marks)
{
    FarEnd end;
    QFile f(marks);
    if (!f.open(QIODevice::ReadOnly))
        return end;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "paused") {
            ++end.pauses;
        } else if (words.value(0) == "lost") {
            ++end.lost;
        } else if (words.value(0) == "end" && words.size() == 3) {
            end.endedAt = words[1].toLongLong();
            end.status = words[2].toInt();
        }
    }
    return end;
}

} // namespace peers
