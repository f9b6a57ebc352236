#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class clsSession;

// How the session window meets one transport class, whichever it is. The opening steps of
// a connection method run in open(); a failure there is raised as an automation error
// with the transport's own number and text, which the connection procedure reports. After
// a successful open the transport's outcome arrives by signal:
//   received()      bytes wait to be taken with read(), once per arrival (a datagram
//                   transport reads one datagram at a time);
//   stateChanged(s) the transport's state changed (s is the transport's own state number);
//   failed(c, t)    something failed after open() returned, with code and text.
// close() ends the connection (or the connect under way) and never raises; write() sends
// and drops bytes when nothing is open. One adapter per transport class lives with the
// window for its whole life.
class SessionLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SessionLink() override;

    virtual void open(const clsSession &session) = 0;
    virtual void close() = 0;
    virtual void write(const QByteArray &bytes) = 0;
    virtual QByteArray read() = 0;
    // Received bytes wait to be read.
    virtual bool hasWaitingData() const = 0;
    virtual bool isOpen() const = 0;

signals:
    void received();
    void stateChanged(int state);
    void failed(int code, const QString &text);
};
