/*
 * Publishes a NetworkClient to scripts by member name. The table maps each name to a thin wrapper,
 * which reaches the client through client() and so fails cleanly once the window has deleted it.
 * Read and Write convert between script strings and bytes.
 */
#include "platform/transports/NetworkClientObject.h"

#include "platform/automation/AutomationError.h"

using namespace automation;

const MemberTable<NetworkClientObject> &NetworkClientObject::memberTable()
{
    using O = NetworkClientObject;
    // Built once, on first use, and shared by all instances. HostName, State and BytesAvailable
    // have no setter and are read-only.
    static const MemberTable<O> table = MemberTable<O>("NetworkClient")
        .property("Protocol", &O::protocol, &O::setProtocol)
        .property("Login", &O::login, &O::setLogin)
        .writeOnlyProperty("Password", &O::setPassword)
        .property("Authentication", &O::authentication, &O::setAuthentication)
        .property("TelnetNegotiation", &O::telnetNegotiation, &O::setTelnetNegotiation)
        .property("TerminalType", &O::terminalType, &O::setTerminalType)
        .property("Rows", &O::rows, &O::setRows)
        .property("Columns", &O::columns, &O::setColumns)
        .property("ProxyHost", &O::proxyHost, &O::setProxyHost)
        .property("ProxyPort", &O::proxyPort, &O::setProxyPort)
        .property("ProxyUser", &O::proxyUser, &O::setProxyUser)
        .writeOnlyProperty("ProxyPassword", &O::setProxyPassword)
        .property("ProxyType", &O::proxyType, &O::setProxyType)
        .property("KeepAliveInterval", &O::keepAliveInterval, &O::setKeepAliveInterval)
        .property("HostName", &O::hostName)
        .property("State", &O::state)
        .property("BytesAvailable", &O::bytesAvailable)
        .method("Connect", &O::connectToHost)
        .method("Disconnect", &O::disconnectFromHost)
        .method("Read", &O::read)
        .method("Write", &O::write);
    return table;
}

NetworkClient &NetworkClientObject::client() const
{
    // The QPointer turns null when the client is destroyed, so this is tested on each access and
    // not just at creation.
    if (!m_client)
        raiseError(Errors::ObjectVariableNotSet);
    return *m_client;
}

QString NetworkClientObject::read(std::optional<std::int32_t> count, const Variant &)
{
    // A count left out becomes -1, which takes all; an explicit 0 gives an empty string. Byte 0xE9
    // becomes the character U+00E9.
    return QString::fromLatin1(client().read(count ? *count : -1));
}

void NetworkClientObject::write(const QString &text)
{
    // Characters above U+00FF have no Latin-1 byte; Qt may drop them or send a question mark.
    client().write(text.toLatin1());
}
