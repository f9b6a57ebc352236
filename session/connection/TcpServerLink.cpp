#include "session/connection/TcpServerLink.h"

#include "platform/automation/AutomationError.h"
#include "platform/transports/TcpListener.h"
#include "model/clsSession.h"

using transports::TcpListener;

TcpServerLink::TcpServerLink(std::unique_ptr<TcpListener> &slot, QObject *parent)
    : SessionLink(parent)
    , m_slot(slot)
{
}

TcpServerLink::~TcpServerLink() = default;

void TcpServerLink::open(const clsSession &s)
{
    if (m_slot) {
        TcpListener *old = m_slot.release();
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    m_slot = std::make_unique<TcpListener>();
    TcpListener &listener = *m_slot;
    connect(&listener, &TcpListener::received, this, &SessionLink::received);
    connect(&listener, &TcpListener::clientAccepted, this, [this] { emit stateChanged(ClientConnected); });
    connect(&listener, &TcpListener::clientClosed, this, [this] { emit stateChanged(0); });
    // An empty or "*" local address listens on every address.
    listener.setLocalAddress(s.TCPLocalAddress.trimmed());
    listener.setLocalPort(quint16(s.TCPLocalPort));
    if (!listener.listen())
        throw automation::AutomationError(listener.errorCode(), listener.errorText());
}

void TcpServerLink::close()
{
    if (m_slot)
        m_slot->close();
}

void TcpServerLink::write(const QByteArray &bytes)
{
    if (m_slot)
        m_slot->send(bytes);
}

QByteArray TcpServerLink::read()
{
    return m_slot ? m_slot->read() : QByteArray();
}

bool TcpServerLink::hasWaitingData() const
{
    return m_slot && m_slot->bytesAvailable() > 0;
}

bool TcpServerLink::isOpen() const
{
    return m_slot && m_slot->isListening();
}

int TcpServerLink::clientState() const
{
    return m_slot && m_slot->isClientConnected() ? ClientConnected : 0;
}
