/*
 * Switches a terminal's modem lines, break state and RS-485 mode through ioctls on a descriptor
 * set by attach() and never closed here; while it is -1, each setter returns false without a
 * system call.
 */
#include "platform/transports/SerialLines.h"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace transports {

bool TtySerialLines::setModemBit(int bit, bool on)
{
    if (m_fd < 0)
        return false;
    // TIOCMBIS and TIOCMBIC touch just the bits in the mask, so changing DTR leaves RTS alone.
    return ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool TtySerialLines::setDtr(bool on)
{
    return setModemBit(TIOCM_DTR, on);
}

bool TtySerialLines::setRts(bool on)
{
    return setModemBit(TIOCM_RTS, on);
}

bool TtySerialLines::setBreak(bool on)
{
    if (m_fd < 0)
        return false;
    return ::ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) == 0;
}

SerialLines::Inputs TtySerialLines::inputs()
{
    Inputs in;
    int bits = 0;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCMGET, &bits) != 0)
        return in;
    in.known = true;
    in.dcd = bits & TIOCM_CD;
    in.cts = bits & TIOCM_CTS;
    in.dsr = bits & TIOCM_DSR;
    in.ri = bits & TIOCM_RI;
    return in;
}

bool TtySerialLines::setRs485(bool on)
{
    if (m_fd < 0)
        return false;
    serial_rs485 conf {};
    // Reading first keeps the driver's other RS-485 settings, since TIOCSRS485 writes the whole
    // structure.
    if (::ioctl(m_fd, TIOCGRS485, &conf) != 0)
        return false;
    if (on)
        conf.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    else
        conf.flags &= ~__u32(SER_RS485_ENABLED);
    return ::ioctl(m_fd, TIOCSRS485, &conf) == 0;
}

} // namespace transports
