#pragma once

#include "model/SessionRef.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

// The members of a session that differ from a new session's, kept small: the session
// manager holds the connection settings of every file it shows, thousands of them.
class SessionDifferences
{
public:
    SessionDifferences() = default;
    explicit SessionDifferences(const clsSession &session);

    // A new session object holding the defaults and these values.
    SessionRef toSession() const;
    void applyTo(clsSession &session) const;

private:
    struct Entry
    {
        int member; // the member's number
        std::variant<QString, bool, std::int16_t, std::int32_t> value;
    };
    QList<Entry> m_entries;
};
