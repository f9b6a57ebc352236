#pragma once

#include "platform/automation/DispatchClass.h"
#include "platform/transports/NetworkClient.h"

#include <QPointer>

// The network client as scripts and the session window's by-name calls see it: its
// settings as properties, Connect, Disconnect, Read and Write as methods. Text crosses as
// bytes one to one (Latin-1). The client stays owned by its window; once it is gone every
// member raises "Object variable not set". The passwords can be set but not read back.
class NetworkClientObject : public automation::DispatchClass<NetworkClientObject>
{
public:
    explicit NetworkClientObject(NetworkClient *client) : m_client(client) {}
    static const automation::MemberTable<NetworkClientObject> &memberTable();

private:
    NetworkClient &client() const;

    std::int32_t protocol() const { return client().protocol(); }
    void setProtocol(std::int32_t v) { client().setProtocol(v); }
    QString login() const { return client().login(); }
    void setLogin(const QString &v) { client().setLogin(v); }
    void setPassword(const QString &v) { client().setPassword(v); }
    std::int32_t authentication() const { return client().authentication(); }
    void setAuthentication(std::int32_t v) { client().setAuthentication(v); }
    std::int32_t telnetNegotiation(std::int32_t option) const { return client().telnetNegotiation(option); }
    void setTelnetNegotiation(std::int32_t option, std::int32_t v) { client().setTelnetNegotiation(option, v); }
    QString terminalType() const { return client().terminalType(); }
    void setTerminalType(const QString &v) { client().setTerminalType(v); }
    std::int32_t rows() const { return client().rows(); }
    void setRows(std::int32_t v) { client().setRows(v); }
    std::int32_t columns() const { return client().columns(); }
    void setColumns(std::int32_t v) { client().setColumns(v); }
    QString proxyHost() const { return client().proxyHost(); }
    void setProxyHost(const QString &v) { client().setProxyHost(v); }
    std::int32_t proxyPort() const { return client().proxyPort(); }
    void setProxyPort(std::int32_t v) { client().setProxyPort(v); }
    QString proxyUser() const { return client().proxyUser(); }
    void setProxyUser(const QString &v) { client().setProxyUser(v); }
    void setProxyPassword(const QString &v) { client().setProxyPassword(v); }
    std::int32_t proxyType() const { return client().proxyType(); }
    void setProxyType(std::int32_t v) { client().setProxyType(v); }
    std::int32_t keepAliveInterval() const { return client().keepAliveInterval(); }
    void setKeepAliveInterval(std::int32_t v) { client().setKeepAliveInterval(v); }
    QString hostName() const { return client().hostName(); }
    std::int32_t state() const { return client().state(); }
    std::int32_t bytesAvailable() const { return std::int32_t(std::min<qint64>(client().bytesAvailable(), INT32_MAX)); }

    void connectToHost(const QString &host, std::int32_t port) { client().connectToHost(host, port); }
    void disconnectFromHost() { client().disconnectFromHost(); }
    // count: bytes to take (all when left out); the second argument, the type of the result
    // that some callers pass, is accepted and always means text.
    QString read(std::optional<std::int32_t> count, const automation::Variant &type);
    void write(const QString &text);

    QPointer<NetworkClient> m_client;
};
