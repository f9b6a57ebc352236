#include "platform/transports/UdpSocket.h"

#include "platform/transports/HostResolver.h"
#include "platform/transports/SocketErrorCode.h"
#include "platform/ui/ModalWait.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>

#include <linux/sock_diag.h>
#include <sys/socket.h>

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
    m_dropped = 0;
    m_systemDropped = 0;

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
    m_unannounced = 0;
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
    // A datagram taken before its announcement (a reader that takes all that waits) is not
    // announced afterwards.
    m_unannounced = std::min(m_unannounced, m_pending.size());
    m_pendingBytes -= d.data.size();
    m_senderAddress = d.sender;
    m_senderPort = d.port;
    return d.data;
}

qint64 UdpSocket::droppedDatagrams() const
{
    return m_dropped + m_systemDropped;
}

// What the system dropped for want of room while the socket's queue was full, counted
// since the socket was made.
void UdpSocket::readSystemDrops()
{
    if (!m_socket)
        return;
    quint32 info[SK_MEMINFO_VARS] = {};
    socklen_t size = sizeof info;
    if (::getsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_MEMINFO, info, &size) == 0
        && size > SK_MEMINFO_DROPS * sizeof(quint32))
        m_systemDropped = info[SK_MEMINFO_DROPS];
}

void UdpSocket::onReadyRead()
{
    // Read here only, in the socket's own readyRead: the socket announces a datagram once
    // and waits until one is read before it announces another, so a read anywhere else
    // could leave an announcement unanswered and the socket silent for good. What waits
    // beyond one event's share is announced again on the event loop's next turn.
    const qint64 droppedBefore = droppedDatagrams();
    int count = 0;
    for (int taken = 0; taken < kDatagramsPerEvent && m_socket && m_socket->hasPendingDatagrams(); ++taken) {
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
    // Whatever the system dropped, it dropped while datagrams waited: read after them.
    readSystemDrops();
    if (droppedDatagrams() != droppedBefore)
        emit dropped(droppedDatagrams());
    m_unannounced += count;
    if (count > 0)
        announceLater();
}

// The handlers run on a turn of their own, never inside the socket's readyRead: a handler
// that waits for the user (a box in an event loop of its own) would otherwise keep the
// socket from announcing, and so from being read, until it returns, and the system would
// drop what its small buffer cannot hold. This way the queue keeps taking datagrams
// meanwhile, up to its bound.
void UdpSocket::announceLater()
{
    if (m_announcing)
        return;
    m_announcing = true;
    QMetaObject::invokeMethod(this, [this] {
        m_announcing = false;
        announce();
    }, Qt::QueuedConnection);
}

void UdpSocket::announce()
{
    // One event per datagram, a bounded number per turn.
    const QUdpSocket *socket = m_socket;
    for (int i = 0; i < kDatagramsPerEvent && m_socket == socket && m_unannounced > 0; ++i) {
        --m_unannounced;
        emit received();
    }
    if (m_socket == socket && m_unannounced > 0)
        announceLater();
}

} // namespace transports
