#include "session/connection/UdpLink.h"

#include "documents/modInterface.h"
#include "platform/automation/AutomationError.h"
#include "platform/transports/UdpSocket.h"
#include "model/clsSession.h"

using transports::UdpSocket;

UdpLink::UdpLink(std::unique_ptr<UdpSocket> &slot, QObject *parent)
    : SessionLink(parent)
    , m_slot(slot)
{
}

UdpLink::~UdpLink() = default;

QString UdpLink::remoteName(const QString &address)
{
    const QString name = address.trimmed();
    return name.isEmpty() || name == QLatin1String("*") ? GetLocalComputerName() : name;
}

void UdpLink::open(const clsSession &s)
{
    close();
    m_slot = std::make_unique<UdpSocket>();
    UdpSocket &socket = *m_slot;
    connect(&socket, &UdpSocket::received, this, &SessionLink::received);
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
    if (!m_slot)
        return;
    UdpSocket *socket = m_slot.release();
    socket->disconnect(this);
    socket->close();
    socket->deleteLater(); // the call may come from one of its own signals
}

void UdpLink::write(const QByteArray &bytes)
{
    if (m_slot)
        m_slot->send(bytes);
}

QByteArray UdpLink::read()
{
    return m_slot ? m_slot->read() : QByteArray();
}

bool UdpLink::hasWaitingData() const
{
    return m_slot && m_slot->hasPendingDatagrams();
}

bool UdpLink::isOpen() const
{
    return m_slot && m_slot->isOpen();
}
