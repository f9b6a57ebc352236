/*
 * Runs a session over a service client held by reference, choosing the client call by the
 * session's connection method. open() reports a call that cannot start by throwing; what happens
 * after the start comes back through the client's signals, which the constructor passes on as the
 * link's own. Arriving data goes through arrived() in the base class, and take() supplies the
 * bytes.
 */
#include "session/connection/ServiceLink.h"

#include "platform/automation/AutomationError.h"
#include "platform/transports/NetworkError.h"
#include "platform/transports/ServiceClient.h"
#include "model/ConnectionMethods.h"
#include "model/LogonMethods.h"
#include "model/clsSession.h"

using transports::ServiceClient;

namespace {

const QString kRexecNeedsLogon = QStringLiteral(
    "REXEC logs on with a user name and a password, and the logon method of this session is "
    "\"-DISABLED-\". Choose \"Password (connection)\" in the session's properties and enter them.");
const QString kRexecNeedsUser = QStringLiteral(
    "REXEC logs on with a user name and a password, and this session gives no user name. "
    "Enter one in the session's properties.");

} // namespace

ServiceLink::ServiceLink(ServiceClient &client, QObject *parent)
    : SessionLink(parent)
    , m_client(client)
{
    connect(&m_client, &ServiceClient::dataArrived, this, [this] { arrived(); });
    connect(&m_client, &ServiceClient::stateChanged, this, [this](ServiceClient::State s) { emit stateChanged(int(s)); });
    connect(&m_client, &ServiceClient::errorOccurred, this, &SessionLink::failed);
}

ServiceLink::~ServiceLink() = default;

void ServiceLink::open(const clsSession &s)
{
    // Refused rather than cut to 16 bits, which would reach another port.
    if (s.lPort < 0 || s.lPort > 65535)
        throw automation::AutomationError(NetworkError::BadArgument,
                                          QStringLiteral("Port %1 is out of range.").arg(s.lPort));
    // Exact after the range check; without it 65559 would become 23.
    const quint16 port = quint16(s.lPort);
    // The old connection goes before the new call starts. A port out of range has thrown by now
    // and leaves that connection alone; a missing REXEC user name is found after it has closed.
    m_client.close();
    bool started = false;
    switch (s.ConnectionMethod) {
    case cmREXEC:
        // rexecd ends a logon without a user name silently: say what is missing before the
        // connection is even tried. (A session that gives a name logs on with it whatever
        // its logon method says, as it always did.)
        if (s.sUsername.isEmpty())
            throw automation::AutomationError(NetworkError::NoCredentials, s.SSHAuthenticationMethod == lmDisabled
                                                                               ? kRexecNeedsLogon
                                                                               : kRexecNeedsUser);
        started = m_client.rexec(s.sHost, s.sUsername, s.sPassword, s.sLogonCommand, port);
        break;
    case cmRSH:
        started = m_client.rsh(s.sHost, s.sUsername, s.sLogonCommand, port);
        break;
    case cmRLogin:
        started = m_client.rlogin(s.sHost, s.sUsername, QString(), 0, port);
        break;
    // The methods without a logon, such as ECHO, DAYTIME and CHARGEN, need just a connection to
    // the host and port.
    default:
        started = m_client.connectToHost(s.sHost, port);
        break;
    }
    // The call failed at once, so the client's error becomes an exception, which the session
    // connection turns into its error report. A later failure arrives as the failed signal
    // instead.
    if (!started)
        throw automation::AutomationError(m_client.errorCode(), m_client.errorText());
}

void ServiceLink::close()
{
    m_client.close();
}

void ServiceLink::write(const QByteArray &bytes)
{
    m_client.send(bytes);
}

void ServiceLink::flush(QDeadlineTimer deadline)
{
    m_client.flush(deadline);
}

QByteArray ServiceLink::take()
{
    return m_client.read();
}

bool ServiceLink::hasWaitingData() const
{
    return m_client.bytesAvailable() > 0;
}

bool ServiceLink::isOpen() const
{
    // A connect still under way counts as open too, since its state is no longer Closed.
    return m_client.state() != ServiceClient::Closed;
}
