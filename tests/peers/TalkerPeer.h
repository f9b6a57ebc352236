#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace peers {

// A far end that keeps talking whether anyone answers or not (talker.pl): a head, a body
// as fast as the line takes it, a pause, a last line, then silence. The script and its
// bodies lie in a folder under /tmp that every account can read, since the talker may run
// as a test account (rexec, rsh, an SSH forced command); its marks say how far it got.
class TalkerPeer
{
public:
    struct Speech {
        QByteArray head;
        QString body; // the name of a body given to addBody()
        QByteArray tail;
        int pauseMs = 1000; // between the body and the tail
        int keepMs = 30000; // silent, after the tail
        int rate = 0;       // bytes a second of the body; 0: as fast as the far end takes them
    };

    // Makes the folder and puts the script in it; false with the reason.
    bool prepare(QString *error);
    // A body the talker may send.
    bool addBody(const QString &name, const QByteArray &bytes, QString *error);
    // The talker's command line, speaking on its standard output: perl and its arguments,
    // none of which holds a blank, so that any shell or splitter passes them whole.
    QString command(const Speech &speech) const;
    // Its arguments to perl; with udpPort, the talker sends datagrams of datagramSize bytes
    // to that port of 127.0.0.1, gapUs microseconds apart.
    QStringList arguments(const Speech &speech, quint16 udpPort = 0, int datagramSize = 1000, int gapUs = 0) const;
    // A program at name (in the folder) that runs command: for a server that takes the path
    // of the program it starts.
    bool addLauncher(const QString &name, const QString &command, QString *error);
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Forgets the marks of the last speech (any account may write them).
    void resetMarks();
    QStringList marks() const;
    bool marked(const QString &step) const { return marks().contains(step); }

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/zelmor-talker-XXXXXX")};
};

} // namespace peers
