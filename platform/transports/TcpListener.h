#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

class PacedReader;
class QTcpServer;
class QTcpSocket;

namespace transports {

// A TCP listening socket that serves one client at a time: a client that connects while
// another is connected is accepted and closed at once, and the first one is not disturbed.
// Events: clientAccepted() (a client is being served), received() (it sent data, kept
// until read()), clientClosed() (it went away; the listener goes on listening).
class TcpListener : public QObject
{
    Q_OBJECT

public:
    explicit TcpListener(QObject *parent = nullptr);
    ~TcpListener() override;

    // An empty or "*" local address (blanks around it ignored) listens on every address.
    void setLocalAddress(const QString &address) { m_localAddress = address; }
    QString localAddress() const { return m_localAddress; }
    void setLocalPort(quint16 port) { m_localPort = port; }

    // False with errorCode() and errorText() when the address does not resolve or the
    // bind or listen fails.
    bool listen();
    bool isListening() const;
    // The port actually listened on (the one chosen by the system for port 0).
    quint16 listeningPort() const;
    // Closes the client, then the listening socket.
    void close();

    // Closes the connected client alone and goes on listening for the next one; the client
    // sees the end of its stream and clientClosed() follows at once. Without a client
    // nothing happens.
    void closeClient();

    bool isClientConnected() const;
    QHostAddress clientAddress() const;
    quint16 clientPort() const;
    // Takes everything the client sent that has not been read yet.
    QByteArray read();
    qint64 bytesAvailable() const { return m_received.size(); }
    // Sends to the connected client; without one the bytes are dropped and false returned.
    bool send(const QByteArray &data);
    // What was queued for the client goes to the system before the caller blocks the
    // thread, as far as the system takes it by the deadline (see writeOut). No event comes
    // from inside: a client found gone meanwhile is told after the event loop's next turn.
    void flush(QDeadlineTimer deadline);

    int errorCode() const { return m_errorCode; }
    QString errorText() const { return m_errorText; }

signals:
    void clientAccepted();
    void received();
    void clientClosed();

private:
    void onNewConnection();
    void takeReceived(const QByteArray &data);
    void onClientDisconnected(QTcpSocket *client);
    void dropClient();

    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    PacedReader *m_reader = nullptr;
    QString m_localAddress;
    quint16 m_localPort = 0;
    QByteArray m_received;
    int m_errorCode = 0;
    QString m_errorText;
};

} // namespace transports
