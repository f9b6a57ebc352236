#pragma once

#include "platform/automation/DispatchClass.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One command of a script's send queue and the milliseconds to wait before it is sent.
class cScriptingHostQueueItem : public automation::DispatchClass<cScriptingHostQueueItem>
{
public:
    static const automation::MemberTable<cScriptingHostQueueItem> &memberTable();

    QString Command;
    qint32 Delay = 50;

private:
    QString command() const { return Command; }
    void setCommand(const QString &text) { Command = text; }
    qint32 delay() const { return Delay; }
    void setDelay(qint32 ms) { Delay = ms; }
};

// A script's send queue: commands, each with the milliseconds to wait before it is sent.
// Positions count from 1. The queue sends nothing itself: Send and Clear raise its events
// (sendQueue, clearQueue, each with the queue), and the session window that holds the
// queue works it off on its tmrSendQueue.
class cScriptingHostQueue : public automation::DispatchClass<cScriptingHostQueue>
{
public:
    using Entry = cScriptingHostQueueItem;

    static const automation::MemberTable<cScriptingHostQueue> &memberTable();

    // Members in interface order.
    void Clear();
    void Add(const QString &CMD, std::optional<qint32> milliseconds);
    void Send();
    qint16 Count() const { return qint16(m_items.size()); }
    void Remove(qint16 index);
    automation::ObjectRef Item(qint16 index) const;

    // The item at a position from 1; raises "Subscript out of range" outside 1..Count.
    const cScriptingHostQueueItem &entry(qint16 index) const;

    // The events, raised with the queue itself.
    std::function<void(cScriptingHostQueue &)> sendQueue;
    std::function<void(cScriptingHostQueue &)> clearQueue;

private:
    QList<automation::ObjectRef> m_items;
};
