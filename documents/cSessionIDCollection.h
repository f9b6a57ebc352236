#pragma once

#include "foundation/cCollectionEX.h"

#include <QtGlobal>

class cSessionID;

// The document registry: creates the document windows, hands out their DocumentIDs (slots
// of DocumentWindows, lowest free slot first), keeps one cSessionID record per open
// document in opening order, and carries which document is active. The one instance is
// DocumentRegistry (DocumentRegistry.h).
//
// Invariants: a record exists exactly as long as its slot holds its window; the records'
// SessionIDs are distinct slots that hold a window whose DocumentID is that slot. A window
// destroyed behind the registry's back leaves its record, and its slot reads as empty.
//
// Through its cCollectionEX base it forwards Clear, Count, Item, NewEnum and Remove to its
// records; Add through the base does nothing.
class cSessionIDCollection : public cCollectionEX
{
public:
    cSessionIDCollection();
    ~cSessionIDCollection() override;

    qint32 CurrentDocID = 0;           // the active document; 0 once any document unloads
    qint32 LastActiveDocID = 0;        // the document to refocus when the program is active again
    qint32 ActiveTerminalSession = 0;  // the active session window; -1 while another document is active

    // Creates a hidden document window of DocumentType SessionType (4, 5 or 6) through the
    // factory registered for it, in a sub-window of the main window's MDI area, and records
    // it; answers its DocumentID. A type without a factory opens nothing and answers 0.
    qint32 Add(qint32 SessionType);
    // The record at a position counted from 1 in opening order; raises 9 outside 1..Count.
    cSessionID &Item(qint32 position) const;
    // The position of the record of DocumentID, -1 when none.
    qint32 GetCollectionIndex(qint32 DocumentID) const;
    // Drops the record at position and frees its slot, then asks the session manager to
    // refresh its tree (also when position holds no record).
    void Remove(qint32 position);
    qint32 Count() const override;

    // The cCollectionEX interface.
    void Add(const automation::ObjectRef &newObj, const automation::Variant &KEY = automation::Variant::missing(),
             const automation::Variant &Before = automation::Variant::missing(),
             const automation::Variant &After = automation::Variant::missing()) override;
    void Remove(const automation::Variant &index) override;
    void Clear() override;
    automation::ObjectRef Item(const automation::Variant &index) const override;
    std::unique_ptr<automation::Enumerator> NewEnum() const override;

    // Back to the state at start (tests): no records, the fields 0. Windows stay as they are.
    void reset();

private:
    cCollectionEX m_records;
};
