#include "platform/transports/PacedReader.h"

#include <QAbstractSocket>
#include <QIODevice>
#include <QSerialPort>
#include <QTimer>

PacedReader::PacedReader(QObject *parent, Held held, Deliver deliver)
    : QObject(parent), m_held(std::move(held)), m_deliver(std::move(deliver))
{
}

void PacedReader::attach(QIODevice *device)
{
    detach();
    m_device = device;
    if (auto *socket = qobject_cast<QAbstractSocket *>(device))
        socket->setReadBufferSize(BlockSize);
    else if (auto *port = qobject_cast<QSerialPort *>(device))
        port->setReadBufferSize(BlockSize);
    connect(device, &QIODevice::readyRead, this, &PacedReader::readBlock);
}

void PacedReader::detach()
{
    if (m_device)
        m_device->disconnect(this);
    m_device = nullptr;
}

void PacedReader::readBlock()
{
    if (!m_device || m_held())
        return;
    QIODevice *device = m_device;
    // One more than the device's buffer holds: a read that empties the buffer then also asks
    // the device itself, which is what turns its reading from the descriptor back on.
    const QByteArray block = device->read(BlockSize + 1);
    if (device->bytesAvailable() > 0)
        schedule();
    if (block.isEmpty())
        return;
    const QPointer<PacedReader> self(this);
    m_deliver(block);
    // While the handlers ran, the device may have taken more without saying so: it does not
    // announce bytes while a handler of its announcement still runs (a box that a script
    // opened waits in an event loop of its own), and with its buffer full it stopped
    // reading. What it holds is read on the next turn, or once the owner resumes.
    if (self && m_device == device && device->bytesAvailable() > 0)
        schedule();
}

void PacedReader::resume()
{
    if (m_device && m_device->bytesAvailable() > 0)
        schedule();
}

void PacedReader::rearm()
{
    if (!m_device)
        return;
    if (m_device->bytesAvailable() > 0) {
        schedule(); // the read of the next block asks the device too
        return;
    }
    // A look into the empty buffer asks the device, which turns its reading back on (a read
    // of nothing would not ask it).
    char next;
    m_device->peek(&next, 1);
}

void PacedReader::drain()
{
    if (!m_device)
        return;
    const QByteArray rest = m_device->readAll();
    if (!rest.isEmpty())
        m_deliver(rest);
}

void PacedReader::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        readBlock();
    });
}
