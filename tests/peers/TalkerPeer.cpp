/*
 * Prepares the talker's folder, builds its command line and reads its progress back. prepare()
 * comes first, then addBody() for the body a Speech names; command() or arguments() can then be
 * handed to whatever launches the script. The script and the test share the marks file, which
 * resetMarks() creates or empties.
 */
#include "tests/peers/TalkerPeer.h"

#include <QFile>

namespace peers {

namespace {

constexpr auto kEveryoneReads = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions, QString *error)
{
    QFile f(path);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()
        || !f.setPermissions(permissions)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace

bool TalkerPeer::prepare(QString *error)
{
    if (!m_dir.isValid()) {
        if (error)
            *error = QStringLiteral("no folder under /tmp for the talker");
        return false;
    }
    QFile script(QStringLiteral(ZELMOR_PEERS_DIR "/talker.pl"));
    if (!script.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(script.fileName());
        return false;
    }
    // QTemporaryDir makes the folder for its owner alone; other accounts need the execute bit to
    // reach the files in it.
    QFile::setPermissions(m_dir.path(), kEveryoneReads | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    resetMarks();
    return writeFile(path(QStringLiteral("talker.pl")), script.readAll(), kEveryoneReads, error);
}

bool TalkerPeer::addBody(const QString &name, const QByteArray &bytes, QString *error)
{
    return writeFile(path(name), bytes, kEveryoneReads, error);
}

QStringList TalkerPeer::arguments(const Speech &speech, quint16 udpPort, int datagramSize, int gapUs) const
{
    QStringList args = {path(QStringLiteral("talker.pl")),
                        QStringLiteral("--marks"), path(QStringLiteral("marks")),
                        QStringLiteral("--file"), path(speech.body),
                        QStringLiteral("--pause"), QString::number(speech.pauseMs),
                        QStringLiteral("--keep"), QString::number(speech.keepMs)};
    if (speech.rate > 0)
        args << QStringLiteral("--rate") << QString::number(speech.rate);
    // Hex keeps blanks, line ends and shell characters out of the command line: "OK\n" travels as
    // 4f4b0a.
    if (!speech.head.isEmpty())
        args << QStringLiteral("--head") << QString::fromLatin1(speech.head.toHex());
    if (!speech.tail.isEmpty())
        args << QStringLiteral("--tail") << QString::fromLatin1(speech.tail.toHex());
    if (udpPort != 0)
        args << QStringLiteral("--udp") << QStringLiteral("127.0.0.1:%1").arg(udpPort) << QStringLiteral("--datagram")
             << QString::number(datagramSize) << QStringLiteral("--gap") << QString::number(gapUs);
    return args;
}

QString TalkerPeer::command(const Speech &speech) const
{
    // Nothing is quoted, so the body's name must hold no blank or shell character.
    return QStringLiteral("perl ") + arguments(speech).join(QLatin1Char(' '));
}

bool TalkerPeer::addLauncher(const QString &name, const QString &command, QString *error)
{
    // exec replaces the shell, so the process the server started becomes the command itself and
    // gets its signals directly.
    return writeFile(path(name), "#!/bin/sh\nexec " + command.toLocal8Bit() + "\n",
                     kEveryoneReads | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther, error);
}

// The file has to exist before the talker runs: another account may write to it but cannot create
// files in the folder.
void TalkerPeer::resetMarks()
{
    QFile marks(path(QStringLiteral("marks")));
    if (marks.open(QIODevice::WriteOnly | QIODevice::Truncate))
        marks.setPermissions(kEveryoneReads | QFile::WriteGroup | QFile::WriteOther);
}

QStringList TalkerPeer::marks() const
{
    QFile marks(path(QStringLiteral("marks")));
    if (!marks.open(QIODevice::ReadOnly))
        return {};
    // Empty pieces are dropped, so the newline at the end yields no extra mark.
    return QString::fromLatin1(marks.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace peers
