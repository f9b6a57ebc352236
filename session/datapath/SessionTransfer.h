#pragma once

#include <QString>

class frmSession;

// The file transfers of a session window. TransmitTextFile and TransmitRawFile send a file
// through a sender dialog of their own, shown modally over the window: nothing happens for
// a name FileExists refuses; otherwise the path is remembered in the preferences and the
// call returns when the dialog has closed. While it is open a script that asked for the
// file is not stopped by its time limit.
class SessionTransfer
{
public:
    explicit SessionTransfer(frmSession &window) : m_w(window) {}

    void TransmitTextFile(const QString &filename, bool autoCloseDialog = true);
    void TransmitRawFile(const QString &filename, bool autoCloseDialog = true);

private:
    frmSession &m_w;
};
