/*
 * Drives a NetworkClient from a session's settings and passes the client's signals on as the
 * link's own. For Telnet and SSH, open() picks the protocol, works out the logon through logonFor,
 * hands over login, password and key, and only then starts the connect; the result comes back
 * through the signals wired in the constructor. Reading, writing and closing go straight to the
 * client.
 */
#include "session/connection/NetworkLink.h"

#include "platform/transports/NetworkClient.h"
#include "model/ConnectionMethods.h"
#include "model/LogonMethods.h"
#include "model/clsSession.h"
#include "session/core/SessionWindowState.h"

// The client and the state are held by reference, so both must outlive the link.
NetworkLink::NetworkLink(NetworkClient &client, const SessionWindowState &state, QObject *parent)
    : SessionLink(parent)
    , m_client(client)
    , m_state(state)
{
    connect(&m_client, &NetworkClient::dataArrived, this, [this] { arrived(); });
    connect(&m_client, &NetworkClient::stateChanged, this, [this](NetworkClient::State s) { emit stateChanged(int(s)); });
    connect(&m_client, &NetworkClient::connectCompleted, this, [this](int code, const QString &text) {
        if (code == 0)
            emit opened();
        else
            emit failed(code, text);
    });
    connect(&m_client, &NetworkClient::disconnected, this, &SessionLink::ended);
    connect(&m_client, &NetworkClient::hostKeyReceived, this, &NetworkLink::hostKeyQuestion);
}

NetworkLink::~NetworkLink() = default;

// Logon::kind carries a LogonKind as a plain int that open() hands to setAuthentication, so the
// numbers of the two enums must agree.
static_assert(int(LogonKind::KeyAndPassword) == NetworkClient::KeyAndPassword
              && int(LogonKind::Password) == NetworkClient::Password
              && int(LogonKind::PublicKey) == NetworkClient::PublicKey && int(LogonKind::Ntlm) == NetworkClient::Ntlm);

NetworkLink::Logon NetworkLink::logonFor(int code, bool telnet)
{
    const LogonMethodRow *row = logonMethod(code);
    // An unknown code gives neither login nor password; the client's key is then left alone for
    // Telnet and cleared by open() for SSH.
    if (!row)
        return {.keyKept = telnet};
    return {.useUser = row->user, .usePassword = row->password, .kind = int(row->kind), .useKey = row->key};
}

void NetworkLink::open(const clsSession &s)
{
    const int method = s.ConnectionMethod;
    if (method == cmRawTcpClient) {
        // A raw connect neither closes what is open nor touches the key.
        m_client.setProtocol(NetworkClient::RawTcp);
        m_client.setLogin(QString());
        m_client.setPassword(QString());
        m_client.setAuthentication(NetworkClient::Password);
        m_client.connectToHost(s.sHost, s.lPort);
        return;
    }
    const bool telnet = method == cmTelnet;
    m_client.disconnectFromHost();
    // A method that is not Telnet, SSH1 or SSH2 falls through to SshAuto.
    m_client.setProtocol(telnet ? NetworkClient::Telnet
                                : method == cmSSH1 ? NetworkClient::Ssh1
                                : method == cmSSH2 ? NetworkClient::Ssh2 : NetworkClient::SshAuto);
    if (telnet && !s.bActiveTelnetNegotiation) {
        m_client.setTelnetNegotiation(1, 1);
        m_client.setTelnetNegotiation(3, 1);
    }
    const Logon logon = logonFor(s.SSHAuthenticationMethod, telnet);
    m_client.setLogin(logon.useUser ? s.sUsername : QString());
    m_client.setPassword(logon.usePassword ? s.sPassword : QString());
    m_client.setAuthentication(logon.kind);
    // Passing nullopt keeps a key from an earlier open from being offered when the method uses
    // none or the window holds none.
    if (!logon.keyKept) {
        if (logon.useKey && m_state.objPrivateKey)
            m_client.setPrivateKey(*m_state.objPrivateKey);
        else
            m_client.setPrivateKey(std::nullopt);
    }
    // Credentials typed into the login prompt without keeping them.
    if (!telnet && s.SSHAuthenticationMethod != lmPasswordAtConnection && !m_state.TempUsername.isEmpty()) {
        // Comes after the logon values so that it replaces both login and password, even when
        // TempPassword is empty; the authentication kind and key stay as set above.
        m_client.setLogin(m_state.TempUsername);
        m_client.setPassword(m_state.TempPassword);
    }
    m_client.connectToHost(s.sHost, s.lPort);
}

void NetworkLink::close()
{
    m_client.disconnectFromHost();
}

void NetworkLink::write(const QByteArray &bytes)
{
    m_client.write(bytes);
}

void NetworkLink::flush(QDeadlineTimer deadline)
{
    m_client.flush(deadline);
}

QByteArray NetworkLink::take()
{
    return m_client.read();
}

bool NetworkLink::hasWaitingData() const
{
    return m_client.bytesAvailable() > 0;
}

bool NetworkLink::isOpen() const
{
    return m_client.state() != NetworkClient::Disconnected;
}
