/*
 * Turns host and bind texts into addresses, trying each as a literal before a blocking name
 * lookup, and brings IPv4-mapped peer addresses back to plain IPv4.
 */
#include "platform/transports/HostResolver.h"

#include <QHostInfo>

namespace transports {

QHostAddress HostResolver::resolve(const QString &host)
{
    const QString name = host.trimmed();
    QHostAddress address;
    if (address.setAddress(name))
        return address;
    if (name.isEmpty())
        return {};
    const QHostInfo info = QHostInfo::fromName(name);
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    // A host with only IPv6 addresses gives its first one; a failed lookup has an empty list, for
    // which value(0) is a null address.
    return info.addresses().value(0);
}

bool HostResolver::resolveLocal(const QString &text, QHostAddress *address)
{
    const QString local = text.trimmed();
    if (local.isEmpty() || local == QLatin1String("*")) {
        *address = QHostAddress(QHostAddress::Any);
        return true;
    }
    *address = resolve(local);
    // The result is stored even on failure, so false leaves a null address in *address.
    return !address->isNull();
}

QHostAddress HostResolver::plain(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4) : address;
}

} // namespace transports
