/*
 * Passes text from other parts of the program to the active session window or to every open
 * document. The single-window functions look up the active session and turn a missing one into a
 * status message. The functions for all documents share one loop, which first lists the windows
 * and then sends to each, because sending may close windows or change the registry. Exceptions
 * from windows are caught and become a false answer.
 */
#include "documents/modSessionSend.h"

#include "documents/DocumentRegistry.h"
#include "documents/ISessionDocument.h"
#include "documents/cSessionID.h"
#include "documents/modDocuments.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

namespace {

const QString kNotActive = QStringLiteral("A Terminal Session is Not Active !!");
const QString kNoSessions = QStringLiteral("No Terminal Sessions Available !!");

// The active session window, nullptr when none is active or the window there is no
// session window.
ISessionDocument *activeSession()
{
    const qint32 id = DocumentRegistry.ActiveTerminalSession;
    if (id < 1)
        return nullptr;
    // The id can outlive its window, so an empty slot counts as no active session.
    IDocumentWindow *window = DocumentWindows(id);
    return window ? window->asSession() : nullptr;
}

// Calls send for each document and combines the answers. emptyIsText lets an empty text through,
// for callers to whom it means a bare line end.
bool sendToAll(const QString &strDATA, const std::function<bool(ISessionDocument &)> &send, bool emptyIsText = false)
{
    const qint32 count = DocumentRegistry.Count();
    if ((strDATA.isEmpty() && !emptyIsText) || count < 1) {
        SetStatusMessage(kNoSessions, true);
        return false;
    }
    // A send may run events, and a window may close before its turn: each is held guarded.
    struct Held {
        // widget turns null when the window is destroyed, so it must be tested before window, a
        // plain pointer, is used.
        qint32 id = 0;
        QPointer<QWidget> widget;
        IDocumentWindow *window = nullptr;
    };
    QList<Held> held;
    for (qint32 i = 1; i <= count; ++i) {
        qint32 id = 0;
        IDocumentWindow *window = nullptr;
        try {
            id = DocumentRegistry.Item(i).SessionID;
            window = DocumentWindows(id);
        } catch (const std::exception &) {
        }
        // A document that could not be looked up is listed too, with a null window, so that it
        // makes the result false instead of being passed over.
        held.append({id, window ? window->documentWidget() : nullptr, window});
    }
    bool result = true;
    for (const Held &h : held) {
        bool ok = false;
        try {
            // A window that unloaded meanwhile has left its slot.
            if (h.widget && h.window && DocumentWindows(h.id) == h.window && h.window->asSession())
                ok = send(*h.window->asSession());
        } catch (const std::exception &) {
        }
        // The loop goes on after a failure: with three documents and the second refusing, the
        // third still gets the text and the answer is false.
        if (!ok)
            result = false;
    }
    return result;
}

} // namespace

bool ActiveSessionSendData(const QString &strDATA)
{
    // An empty text skips the lookup and takes the same refusal as a missing session.
    ISessionDocument *session = strDATA.isEmpty() ? nullptr : activeSession();
    if (!session) {
        SetStatusMessage(kNotActive, true);
        return false;
    }
    try {
        return session->SendData(strDATA);
    } catch (const std::exception &) {
        return false;
    }
}

bool ActiveSessionPostData(const QString &strDATA, bool bAppend)
{
    ISessionDocument *session = strDATA.isEmpty() ? nullptr : activeSession();
    if (!session) {
        SetStatusMessage(kNotActive, true);
        return false;
    }
    try {
        QComboBox *box = session->cbCMD();
        if (!box)
            return false;
        // With "show" in the box, " all" gives "show all" when appending and " all" alone when
        // not.
        box->setEditText(bAppend ? box->currentText() + strDATA : strDATA);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

bool AllSessionSendData(const QString &strDATA)
{
    // The true stops each window from broadcasting, since this loop already reaches every
    // document.
    return sendToAll(strDATA, [&](ISessionDocument &s) { return s.SendData(strDATA, true); });
}

bool AllSessionSendRawData(const QString &strDATA)
{
    return sendToAll(strDATA, [&](ISessionDocument &s) { return s.SendRawData(strDATA, true); });
}

bool AllSessionSendLine(const QString &strDATA)
{
    // The last argument lets an empty line through to the windows.
    return sendToAll(strDATA, [&](ISessionDocument &s) { return s.SendLine(strDATA, true); }, true);
}

void AllSessionFlushLinks(QDeadlineTimer deadline)
{
    const qint32 count = DocumentRegistry.Count();
    for (qint32 i = 1; i <= count; ++i) {
        try {
            // The deadline is one moment shared by all windows, not a time for each: if 200 ms
            // remain and the first uses 150, the second has 50. An exception ends only that
            // window's turn.
            if (IDocumentWindow *window = DocumentWindows(DocumentRegistry.Item(i).SessionID))
                if (ISessionDocument *session = window->asSession())
                    session->flushLink(deadline);
        } catch (const std::exception &) {
        }
    }
}
