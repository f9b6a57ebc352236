#include "session/datapath/frmSendFile.h"

#include "foundation/clsFileIO.h"
#include "platform/transports/SerialControl.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frmSendFile::frmSendFile(QWidget *parent)
    : ProtocolTransferDialog(QStringLiteral("Send File"), QStringLiteral("Sending File:"), QStringLiteral("&Resend"),
                             parent)
{
    cmdResend = startAgainButton();

    // Selection page.
    auto *choice = new QGroupBox(frameSelect);
    auto *grid = new QGridLayout(choice);
    grid->addWidget(new QLabel(QStringLiteral("File To Send:"), choice), 0, 0, 1, 2);
    txtFile = new QLineEdit(choice);
    txtFile->setMinimumWidth(320);
    cmdBrowse = new QPushButton(QStringLiteral("&Browse"), choice);
    cmdBrowse->setAutoDefault(false);
    grid->addWidget(txtFile, 1, 0);
    grid->addWidget(cmdBrowse, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Transmit Protocol:"), choice), 2, 0, 1, 2);
    grid->addWidget(cboProtocol, 3, 0, 1, 2);
    cmdSend = layOutSelectPage(choice, QStringLiteral("&Send"));

    // Progress page.
    txtFileSending = new QLabel(fraProgress);
    progress = new QProgressBar(fraProgress);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    lblProgress = new QLabel(QStringLiteral("0 %"), fraProgress);
    auto *rows = new QGridLayout(fraProgress);
    rows->addWidget(txtFileSending, 0, 0, 1, 2);
    rows->addWidget(progress, 1, 0);
    rows->addWidget(lblProgress, 1, 1);
    rows->addWidget(new QLabel(QStringLiteral("Bytes Transfered:"), fraProgress), 2, 0);
    rows->addWidget(lblBytesTransfered, 2, 1);
    rows->addWidget(new QLabel(QStringLiteral("File Size:"), fraProgress), 3, 0);
    rows->addWidget(lblFileSize, 3, 1);
    rows->addWidget(lblActionList, 4, 0);
    rows->addWidget(lblAction, 4, 1);

    connect(cmdBrowse, &QPushButton::clicked, this, &frmSendFile::cmdBrowse_Click);
    connect(cmdSend, &QPushButton::clicked, this, &frmSendFile::cmdSend_Click);
}

void frmSendFile::Init(transports::SerialControl *comlib, const QString &sendFile, const QString &protocol)
{
    attach(comlib);
    FileTransferSendFile = sendFile;
    FileTransferProtocol = protocol;
    selectProtocol(FileTransferProtocol);
    txtFile->setText(FileTransferSendFile);
}

void frmSendFile::cmdBrowse_Click()
{
    ui::FileDialogRequest request = fileRequest(QStringLiteral("Select File To Send:"), FileTransferSendFile);
    request.mustExist = true;
    QString chosen;
    // A cancelled dialog keeps the name it was given: the remembered file goes back in the box.
    txtFile->setText(ui::prompts().openFile(request, &chosen) ? chosen : FileTransferSendFile);
}

void frmSendFile::cmdSend_Click()
{
    if (!beginRun())
        return;
    const QString file = txtFile->text();
    if (COM)
        COM->setTransferFile(file);
    const bool pattern = file.contains(QLatin1Char('*')) || file.contains(QLatin1Char('?'));
    if (!pattern && !objFileIO.FileExists(file)) {
        ui::prompts().beep();
        return;
    }
    showProgressPage();
    txtFileSending->setText(controlFile());
    progress->setRange(0, 100);
    progress->setValue(0);
    lstActions->clear();
    FileTransferSendFile = COM ? COM->transferFile() : file;
    launch(true);
}

void frmSendFile::transferAction(int action)
{
    switch (action) {
    case 7:
        addFinishedFile();
        break;
    case 10:
        TransferFinished();
        FilesTransfersComplete = true;
        if (!FilesTransferedSuccessfully.isEmpty())
            showCompleted(QStringLiteral("The following file(s) transfered successfully."));
        break;
    case 2:
        TransferFinished();
        if (!FilesTransfersComplete)
            showInterrupted();
        break;
    default:
        break;
    }
}

void frmSendFile::afterReport(int count)
{
    UpDateProgress(COM ? COM->transferFileSize() : 0, count);
}

int frmSendFile::Percentage(qint32 fileSize, qint32 DATA)
{
    if (fileSize < 1)
        return 100;
    const qint64 scaled = qint64(DATA) * 100;
    qint64 whole = scaled / fileSize;
    const qint64 twiceRest = (scaled % fileSize) * 2;
    if (twiceRest > fileSize || (twiceRest == fileSize && whole % 2 != 0))
        ++whole;
    return int(qMin<qint64>(whole, 100));
}

void frmSendFile::UpDateProgress(qint32 fileSize, qint32 DATA)
{
    if (DATA > 0)
        progress->setValue(Percentage(fileSize, DATA));
    lblProgress->setText(QString::number(progress->value()) + QStringLiteral(" %"));
}
