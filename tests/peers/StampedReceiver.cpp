/*
 * Reads one source on a background thread and keeps each piece with its time of arrival. An opener
 * (listenTcp(), connectTcp(), bindUdp() or readTty()) prepares a descriptor and sets m_sockets
 * before start() launches run(), which polls and calls take() for each piece. m_mutex guards the
 * arrivals, the data both sides share while reading goes on; the descriptors belong to the thread
 * until the destructor has joined it. Use one opener, once, per object.
 */
#include "tests/peers/StampedReceiver.h"
#include "tests/peers/SocatPtyPair.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace peers {

namespace {

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(strerror(errno)));
}

// A socket of the type bound to a free port of 127.0.0.1; -1 on failure.
int loopbackSocket(int type, quint16 *port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is left at 0, so the kernel picks a free one and getsockname() tells which.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// The system stamps each arrival on the socket (SCM_TIMESTAMPNS with what is read).
void stampArrivals(int fd)
{
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

} // namespace

StampedReceiver::StampedReceiver()
    : m_epoch(std::chrono::steady_clock::now())
{
}

StampedReceiver::~StampedReceiver()
{
    if (m_thread.joinable()) {
        // run() polls without a timeout: on an idle line only this byte wakes it, and join() would
        // otherwise wait forever.
        const char stop = 's';
        (void)::write(m_stop[1], &stop, 1);
        m_thread.join();
    }
    // Closed only after the join, so the thread cannot poll a number that has been closed or given
    // to another file.
    for (int fd : {m_fd, m_client, m_stop[0], m_stop[1]})
        if (fd >= 0)
            ::close(fd);
}

bool StampedReceiver::listenTcp(QString *error)
{
    const int fd = loopbackSocket(SOCK_STREAM, &m_port);
    if (fd < 0 || ::listen(fd, 4) != 0) {
        if (error)
            *error = systemError("TCP listener");
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_sockets = true;
    return start(fd, true, error);
}

bool StampedReceiver::connectTcp(quint16 port, QString *error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        // The message is built before close(), which could change errno.
        if (error)
            *error = systemError("TCP client");
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_sockets = true;
    stampArrivals(fd);
    m_client = fd;
    // The connection goes in m_client and m_fd stays -1, so run() treats its end like that of a
    // listener's client: it closes it and reads no more.
    return start(-1, false, error);
}

bool StampedReceiver::bindUdp(QString *error)
{
    const int fd = loopbackSocket(SOCK_DGRAM, &m_port);
    if (fd < 0) {
        if (error)
            *error = systemError("UDP socket");
        return false;
    }
    m_sockets = true;
    stampArrivals(fd);
    return start(fd, false, error);
}

bool StampedReceiver::readTty(const QString &path, QString *error)
{
    const int fd = openRawTty(path);
    if (fd < 0) {
        if (error)
            *error = systemError(qPrintable(path));
        return false;
    }
    // Bytes left from before would otherwise be stamped as new arrivals.
    flushTty(fd);
    return start(fd, false, error);
}

bool StampedReceiver::start(int fd, bool listening, QString *error)
{
    // Stored before anything can fail, so the destructor closes the descriptor even when no thread
    // was started.
    m_fd = fd;
    m_listening = listening;
    if (::pipe2(m_stop, O_CLOEXEC) != 0) {
        if (error)
            *error = systemError("pipe");
        return false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void StampedReceiver::run()
{
    int watched = m_fd; // -1 once a tty or a socket failed (poll skips it)
    for (;;) {
        // poll() ignores negative descriptors and reports no events for them, so the three places
        // stay fixed whichever of them are in use.
        pollfd fds[3] = {{m_stop[0], POLLIN, 0}, {watched, POLLIN, 0}, {m_client, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        if (fds[2].revents && !take(m_client)) {
            ::close(m_client); // the client went: the listener waits for the next
            m_client = -1;
        }
        if (!fds[1].revents)
            continue;
        // An ended descriptor would make poll() return at once on every round, so it is no longer
        // watched; m_fd itself stays open for the destructor.
        if (!m_listening) {
            if (!take(m_fd))
                watched = -1;
            continue;
        }
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            stampArrivals(client);
            // One client at a time: a newcomer displaces the one still connected, whose waiting
            // data had its turn earlier in this round.
            if (m_client >= 0)
                ::close(m_client);
            m_client = client;
        }
    }
}

bool StampedReceiver::take(int fd)
{
    char buffer[65536];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    iovec io {buffer, sizeof buffer};
    msghdr message {};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    // Without a control buffer, as for a tty, the loop over control messages finds none and the
    // time of the read stands.
    if (m_sockets) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    const ssize_t n = m_sockets ? ::recvmsg(fd, &message, 0) : ::read(fd, buffer, sizeof buffer);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_epoch).count();
    // A socket says when the bytes came: how late this thread woke is no part of the stamp.
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); n > 0 && c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec came {}, now {};
        std::memcpy(&came, CMSG_DATA(c), sizeof came);
        ::clock_gettime(CLOCK_REALTIME, &now);
        // The system's stamp is wall-clock time and m_epoch is monotonic, so only the age of the
        // piece is carried over. Stamped at 10 s 900000000 ns and looked at on 11 s 100000000 ns,
        // it is 1000 - 800 = 200 ms old, and a read at 1500 ms becomes 1300 ms. The floor of 0
        // keeps a wall clock set back from moving the stamp into the future.
        ms -= std::max(0.0, double(now.tv_sec - came.tv_sec) * 1e3 + double(now.tv_nsec - came.tv_nsec) / 1e6);
    }
    if (n > 0) {
        // Held for the append alone, never while waiting for data.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_arrivals.append({ms, QByteArray(buffer, n)});
        return true;
    }
    // An empty datagram is one; a stream's end or a failure ends the reading.
    return (n == 0 && !m_listening && fd == m_fd) || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

QList<StampedReceiver::Arrival> StampedReceiver::arrivals() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrivals;
}

QByteArray StampedReceiver::bytes() const
{
    QByteArray all;
    for (const Arrival &a : arrivals())
        all += a.bytes;
    return all;
}

// Searches the joined bytes, so a text split over pieces is found, then walks the piece ends to
// the one holding its first byte. With "ab" at 5 ms and "cde" at 9 ms, "bc" starts at 1, below the
// first end of 2, and gives 5.
double StampedReceiver::arrivalOf(const QList<Arrival> &all, const QByteArray &text)
{
    QByteArray seen;
    for (const Arrival &a : all)
        seen += a.bytes;
    const qsizetype at = seen.indexOf(text);
    if (at < 0)
        return -1;
    qsizetype end = 0;
    for (const Arrival &a : all) {
        end += a.bytes.size();
        if (at < end)
            return a.ms;
    }
    return -1;
}

} // namespace peers
