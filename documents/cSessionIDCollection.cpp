/*
 * Registers and releases document windows, keeping a record here in step with a slot in
 * DocumentWindows. Adding picks a free slot, stores the record, has the type's factory make the
 * window, and only then fills the slot; when no usable window comes, the record is taken out
 * again. Removing by position frees the slot, then drops the record. The slot number is the
 * DocumentID and stays put, while a position shifts when an earlier record goes.
 */
#include "documents/cSessionIDCollection.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentSubWindow.h"
#include "documents/IDocumentWindow.h"
#include "documents/cSessionID.h"
#include "foundation/clsLogger.h"
#include "platform/automation/Conversions.h"

#include <QDateTime>
#include <QMdiArea>

#include <exception>

using automation::ObjectRef;
using automation::Variant;

namespace {

QString captionOf(qint32 documentType)
{
    switch (documentType) {
    case 4: return QStringLiteral("Terminal");
    case 5: return QStringLiteral("Untitled");
    case 6: return QStringLiteral("ASCII Chart");
    default: return QString();
    }
}

// Now, as CStr writes a date.
QString nowText()
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return automation::dateToString(
        automation::dateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

} // namespace

cSessionIDCollection::cSessionIDCollection() = default;

cSessionIDCollection::~cSessionIDCollection()
{
    // An exception leaving a destructor would end the program, so a failing Clear is swallowed.
    try {
        m_records.Clear();
    } catch (const std::exception &) {
    }
}

qint32 cSessionIDCollection::Add(qint32 SessionType)
{
    DocumentServices &services = documentServices();
    const DocumentServices::Factory factory = services.factories.value(SessionType);
    if (!factory) {
        objLogger.dbug(QStringLiteral("DocumentRegistry.Add: no window for document type %1").arg(SessionType));
        return 0;
    }

    ObjectRef ref(new cSessionID);
    auto &record = static_cast<cSessionID &>(*ref.get());
    const qint32 slot = DocumentWindows.freeSlot();
    record.SessionID = slot;
    // Fixed at this moment: with two records held the new one gets 3, and later removals do not
    // renumber it.
    record.SessionIndex = Count() + 1;
    record.SessionCreated = nowText();
    record.SessionType = SessionType;
    m_records.Add(ref);

    IDocumentWindow *window = nullptr;
    try {
        window = factory();
    } catch (const std::exception &e) {
        objLogger.dbug(QStringLiteral("DocumentRegistry.Add: the window of type %1 failed to load: %2")
                           .arg(SessionType)
                           .arg(QString::fromLocal8Bit(e.what())));
    }
    // An exception and a null result both arrive here with window null. The new record was
    // appended last, so Count() is its position.
    if (!window || !window->documentWidget()) {
        // Keep the invariants: no window, no record.
        m_records.Remove(Variant(m_records.Count()));
        if (!window)
            objLogger.dbug(QStringLiteral("DocumentRegistry.Add: no window made for type %1").arg(SessionType));
        return 0;
    }

    auto *sub = new DocumentSubWindow(window);
    if (QMdiArea *area = services.mdiArea) {
        area->addSubWindow(sub);
        sub->hide();
    }
    DocumentWindows.put(slot, window);
    window->setCaption(captionOf(SessionType));
    window->tType = SessionType;
    window->setTag(QString::number(slot));
    window->DocumentID = slot;
    return record.SessionID;
}

cSessionID &cSessionIDCollection::Item(qint32 position) const
{
    return static_cast<cSessionID &>(*m_records.Item(Variant(position)).get());
}

qint32 cSessionIDCollection::GetCollectionIndex(qint32 DocumentID) const
{
    const qint32 n = Count();
    for (qint32 position = 1; position <= n; ++position) {
        if (Item(position).SessionID == DocumentID)
            return position;
    }
    return -1;
}

void cSessionIDCollection::Remove(qint32 position)
{
    // Each step carries on when the one before failed.
    try {
        // The slot goes first because its number is read from the record, which the next step
        // drops.
        DocumentWindows.clear(Item(position).SessionID);
    } catch (const std::exception &) {
    }
    try {
        m_records.Remove(Variant(position));
    } catch (const std::exception &) {
    }
    if (const auto &refresh = documentServices().refreshTreeviewFonts) {
        try {
            refresh();
        } catch (const std::exception &) {
        }
    }
}

qint32 cSessionIDCollection::Count() const
{
    try {
        return m_records.Count();
    } catch (const std::exception &) {
        // A failure counts as empty, so a loop from 1 to Count() does not run.
        return 0;
    }
}

// Since this adds nothing, only Add(SessionType) puts records in, and the cast in Item(position)
// can rely on each being a cSessionID.
void cSessionIDCollection::Add(const ObjectRef &, const Variant &, const Variant &, const Variant &)
{
}

void cSessionIDCollection::Remove(const Variant &index)
{
    m_records.Remove(index);
}

void cSessionIDCollection::Clear()
{
    m_records.Clear();
}

ObjectRef cSessionIDCollection::Item(const Variant &index) const
{
    return m_records.Item(index);
}

std::unique_ptr<automation::Enumerator> cSessionIDCollection::NewEnum() const
{
    return m_records.NewEnum();
}

void cSessionIDCollection::reset()
{
    m_records.Clear();
    CurrentDocID = 0;
    LastActiveDocID = 0;
    ActiveTerminalSession = 0;
}
