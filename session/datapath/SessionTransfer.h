#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QString>


// The file transfers of a session window. TransmitTextFile and TransmitRawFile send a file
// through a sender dialog of their own, shown modally over the window: nothing happens for
// a name FileExists refuses; otherwise the path is remembered in the preferences and the
// call returns when the dialog has closed. While it is open a script that asked for the
// file is not stopped by its time limit.
class SessionTransfer
{
public:
    // The sender dialogs hand the file's bytes to send (SendRawData).
    SessionTransfer(SessionCore &core, LinkPort &link, SendPort &send)
        : m_core(core)
        , m_link(link)
        , m_send(send)
    {
    }

    void TransmitTextFile(const QString &filename, bool autoCloseDialog = true);
    void TransmitRawFile(const QString &filename, bool autoCloseDialog = true);

    // The protocol transfer dialogs of a serial or modem session, modal over the window,
    // with the window's serial control: the session's transfer settings go in and the
    // dialog's copies come back into the session however the dialog ended. The serial poll
    // is stopped while the dialog is open and runs afterwards exactly when the port is open.
    // Other connection methods get the "Unsupported" box and nothing else.
    void sendFile();
    void receiveFile();

private:
    template<class Dialog, class Begin, class End>
    void runDialog(Begin begin, End end);

    SessionCore &m_core;
    LinkPort &m_link;
    SendPort &m_send;
};
