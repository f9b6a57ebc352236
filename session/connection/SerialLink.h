#pragma once

#include "session/connection/SessionLink.h"

class SerialPort;

namespace transports { class SerialControl; }

// The serial control COM on RS232 (method 1), RS422 (12), RS485 (13) and Dial Up (Modem)
// (14), with the pass-through port as its second source. The opening steps are the serial
// part's (they show the dial panel and start the poll), taken as a port. The ports signal
// no arrivals: the window's poll timer calls poll(),
// which hands over what each open port holds, the line's first (origin Main), then the
// pass-through port's (origin PassThrough). The poll takes the ports' bytes whether
// incoming data is paused or not; only the hold stops it.
class SerialLink : public SessionLink
{
    Q_OBJECT
public:
    SerialLink(transports::SerialControl &com, transports::SerialControl &pass, SerialPort &opener,
               QObject *parent = nullptr);
    ~SerialLink() override;

    void open(const clsSession &session) override;
    // Closes the line's port; a modem's hang-up is the connection's.
    void close() override;
    void write(const QByteArray &bytes) override;
    bool isOpen() const override;
    // Always false: the poll takes what the ports hold.
    bool hasWaitingData() const override;

    // Sends bytes out of the pass-through port when it is open.
    void writeToPass(const QByteArray &bytes);
    void poll();

protected:
    QByteArray take() override;

private:
    void pushFrom(transports::SerialControl &port, LinkOrigin::Source source);

    transports::SerialControl &m_com;
    transports::SerialControl &m_pass;
    SerialPort &m_opener;
};
