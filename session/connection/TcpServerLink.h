#pragma once

#include "session/connection/SessionLink.h"

#include <memory>

namespace transports { class TcpListener; }

// RAW-TCP-Server (method 16): a listener made at each open, serving one client. Its bytes
// come with the client as their origin. stateChanged gives 4 when a client is accepted and
// 0 when it goes; close() closes the client and the listener, which stays until the next
// open replaces it.
class TcpServerLink : public SessionLink
{
    Q_OBJECT
public:
    static constexpr int ClientConnected = 4;

    explicit TcpServerLink(QObject *parent = nullptr);
    ~TcpServerLink() override;

    void open(const clsSession &session) override;
    void close() override;
    void write(const QByteArray &bytes) override;
    void flush(QDeadlineTimer deadline) override;
    bool hasWaitingData() const override;
    bool isOpen() const override;
    // The client while one is connected.
    LinkOrigin origin() const override;

    // The state of the one client (TCPServerSocket): 4 while connected, else 0.
    int clientState() const;
    // The listener from the first open on; nullptr before.
    transports::TcpListener *listener() const { return m_listener.get(); }

protected:
    QByteArray take() override;

private:
    std::unique_ptr<transports::TcpListener> m_listener;
};
