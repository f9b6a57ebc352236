#pragma once

#include <QHostAddress>
#include <QString>

namespace transports {

// Turns the address texts of the socket settings into addresses.
class HostResolver
{
public:
    // An address literal as it stands, or the first address of a host name (IPv4 first);
    // a null address when the text is empty or the name does not resolve. Blanks around
    // the text are ignored. Names are looked up synchronously.
    static QHostAddress resolve(const QString &host);
    // A local end: empty or "*" (blanks around it ignored) stands for every address.
    // False when a name does not resolve.
    static bool resolveLocal(const QString &text, QHostAddress *address);
    // A socket bound to every address sees IPv4 peers as IPv4-mapped IPv6 addresses
    // (::ffff:127.0.0.1); this gives them back as IPv4 ones, and other addresses unchanged.
    static QHostAddress plain(const QHostAddress &address);
};

} // namespace transports
