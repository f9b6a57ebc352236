#pragma once

#include <QString>

namespace peers {

// A second local account, for rexec: in.rexecd refuses passwords longer than 15 characters
// ("password too long"), and TestAccount's is longer. Made once per machine (root only)
// and shared by every test process; its password is set on each call to the same value.
class RexecAccount
{
public:
    static QString name() { return QStringLiteral("zelmorrexec"); }
    static QString password() { return QStringLiteral("Zr-loop-only-3"); }
    static QString home() { return QStringLiteral("/home/zelmorrexec"); }

    // Makes sure the account exists with that password; false with the reason.
    static bool ensure(QString *error);
};

} // namespace peers
