#pragma once

#include <QString>

namespace peers {

// A local account that tests log in to over SSH, Telnet, rexec, rsh and rlogin, made once
// per machine (root only) and shared by every test process. Its password is a test value
// set on each call (the same value, so concurrent test processes agree); its home holds a
// .rhosts that trusts root on 127.0.0.1 for rsh and rlogin.
class TestAccount
{
public:
    static QString name() { return QStringLiteral("zelmortest"); }
    static QString password() { return QStringLiteral("Zt-loopback-only-7"); }
    static QString home() { return QStringLiteral("/home/zelmortest"); }

    // Makes sure the account exists with that password and .rhosts; false with the reason.
    static bool ensure(QString *error);
};

} // namespace peers
