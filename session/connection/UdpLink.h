#pragma once

#include "session/connection/SessionLink.h"

#include <memory>

namespace transports { class UdpSocket; }

// RAW-UDP (method 15): a datagram socket made at each open in the window's slot
// (UDPSocket) and released at close. Each datagram is one received().
class UdpLink : public SessionLink
{
    Q_OBJECT
public:
    explicit UdpLink(std::unique_ptr<transports::UdpSocket> &slot, QObject *parent = nullptr);
    ~UdpLink() override;

    void open(const clsSession &session) override;
    void close() override;
    void write(const QByteArray &bytes) override;
    QByteArray read() override;
    bool hasWaitingData() const override;
    bool isOpen() const override;

    // The remote name the session's address stands for: trimmed, and the computer's own
    // name for an empty text or "*".
    static QString remoteName(const QString &address);

private:
    std::unique_ptr<transports::UdpSocket> &m_slot;
};
