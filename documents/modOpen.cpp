#include "documents/modOpen.h"

#include "documents/DocumentRegistry.h"
#include "documents/ISessionDocument.h"

#include <QDir>

qint32 SessionWindowOfFile(const QString &path)
{
    const QString wanted = QDir::cleanPath(path);
    for (qint32 id = 1; id <= DocumentWindows.UBound(); ++id) {
        IDocumentWindow *window = DocumentWindows(id);
        if (window && window->asSession() && !window->sessionFile.isEmpty()
            && QDir::cleanPath(window->sessionFile) == wanted)
            return id;
    }
    return 0;
}

void OpenDocumentFile(const QString &path)
{
    if (const qint32 open = SessionWindowOfFile(path)) {
        DocumentWindows.window(open).SetFocus();
        return;
    }
    try {
        LastDocumentID = qint16(DocumentRegistry.Add(4));
        if (LastDocumentID > 0)
            DocumentWindows.session(LastDocumentID).OpenSessionFile(path);
    } catch (...) {
    }
}
