/*
 * Keeps a script's list of commands with their delays and publishes it to scripts through member
 * tables. Changes act on the list directly, while Send and Clear also call the handler its owner
 * installed, if there is one.
 */
#include "session/datapath/cScriptingHostQueue.h"

#include "platform/automation/AutomationError.h"

const automation::MemberTable<cScriptingHostQueueItem> &cScriptingHostQueueItem::memberTable()
{
    using I = cScriptingHostQueueItem;
    static const automation::MemberTable<I> table = automation::MemberTable<I>("cScriptingHostQueueItem")
        .property("Command", &I::command, &I::setCommand)
        .property("Delay", &I::delay, &I::setDelay);
    return table;
}

const automation::MemberTable<cScriptingHostQueue> &cScriptingHostQueue::memberTable()
{
    using Q = cScriptingHostQueue;
    static const automation::MemberTable<Q> table = automation::MemberTable<Q>("cScriptingHostQueue")
        .method("Clear", &Q::Clear)
        .method("Add", &Q::Add)
        .method("Send", &Q::Send)
        .property("Count", &Q::Count)
        .method("Remove", &Q::Remove)
        .method("Item", &Q::Item);
    return table;
}

void cScriptingHostQueue::Clear()
{
    // Emptied before the handler runs, so the handler sees a queue with no items.
    m_items.clear();
    if (clearQueue)
        clearQueue(*this);
}

void cScriptingHostQueue::Add(const QString &CMD, std::optional<qint32> milliseconds)
{
    auto item = automation::makeObject<cScriptingHostQueueItem>();
    auto &entry = static_cast<cScriptingHostQueueItem &>(*item);
    entry.Command = CMD;
    // A script that leaves out the delay gets 50 ms.
    entry.Delay = milliseconds.value_or(50);
    m_items.append(item);
}

void cScriptingHostQueue::Send()
{
    if (sendQueue)
        sendQueue(*this);
}

void cScriptingHostQueue::Remove(qint16 index)
{
    // Called only for its range check, which raises the script error before the list is touched.
    // Position 1 is list index 0.
    entry(index);
    m_items.removeAt(index - 1);
}

automation::ObjectRef cScriptingHostQueue::Item(qint16 index) const
{
    entry(index);
    return m_items.at(index - 1);
}

const cScriptingHostQueueItem &cScriptingHostQueue::entry(qint16 index) const
{
    // An empty queue rejects every index, since even 1 is above its size.
    if (index < 1 || index > m_items.size())
        automation::raiseError(automation::Errors::SubscriptOutOfRange);
    return static_cast<const cScriptingHostQueueItem &>(*m_items.at(index - 1));
}
