#pragma once

#include "platform/ui/Prompts.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace transports {
class SerialControl;
}

// What the send-file and the receive-file dialogs share: a modal fixed tool window without a
// close box (Esc does not close it), centred on its owner, with three overlapping pages (the
// selection, the progress of a run, and the action log), the protocol list, Abort, and the
// handling of the serial control's transfer event while the dialog is open.
//
// The dialog does not own the control: COM is a guarded reference to the session window's
// control, and every step that needs it is passed over once the control is gone. A run
// ends only through the control's reports (action 10 or 2); a start the control refuses is
// reported as action 2 at once, so Close always comes back.
class ProtocolTransferDialog : public QDialog
{
    Q_OBJECT
public:
    QPointer<transports::SerialControl> COM;
    QString FileTransferProtocol;
    // The files that finished in the current run, joined by CR LF.
    QString FilesTransferedSuccessfully;
    // The control reported the end of the whole run (action 10).
    bool FilesTransfersComplete = false;

    QFrame *frameSelect = nullptr;
    QFrame *frameProgress = nullptr;
    QFrame *frameActions = nullptr;
    QComboBox *cboProtocol = nullptr;
    QPushButton *cmdCancel = nullptr;
    QGroupBox *fraProgress = nullptr;
    QLabel *lblFileSize = nullptr;
    QLabel *lblBytesTransfered = nullptr;
    QLabel *lblActionList = nullptr;
    QLabel *lblAction = nullptr;
    QPushButton *cmdAbort = nullptr;
    QPushButton *cmdClose = nullptr;
    QListWidget *lstActions = nullptr;
    QPushButton *cmdBack = nullptr;

    // Abort disabled; Close and the start-again button enabled.
    void TransferFinished();

    // The number the control takes for a protocol name of the list: the extended XMODEM
    // sizes, which the list's code table does not number, go to the control's own numbers.
    static int ProtocolNumber(const QString &protocolName);
    // The text logged for an action code; an unknown code as its number after a blank
    // (a minus sign in its place).
    static QString ActionText(int action);
    // The page in front among the visible ones; nullptr when none is shown.
    QFrame *pageInFront() const;

protected:
    ProtocolTransferDialog(const QString &caption, const QString &progressCaption,
                           const QString &startAgainCaption, QWidget *parent);

    QPushButton *startAgainButton() const { return m_startAgain; }
    // Takes the session window's control and listens to its transfer event.
    void attach(transports::SerialControl *comlib);
    // Lays out the selection page: the group of choices, beside it the start button (made
    // here with its caption) above Cancel.
    QPushButton *layOutSelectPage(QWidget *choices, const QString &startCaption);
    // A file dialog request with this title, all files, proposing the file at path.
    static ui::FileDialogRequest fileRequest(const QString &title, const QString &path);
    // Selects the entry whose text is name; the selection stays otherwise.
    void selectProtocol(const QString &name);
    void showSelectPage();
    void showProgressPage();

    // The shared start: a beep and false while the control reports a run going; otherwise
    // the list of finished files emptied and the run marked not complete.
    bool beginRun();
    // The protocol number and name, the buttons, the control's switches, then the start.
    void launch(bool sending);

    // The steps of one dialog for a report, before it is logged.
    virtual void transferAction(int action) = 0;
    // After the labels of every report.
    virtual void afterReport(int count) { (void)count; }
    // "File [" the control's file "] was interrupted or canceled." (without a file, "The
    // transfer was interrupted or canceled."), titled "File Transfer"; then, after an empty
    // line, why the run failed when the control knows and the user did not stop it.
    void showInterrupted();
    // The information box titled "File Transfer": the first line, an empty line, the list;
    // a run that completed short of its protocol's own close says so in a second line.
    void showCompleted(const QString &firstLine);
    // Appends the control's file to the finished files.
    void addFinishedFile();
    // The control's file (33), its folder (38) and the running state, empty or false when
    // the control is gone.
    QString controlFile() const;
    bool controlBusy() const;

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onTransferEvent(int action, int count);
    void cmdAbort_Click();
    void showPage(QFrame *page);

    QPushButton *m_startAgain = nullptr;
    bool m_aborted = false; // Abort stopped the current run
};
