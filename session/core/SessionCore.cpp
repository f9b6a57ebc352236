/*
 * Ties a session window to its document and shared state, and finds its MDI area through the
 * document's sub-window.
 */
#include "session/core/SessionCore.h"

#include "documents/ISessionDocument.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

SessionCore::SessionCore(QMainWindow &window, ISessionDocument &document)
    : m_window(window)
    , m_document(document)
    , m_facts(document)
    , m_widgets(window)
{
}

QMdiArea *SessionCore::mdiArea() const
{
    QMdiSubWindow *sub = m_document.subWindow();
    return sub ? sub->mdiArea() : nullptr;
}

// The guarded window pointer is what tells the handle that m_core is gone.
SessionHandle::SessionHandle(SessionCore &core)
    : m_window(&core.window())
    , m_core(&core)
{
}
