/*
 * Forwards each question and text to the document registry or the global send functions and keeps
 * no state, so a subclass can replace any answer.
 */
#include "tools/library/ToolSessionLinks.h"

#include "documents/DocumentRegistry.h"
#include "documents/modSessionSend.h"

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
    // The leading :: picks the global function; without it the method would call itself endlessly.
    return ::ActiveSessionSendData(strDATA);
}

bool ToolSessionLinks::AllSessionSendData(const QString &strDATA)
{
    return ::AllSessionSendData(strDATA);
}

bool ToolSessionLinks::ActiveSessionPostData(const QString &strDATA, bool bAppend)
{
    return ::ActiveSessionPostData(strDATA, bAppend);
}

ToolSessionLinks &programSessionLinks()
{
    static ToolSessionLinks links;
    return links;
}
