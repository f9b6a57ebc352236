#include "platform/transports/ServiceClient.h"

#include "platform/transports/PacedReader.h"
#include "platform/transports/SocketErrorCode.h"
#include "platform/transports/WriteOut.h"
#include "platform/ui/ModalWait.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

namespace transports {

namespace {

constexpr quint16 kFirstReservedPort = 1023;
constexpr quint16 kLastReservedPort = 512;

// The account this program runs as: rsh and rlogin name it as the local user.
QByteArray localUserName()
{
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QByteArray(pw->pw_name);
    return QByteArray::number(::geteuid());
}

QByteArray field(const QString &text)
{
    return text.toLatin1() + '\0';
}

} // namespace

ServiceClient::ServiceClient(QObject *parent)
    : QObject(parent)
    , m_connectTimer(new QTimer(this))
{
    m_reader = new PacedReader(this, [this] { return m_received.size() >= PacedReader::BlockSize; },
                               [this](const QByteArray &data) { takeReceived(data); });
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, &ServiceClient::onConnectTimeout);
}

ServiceClient::~ServiceClient()
{
    dropSocket();
}

bool ServiceClient::connectToHost(const QString &host, quint16 port)
{
    return start(host, port, {}, false);
}

bool ServiceClient::rexec(const QString &host, const QString &user, const QString &password,
                          const QString &command, quint16 port)
{
    // No port for a separate error channel: the server then sends errors on this one.
    return start(host, port, QByteArray(1, '\0') + field(user) + field(password) + field(command),
                 false);
}

bool ServiceClient::rsh(const QString &host, const QString &user, const QString &command,
                        quint16 port)
{
    return start(host, port,
                 QByteArray(1, '\0') + localUserName() + '\0' + field(user) + field(command), true);
}

bool ServiceClient::rlogin(const QString &host, const QString &user, const QString &terminalType,
                           int speed, quint16 port)
{
    const QString type = terminalType.trimmed().isEmpty() ? QStringLiteral("network") : terminalType;
    const QString terminal = type + '/' + QString::number(speed > 0 ? speed : 9600);
    const bool started = start(host, port,
                               QByteArray(1, '\0') + localUserName() + '\0' + field(user) + field(terminal), true);
    m_statusBytePending = started;
    m_login = started;
    return started;
}

bool ServiceClient::start(const QString &host, quint16 port, const QByteArray &greeting,
                          bool privilegedPort)
{
    dropSocket();
    m_state = Closed;
    m_received.clear();
    m_errorCode = 0;
    m_errorText.clear();
    m_greeting = greeting;
    m_statusBytePending = false;
    m_login = false;

    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    if (privilegedPort && !bindPrivilegedPort(socket, host)) {
        dropSocket();
        return false;
    }
    connect(socket, &QTcpSocket::connected, this, &ServiceClient::onConnected);
    m_reader->attach(socket);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { onSocketError(socket); });
    connect(socket, &QTcpSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState s) {
        // Deferred, so that an error Qt reports after its state change still comes first.
        if (s == QAbstractSocket::UnconnectedState)
            QMetaObject::invokeMethod(this, [this, socket] { finish(socket); }, Qt::QueuedConnection);
    });

    setState(Connecting);
    if (m_socket != socket || m_state != Connecting)
        return true; // a handler of the state change closed it or started something else
    if (m_connectTimeout > 0)
        m_connectTimer->start(m_connectTimeout);
    socket->connectToHost(host, port);
    return true;
}

bool ServiceClient::bindPrivilegedPort(QTcpSocket *socket, const QString &host)
{
    const QHostAddress literal(host);
    const QHostAddress any = literal.protocol() == QAbstractSocket::IPv6Protocol
        ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(QHostAddress::AnyIPv4);
    // Not shared: a port that an earlier connection still holds in TIME_WAIT is skipped
    // rather than reused, which could make the connect to the same server fail.
    for (quint16 p = kFirstReservedPort; p >= kLastReservedPort; --p) {
        if (socket->bind(any, p, QAbstractSocket::DontShareAddress))
            return true;
        if (socket->error() == QAbstractSocket::SocketAccessError) {
            setError(SocketErrorCode::AccessDenied,
                     QStringLiteral("rsh and rlogin need a source port between 512 and 1023; "
                                    "binding one takes root or the CAP_NET_BIND_SERVICE capability"));
            return false;
        }
        if (socket->error() != QAbstractSocket::AddressInUseError) {
            setError(SocketErrorCode::fromSocketError(socket->error()), socket->errorString());
            return false;
        }
    }
    setError(SocketErrorCode::AddressInUse,
             QStringLiteral("no free source port between 512 and 1023"));
    return false;
}

void ServiceClient::dropSocket()
{
    m_connectTimer->stop();
    m_reader->detach();
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        ui::releaseLater(socket);
    }
    closeShadow();
}

void ServiceClient::closeShadow()
{
    if (m_shadowFd >= 0) {
        ::close(m_shadowFd);
        m_shadowFd = -1;
    }
}

QByteArray ServiceClient::read()
{
    QByteArray data = std::exchange(m_received, QByteArray());
    m_reader->resume();
    return data;
}

bool ServiceClient::send(const QByteArray &data)
{
    if (m_state != Connected || !m_socket) {
        setError(SocketErrorCode::InvalidOperation, QStringLiteral("Not connected"));
        return false;
    }
    if (m_socket->write(data) != data.size()) {
        setError(SocketErrorCode::fromSocketError(m_socket->error()), m_socket->errorString());
        return false;
    }
    return true;
}

void ServiceClient::flush(QDeadlineTimer deadline)
{
    if (m_state != Connected || !m_socket)
        return;
    const QPointer<QTcpSocket> socket = m_socket;
    writeOut(*socket, deadline);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        // A write failed and closed the socket without a word (its signals were held).
        QMetaObject::invokeMethod(this, [this, socket] {
            if (!socket || socket != m_socket)
                return;
            onSocketError(socket);
            finish(socket);
        }, Qt::QueuedConnection);
    }
}

void ServiceClient::close()
{
    m_connectTimer->stop();
    if (!m_socket) {
        setState(Closed);
        return;
    }
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
    else
        m_socket->abort();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        finish(m_socket);
}

void ServiceClient::abort()
{
    m_connectTimer->stop();
    if (m_socket)
        m_socket->abort();
    finish(m_socket);
}

quint16 ServiceClient::localPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}

void ServiceClient::setError(int code, const QString &text)
{
    m_errorCode = code;
    m_errorText = text;
}

void ServiceClient::reportError(int code, const QString &text)
{
    setError(code, text);
    emit errorOccurred(code, text);
}

void ServiceClient::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void ServiceClient::finish(QTcpSocket *socket)
{
    if (socket != m_socket)
        return; // a connection that has been replaced meanwhile
    m_connectTimer->stop();
    if (socket && socket->bytesAvailable() > 0) {
        m_reader->drain();
        if (socket != m_socket)
            return;
    }
    closeShadow();
    setState(Closed);
}

bool ServiceClient::peerReset() const
{
    if (m_shadowFd < 0)
        return false;
    tcp_info info {};
    socklen_t size = sizeof info;
    if (::getsockopt(m_shadowFd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    // The peer's FIN leaves our end in CLOSE_WAIT (it is still open through the shadow
    // descriptor); a reset takes it straight to CLOSE.
    return info.tcpi_state == TCP_CLOSE;
}

void ServiceClient::onConnected()
{
    m_connectTimer->stop();
    if (m_socket) {
        const int fd = int(m_socket->socketDescriptor());
        // Close-on-exec like every descriptor of ours: a program started meanwhile (a
        // transfer helper) must not keep the connection open behind the user's back.
        m_shadowFd = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
        // rlogin: besides the status byte, the server's control bytes (a window-size request
        // first of all) are no text. It sends them as urgent data, which Qt receives inline,
        // in the stream; out of line the system keeps them out of it. Set before the greeting,
        // so before any arrives.
        if (m_statusBytePending && fd >= 0) {
            const int inline_ = 0;
            ::setsockopt(fd, SOL_SOCKET, SO_OOBINLINE, &inline_, sizeof inline_);
        }
        if (!m_greeting.isEmpty())
            m_socket->write(m_greeting);
    }
    setState(Connected);
}

void ServiceClient::takeReceived(QByteArray data)
{
    if (m_statusBytePending && !data.isEmpty()) {
        m_statusBytePending = false;
        data.remove(0, 1);
    }
    if (data.isEmpty())
        return;
    m_received += data;
    emit dataArrived();
}

void ServiceClient::onSocketError(QTcpSocket *socket)
{
    if (!socket || socket != m_socket)
        return;
    m_connectTimer->stop();
    const QAbstractSocket::SocketError error = socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // Qt reports an orderly end and a reset alike; only the reset is an error.
        if (peerReset())
            reportError(SocketErrorCode::ConnectionReset,
                        SocketErrorCode::text(SocketErrorCode::ConnectionReset));
        return;
    }
    // Under load Qt can report the source port as taken on a socket whose connection already
    // stands (seen with reserved ports); it says nothing about that connection.
    if ((error == QAbstractSocket::AddressInUseError
         || error == QAbstractSocket::SocketAddressNotAvailableError)
        && socket->state() == QAbstractSocket::ConnectedState)
        return;
    const bool connecting = m_state == Connecting;
    const int code = SocketErrorCode::fromSocketError(error, connecting);
    QString text = socket->errorString();
    if (code == SocketErrorCode::ConnectionRefused || code == SocketErrorCode::TimedOut)
        text = SocketErrorCode::text(code);
    reportError(code, text);
}

void ServiceClient::onConnectTimeout()
{
    if (!m_socket || m_state != Connecting)
        return;
    QTcpSocket *socket = m_socket;
    socket->disconnect(this);
    socket->abort();
    reportError(SocketErrorCode::TimedOut, SocketErrorCode::text(SocketErrorCode::TimedOut));
    if (socket == m_socket) {
        m_socket = nullptr;
        ui::releaseLater(socket);
        setState(Closed);
    }
}

} // namespace transports
