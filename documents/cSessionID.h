#pragma once

#include "platform/automation/DispatchClass.h"

#include <QString>

// One record of the document registry, one per open document, in opening order.
class cSessionID : public automation::DispatchClass<cSessionID>
{
public:
    static const automation::MemberTable<cSessionID> &memberTable();

    qint32 SessionID = 0;     // the DocumentID: the window's index in DocumentWindows
    QString SessionName;      // left empty by Add
    QString sessionFile;      // left empty by Add
    qint32 SessionIndex = 0;  // the record's position when it was added
    qint32 SessionType = 0;   // the DocumentType asked for
    QString SessionCreated;   // when it was added, as the automation layer writes a date
};
