#pragma once

#include "session/datapath/FileSenderDialog.h"

// "Transmit Raw (Binary) File": the file's bytes unchanged, at most 1000 bytes on each
// 100 ms tick of tmrSend, after a start delay of 100 ms. Abort stops at once and keeps the
// counters; the dialog then stays open even with AutoClose.
class frmSendRawFile2 : public FileSenderDialog
{
    Q_OBJECT
public:
    explicit frmSendRawFile2(QWidget *parent = nullptr);

    QString RAWFile;
    clsTimer tmrSend;

protected:
    QString filePath() const override { return RAWFile; }
    void startSending() override;
    QIODevice::OpenMode openMode() const override { return QIODevice::ReadOnly | QIODevice::Unbuffered; }
    void cmdAbort_Click() override;
    void stopAborted() override { cmdAbort_Click(); }

private:
    void tmrSend_Timer();
};

// The program's one instance for the menu command.
frmSendRawFile2 &SendRawFile2Dialog();
