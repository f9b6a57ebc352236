#pragma once

#include "session/datapath/ProtocolTransferDialog.h"

class QLineEdit;
class QProgressBar;

// "Send File": sends one file, or every file a pattern with "*" or "?" matches in its
// folder, over the session's serial port. A name without a pattern must name an existing
// file (otherwise Send only beeps); a pattern is handed over untested and expanded by the
// transfer, never by a shell. A bar shows the share of the file in hand that has gone.
class frmSendFile : public ProtocolTransferDialog
{
    Q_OBJECT
public:
    explicit frmSendFile(QWidget *parent = nullptr);

    void Init(transports::SerialControl *comlib, const QString &sendFile, const QString &protocol);
    // The bar and its label for a report of DATA bytes of a file of fileSize bytes.
    void UpDateProgress(qint32 fileSize, qint32 DATA);
    // DATA as a share of fileSize in whole percent, halves to the even neighbour, at most 100.
    static int Percentage(qint32 fileSize, qint32 DATA);

    // Read back by the session window once the dialog has closed.
    QString FileTransferSendFile;

    QLineEdit *txtFile = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *cmdSend = nullptr;
    QLabel *txtFileSending = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *lblProgress = nullptr;
    QPushButton *cmdResend = nullptr;

private:
    void transferAction(int action) override;
    void afterReport(int count) override;
    void cmdBrowse_Click();
    void cmdSend_Click();
};
