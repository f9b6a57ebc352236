#include "tools/library/ToolSessionLinks.h"

#include "documents/DocumentRegistry.h"
#include "documents/ISessionDocument.h"
#include "documents/cSessionID.h"
#include "documents/modDocuments.h"

#include <QComboBox>

namespace {

const QString kNotActive = QStringLiteral("A Terminal Session is Not Active !!");
const QString kNoSessions = QStringLiteral("No Terminal Sessions Available !!");

} // namespace

qint32 ToolSessionLinks::activeTerminalSession() const
{
    return DocumentRegistry.ActiveTerminalSession;
}

qint32 ToolSessionLinks::documentCount() const
{
    return DocumentRegistry.Count();
}

qint32 ToolSessionLinks::currentDocID() const
{
    return DocumentRegistry.CurrentDocID;
}

bool ToolSessionLinks::ActiveSessionSendData(const QString &strDATA)
{
    const qint32 id = activeTerminalSession();
    if (strDATA.isEmpty() || id < 1) {
        SetStatusMessage(kNotActive, true);
        return false;
    }
    try {
        return DocumentWindows.session(id).SendData(strDATA);
    } catch (...) {
        return false;
    }
}

bool ToolSessionLinks::AllSessionSendData(const QString &strDATA)
{
    const qint32 count = documentCount();
    if (strDATA.isEmpty() || count < 1) {
        SetStatusMessage(kNoSessions, true);
        return false;
    }
    // Sending may run events; each document is looked up again when its turn comes.
    bool result = true;
    for (qint32 i = 1; i <= count; ++i) {
        try {
            const qint32 id = DocumentRegistry.Item(i).SessionID;
            if (!DocumentWindows.session(id).SendData(strDATA, true))
                result = false;
        } catch (...) {
            result = false;
        }
    }
    return result;
}

bool ToolSessionLinks::ActiveSessionPostData(const QString &strDATA, bool bAppend)
{
    const qint32 id = activeTerminalSession();
    if (strDATA.isEmpty() || id < 1) {
        SetStatusMessage(kNotActive, true);
        return false;
    }
    try {
        QComboBox *box = DocumentWindows.session(id).cbCMD();
        if (!box)
            return false;
        box->setEditText(bAppend ? box->currentText() + strDATA : strDATA);
        return true;
    } catch (...) {
        return false;
    }
}

ToolSessionLinks &programSessionLinks()
{
    static ToolSessionLinks links;
    return links;
}
