#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

class QIODevice;

// Takes a device's bytes a bounded block per event and lets the event loop turn before the
// next block, so that one busy peer can starve neither other sessions nor the user. While
// the owner says it is held (its consumer has not taken what waits, e.g. incoming data is
// paused) nothing more is read: a socket's read buffer is bounded too, so TCP holds the
// sender back and nothing is lost. What the device took while the consumer was still busy
// with the last block (a box it opened waits in an event loop of its own) is read once the
// consumer returns: the device itself would not announce it again.
class PacedReader : public QObject
{
public:
    static constexpr qint64 BlockSize = 64 * 1024;

    using Held = std::function<bool()>;
    using Deliver = std::function<void(const QByteArray &)>;

    PacedReader(QObject *parent, Held held, Deliver deliver);

    // Reads device from now on (a socket's read buffer is bounded to one block).
    void attach(QIODevice *device);
    void detach();
    // The next block, unless held.
    void readBlock();
    // The owner's consumer took data: what still waits in the device is read on.
    void resume();
    // The device stopped reading from its descriptor after an error that has passed (another
    // reader took the bytes it had been told of): it reads on.
    void rearm();
    // Everything the device still holds, held or not (a connection that ended: its buffer
    // is bounded).
    void drain();

private:
    void schedule();

    Held m_held;
    Deliver m_deliver;
    QPointer<QIODevice> m_device;
    bool m_scheduled = false;
};
