#pragma once

#include "platform/transports/SshPrivateKey.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace sshmodule {
class Session;
}

// An SSH 2 shell session over libssh in non-blocking mode, driven by socket notifiers on the
// UI thread: key exchange, the host-key question, logon, a pty of the given type and size,
// the shell, and then data both ways. The session itself runs in the SSH module, loaded by
// the first start(); when it cannot be loaded, the start fails with the reason.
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
        // Seconds the server has for its greeting and the key exchange; the time spent on
        // the host-key question does not count.
        int answerTimeout = 30;
    };

    explicit SshConnection(QObject *parent = nullptr);
    ~SshConnection() override;

    // Takes over descriptor (a connected TCP socket); the outcome is established() or failed().
    void start(int descriptor, const QString &host, int port, const Settings &settings);
    void write(const QByteArray &data);
    // Hands what is still to be written to the channel and the socket, waiting while the
    // socket is full, until the deadline at the latest; nothing is read meanwhile and no
    // signal comes from inside. What the server's window does not take yet waits for it.
    void flush(QDeadlineTimer deadline);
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
    // pseudoTerminal: the server gave the shell its pseudo-terminal (one that refuses it
    // still runs the shell).
    void established(bool pseudoTerminal);
    void failed(int code, const QString &text);
    void dataReceived(const QByteArray &data);
    // The shell ended or the server went away, after established().
    void closed();

private:
    class Relay;

    sshmodule::Session *m_session = nullptr; // made by the module, a child of this object
    std::unique_ptr<Relay> m_relay;
    // Counts starts and closes: a failure queued by a start is dropped once either follows.
    quint64 m_generation = 0;
};
