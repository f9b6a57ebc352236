#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QtGlobal>

class IDocumentWindow;
class ISessionDocument;

// DocumentWindows: the open document windows by DocumentID, from 1. An element holds a
// window or is empty; a window destroyed behind the registry's back reads as empty. The
// array only grows, one element at a time; before the first document it has no elements.
class DocumentWindowArray
{
public:
    // The highest index (the number of elements).
    qint32 UBound() const { return qint32(m_slots.size()); }
    // The window at id, nullptr for an empty element or an index outside 1..UBound.
    IDocumentWindow *operator()(qint32 id) const;
    // The window at id: raises automation error 9 outside 1..UBound and 438 for an empty
    // element (a member asked of no window).
    IDocumentWindow &window(qint32 id) const;
    // The session window at id: raises 438 also when the window there is no session window.
    ISessionDocument &session(qint32 id) const;

    // The lowest empty element, after growing the array by one when none is empty.
    qint32 freeSlot();
    void put(qint32 id, IDocumentWindow *window);
    void clear(qint32 id);
    // No elements (tests).
    void reset() { m_slots.clear(); }

private:
    struct Slot
    {
        QPointer<QWidget> widget;
        IDocumentWindow *window = nullptr;
    };
    QList<Slot> m_slots;
};
