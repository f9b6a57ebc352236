#pragma once

#include "platform/transports/DescriptorWatch.h"
#include "platform/transports/SshModule.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <optional>

class QTimer;
struct ssh_session_struct;
struct ssh_channel_struct;

// The SSH 2 shell session behind SshConnection: libssh in non-blocking mode, driven by
// socket notifiers on the owner's thread. What it has to say goes to its events.
class SshSession : public QObject, public sshmodule::Session
{
public:
    SshSession(sshmodule::SessionEvents *events, QObject *parent);
    ~SshSession() override;

    void start(int descriptor, const QString &host, int port, const SshConnection::Settings &settings) override;
    void write(const QByteArray &data) override;
    void flush(QDeadlineTimer deadline) override;
    void setWindowSize(int columns, int rows) override;
    void sendKeepAlive() override;
    void setHeld(bool held) override;
    void close() override;
    void flushAndClose() override;

private:
    enum class Step { Idle, KeyExchange, AuthNone, Auth, OpenChannel, RequestPty, RequestShell, Open };
    enum class Method { PublicKey, Password, KeyboardInteractive };

    void pump();
    void schedulePump();
    void planLogon();
    void nextLogon();
    int tryLogon();
    void openShell();
    void readChannel();
    // What waits goes to the channel as far as the server's window takes it; false when
    // the channel failed.
    bool writeToChannel();
    void flushWrites();
    void updateNotifiers();
    void fail(int code, const QString &text);
    void finishClosed();
    QString libraryError() const;

    sshmodule::SessionEvents *m_events;
    ssh_session_struct *m_session = nullptr;
    ssh_channel_struct *m_channel = nullptr;
    DescriptorWatch m_watch;
    // Runs from the start until the key exchange is done: a server that never answers ends
    // the connect.
    QTimer *m_answerTimer;
    Step m_step = Step::Idle;
    SshConnection::Settings m_settings;
    QList<Method> m_plan;
    std::optional<Method> m_current;
    int m_kbdintRounds = 0;
    bool m_pumping = false;
    bool m_pumpAgain = false;
    bool m_noticesWait = false; // a nested pump turned the notices off until the outer one ends
    bool m_held = false;
    bool m_pseudoTerminal = false;
    bool m_pumpScheduled = false;
    QByteArray m_pendingWrite;
    QByteArray m_buffer;
};
