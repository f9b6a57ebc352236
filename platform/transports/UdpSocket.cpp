#include "platform/transports/UdpSocket.h"

#include "platform/transports/HostResolver.h"
#include "platform/transports/SocketErrorCode.h"
#include "platform/ui/ModalWait.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace transports {

namespace {

// Datagrams taken per event before the event loop turns.
constexpr int kDatagramsPerEvent = 64;
// What may wait unread; beyond it arrivals are dropped.
constexpr qint64 kMaxWaitingBytes = 1024 * 1024;
constexpr qsizetype kMaxWaitingDatagrams = 4096;

} // namespace

UdpSocket::UdpSocket(QObject *parent)
    : QObject(parent)
{
}

UdpSocket::~UdpSocket() = default;

bool UdpSocket::fail(int code, const QString &text)
{
    m_errorCode = code;
    m_errorText = text;
    close();
    return false;
}

bool UdpSocket::open()
{
    close();
    m_errorCode = 0;
    m_errorText.clear();

    QHostAddress localAddress;
    if (!HostResolver::resolveLocal(m_localAddress, &localAddress))
        return fail(SocketErrorCode::CheckConnection,
                    QStringLiteral("Host not found: %1").arg(m_localAddress.trimmed()));
    m_remote = HostResolver::resolve(m_remoteAddress);
    if (m_remote.isNull() && !m_remoteAddress.trimmed().isEmpty())
        return fail(SocketErrorCode::CheckConnection,
                    QStringLiteral("Host not found: %1").arg(m_remoteAddress.trimmed()));

    m_socket = new QUdpSocket(this);
    if (!m_socket->bind(localAddress, m_localPort))
        return fail(SocketErrorCode::fromSocketError(m_socket->error()), m_socket->errorString());
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpSocket::onReadyRead);
    return true;
}

void UdpSocket::close()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        ui::releaseLater(m_socket);
        m_socket = nullptr;
    }
    m_pending.clear();
    m_pendingBytes = 0;
}

bool UdpSocket::isOpen() const
{
    return m_socket != nullptr;
}

quint16 UdpSocket::boundPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}

bool UdpSocket::send(const QByteArray &data)
{
    return sendTo(m_remote, m_remotePort, data);
}

bool UdpSocket::sendTo(const QHostAddress &address, quint16 port, const QByteArray &data)
{
    if (!m_socket) {
        m_errorCode = SocketErrorCode::InvalidOperation;
        m_errorText = QStringLiteral("Socket is not open");
        return false;
    }
    if (m_socket->writeDatagram(data, address, port) != data.size()) {
        m_errorCode = SocketErrorCode::fromSocketError(m_socket->error());
        m_errorText = m_socket->errorString();
        return false;
    }
    return true;
}

QByteArray UdpSocket::read()
{
    if (m_pending.isEmpty())
        return {};
    const Datagram d = m_pending.takeFirst();
    m_pendingBytes -= d.data.size();
    m_senderAddress = d.sender;
    m_senderPort = d.port;
    return d.data;
}

void UdpSocket::onReadyRead()
{
    int count = 0;
    int taken = 0;
    for (; taken < kDatagramsPerEvent && m_socket && m_socket->hasPendingDatagrams(); ++taken) {
        const QNetworkDatagram d = m_socket->receiveDatagram();
        if (!d.isValid())
            break;
        if (m_pendingBytes >= kMaxWaitingBytes || m_pending.size() >= kMaxWaitingDatagrams) {
            ++m_dropped;
            continue;
        }
        m_pending.append({d.data(), HostResolver::plain(d.senderAddress()), quint16(d.senderPort())});
        m_pendingBytes += d.data().size();
        ++count;
    }
    if (taken == kDatagramsPerEvent && !m_readScheduled) {
        // More may wait: taken after the event loop's turn.
        m_readScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_readScheduled = false;
            onReadyRead();
        });
    }
    // One event per datagram, emitted after all were queued: a handler that reads once per
    // event then takes every datagram, in order.
    const QUdpSocket *socket = m_socket;
    for (int i = 0; i < count && m_socket == socket; ++i)
        emit received();
}

} // namespace transports
