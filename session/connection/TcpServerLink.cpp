/*
 * Accepts one TCP client through a listener that each open() builds afresh. The listener's signals
 * become arrived() for incoming bytes and stateChanged for a client coming or going, while the
 * other methods forward to the listener. Until the first open() there is none, so each of them
 * tests for it and does nothing or answers empty, false or 0.
 */
#include "session/connection/TcpServerLink.h"

#include "platform/automation/AutomationError.h"
#include "platform/transports/TcpListener.h"
#include "model/clsSession.h"
#include "platform/ui/ModalWait.h"

using transports::TcpListener;

TcpServerLink::TcpServerLink(QObject *parent)
    : SessionLink(parent)
{
}

TcpServerLink::~TcpServerLink() = default;

void TcpServerLink::open(const clsSession &s)
{
    // The old listener is disconnected before it closes, so its closing cannot report a state 0
    // into the new connection. Its deletion is left to releaseLater, as open() may run inside one
    // of its signals.
    if (m_listener) {
        TcpListener *old = m_listener.release();
        old->disconnect(this);
        old->close();
        ui::releaseLater(old);
    }
    m_listener = std::make_unique<TcpListener>();
    TcpListener &listener = *m_listener;
    connect(&listener, &TcpListener::received, this, [this] { arrived(); });
    connect(&listener, &TcpListener::clientAccepted, this, [this] { emit stateChanged(ClientConnected); });
    connect(&listener, &TcpListener::clientClosed, this, [this] { emit stateChanged(0); });
    // An empty or "*" local address listens on every address.
    listener.setLocalAddress(s.TCPLocalAddress.trimmed());
    listener.setLocalPort(quint16(s.TCPLocalPort));
    // After a failure the listener stays in m_listener until the next open() replaces it.
    if (!listener.listen())
        throw automation::AutomationError(listener.errorCode(), listener.errorText());
}

void TcpServerLink::close()
{
    // The object is kept and stays connected, so a client ended by this close can still be
    // reported through clientClosed.
    if (m_listener)
        m_listener->close();
}

void TcpServerLink::write(const QByteArray &bytes)
{
    if (m_listener)
        m_listener->send(bytes);
}

void TcpServerLink::flush(QDeadlineTimer deadline)
{
    if (m_listener)
        m_listener->flush(deadline);
}

QByteArray TcpServerLink::take()
{
    return m_listener ? m_listener->read() : QByteArray();
}

bool TcpServerLink::hasWaitingData() const
{
    return m_listener && m_listener->bytesAvailable() > 0;
}

bool TcpServerLink::isOpen() const
{
    return m_listener && m_listener->isListening();
}

int TcpServerLink::clientState() const
{
    return m_listener && m_listener->isClientConnected() ? ClientConnected : 0;
}

LinkOrigin TcpServerLink::origin() const
{
    if (!m_listener || !m_listener->isClientConnected())
        return {};
    return {.hasSender = true, .senderAddress = m_listener->clientAddress(), .senderPort = m_listener->clientPort()};
}
