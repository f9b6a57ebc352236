/*
 * Opens a non-blocking TCP connection as a chain of event-loop steps and, when a proxy is set,
 * holds the SOCKS or HTTP CONNECT exchange before the descriptor is handed on. start() leads
 * through resolve() and resolved() to connectNext(), which works through the address list until
 * connectFinished() either succeeds or calls beginProxy(). From there readable() gathers m_need
 * bytes in m_in and replyComplete() interprets them according to m_step. m_generation ties
 * deferred callbacks to their attempt, and both endings, fail() and succeed(), set the step back
 * to Idle before they emit.
 */
#include "platform/transports/TcpConnector.h"

#include "platform/transports/NetworkError.h"

#include <QHostInfo>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Errno values without a case of their own collapse into SocketFailed; callers add the strerror
// text, so the exact cause still reaches the user.
int codeForErrno(int err)
{
    switch (err) {
    case ECONNREFUSED: return NetworkError::ConnectionRefused;
    case ETIMEDOUT: return NetworkError::TimedOut;
    case EHOSTUNREACH: return NetworkError::HostUnreachable;
    case ENETUNREACH: return NetworkError::NetworkUnreachable;
    case ECONNRESET: return NetworkError::ConnectionReset;
    case ECONNABORTED: return NetworkError::ConnectionAborted;
    default: return NetworkError::SocketFailed;
    }
}

// High byte first, the network order that SOCKS requests use: port 8080 is 0x1F90 and becomes the
// bytes 1F 90.
QByteArray port16(int port)
{
    QByteArray b;
    b.append(char((port >> 8) & 0xff));
    b.append(char(port & 0xff));
    return b;
}

QString socks5ReplyText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("general SOCKS server failure");
    case 2: return QStringLiteral("connection not allowed by ruleset");
    case 3: return QStringLiteral("network unreachable");
    case 4: return QStringLiteral("host unreachable");
    case 5: return QStringLiteral("connection refused");
    case 6: return QStringLiteral("TTL expired");
    case 7: return QStringLiteral("command not supported");
    case 8: return QStringLiteral("address type not supported");
    default: return QStringLiteral("reply code %1").arg(code);
    }
}

} // namespace

TcpConnector::TcpConnector(QObject *parent) : QObject(parent) {}

TcpConnector::~TcpConnector()
{
    abort();
}

// A proxy type with a blank host counts as no proxy, so the connection then goes directly to
// m_host.
bool TcpConnector::usesProxy() const
{
    return m_proxy.type != NoProxy && !m_proxy.host.trimmed().isEmpty();
}

void TcpConnector::start(const QString &host, int port, const Proxy &proxy)
{
    abort();
    m_host = host.trimmed();
    m_port = port;
    m_proxy = proxy;
    m_step = Step::ResolvingTarget;
    // Even argument errors are reported from the event loop, so the caller can finish its own
    // setup after start() returns. The generation is captured after abort() has raised it; a later
    // start() or abort() raises it again and turns this callback into a no-op.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (generation != m_generation)
            return;
        if (m_host.isEmpty())
            return fail(NetworkError::BadArgument, QStringLiteral("No host name was given."));
        if (m_port < 1 || m_port > 65535)
            return fail(NetworkError::BadArgument, QStringLiteral("Port %1 is out of range.").arg(m_port));
        if (!usesProxy())
            return resolve(m_host, Step::ResolvingFirstHop);
        switch (m_proxy.type) {
        case Socks4:
            // SOCKS 4 carries the target as an IPv4 address: we resolve it ourselves.
            return resolve(m_host, Step::ResolvingTarget);
        case Socks4a:
        case Socks5:
        case HttpConnect:
            return resolve(m_proxy.host.trimmed(), Step::ResolvingFirstHop);
        // Relay and unknown type codes end here, before a lookup or a socket has been started.
        default:
            return fail(NetworkError::ProxyTypeNotAvailable,
                        QStringLiteral("Proxy type %1 is not available.").arg(m_proxy.type));
        }
    });
}

void TcpConnector::abort()
{
    ++m_generation; // deferred steps of the attempt that ends now do nothing
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    m_step = Step::Idle;
    closeDescriptor();
}

void TcpConnector::closeDescriptor()
{
    // The watch goes before the descriptor is closed: the system may give the same number to the
    // next socket, and a watch left behind would then observe the wrong one.
    m_watch.drop();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_in.clear();
}

void TcpConnector::resolve(const QString &host, Step step)
{
    m_step = step;
    QHostAddress literal;
    if (literal.setAddress(host)) {
        // A literal address needs no lookup, but its result is still deferred, so resolved() runs
        // from the event loop on both paths.
        QTimer::singleShot(0, this, [this, literal, generation = m_generation] {
            if (generation == m_generation)
                resolved({literal}, {});
        });
        return;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, [this, generation = m_generation](const QHostInfo &info) {
        if (generation != m_generation)
            return;
        m_lookupId = -1;
        resolved(info.addresses(), info.error() == QHostInfo::NoError ? QString() : info.errorString());
    });
}

void TcpConnector::resolved(const QList<QHostAddress> &addresses, const QString &error)
{
    // m_step tells whose addresses these are. On a direct connection the first hop is the target
    // itself, hence m_host in the error text.
    const bool target = m_step == Step::ResolvingTarget;
    const QString name = target || !usesProxy() ? m_host : m_proxy.host.trimmed();
    if (addresses.isEmpty())
        return fail(NetworkError::HostNotFound,
                    QStringLiteral("Host not found: %1%2").arg(name, error.isEmpty() ? QString()
                                                                                    : " (" + error + ")"));
    // SOCKS 4 takes two lookups: the first IPv4 address of the target is kept for the request,
    // then the proxy's own name is resolved and resolved() runs a second time with the other step.
    if (target) {
        m_targetIPv4 = QHostAddress();
        for (const QHostAddress &a : addresses)
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                m_targetIPv4 = a;
                break;
            }
        if (m_targetIPv4.isNull())
            return fail(NetworkError::ProxyFailed,
                        QStringLiteral("SOCKS 4 needs an IPv4 address for %1.").arg(m_host));
        return resolve(m_proxy.host.trimmed(), Step::ResolvingFirstHop);
    }
    m_addresses = addresses;
    m_lastErrno = 0;
    m_step = Step::Connecting;
    connectNext();
}

// Tries the next address in the list and is called again after a failure, so the list shrinks by
// one per attempt. The first line closes the socket of the attempt before. When the list is empty,
// the error of the last attempt is reported: with "network unreachable" for the first address and
// "refused" for the second, the user reads "refused".
void TcpConnector::connectNext()
{
    closeDescriptor();
    if (m_addresses.isEmpty()) {
        const int err = m_lastErrno ? m_lastErrno : ECONNREFUSED;
        const QString name = usesProxy() ? m_proxy.host.trimmed() : m_host;
        return fail(codeForErrno(err), QStringLiteral("Unable to connect to %1: %2")
                                           .arg(name, QString::fromLocal8Bit(std::strerror(err))));
    }
    const QHostAddress address = m_addresses.takeFirst();
    const int port = usesProxy() ? m_proxy.port : m_port;
    // sockaddr_storage is large enough for both families; length tells connect() how much of it is
    // in use.
    sockaddr_storage storage {};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *sa = reinterpret_cast<sockaddr_in6 *>(&storage);
        sa->sin6_family = AF_INET6;
        sa->sin6_port = htons(quint16(port));
        const Q_IPV6ADDR a = address.toIPv6Address();
        std::memcpy(&sa->sin6_addr, &a, sizeof a);
        length = sizeof *sa;
    } else {
        auto *sa = reinterpret_cast<sockaddr_in *>(&storage);
        sa->sin_family = AF_INET;
        sa->sin_port = htons(quint16(port));
        sa->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *sa;
    }
    m_fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_lastErrno = errno;
        return connectNext();
    }
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&storage), length) == 0)
        return connectFinished();
    // EINPROGRESS is the normal answer of a non-blocking connect; other errors are final for this
    // address.
    if (errno != EINPROGRESS) {
        m_lastErrno = errno;
        return connectNext();
    }
    // The result of a pending connect is fetched with SO_ERROR: 0 means connected, another value
    // is the errno of the failure and moves on to the next address.
    m_watch.watch(m_fd, this, {}, [this] {
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err) {
            m_lastErrno = err;
            return connectNext();
        }
        connectFinished();
    });
}

void TcpConnector::connectFinished()
{
    // The watch that waited for the connect has done its work. On a direct connection the
    // descriptor is handed on at once; with a proxy a new watch waits for its answers.
    m_watch.drop();
    if (!usesProxy())
        return succeed();
    m_watch.watch(m_fd, this, [this] { readable(); }, {});
    beginProxy();
}

void TcpConnector::beginProxy()
{
    const QByteArray user = m_proxy.user.toUtf8();
    const QByteArray target = m_host.toUtf8();
    switch (m_proxy.type) {
    case Socks4:
    case Socks4a: {
        QByteArray req("\x04\x01", 2);
        req += port16(m_port);
        if (m_proxy.type == Socks4) {
            const quint32 ip = m_targetIPv4.toIPv4Address();
            for (int shift = 24; shift >= 0; shift -= 8)
                req.append(char((ip >> shift) & 0xff));
            req += user + '\0';
        } else {
            req += QByteArray("\0\0\0\x01", 4) + user + '\0' + target + '\0';
        }
        sendBytes(req);
        return expect(8, Step::ReplyHead);
    }
    case Socks5:
        // The second byte counts the logon methods offered: 0 is no logon, 2 is user name and
        // password, which is offered only when there is a user name.
        sendBytes(m_proxy.user.isEmpty() ? QByteArray("\x05\x01\x00", 3) : QByteArray("\x05\x02\x00\x02", 4));
        return expect(2, Step::Greeting);
    case HttpConnect: {
        // An IPv6 literal needs brackets to keep its colons apart from the port: 2001:db8::1 with
        // port 443 becomes [2001:db8::1]:443.
        const QByteArray hostPort = (target.contains(':') ? '[' + target + ']' : target) + ':'
                                    + QByteArray::number(m_port);
        QByteArray req = "CONNECT " + hostPort + " HTTP/1.1\r\nHost: " + hostPort + "\r\n";
        if (!m_proxy.user.isEmpty())
            req += "Proxy-Authorization: Basic "
                   + (user + ':' + m_proxy.password.toUtf8()).toBase64() + "\r\n";
        sendBytes(req + "\r\n");
        return expect(1, Step::HttpReply);
    }
    default:
        break;
    }
}

// MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a SIGPIPE,
// which would end the process by default. A short write counts as failure too; fail() then leaves
// the step at Idle, which expect() checks.
void TcpConnector::sendBytes(const QByteArray &bytes)
{
    // A fresh socket's send buffer takes a proxy request whole.
    if (::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
        fail(NetworkError::ProxyFailed, QStringLiteral("The proxy request could not be sent."));
}

void TcpConnector::expect(int count, Step step)
{
    if (m_step == Step::Idle)
        return; // failed while sending
    m_step = step;
    m_need = count;
    // Each new answer starts at index 0, so the byte positions in replyComplete() count from its
    // first byte.
    m_in.clear();
}

void TcpConnector::readable()
{
    // replyComplete() can emit a signal whose handler deletes this object; the guard is tested
    // before the members are touched again.
    const QPointer<TcpConnector> self(this);
    while (self && m_fd >= 0 && m_in.size() < m_need) {
        char buf[512];
        // Asks for no more than the answer still lacks: with m_need 10 and 4 bytes present, 6 are
        // requested. Bytes of the far end that follow stay in the socket for the receiver.
        const int want = std::min<int>(int(sizeof buf), m_need - int(m_in.size()));
        const ssize_t n = ::recv(m_fd, buf, size_t(want), 0);
        if (n == 0)
            return fail(NetworkError::ProxyFailed, QStringLiteral("The proxy closed the connection."));
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return;
            return fail(codeForErrno(errno), QStringLiteral("Proxy connection failed: %1")
                                                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        m_in.append(buf, int(n));
        if (m_in.size() == m_need)
            replyComplete(); // may ask for more (m_need grows) or finish
    }
}

void TcpConnector::replyComplete()
{
    // Reads as unsigned, since a plain char above 127 may be negative and would not compare with
    // the protocol's codes.
    const auto byte = [this](int i) { return quint8(m_in.at(i)); };
    switch (m_step) {
    case Step::HttpReply:
        if (!m_in.endsWith("\r\n\r\n")) {
            if (m_in.size() > 16384)
                return fail(NetworkError::ProxyFailed, QStringLiteral("The proxy's answer is too long."));
            ++m_need; // one byte at a time: nothing after the header is taken
            return;
        }
        {
            const QByteArray status = m_in.left(m_in.indexOf("\r\n"));
            // "HTTP/1.1 200 OK" splits into a version and a code; a code that starts with 2 opens
            // the tunnel, while 407, for example, is refused with the status line in the text.
            const QList<QByteArray> parts = status.split(' ');
            if (parts.size() < 2 || !parts.at(0).startsWith("HTTP/") || !parts.at(1).startsWith('2'))
                return fail(NetworkError::ProxyFailed,
                            QStringLiteral("The proxy refused the tunnel: %1").arg(QString::fromLatin1(status)));
        }
        return succeed();
    case Step::Greeting:
        if (byte(0) != 5 || (byte(1) != 0 && byte(1) != 2))
            return fail(NetworkError::ProxyFailed, QStringLiteral("The SOCKS 5 proxy accepts none of our logon methods."));
        if (byte(1) == 2) {
            // Each length travels in a single byte, hence the cut at 255. User "bob" with password
            // "secret" gives 01 03 bob 06 secret, 12 bytes.
            const QByteArray user = m_proxy.user.toUtf8().left(255);
            const QByteArray pass = m_proxy.password.toUtf8().left(255);
            sendBytes(QByteArray(1, '\x01') + char(user.size()) + user + char(pass.size()) + pass);
            return expect(2, Step::Authenticating);
        }
        // Method 0 needs no logon, so the connect request follows directly.
        [[fallthrough]];
    case Step::Authenticating:
        if (m_step == Step::Authenticating && byte(1) != 0)
            return fail(NetworkError::ProxyFailed, QStringLiteral("The SOCKS 5 proxy refused the user name or password."));
        {
            const QByteArray target = m_host.toUtf8().left(255);
            // Address type 3 sends the host as a length byte and a name, which leaves its
            // resolution to the proxy.
            sendBytes(QByteArray("\x05\x01\x00\x03", 4) + char(target.size()) + target + port16(m_port));
        }
        return expect(4, Step::Requesting);
    case Step::Requesting: {
        if (byte(0) != 5 || byte(1) != 0)
            return fail(NetworkError::ProxyFailed,
                        QStringLiteral("The SOCKS 5 proxy could not connect: %1").arg(socks5ReplyText(byte(1))));
        const int atyp = byte(3);
        // Bytes still to come after the first four: an IPv4 address and port make 6 (10 in total),
        // IPv6 makes 18 (22 in total). For a name only the length byte is requested first, as the
        // rest depends on it.
        const int rest = atyp == 1 ? 4 + 2 : atyp == 4 ? 16 + 2 : atyp == 3 ? 1 : -1;
        if (rest < 0)
            return fail(NetworkError::ProxyFailed, QStringLiteral("The SOCKS 5 proxy sent a bad reply."));
        m_step = atyp == 3 ? Step::ReplyHead : Step::ReplyTail;
        m_need += rest;
        return;
    }
    case Step::ReplyHead:
        if (m_proxy.type == Socks5) { // domain name: its length byte has arrived
            m_step = Step::ReplyTail;
            // m_need is 5 here; a name of 11 bytes and the 2 port bytes raise it to 18.
            m_need += byte(4) + 2;
            return;
        }
        // SOCKS 4 and 4a: version 0, code 90 granted.
        if (byte(1) != 90)
            return fail(NetworkError::ProxyFailed,
                        QStringLiteral("The SOCKS 4 proxy refused the connection (code %1).").arg(byte(1)));
        return succeed();
    case Step::ReplyTail:
        return succeed();
    default:
        return;
    }
}

void TcpConnector::fail(int code, const QString &text)
{
    // Cleaning up first means that a handler of failed() finds an idle object and may call start()
    // again.
    abort();
    emit failed(code, text);
}

void TcpConnector::succeed()
{
    m_watch.drop();
    // m_fd is cleared before the signal, so an abort() or a destruction in the handler does not
    // close the descriptor that was just given away.
    const int fd = m_fd;
    m_fd = -1;
    m_step = Step::Idle;
    m_in.clear();
    emit connected(fd);
}
