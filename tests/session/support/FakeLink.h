#pragma once

#include "session/connection/SessionLink.h"

#include <QList>
#include <QPair>

// A link with no transport behind it, for running a whole session window on scripted
// bytes. arrive() is a transport's arrival: the bytes are handed over at once, or kept
// while the window's hold says so and handed over by resume(), in order. open() and close()
// only mark it open; what the window writes is kept in written.
class FakeLink : public SessionLink
{
public:
    void open(const clsSession &) override { m_open = true; }
    void close() override { m_open = false; }
    void write(const QByteArray &bytes) override { written += bytes; }
    void flush(QDeadlineTimer) override {}
    bool isOpen() const override { return m_open; }
    bool hasWaitingData() const override { return !m_waiting.isEmpty(); }
    LinkOrigin origin() const override { return m_origin; }

    void arrive(const QByteArray &bytes, const LinkOrigin &from = {})
    {
        m_waiting.append({bytes, from});
        arrived();
    }
    // What the connect completion says for a transport that connects after open().
    void completeOpen() { emit opened(); }

    QByteArray written;

protected:
    QByteArray take() override
    {
        const QPair<QByteArray, LinkOrigin> next = m_waiting.takeFirst();
        m_origin = next.second;
        return next.first;
    }

private:
    bool m_open = false;
    QList<QPair<QByteArray, LinkOrigin>> m_waiting;
    LinkOrigin m_origin;
};
