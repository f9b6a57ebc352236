#include "session/datapath/cScriptingHostQueue.h"

#include "platform/automation/AutomationError.h"

const automation::MemberTable<cScriptingHostQueue> &cScriptingHostQueue::memberTable()
{
    using Q = cScriptingHostQueue;
    static const automation::MemberTable<Q> table = automation::MemberTable<Q>("cScriptingHostQueue")
        .method("Clear", &Q::Clear)
        .method("Add", &Q::Add)
        .property("Count", &Q::Count)
        .method("Remove", &Q::Remove);
    return table;
}

void cScriptingHostQueue::Remove(qint16 index)
{
    entry(index);
    m_items.removeAt(index - 1);
}

const cScriptingHostQueue::Entry &cScriptingHostQueue::entry(qint16 index) const
{
    if (index < 1 || index > m_items.size())
        automation::raiseError(automation::Errors::SubscriptOutOfRange);
    return m_items[index - 1];
}
