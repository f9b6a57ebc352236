/*
 * Runs one connection at a time through the states Disconnected, Connecting and Connected. The
 * connector delivers a connected descriptor, which becomes either a QTcpSocket read through the
 * paced reader, with a Telnet codec if wanted, or the transport of an SshConnection. Both routes
 * end in appendReceived, which collects bytes in m_received until read takes them; a full buffer
 * holds the sender back. Every ending goes through teardown, which cuts the old transport's
 * signals and raises m_attempt so that deferred steps of an earlier attempt do nothing. Handlers
 * of the emitted signals may close or delete the client, so members are checked again after such
 * an emit.
 */
#include "platform/transports/NetworkClient.h"

#include "platform/transports/NetworkError.h"
#include "platform/transports/PacedReader.h"
#include "platform/transports/SshConnection.h"
#include "platform/transports/TelnetCodec.h"
#include "platform/transports/WriteOut.h"
#include "platform/ui/ModalWait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

NetworkClient::NetworkClient(QObject *parent)
    : QObject(parent), m_connector(new TcpConnector(this)), m_keepAliveTimer(new QTimer(this))
{
    // The reader asks holding() before each block, so a plain socket needs no explicit pause; only
    // the restart in resumeReading is a call.
    m_reader = new PacedReader(this, [this] { return holding(); }, [this](const QByteArray &wire) { takeWire(wire); });
    connect(m_connector, &TcpConnector::connected, this, &NetworkClient::tcpConnected);
    connect(m_connector, &TcpConnector::failed, this, &NetworkClient::failConnect);
    // This timer serves SSH alone. Raw TCP and Telnet leave keep-alive to the system's TCP probes,
    // set in applyTcpKeepAlive.
    connect(m_keepAliveTimer, &QTimer::timeout, this, [this] {
        if (m_ssh)
            m_ssh->sendKeepAlive();
    });
}

NetworkClient::~NetworkClient()
{
    teardown();
}

void NetworkClient::setState(State state)
{
    // Setting the same state again is silent: a second connect while still Connecting emits no
    // further stateChanged.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void NetworkClient::connectToHost(const QString &host, int port)
{
    teardown();
    // Unread bytes are dropped here and not in teardown, so the last data of an ended connection
    // stays readable until the next connect.
    m_received.clear();
    m_host = host;
    m_port = port;
    setState(Connecting);
    int refusal = NetworkError::None;
    QString reason;
    if (m_protocol == Ssh1) {
        refusal = NetworkError::ProtocolNotAvailable;
        reason = QStringLiteral("SSH protocol 1 is not available; connect with SSH 2.");
    } else if (isSsh() && m_authentication == Ntlm) {
        refusal = NetworkError::LogonKindNotAvailable;
        reason = QStringLiteral("NTLM logon is not available for SSH connections.");
    } else if (m_protocol < RawTcp || m_protocol > SshAuto) {
        refusal = NetworkError::BadArgument;
        reason = QStringLiteral("Unknown protocol %1.").arg(m_protocol);
    }
    if (refusal != NetworkError::None) {
        // The refusal waits for the event loop to keep connectCompleted out of this call. If
        // disconnectFromHost runs first, m_attempt has moved on, say from 5 to 6, and the captured
        // 5 no longer matches.
        QTimer::singleShot(0, this, [this, refusal, reason, attempt = m_attempt] {
            if (attempt == m_attempt && m_state == Connecting)
                failConnect(refusal, reason);
        });
        return;
    }
    m_connector->start(host, port, m_proxy);
}

void NetworkClient::tcpConnected(int descriptor)
{
    if (!isSsh()) {
        m_socket = new QTcpSocket(this);
        if (!m_socket->setSocketDescriptor(descriptor)) {
            ::close(descriptor);
            // The error text is fetched as an argument, before failConnect's teardown clears
            // m_socket.
            return failConnect(NetworkError::SocketFailed, m_socket->errorString());
        }
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Urgent data stays in the stream, where it was sent: telnetd's SYNCH sends the IAC
        // of its IAC DM urgent, and out of line the system would leave the DM alone as text.
        const int inline_ = 1;
        ::setsockopt(descriptor, SOL_SOCKET, SO_OOBINLINE, &inline_, sizeof inline_);
        m_reader->attach(m_socket);
        connect(m_socket, &QTcpSocket::disconnected, this, &NetworkClient::connectionLost);
        // Errors that leave the socket connected are ignored here; only one that took it out of
        // ConnectedState counts as a loss.
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_socket && m_socket->state() != QAbstractSocket::ConnectedState)
                connectionLost();
        });
        applyTcpKeepAlive();
        if (m_protocol == Telnet) {
            m_telnet = std::make_unique<TelnetCodec>(telnetNegotiation(1), telnetNegotiation(3),
                                                     m_terminalType.toLatin1(), m_columns, m_rows);
            // The opening negotiation is written before Connected is announced, so it precedes
            // anything a handler writes.
            m_telnet->start();
            m_socket->write(m_telnet->takeOutput());
        }
        setState(Connected);
        emit connectCompleted(NetworkError::None, QString());
        return;
    }

    SshConnection::Settings settings;
    settings.user = m_login;
    settings.password = m_password;
    // Any authentication number other than KeyAndPassword and PublicKey falls to password logon;
    // Ntlm was already refused in connectToHost.
    settings.logon = m_authentication == KeyAndPassword ? SshConnection::KeyThenPassword
                     : m_authentication == PublicKey   ? SshConnection::KeyOnly
                                                       : SshConnection::PasswordOnly;
    settings.key = m_privateKey;
    settings.terminalType = m_terminalType.toLatin1();
    settings.columns = m_columns;
    settings.rows = m_rows;
    settings.answerTimeout = m_connectTimeoutSeconds;
    m_ssh = new SshConnection(this);
    connect(m_ssh, &SshConnection::hostKeyReceived, this, &NetworkClient::hostKeyReceived);
    connect(m_ssh, &SshConnection::failed, this, &NetworkClient::failConnect);
    connect(m_ssh, &SshConnection::dataReceived, this, &NetworkClient::appendReceived);
    connect(m_ssh, &SshConnection::closed, this, &NetworkClient::connectionLost);
    // For SSH the state stays Connecting through key exchange and logon. The pseudo-terminal flag
    // is stored before the state changes, so a stateChanged handler already gets the right answer
    // from hasPseudoTerminal.
    connect(m_ssh, &SshConnection::established, this, [this](bool pseudoTerminal) {
        m_pseudoTerminal = pseudoTerminal;
        if (m_keepAliveSeconds > 0)
            m_keepAliveTimer->start(m_keepAliveSeconds * 1000);
        setState(Connected);
        emit connectCompleted(NetworkError::None, QString());
    });
    m_ssh->start(descriptor, m_host.trimmed(), m_port, settings);
}

void NetworkClient::failConnect(int code, const QString &text)
{
    // The old transport is gone and the state is Disconnected before the event goes out, so a
    // handler can start a new connect from it.
    teardown();
    setState(Disconnected);
    emit connectCompleted(code, text);
}

void NetworkClient::connectionLost()
{
    // One loss can be signalled twice, as a socket error and as a disconnect; whichever comes
    // second finds Disconnected and stops here.
    if (m_state == Disconnected)
        return;
    // What the socket still holds is data like any other.
    if (m_socket && m_socket->bytesAvailable() > 0) {
        // Draining ignores holding() and delivers through takeWire, whose dataArrived handlers may
        // delete this client or disconnect it.
        const QPointer<NetworkClient> self(this);
        m_reader->drain();
        if (!self || m_state == Disconnected)
            return;
    }
    teardown();
    setState(Disconnected);
    emit disconnected();
}

void NetworkClient::disconnectFromHost()
{
    teardown(true);
    setState(Disconnected);
}

void NetworkClient::teardown(bool flush)
{
    // Raising the number first makes the queued steps of connectToHost and flush stale, whatever
    // the rest of the teardown does.
    ++m_attempt;
    m_connector->abort();
    m_reader->detach();
    m_keepAliveTimer->stop();
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        // Cut before abort or disconnectFromHost, whose own signals would otherwise come back as a
        // lost connection.
        socket->disconnect(this);
        if (flush && socket->state() == QAbstractSocket::ConnectedState) {
            // What the socket holds goes out before it closes; the socket goes once it
            // has closed, or at the latest after a few seconds, or with the application
            // when the program ends first. Nothing here waits.
            socket->setParent(QCoreApplication::instance());
            // The socket itself is the context of both handlers, so they work after this client is
            // deleted and end with the socket.
            connect(socket, &QAbstractSocket::disconnected, socket, [socket] { ui::releaseLater(socket); });
            QTimer::singleShot(5000, socket, [socket] {
                socket->abort();
                ui::releaseLater(socket);
            });
            socket->disconnectFromHost();
            if (socket->state() == QAbstractSocket::UnconnectedState)
                ui::releaseLater(socket);
        } else {
            socket->abort();
            ui::releaseLater(socket); // may be inside one of its signals
        }
    }
    m_telnet.reset();
    if (m_ssh) {
        // As with the socket, closing on purpose must not arrive as closed or failed. Release is
        // deferred because failConnect and connectionLost can run inside a signal of this object.
        m_ssh->disconnect(this);
        if (flush)
            m_ssh->flushAndClose();
        else
            m_ssh->close();
        ui::releaseLater(m_ssh);
        m_ssh = nullptr;
    }
}

void NetworkClient::takeWire(const QByteArray &wire)
{
    if (!m_socket)
        return;
    if (!m_telnet)
        return appendReceived(wire);
    QByteArray data;
    m_telnet->receive(wire, &data);
    // Answers go out before the data is announced, since a dataArrived handler may tear down both
    // socket and codec. For the same reason nothing follows appendReceived.
    const QByteArray answer = m_telnet->takeOutput();
    if (!answer.isEmpty())
        m_socket->write(answer);
    appendReceived(data);
}

void NetworkClient::appendReceived(const QByteArray &data)
{
    // A Telnet block that held nothing but negotiation leaves no data and raises no event.
    if (data.isEmpty())
        return;
    m_received += data;
    if (m_keepAliveTimer->isActive())
        m_keepAliveTimer->start(); // the interval counts from the last traffic
    const QPointer<NetworkClient> self(this);
    emit dataArrived(m_received.size());
    // What the handlers left unread holds the channel until it is read.
    if (self && m_ssh && holding())
        m_ssh->setHeld(true);
}

bool NetworkClient::holding() const
{
    // The mark is 65,536 bytes, not a hard limit: with 65,535 waiting, one more block is still
    // accepted.
    return m_received.size() >= PacedReader::BlockSize;
}

void NetworkClient::resumeReading()
{
    // Reading 10 of 70,000 bytes leaves 69,990, still over the mark, so the sender stays held.
    if (holding())
        return;
    m_reader->resume();
    if (m_ssh)
        m_ssh->setHeld(false);
}

QByteArray NetworkClient::read(qint64 maxCount)
{
    QByteArray part;
    // Taking everything swaps the buffer out without copying; a count of 0 takes nothing and
    // returns an empty array.
    if (maxCount < 0 || maxCount >= m_received.size()) {
        part.swap(m_received);
    } else {
        part = m_received.left(maxCount);
        m_received.remove(0, maxCount);
    }
    // Must follow the removal, because it tests the size that is left. The paced reader only
    // schedules its next block, so a socket's data does not arrive inside this call.
    resumeReading();
    return part;
}

void NetworkClient::write(const QByteArray &data)
{
    if (m_state != Connected || data.isEmpty())
        return;
    // Outgoing bytes restart the SSH interval just as incoming ones do.
    if (m_keepAliveTimer->isActive())
        m_keepAliveTimer->start();
    if (m_ssh)
        return m_ssh->write(data);
    if (!m_socket)
        return;
    if (m_telnet) {
        m_telnet->send(data);
        m_socket->write(m_telnet->takeOutput());
    } else {
        m_socket->write(data);
    }
}

void NetworkClient::flush(QDeadlineTimer deadline)
{
    if (m_state != Connected)
        return;
    if (m_ssh)
        return m_ssh->flush(deadline);
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    transports::writeOut(*socket, deadline);
    // The attempt number keeps this late report from ending a newer connection started before the
    // queued call runs.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        // A write failed and the socket closed without a word (its signals were held).
        QMetaObject::invokeMethod(this, [this, attempt = m_attempt] {
            if (attempt == m_attempt)
                connectionLost();
        }, Qt::QueuedConnection);
    }
}

void NetworkClient::setScreenSize(int rows, int columns)
{
    if (rows == m_rows && columns == m_columns)
        return;
    // Stored even with no connection up: tcpConnected passes these values to the Telnet codec or
    // the SSH settings.
    m_rows = rows;
    m_columns = columns;
    if (m_telnet && m_socket) {
        m_telnet->setWindowSize(m_columns, m_rows);
        m_socket->write(m_telnet->takeOutput());
    }
    if (m_ssh)
        m_ssh->setWindowSize(m_columns, m_rows);
}

void NetworkClient::setKeepAliveInterval(int seconds)
{
    m_keepAliveSeconds = std::max(0, seconds);
    if (m_socket)
        applyTcpKeepAlive();
    // Before logon completes only the value is stored; the established handler starts the timer
    // from it.
    if (m_ssh && m_state == Connected) {
        if (m_keepAliveSeconds > 0)
            m_keepAliveTimer->start(m_keepAliveSeconds * 1000);
        else
            m_keepAliveTimer->stop();
    }
}

void NetworkClient::applyTcpKeepAlive()
{
    const int fd = int(m_socket->socketDescriptor());
    if (fd < 0)
        return;
    // With 60 seconds the first probe follows 60 idle seconds and unanswered probes repeat every
    // 60; 0 switches probing off.
    const int on = m_keepAliveSeconds > 0 ? 1 : 0;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    if (on) {
        const int seconds = m_keepAliveSeconds;
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &seconds, sizeof seconds);
    }
}
