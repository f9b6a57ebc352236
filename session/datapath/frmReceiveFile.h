#pragma once

#include "session/datapath/ProtocolTransferDialog.h"

class QLineEdit;
class QStackedWidget;

// "Receive File": receives one file, or a run of files, over the session's serial port. A
// protocol that carries no file names writes the typed file (after asking before it
// overwrites one); a protocol that carries names writes into an existing folder. After a
// completed run the received file and its folder can be opened.
class frmReceiveFile : public ProtocolTransferDialog
{
    Q_OBJECT
public:
    explicit frmReceiveFile(QWidget *parent = nullptr);

    void Init(transports::SerialControl *comlib, const QString &receivePath, const QString &receiveFile,
              const QString &protocol);

    // Read back by the session window once the dialog has closed.
    QString FileTransferReceivePath;
    QString FileTransferReceiveFile;

    QStackedWidget *frameSelectSubFrames = nullptr; // the sub-frame in front is the current one
    QWidget *frameSelectFile = nullptr;
    QWidget *frameSelectFolder = nullptr;
    QLineEdit *txtFile = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QLineEdit *txtFolder = nullptr;
    QPushButton *cmdSelectFolder = nullptr;
    QPushButton *cmdReceive = nullptr;
    QLabel *txtFileReceiving = nullptr;
    QPushButton *cmdOpenFile = nullptr;
    QPushButton *cmdOpenDirectory = nullptr;
    QPushButton *cmdRetry = nullptr;

private:
    void transferAction(int action) override;
    void showSubFrame();
    void cmdBrowse_Click();
    void cmdSelectFolder_Click();
    void cmdReceive_Click();
    void setOpenButtons(bool enabled);

    // The file name the file dialog keeps from one showing to the next.
    QString m_dialogFileName;
    // A run without file names: where its file was kept (another name beside the typed one
    // when that could not be written), once the control has said.
    bool m_namelessRun = false;
    QString m_keptFile;
};
