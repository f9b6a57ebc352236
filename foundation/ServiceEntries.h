#pragma once

#include <QLatin1String>
#include <QStringList>

#include <initializer_list>
#include <utility>

// The names of the entries of a service registry that nobody installed, in the order given.
// Each registry lists its entries with SERVICE_ENTRY(member).
inline QStringList emptyServiceEntries(std::initializer_list<std::pair<bool, const char *>> entries)
{
    QStringList empty;
    for (const auto &[installed, name] : entries) {
        if (!installed)
            empty.append(QLatin1String(name));
    }
    return empty;
}

#define SERVICE_ENTRY(member) std::pair<bool, const char *>(bool(member), #member)
