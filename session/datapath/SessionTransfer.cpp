/*
 * Runs the modal file dialogs of a session window. The protocol transfers share runDialog, which
 * takes the serial port away from the poll, lends it to the dialog and copies the settings back;
 * the text and raw senders need no port and hand their dialog a handle to the send port instead.
 * All of them hold a UserWait while the dialog is open.
 */
#include "session/datapath/SessionTransfer.h"

#include "foundation/clsFileIO.h"
#include "platform/script/UserWait.h"
#include "platform/ui/ModalWait.h"
#include "preferences/clsProgramPreferences.h"
#include "platform/transports/SerialControl.h"
#include "platform/ui/Prompts.h"
#include "session/datapath/frmReceiveFile.h"
#include "session/datapath/frmSendFile.h"
#include "session/datapath/frmSendRawFile2.h"
#include "session/datapath/frmSendTextFile.h"
#include "model/ConnectionMethods.h"

namespace {

// Shows the "Unsupported" box unless the session is a serial or modem one.
bool refusedForMethod(const SessionRef &session)
{
    // A missing session is refused as well, so runDialog may dereference the session once this
    // returns false.
    if (session && isSerialMethod(session->ConnectionMethod))
        return false;
    ui::prompts().msgBox(QStringLiteral("File transfer are only supported for serial (RS232, RS422, RS485) and "
                                        "dial-up modem connection sessions."),
                         ui::vbInformation, QStringLiteral("Unsupported"));
    return true;
}

} // namespace

// begin fills the dialog from the session before it opens, end copies the settings back after it
// closes.
template<class Dialog, class Begin, class End>
void SessionTransfer::runDialog(Begin begin, End end)
{
    const SessionRef session = m_core.session();
    if (refusedForMethod(session))
        return;
    const QPointer<QMainWindow> window(&m_core.window());
    // Stopped before the dialog gets the control, so that poll and transfer do not both work on
    // the port.
    m_core.timers().tmrPoll.setEnabled(false);
    transports::SerialControl &com = m_link.COM();
    // On the heap and tracked, because the window as parent deletes the dialog if it goes first; a
    // dialog on the stack would then be destroyed twice.
    QPointer<Dialog> dialog = new Dialog(&m_core.window());
    begin(*dialog, &com, *session);
    {
        script::UserWait waiting;
        ui::execModal(*dialog);
    }
    // The window, and the dialog with it, may have gone while the dialog was open.
    if (!window || !dialog)
        return;
    // Must come before the delete, as end reads the dialog's fields.
    end(*dialog, *session);
    delete dialog;
    // Asks the port again instead of restoring the earlier state, since it may have been closed
    // meanwhile.
    m_core.timers().tmrPoll.setEnabled(com.isPortOpen());
}

void SessionTransfer::sendFile()
{
    runDialog<frmSendFile>(
        [](frmSendFile &d, transports::SerialControl *com, const clsSession &s) {
            d.Init(com, s.FileTransferSendFile, s.FileTransferProtocol);
        },
        [](const frmSendFile &d, clsSession &s) {
            s.FileTransferSendFile = d.FileTransferSendFile;
            s.FileTransferProtocol = d.FileTransferProtocol;
        });
}

void SessionTransfer::receiveFile()
{
    runDialog<frmReceiveFile>(
        [](frmReceiveFile &d, transports::SerialControl *com, const clsSession &s) {
            d.Init(com, s.FileTransferReceivePath, s.FileTransferReceiveFile, s.FileTransferProtocol);
        },
        [](const frmReceiveFile &d, clsSession &s) {
            s.FileTransferReceivePath = d.FileTransferReceivePath;
            s.FileTransferReceiveFile = d.FileTransferReceiveFile;
            s.FileTransferProtocol = d.FileTransferProtocol;
        });
}

void SessionTransfer::TransmitTextFile(const QString &filename, bool autoCloseDialog)
{
    if (!objFileIO.FileExists(filename))
        return;
    objPreferences.TransmitTextFilePath = filename;
    script::UserWait waiting;
    frmSendTextFile dialog(&m_core.window());
    dialog.TextFile = filename;
    // The dialog sends through this handle, made from the core and the send port, and not through
    // the serial control.
    dialog.frm = SessionPortHandle<SendPort>(m_core, m_send);
    dialog.AutoClose = autoCloseDialog;
    ui::execModal(dialog);
}

void SessionTransfer::TransmitRawFile(const QString &filename, bool autoCloseDialog)
{
    if (!objFileIO.FileExists(filename))
        return;
    objPreferences.TransmitRawFilePath = filename;
    script::UserWait waiting;
    frmSendRawFile2 dialog(&m_core.window());
    dialog.RAWFile = filename;
    dialog.frm = SessionPortHandle<SendPort>(m_core, m_send);
    dialog.AutoClose = autoCloseDialog;
    ui::execModal(dialog);
}
