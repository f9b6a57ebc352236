/*
 * Maps document IDs, which count from 1, onto a zero-based list of slots. The call operator
 * answers nullptr for what it cannot find, and the raising accessors build on it. Each slot pairs
 * the interface pointer with a guarded widget pointer that tells whether the window still exists.
 */
#include "documents/DocumentWindowArray.h"

#include "documents/ISessionDocument.h"
#include "platform/automation/AutomationError.h"

IDocumentWindow *DocumentWindowArray::operator()(qint32 id) const
{
    if (id < 1 || id > UBound())
        return nullptr;
    const Slot &slot = m_slots[id - 1];
    // The QPointer turns null when the widget is destroyed, so the raw window pointer is not
    // handed out once it dangles.
    return slot.widget ? slot.window : nullptr;
}

IDocumentWindow &DocumentWindowArray::window(qint32 id) const
{
    if (id < 1 || id > UBound())
        automation::raiseError(automation::Errors::SubscriptOutOfRange);
    IDocumentWindow *w = (*this)(id);
    if (!w)
        automation::raiseError(automation::Errors::NotSupported);
    return *w;
}

ISessionDocument &DocumentWindowArray::session(qint32 id) const
{
    ISessionDocument *s = window(id).asSession();
    if (!s)
        automation::raiseError(automation::Errors::NotSupported);
    return *s;
}

qint32 DocumentWindowArray::freeSlot()
{
    // With 1 and 3 filled this returns 2; with 1 to 3 all filled the list grows and 4 is returned.
    // The element stays empty until put() fills it, so a second call before that gives the same
    // ID.
    for (qint32 id = 1; id <= UBound(); ++id) {
        if (!(*this)(id))
            return id;
    }
    m_slots.append(Slot{});
    return UBound();
}

void DocumentWindowArray::put(qint32 id, IDocumentWindow *window)
{
    if (id < 1 || id > UBound())
        return;
    m_slots[id - 1] = Slot{window ? window->documentWidget() : nullptr, window};
}

void DocumentWindowArray::clear(qint32 id)
{
    put(id, nullptr);
}
