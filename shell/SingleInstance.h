#pragma once

#include <QObject>
#include <QQueue>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One running program per user and configuration folder, and the hand-off of a second
// start's command line to it.
//
// Every start tries the lock file zelmor-<h>.lock in the user's runtime folder, <h> being the
// first 16 hex digits of the SHA-256 of the canonical configuration folder (so instances with
// their own configuration folder stay apart). The process that holds it listens on the local
// socket zelmor-<h>.sock beside it until it ends, and queues every message it accepts, in
// arrival order, for the main window to take. "Another instance is running" means the lock
// is held by a live process. The lock is the system's own lock on the open file (flock), so
// it ends with its holder however that ends: a file left by a dead one is simply taken.
// The file itself stays; removing it could let two processes lock two different files.
//
// A hand-off is one connection carrying one frame: a 4-byte big-endian length, then UTF-8
// text, "activate" and, when there is a command line, a line feed and the command line. The
// holder answers one byte once the message is queued. A frame above 64 KiB or not UTF-8 is
// dropped and its connection closed without an answer; a connection that has not sent its
// frame within the connection time-out is closed.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxFrameBytes = 64 * 1024;

    enum HandOffResult { HandedOff, NotTaken, TooLong };

    // configFolder and runtimeFolder empty: the program's configuration folder and the user's
    // runtime folder.
    explicit SingleInstance(const QString &configFolder = QString(),
                            const QString &runtimeFolder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // The previous-instance test. The first call tries the lock; a process that holds it
    // answers false every time after. True only while another live process holds the lock.
    bool anotherInstanceRunning();
    bool holdsLock() const { return m_holding; }

    // Sends "activate" and the command line (trimmed of blanks; a relative name of an existing
    // file becomes its absolute path) to the instance holding the lock, and waits for its
    // answer within the hand-off time-out. TooLong: the frame would exceed maxFrameBytes.
    HandOffResult handOff(const QString &commandLine);

    // The text sent for a command line: "activate", then a line feed and the command when
    // there is one.
    static QString frameText(const QString &commandLine);

    // Queued hand-offs, oldest first; each is taken once. A message is the command line it
    // carried, empty for an activation only.
    bool hasMessage() const { return !m_messages.isEmpty(); }
    std::optional<QString> takeMessage();

    QString lockFilePath() const { return m_base + QStringLiteral(".lock"); }
    QString serverPath() const { return m_base + QStringLiteral(".sock"); }

    // Bounds in milliseconds; 5 s each unless a test sets them.
    void setConnectionTimeout(int ms) { m_connectionTimeoutMs = ms; }
    void setHandOffTimeout(int ms) { m_handOffTimeoutMs = ms; }

signals:
    void messageQueued();

private:
    void listen();
    void acceptConnections();
    void readFrame(QLocalSocket *socket);

    QString m_base;
    int m_lockFd = -1; // the open lock file, locked while m_holding
    QLocalServer *m_server = nullptr;
    bool m_holding = false;
    QQueue<QString> m_messages;
    int m_connectionTimeoutMs = 5000;
    int m_handOffTimeoutMs = 5000;
};

// The program's instance, made by start-up on first use and kept until the application
// object goes.
SingleInstance &ProgramInstance();
// Drops it (tests); the next use makes a new one for the folders then in force.
void ResetProgramInstance();
