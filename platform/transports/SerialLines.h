#pragma once

namespace transports {

// The line signals of a serial port: the outputs DTR, RTS and break, the inputs DCD, CTS,
// DSR and RI, and the RS-485 mode. A pseudo-terminal (a socat link) has none of them; tests
// put a fake in place of the real one.
class SerialLines
{
public:
    struct Inputs {
        bool known = false; // false when the device has no line signals
        bool dcd = false;
        bool cts = false;
        bool dsr = false;
        bool ri = false;
    };

    virtual ~SerialLines() = default;
    // The open port's file descriptor; -1 when it closes.
    virtual void attach(int fd) = 0;
    virtual bool setDtr(bool on) = 0;
    virtual bool setRts(bool on) = 0;
    virtual bool setBreak(bool on) = 0;
    virtual Inputs inputs() = 0;
    // Turns the driver's RS-485 mode on or off; false where the device has none.
    virtual bool setRs485(bool on) = 0;
};

// The real signals, through the terminal ioctls of the open port.
class TtySerialLines : public SerialLines
{
public:
    void attach(int fd) override { m_fd = fd; }
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    bool setBreak(bool on) override;
    Inputs inputs() override;
    bool setRs485(bool on) override;

private:
    bool setModemBit(int bit, bool on);
    int m_fd = -1;
};

} // namespace transports
