#pragma once

#include "session/connection/SessionLink.h"

namespace transports { class ServiceClient; }

// The service client: REXEC (method 2), RSH (3), RLOGIN (4), ECHO (5), DAYTIME (6) and
// CHARGEN (7). open() drops what is open and starts the method's service call; the
// client's state (ServiceClient::State) and errors follow by signal.
class ServiceLink : public SessionLink
{
    Q_OBJECT
public:
    explicit ServiceLink(transports::ServiceClient &client, QObject *parent = nullptr);
    ~ServiceLink() override;

    void open(const clsSession &session) override;
    // Sends what is queued, then ends the connection.
    void close() override;
    void write(const QByteArray &bytes) override;
    void flush(QDeadlineTimer deadline) override;
    bool hasWaitingData() const override;
    bool isOpen() const override;

    transports::ServiceClient &client() { return m_client; }

protected:
    QByteArray take() override;

private:
    transports::ServiceClient &m_client;
};
