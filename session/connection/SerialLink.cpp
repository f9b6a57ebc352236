/*
 * Carries a session's bytes over two serial ports held by reference. Writes go straight to the
 * main port, while input waits until poll() reads it through pushFrom() and emits received. The
 * constructor gives both ports a callback that asks whether their input will be taken, so the
 * ports must still exist when the link is destroyed.
 */
#include "session/connection/SerialLink.h"

#include "platform/transports/SerialControl.h"
#include "session/core/SessionPorts.h"

#include <QPointer>

using transports::SerialControl;

SerialLink::SerialLink(SerialControl &com, SerialControl &pass, SerialPort &opener, QObject *parent)
    : SessionLink(parent)
    , m_com(com)
    , m_pass(pass)
    , m_opener(opener)
{
    for (SerialControl *port : {&m_com, &m_pass}) {
        // Either port's drop reports the sum of both counts: 300 and 20 give 320.
        connect(port, &SerialControl::inputDropped, this,
                [this] { emit dropped(m_com.droppedInput() + m_pass.droppedInput()); });
        port->setInputTaken([this] {
            const bool polled = m_polled && m_polled();
            const bool heldBack = held();
            if (!polled)
                noteHeld(); // a transfer dialog is open: the window's poll rests
            return polled && !heldBack;
        });
    }
}

SerialLink::~SerialLink()
{
    // The callbacks capture this, so a port that outlives the link must not keep one.
    for (SerialControl *port : {&m_com, &m_pass})
        port->setInputTaken({});
}

void SerialLink::open(const clsSession &session)
{
    m_opener.openSerial(session);
}

void SerialLink::close()
{
    if (m_com.isPortOpen())
        m_com.setPortOpen(false);
}

void SerialLink::write(const QByteArray &bytes)
{
    m_com.send(bytes);
}

void SerialLink::flush(QDeadlineTimer deadline)
{
    m_com.flush(deadline);
    m_pass.flush(deadline);
}

bool SerialLink::isOpen() const
{
    return m_com.isPortOpen();
}

bool SerialLink::hasWaitingData() const
{
    return false;
}

void SerialLink::writeToPass(const QByteArray &bytes)
{
    if (m_pass.isPortOpen())
        m_pass.send(bytes);
}

void SerialLink::poll()
{
    // A handler of received may destroy the link, so self is tested before m_pass is touched.
    const QPointer<SerialLink> self(this);
    if (m_com.isPortOpen())
        pushFrom(m_com, LinkOrigin::Main);
    if (self && m_pass.isPortOpen())
        pushFrom(m_pass, LinkOrigin::PassThrough);
}

void SerialLink::pushFrom(SerialControl &port, LinkOrigin::Source source)
{
    // Asked before reading, so held input stays in the port, and asked again for the second port,
    // since handling the first one's bytes may start a hold.
    if (held())
        return;
    const QByteArray bytes = port.readInput();
    if (!bytes.isEmpty())
        emit received(bytes, LinkOrigin{.source = source});
}

QByteArray SerialLink::take()
{
    return m_com.readInput();
}
