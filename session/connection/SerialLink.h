#pragma once

#include "session/connection/SessionLink.h"

#include <functional>

class SerialPort;

namespace transports { class SerialControl; }

// The serial control COM on RS232 (method 1), RS422 (12), RS485 (13) and Dial Up (Modem)
// (14), with the pass-through port as its second source. The opening steps are the serial
// part's (they show the dial panel and start the poll), taken as a port. The ports signal
// no arrivals: the window's poll timer calls poll(), which hands over what each open port
// holds, the line's first (origin Main), then the pass-through port's (origin PassThrough),
// unless the hold says no. The ports know whether the session takes their input (the poll
// runs and the hold lets it through): then they wait for the poll and drop nothing; else a
// port that cannot hold its sender back keeps a bounded input and drops the rest.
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
    // The line's port and the pass-through port.
    void flush(QDeadlineTimer deadline) override;
    bool isOpen() const override;
    // Always false: the poll takes what the ports hold.
    bool hasWaitingData() const override;

    // Sends bytes out of the pass-through port when it is open.
    void writeToPass(const QByteArray &bytes);
    void poll();
    // Whether the window's poll runs; none set: it does not.
    void setPolled(std::function<bool()> polled) { m_polled = std::move(polled); }

protected:
    QByteArray take() override;

private:
    void pushFrom(transports::SerialControl &port, LinkOrigin::Source source);

    transports::SerialControl &m_com;
    transports::SerialControl &m_pass;
    SerialPort &m_opener;
    std::function<bool()> m_polled;
};
