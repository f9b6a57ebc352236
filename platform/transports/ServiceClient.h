#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class PacedReader;

class QTcpSocket;
class QTimer;

namespace transports {

// Client of the remote-execution and simple TCP services: rexec, rsh, rlogin, and plain
// connections to echo, daytime, chargen or any other stream service. Every byte the server
// sends is kept for read(), the status byte that rexec and rsh send first included; the
// status byte that rlogin's server sends first is taken here and never read.
//
// A connection ends in one of three ways: the server closes it (no error), something fails
// (errorOccurred with a code of SocketErrorCode, then the state goes to Closed), or close()
// or abort() is called.
class ServiceClient : public QObject
{
    Q_OBJECT

public:
    enum State { Closed = 0, Connecting = 1, Connected = 2 };
    Q_ENUM(State)

    static constexpr int DefaultConnectTimeout = 30000;

    explicit ServiceClient(QObject *parent = nullptr);
    ~ServiceClient() override;

    // How long a connect may take before it fails with 10060, in milliseconds; 0 leaves it
    // to the system.
    void setConnectTimeout(int milliseconds) { m_connectTimeout = milliseconds; }
    int connectTimeout() const { return m_connectTimeout; }

    // Each of these drops any connection that is open (without events), starts a new one
    // and returns at once. False when the connection could not even be started: then
    // errorCode() and errorText() say why and no event follows.
    bool connectToHost(const QString &host, quint16 port);
    bool rexec(const QString &host, const QString &user, const QString &password,
               const QString &command, quint16 port = 512);
    // rsh and rlogin present the account this program runs as as the local user and need a
    // source port between 512 and 1023, which takes root or CAP_NET_BIND_SERVICE.
    bool rsh(const QString &host, const QString &user, const QString &command, quint16 port = 514);
    // An empty terminal type is sent as "network", a speed of 0 or less as 9600.
    bool rlogin(const QString &host, const QString &user, const QString &terminalType, int speed,
                quint16 port = 513);

    State state() const { return m_state; }
    // An rlogin connection is up: rlogind runs the shell on a pseudo-terminal, whose line
    // discipline reads what we send as typed keys (CR and LF are an Enter each). rexec and
    // rsh give the command no terminal: it reads what we send as it is.
    bool hasPseudoTerminal() const { return m_login && m_state == Connected; }
    qint64 bytesAvailable() const { return m_received.size(); }
    // Takes everything received and not read yet. While a block or more waits unread nothing
    // more is taken from the connection: the sender is held back until then.
    QByteArray read();
    // Queues the bytes for the server; false (code 11103) when no connection is up.
    bool send(const QByteArray &data);
    // What was queued goes to the system before the caller blocks the thread, as far as the
    // system takes it by the deadline (see writeOut). No event comes from inside: a
    // connection that failed meanwhile is told after the event loop's next turn.
    void flush(QDeadlineTimer deadline);
    // Sends what is still queued, then ends the connection.
    void close();
    // Ends the connection at once, dropping what is queued.
    void abort();

    int errorCode() const { return m_errorCode; }
    QString errorText() const { return m_errorText; }
    quint16 localPort() const;

signals:
    void stateChanged(transports::ServiceClient::State state);
    void dataArrived();
    void errorOccurred(int code, const QString &text);

private:
    bool start(const QString &host, quint16 port, const QByteArray &greeting, bool privilegedPort);
    bool bindPrivilegedPort(QTcpSocket *socket, const QString &host);
    void dropSocket();
    void setError(int code, const QString &text);
    void reportError(int code, const QString &text);
    void setState(State state);
    void finish(QTcpSocket *socket);
    void closeShadow();
    bool peerReset() const;

    void onConnected();
    void takeReceived(QByteArray data);
    void onSocketError(QTcpSocket *socket);
    void onConnectTimeout();

    QPointer<QTcpSocket> m_socket;
    PacedReader *m_reader = nullptr;
    QTimer *m_connectTimer = nullptr;
    int m_connectTimeout = DefaultConnectTimeout;
    State m_state = Closed;
    QByteArray m_greeting;
    bool m_statusBytePending = false; // rlogin: the server's first byte is its status
    bool m_login = false;             // the connection is an rlogin one
    QByteArray m_received;
    int m_errorCode = 0;
    QString m_errorText;
    // A second descriptor of the connected socket: it outlives Qt's own, so that after the
    // peer went away the kernel can still tell a reset from an orderly close.
    int m_shadowFd = -1;
};

} // namespace transports
