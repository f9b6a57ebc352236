#pragma once

#include "platform/automation/DispatchClass.h"

#include <QList>
#include <QString>

// A script's send queue: commands, each with the milliseconds to wait before it is sent.
// Positions count from 1. The session window works it off on its tmrSendQueue.
class cScriptingHostQueue : public automation::DispatchClass<cScriptingHostQueue>
{
public:
    struct Entry {
        QString Command;
        qint32 Delay = 50;
    };

    static const automation::MemberTable<cScriptingHostQueue> &memberTable();

    void Clear() { m_items.clear(); }
    void Add(const QString &CMD, std::optional<qint32> milliseconds) { m_items.append({CMD, milliseconds.value_or(50)}); }
    qint16 Count() const { return qint16(m_items.size()); }
    void Remove(qint16 index);
    // The entry at a position from 1; raises "Subscript out of range" outside 1..Count.
    const Entry &entry(qint16 index) const;

private:
    QList<Entry> m_items;
};
