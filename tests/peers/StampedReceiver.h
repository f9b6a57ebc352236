#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace peers {

// A far end that reads on a thread of its own and stamps each piece with the time it came,
// on the monotonic clock: its stamps stay true while the test's own thread is blocked (a
// sleep of the program under test). A socket's pieces carry the system's stamp of their
// arrival; a tty's are stamped as they are read. It reads one of: the clients of a TCP
// listener on a free loopback port (one after another), a TCP client of a loopback port,
// the datagrams of a UDP socket on a free loopback port, or a tty (the far end of a pty
// pair).
class StampedReceiver
{
public:
    struct Arrival {
        double ms = 0; // since the receiver was made
        QByteArray bytes;
    };

    StampedReceiver();
    ~StampedReceiver();
    StampedReceiver(const StampedReceiver &) = delete;
    StampedReceiver &operator=(const StampedReceiver &) = delete;

    bool listenTcp(QString *error);
    bool connectTcp(quint16 port, QString *error);
    bool bindUdp(QString *error);
    bool readTty(const QString &path, QString *error);
    // The loopback port of the listener or the socket.
    quint16 port() const { return m_port; }

    QList<Arrival> arrivals() const;
    QByteArray bytes() const;
    // When the first byte of the first text found in all that arrived came; a negative
    // value while it has not come whole.
    double arrivalOf(const QByteArray &text) const { return arrivalOf(arrivals(), text); }
    // The same in arrivals stamped elsewhere.
    static double arrivalOf(const QList<Arrival> &arrivals, const QByteArray &text);

private:
    bool start(int fd, bool listening, QString *error);
    void run();
    // Reads what fd holds; false when it has ended or failed.
    bool take(int fd);

    int m_fd = -1;
    int m_client = -1;
    int m_stop[2] = {-1, -1};
    bool m_listening = false;
    bool m_sockets = false; // a listener's clients or a datagram socket, not a tty
    quint16 m_port = 0;
    std::chrono::steady_clock::time_point m_epoch;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<Arrival> m_arrivals;
};

} // namespace peers
