/*
 * Accepts connections through a QTcpServer and keeps the served socket in m_client, while its
 * bytes gather in m_received until read() takes them. onNewConnection() attaches the socket to
 * m_reader, which delivers data through takeReceived(). When a client is let go, m_client is
 * cleared and the socket's signals to the listener are disconnected before the socket is released.
 * close() ends a client without clientClosed(), whereas closeClient() and onClientDisconnected()
 * emit it.
 */
#include "platform/transports/TcpListener.h"

#include "platform/transports/HostResolver.h"
#include "platform/transports/PacedReader.h"
#include "platform/transports/SocketErrorCode.h"
#include "platform/transports/WriteOut.h"
#include "platform/ui/ModalWait.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace transports {

TcpListener::TcpListener(QObject *parent)
    : QObject(parent)
{
    // The first callback tells the reader that a block's worth of data is still unread; read()
    // empties the buffer and then calls resume().
    m_reader = new PacedReader(this, [this] { return m_received.size() >= PacedReader::BlockSize; },
                               [this](const QByteArray &data) { takeReceived(data); });
}

TcpListener::~TcpListener()
{
    close();
}

bool TcpListener::listen()
{
    // Makes a repeated listen() start afresh, with the former client and server gone.
    close();
    m_errorCode = 0;
    m_errorText.clear();

    QHostAddress address;
    if (!HostResolver::resolveLocal(m_localAddress, &address)) {
        m_errorCode = SocketErrorCode::CheckConnection;
        m_errorText = QStringLiteral("Host not found: %1").arg(m_localAddress.trimmed());
        return false;
    }
    m_server = new QTcpServer(this);
    if (!m_server->listen(address, m_localPort)) {
        m_errorCode = SocketErrorCode::fromSocketError(m_server->serverError());
        m_errorText = m_server->errorString();
        // With m_server null again, isListening() gives false and listeningPort() gives 0 after a
        // failure.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &TcpListener::onNewConnection);
    return true;
}

bool TcpListener::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 TcpListener::listeningPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

void TcpListener::close()
{
    dropClient();
    if (m_server) {
        m_server->disconnect(this);
        m_server->close();
        ui::releaseLater(m_server);
        m_server = nullptr;
    }
}

void TcpListener::dropClient()
{
    m_reader->detach();
    if (QTcpSocket *client = m_client) {
        m_client = nullptr;
        // abort() can emit disconnected at once; cutting the connection first keeps that from
        // reaching onClientDisconnected().
        client->disconnect(this);
        client->abort();
        ui::releaseLater(client);
    }
}

void TcpListener::closeClient()
{
    QTcpSocket *client = m_client;
    if (!client)
        return;
    m_reader->detach();
    m_client = nullptr;
    client->disconnect(this);
    // What is still queued goes out before the close; the socket goes once it is closed.
    QObject::connect(client, &QAbstractSocket::disconnected, client, [client] { ui::releaseLater(client); });
    client->disconnectFromHost();
    if (client->state() == QAbstractSocket::UnconnectedState)
        ui::releaseLater(client);
    emit clientClosed();
}

bool TcpListener::isClientConnected() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

QHostAddress TcpListener::clientAddress() const
{
    return m_client ? HostResolver::plain(m_client->peerAddress()) : QHostAddress();
}

quint16 TcpListener::clientPort() const
{
    return m_client ? m_client->peerPort() : 0;
}

QByteArray TcpListener::read()
{
    // The buffer is emptied before resume(), so bytes that arrive from then on belong to the next
    // read().
    QByteArray data = std::exchange(m_received, QByteArray());
    m_reader->resume();
    return data;
}

bool TcpListener::send(const QByteArray &data)
{
    if (!isClientConnected())
        return false;
    // True means that Qt has queued the bytes, not that the client has received them.
    return m_client->write(data) == data.size();
}

void TcpListener::flush(QDeadlineTimer deadline)
{
    if (!isClientConnected())
        return;
    // Holds on to the socket that was flushed: if another client has taken its place by the time
    // the queued call runs, onClientDisconnected() ignores it.
    const QPointer<QTcpSocket> client = m_client;
    writeOut(*client, deadline);
    if (client->state() == QAbstractSocket::UnconnectedState) {
        // A write failed and closed the socket without a word (its signals were held).
        QMetaObject::invokeMethod(this, [this, client] { onClientDisconnected(client); }, Qt::QueuedConnection);
    }
}

void TcpListener::onNewConnection()
{
    // Takes in whatever is waiting in one go. m_server is tested on each round because a
    // clientAccepted() handler may call close().
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *incoming = m_server->nextPendingConnection();
        if (!incoming)
            break;
        if (isClientConnected()) {
            incoming->close();
            ui::releaseLater(incoming);
            continue;
        }
        // Clears away a former client that is no longer connected but whose end has not been
        // handled yet.
        dropClient();
        m_client = incoming;
        m_reader->attach(incoming);
        connect(incoming, &QTcpSocket::disconnected, this, [this, incoming] { onClientDisconnected(incoming); });
        emit clientAccepted();
        // Data that came with the connection is announced as well.
        if (m_client == incoming && incoming->bytesAvailable() > 0)
            m_reader->readBlock();
    }
}

void TcpListener::takeReceived(const QByteArray &data)
{
    if (!m_client || data.isEmpty())
        return;
    m_received += data;
    emit received();
}

void TcpListener::onClientDisconnected(QTcpSocket *client)
{
    if (!client || client != m_client)
        return;
    // The last bytes are fetched while m_client is still set, since takeReceived() discards data
    // without a client; received() thus comes before clientClosed().
    if (client->bytesAvailable() > 0)
        m_reader->drain();
    // A received() handler may have called closeClient() or close() meanwhile; the socket is then
    // no longer ours to release, and a second clientClosed() would be wrong.
    if (client != m_client)
        return;
    m_client = nullptr;
    client->disconnect(this);
    ui::releaseLater(client);
    emit clientClosed();
}

} // namespace transports
