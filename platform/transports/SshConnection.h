#pragma once

#include "platform/transports/DescriptorWatch.h"
#include "platform/transports/SshPrivateKey.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

struct ssh_session_struct;
struct ssh_channel_struct;

// An SSH 2 shell session over libssh in non-blocking mode, driven by socket notifiers on the
// UI thread: key exchange, the host-key question, logon, a pty of the given type and size,
// the shell, and then data both ways.
class SshConnection : public QObject
{
    Q_OBJECT
public:
    // Which logons to offer; the values are the network client's authentication kinds.
    enum Logon { KeyThenPassword = 0, PasswordOnly = 1, KeyOnly = 2 };

    struct Settings {
        QString user;
        QString password;
        int logon = PasswordOnly;
        std::optional<SshPrivateKey> key;
        QByteArray terminalType;
        int columns = 80;
        int rows = 25;
    };

    explicit SshConnection(QObject *parent = nullptr);
    ~SshConnection() override;

    // Takes over descriptor (a connected TCP socket); the outcome is established() or failed().
    void start(int descriptor, const QString &host, int port, const Settings &settings);
    void write(const QByteArray &data);
    void setWindowSize(int columns, int rows);
    void sendKeepAlive();
    // Held, the channel is not read and the socket not watched for reading: the server's
    // window then holds it back. Released, reading goes on where it stopped.
    void setHeld(bool held);
    // Ends the session at once; no signal follows.
    void close();
    // Hands what is still to be written to the channel and the socket (as far as they
    // take it without waiting), sends the end of input, then closes as close() does.
    void flushAndClose();

signals:
    // The server's key as SHA-256 hexadecimal pairs; the logon goes on only when a handler
    // sets *accept.
    void hostKeyReceived(const QString &fingerprint, bool *accept);
    void established();
    void failed(int code, const QString &text);
    void dataReceived(const QByteArray &data);
    // The shell ended or the server went away, after established().
    void closed();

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
    void flushWrites();
    void updateNotifiers();
    void fail(int code, const QString &text);
    void finishClosed();
    QString libraryError() const;

    ssh_session_struct *m_session = nullptr;
    ssh_channel_struct *m_channel = nullptr;
    DescriptorWatch m_watch;
    Step m_step = Step::Idle;
    Settings m_settings;
    QList<Method> m_plan;
    std::optional<Method> m_current;
    int m_kbdintRounds = 0;
    bool m_pumping = false;
    bool m_pumpAgain = false;
    bool m_held = false;
    bool m_pumpScheduled = false;
    QByteArray m_pendingWrite;
    QByteArray m_buffer;
};
