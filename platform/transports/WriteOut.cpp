#include "platform/transports/WriteOut.h"

#include <QAbstractSocket>
#include <QSerialPort>
#include <QSignalBlocker>

#include <algorithm>
#include <cerrno>

#include <poll.h>

namespace transports {

namespace {

// Whether descriptor has room for more bytes before the deadline. An error or an end
// reported instead is not room: the device finds it out at its next write.
bool writable(int descriptor, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd p {descriptor, POLLOUT, 0};
        const qint64 left = deadline.remainingTime(); // -1: no deadline
        const int n = ::poll(&p, 1, left < 0 ? 60 * 1000 : int(std::min<qint64>(left, 60 * 1000)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0 && (p.revents & POLLOUT))
            return true;
        if (n != 0 || deadline.hasExpired())
            return false;
    }
}

// Each write waits for room first: a serial port that writes to a full device takes the
// refusal for an error of the device.
template<class Device, class Descriptor>
void writeOutWith(Device &device, Descriptor descriptor, QDeadlineTimer deadline)
{
    const QSignalBlocker quiet(&device);
    while (device.isOpen() && device.bytesToWrite() > 0) {
        const int fd = descriptor();
        if (fd < 0 || !writable(fd, deadline) || !device.flush())
            return;
    }
}

} // namespace

void writeOut(QAbstractSocket &socket, QDeadlineTimer deadline)
{
    writeOutWith(socket, [&] { return int(socket.socketDescriptor()); }, deadline);
}

void writeOut(QSerialPort &port, QDeadlineTimer deadline)
{
    writeOutWith(port, [&] { return int(port.handle()); }, deadline);
}

} // namespace transports
