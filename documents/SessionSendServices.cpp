/*
 * Sends one raw text to the registered documents in turn and folds the outcomes into a single
 * bool. The outer handler turns a failure outside the loop's own handler into false, so nothing is
 * thrown at the caller.
 */
#include "documents/SessionSendServices.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "documents/ISessionDocument.h"
#include "documents/cSessionID.h"
#include "documents/modDocuments.h"


bool AllSessionSendRawData(const QString &strDATA)
{
    try {
        const qint32 count = DocumentRegistry.Count();
        if (strDATA.isEmpty() || count < 1) {
            SetStatusMessage(QStringLiteral("No Terminal Sessions Available !!"), true);
            return false;
        }
        bool result = true;
        for (qint32 i = 1; i <= count; ++i) {
            try {
                // A window may close while another one sends: each is taken afresh.
                if (i > DocumentRegistry.Count()) {
                    // The loop keeps its first count: if 3 documents shrink to 2 on the way, i = 3
                    // lands here and counts as a failure.
                    result = false;
                    continue;
                }
                IDocumentWindow &window = DocumentWindows.window(DocumentRegistry.Item(i).SessionID);
                ISessionDocument *session = window.asSession();
                // A window that is no session window, such as a chart, also makes the result
                // false.
                if (!session || !session->SendRawData(strDATA, true))
                    result = false;
            } catch (...) {
                result = false;
            }
        }
        return result;
    } catch (...) {
        return false;
    }
}
