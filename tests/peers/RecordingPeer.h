#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;

namespace peers {

// A TCP listener on a free loopback port that keeps every byte its clients send, with the
// time each piece arrived, and what a client had sent when it closed its end.
class RecordingPeer : public QObject
{
    Q_OBJECT
public:
    struct Arrival {
        qint64 msecs = 0;    // since start()
        QByteArray bytes;
    };

    explicit RecordingPeer(QObject *parent = nullptr);
    ~RecordingPeer() override;

    bool start(QString *error);
    quint16 port() const { return m_port; }

    // Everything received so far, from all clients in arrival order.
    QByteArray bytes() const { return m_bytes; }
    QList<Arrival> arrivals() const { return m_arrivals; }
    // Milliseconds since start(), on the monotonic clock that stamps the arrivals.
    qint64 now() const { return m_clock.elapsed(); }
    // Everything a client sent, kept from the moment it closed its end (clear() keeps it).
    QList<QByteArray> endedWith() const { return m_ended; }
    int clients() const { return m_clients; }
    // Sends bytes to every connected client.
    void reply(const QByteArray &bytes);
    // Forgets what arrived so far.
    void clear();
    // Echo mode: every piece a client sends goes straight back to it (still recorded).
    void setEcho(bool on) { m_echo = on; }

    // Runs events until bytes() has at least count bytes or the bound passes.
    bool waitForBytes(qsizetype count, int timeoutMs = 5000);
    bool waitForClient(int timeoutMs = 5000);
    bool waitForEnd(int timeoutMs = 5000);

private:
    void take(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QList<QTcpSocket *> m_sockets;
    QElapsedTimer m_clock;
    quint16 m_port = 0;
    QByteArray m_bytes;
    QList<Arrival> m_arrivals;
    QList<QByteArray> m_ended;
    QHash<QTcpSocket *, QByteArray> m_streams;
    int m_clients = 0;
    bool m_echo = false;
};

} // namespace peers
