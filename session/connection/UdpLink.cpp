/*
 * Carries a session's bytes as datagrams through a socket that exists from open() to close().
 * Arriving data is announced through arrived() and fetched with take(), and the socket's count of
 * lost datagrams is passed straight on as the link's own signal. Without a socket, writes are
 * ignored and queries answer empty or false.
 */
#include "session/connection/UdpLink.h"

#include "documents/modInterface.h"
#include "platform/automation/AutomationError.h"
#include "platform/transports/UdpSocket.h"
#include "model/clsSession.h"
#include "platform/ui/ModalWait.h"

using transports::UdpSocket;

UdpLink::UdpLink(QObject *parent)
    : SessionLink(parent)
{
}

UdpLink::~UdpLink() = default;

QString UdpLink::remoteName(const QString &address)
{
    // Blank text and "*" give this computer's name, so datagrams then go to the machine itself; "
    // host1 " gives "host1".
    const QString name = address.trimmed();
    return name.isEmpty() || name == QLatin1String("*") ? GetLocalComputerName() : name;
}

void UdpLink::open(const clsSession &s)
{
    // A repeated open() first drops the earlier socket, so two never feed this link.
    close();
    m_socket = std::make_unique<UdpSocket>();
    UdpSocket &socket = *m_socket;
    connect(&socket, &UdpSocket::received, this, [this] { arrived(); });
    connect(&socket, &UdpSocket::dropped, this, &SessionLink::dropped);
    // An empty or "*" local address binds to every address of the machine.
    socket.setLocalAddress(s.UDPLocalAddress.trimmed());
    socket.setLocalPort(quint16(s.UDPLocalPort));
    socket.setRemoteAddress(remoteName(s.UDPRemoteAddress));
    socket.setRemotePort(quint16(s.UDPRemotePort));
    if (!socket.open())
        throw automation::AutomationError(socket.errorCode(), socket.errorText());
}

void UdpLink::close()
{
    if (!m_socket)
        return;
    // The member is emptied before the socket closes, so a call that comes back in meanwhile finds
    // no socket.
    UdpSocket *socket = m_socket.release();
    socket->disconnect(this);
    socket->close();
    ui::releaseLater(socket); // the call may come from one of its own signals
}

void UdpLink::write(const QByteArray &bytes)
{
    if (m_socket)
        m_socket->send(bytes);
}

void UdpLink::flush(QDeadlineTimer)
{
    // Each datagram went to the system as it was written.
}

QByteArray UdpLink::take()
{
    return m_socket ? m_socket->read() : QByteArray();
}

bool UdpLink::hasWaitingData() const
{
    return m_socket && m_socket->hasPendingDatagrams();
}

bool UdpLink::isOpen() const
{
    return m_socket && m_socket->isOpen();
}

LinkOrigin UdpLink::origin() const
{
    if (!m_socket)
        return {};
    // The address belongs to the datagram read last, so ask for it before the next take().
    return {.hasSender = true, .senderAddress = m_socket->senderAddress(), .senderPort = m_socket->senderPort()};
}
