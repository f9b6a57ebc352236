#include "session/datapath/SessionTransfer.h"

#include "foundation/clsFileIO.h"
#include "platform/script/UserWait.h"
#include "preferences/clsProgramPreferences.h"
#include "session/datapath/frmSendRawFile2.h"
#include "session/datapath/frmSendTextFile.h"
#include "session/window/frmSession.h"

void SessionTransfer::TransmitTextFile(const QString &filename, bool autoCloseDialog)
{
    if (!objFileIO.FileExists(filename))
        return;
    objPreferences.TransmitTextFilePath = filename;
    script::UserWait waiting;
    frmSendTextFile dialog(&m_w);
    dialog.TextFile = filename;
    dialog.frm = &m_w;
    dialog.AutoClose = autoCloseDialog;
    dialog.exec();
}

void SessionTransfer::TransmitRawFile(const QString &filename, bool autoCloseDialog)
{
    if (!objFileIO.FileExists(filename))
        return;
    objPreferences.TransmitRawFilePath = filename;
    script::UserWait waiting;
    frmSendRawFile2 dialog(&m_w);
    dialog.RAWFile = filename;
    dialog.frm = &m_w;
    dialog.AutoClose = autoCloseDialog;
    dialog.exec();
}
