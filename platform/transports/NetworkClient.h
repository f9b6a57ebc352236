#pragma once

#include "platform/transports/SshPrivateKey.h"
#include "platform/transports/TcpConnector.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMap>
#include <QObject>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>

class PacedReader;
class QTcpSocket;
class QTimer;
class SshConnection;
class TelnetCodec;

// The session window's network client: raw TCP, Telnet and SSH 2, each optionally through a
// proxy. Data is bytes both ways; what arrives stays readable until read.
//
// Members by the dispatch numbers that scripts and stored settings know them by:
//   1  (a text emptied before each connect: nothing here needs it)
//   2  connectToHost(host, port)        3  disconnectFromHost()
//   5  hostName()                       6  login           9  password
//   12 protocol                         13 read(count)     14 write(bytes)
//   15 state()                          23 authentication  25 privateKey
//   26 rows                             27 columns         28 terminalType
//   56 keepAliveInterval (seconds, 0 = none)
//   64 telnetNegotiation(option)        80 proxyHost  81 proxyUser  82 proxyPassword
//   83 proxyPort                        84 proxyType
// Events: connect completion -> connectCompleted, disconnection -> disconnected,
// data arrival -> dataArrived, state change -> stateChanged, host key -> hostKeyReceived.
// The terminal view's members (emulation, back log, cursor, screen text ...) belong to the
// terminal view control, which the session window feeds.
class NetworkClient : public QObject
{
    Q_OBJECT
public:
    enum Protocol { RawTcp = 0, Telnet = 1, Ssh1 = 2, Ssh2 = 3, SshAuto = 4 };
    enum Authentication { KeyAndPassword = 0, Password = 1, PublicKey = 2, Ntlm = 3 };
    enum State { Disconnected = 0, Connecting = 1, Connected = 2 };
    Q_ENUM(State)

    explicit NetworkClient(QObject *parent = nullptr);
    ~NetworkClient() override;

    int protocol() const { return m_protocol; }
    void setProtocol(int protocol) { m_protocol = protocol; }
    QString login() const { return m_login; }
    void setLogin(const QString &login) { m_login = login; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    int authentication() const { return m_authentication; }
    void setAuthentication(int kind) { m_authentication = kind; }
    // No key: nothing to offer for key logon. A key that failed to load: the bad-key error.
    void setPrivateKey(const std::optional<SshPrivateKey> &key) { m_privateKey = key; }
    std::optional<SshPrivateKey> privateKey() const { return m_privateKey; }

    // Negotiation setting of Telnet option 1 (ECHO) or 3 (SUPPRESS-GO-AHEAD): 4 asks the
    // server for it at connect, 1 only answers the server (TelnetCodec).
    int telnetNegotiation(int option) const { return m_negotiation.value(option, 4); }
    void setTelnetNegotiation(int option, int value) { m_negotiation[option] = value; }

    QString terminalType() const { return m_terminalType; }
    void setTerminalType(const QString &type) { m_terminalType = type; }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    void setRows(int rows) { setScreenSize(rows, m_columns); }
    void setColumns(int columns) { setScreenSize(m_rows, columns); }
    // Both sizes at once: a connection that is up tells the server the new size once (an
    // SSH window change, a Telnet NAWS), and nothing when the size stays as it was.
    void setScreenSize(int rows, int columns);
    // The SSH server gave the shell a pseudo-terminal: its line discipline reads what we
    // send as typed keys (CR and LF are an Enter each). False but while such a shell is up.
    bool hasPseudoTerminal() const { return m_ssh && m_state == Connected && m_pseudoTerminal; }

    QString proxyHost() const { return m_proxy.host; }
    void setProxyHost(const QString &host) { m_proxy.host = host; }
    int proxyPort() const { return m_proxy.port; }
    void setProxyPort(int port) { m_proxy.port = port; }
    QString proxyUser() const { return m_proxy.user; }
    void setProxyUser(const QString &user) { m_proxy.user = user; }
    QString proxyPassword() const { return m_proxy.password; }
    void setProxyPassword(const QString &password) { m_proxy.password = password; }
    int proxyType() const { return m_proxy.type; }
    void setProxyType(int type) { m_proxy.type = type; }

    int keepAliveInterval() const { return m_keepAliveSeconds; }
    void setKeepAliveInterval(int seconds);

    // Seconds an SSH server has for its greeting and the key exchange (at least one): one
    // that does not answer in time fails the connect with TimedOut and the reason. The
    // host-key question's time does not count.
    static constexpr int DefaultConnectTimeout = 30;
    int connectTimeout() const { return m_connectTimeoutSeconds; }
    void setConnectTimeout(int seconds) { m_connectTimeoutSeconds = std::max(1, seconds); }

    // Starts a connect; its outcome is connectCompleted, never emitted from inside this call.
    void connectToHost(const QString &host, int port);
    // Ends the connection or the connect under way; raises no event but the state change.
    // Bytes written before are sent first (the socket, or the SSH channel), without blocking.
    void disconnectFromHost();
    QString hostName() const { return m_host; }
    State state() const { return m_state; }

    qint64 bytesAvailable() const { return m_received.size(); }
    // Takes up to maxCount received bytes (all when negative). While more than a block waits
    // unread nothing more is taken from the connection: the sender is held back until then.
    QByteArray read(qint64 maxCount = -1);
    // Sends bytes; ignored unless connected.
    void write(const QByteArray &data);
    // What was written goes to the system (for SSH, through the channel) before the caller
    // blocks the thread, as far as the system takes it by the deadline (see writeOut).
    // Nothing of the connection's events happens inside: a connection found lost meanwhile
    // is told after the event loop's next turn.
    void flush(QDeadlineTimer deadline);

signals:
    void connectCompleted(int errorCode, const QString &errorText);
    // The connection ended from the far side or by a failure after it was up.
    void disconnected();
    // count: the bytes now waiting to be read.
    void dataArrived(qint64 count);
    void stateChanged(NetworkClient::State state);
    // fingerprint: SHA-256 of the server's key as lower-case hexadecimal pairs joined by
    // ":". The connect goes on only when a handler sets *accept to true.
    void hostKeyReceived(const QString &fingerprint, bool *accept);

private:
    bool isSsh() const { return m_protocol == Ssh1 || m_protocol == Ssh2 || m_protocol == SshAuto; }
    void setState(State state);
    void tcpConnected(int descriptor);
    void failConnect(int code, const QString &text);
    void connectionLost();
    void takeWire(const QByteArray &wire);
    void appendReceived(const QByteArray &data);
    bool holding() const;
    void resumeReading();
    void applyTcpKeepAlive();
    // flush: what the transport holds is sent before it closes (without waiting here).
    void teardown(bool flush = false);

    int m_protocol = Telnet;
    QString m_login;
    QString m_password;
    int m_authentication = Password;
    std::optional<SshPrivateKey> m_privateKey;
    QMap<int, int> m_negotiation;
    QString m_terminalType = QStringLiteral("xterm");
    int m_rows = 25;
    int m_columns = 80;
    bool m_pseudoTerminal = false;
    TcpConnector::Proxy m_proxy;
    int m_keepAliveSeconds = 0;
    int m_connectTimeoutSeconds = DefaultConnectTimeout;

    State m_state = Disconnected;
    QString m_host;
    int m_port = 0;
    quint64 m_attempt = 0; // a connect's deferred steps check that it is still the current one
    QByteArray m_received;
    TcpConnector *m_connector = nullptr;
    QTcpSocket *m_socket = nullptr;
    PacedReader *m_reader = nullptr;
    std::unique_ptr<TelnetCodec> m_telnet;
    SshConnection *m_ssh = nullptr;
    QTimer *m_keepAliveTimer = nullptr;
};
