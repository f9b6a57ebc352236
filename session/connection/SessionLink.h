#pragma once

#include "session/core/LinkOrigin.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class clsSession;


// How the session window meets one transport class, whichever it is. The opening steps of
// a connection method run in open(); a failure there is raised as an automation error
// with the transport's own number and text, which the connection procedure reports. After
// a successful open the transport's outcome arrives by signal:
//   received(b, o)  bytes as they arrive, with where they came from, once per arrival (a
//                   datagram transport hands over one datagram at a time). While the hold
//                   says so the bytes stay in the transport, which then reads nothing more
//                   (its sender is held back); resume() hands over what waited, in order;
//   opened()        a connection that completes after open() returned is up;
//   ended()         the connection ended from the far side or failed after it was up;
//   stateChanged(s) the transport's state changed (s is the transport's own state number);
//   failed(c, t)    something failed after open() returned, with code and text;
//   dropped(n)      the transport dropped arrivals that came faster than they were taken
//                   (a transport that cannot hold its sender back: datagrams, a serial
//                   line without flow control); n: how many (datagrams, or bytes on a
//                   serial line) since the open (the owner counts them per stretch in
//                   which it did not take arrivals, see heldSinceAsked()).
// close() ends the connection (or the connect under way) and never raises; write() sends
// and drops bytes when nothing is open. flush(deadline) comes before the thread blocks (a
// script's or a command line's sleep, a break): what write() was given goes to the system
// first, which carries it meanwhile at the pace of the connection or the line; a transport
// that cannot take it all at once is waited for, until the deadline at the latest. No
// signal of the link comes from inside flush(): what it found (a connection that failed)
// follows on a later turn of the event loop. One link per transport class lives with the
// window's connection for its whole life.
class SessionLink : public QObject
{
    Q_OBJECT
public:
    using Hold = std::function<bool()>;

    using QObject::QObject;
    ~SessionLink() override;

    virtual void open(const clsSession &session) = 0;
    virtual void close() = 0;
    virtual void write(const QByteArray &bytes) = 0;
    virtual void flush(QDeadlineTimer deadline) = 0;
    virtual bool isOpen() const = 0;
    // Received bytes wait in the transport.
    virtual bool hasWaitingData() const = 0;
    // Where bytes taken now would come from.
    virtual LinkOrigin origin() const { return {}; }

    // While hold answers true, arrivals stay in the transport. A link whose owner gave no
    // hold takes nothing from its transport.
    void setHold(Hold hold) { m_hold = std::move(hold); }
    bool held() const
    {
        const bool h = !m_hold || m_hold();
        m_heldSeen = m_heldSeen || h;
        return h;
    }
    // Whether arrivals were held back (the hold said so when asked) since this was last
    // asked.
    bool heldSinceAsked() { return std::exchange(m_heldSeen, false); }
    // Hands over what waited, one arrival at a time, until nothing waits or the hold
    // comes back.
    void resume();

signals:
    void received(const QByteArray &bytes, const LinkOrigin &origin);
    void opened();
    void ended();
    void stateChanged(int state);
    void failed(int code, const QString &text);
    void dropped(qint64 total);

protected:
    // Arrivals are held back for a reason of the link's own.
    void noteHeld() const { m_heldSeen = true; }
    // The transport says bytes wait: they are handed over unless held.
    void arrived();
    // Takes what waits (one datagram for a datagram transport).
    virtual QByteArray take() = 0;

private:
    Hold m_hold;
    mutable bool m_heldSeen = false;
};
