#pragma once

#include "session/connection/SessionLink.h"

#include <memory>

namespace transports { class UdpSocket; }

// RAW-UDP (method 15): a datagram socket made at each open and released at close. Each
// datagram is one received(), with its sender as the origin; datagrams that come faster
// than they are taken are dropped and counted (dropped()).
class UdpLink : public SessionLink
{
    Q_OBJECT
public:
    explicit UdpLink(QObject *parent = nullptr);
    ~UdpLink() override;

    void open(const clsSession &session) override;
    void close() override;
    void write(const QByteArray &bytes) override;
    void flush(QDeadlineTimer deadline) override;
    bool hasWaitingData() const override;
    bool isOpen() const override;
    // The sender of the last datagram taken, while the socket is there.
    LinkOrigin origin() const override;

    // The socket between an open and its close; nullptr otherwise.
    transports::UdpSocket *socket() const { return m_socket.get(); }

    // The remote name the session's address stands for: trimmed, and the computer's own
    // name for an empty text or "*".
    static QString remoteName(const QString &address);

protected:
    QByteArray take() override;

private:
    std::unique_ptr<transports::UdpSocket> m_socket;
};
