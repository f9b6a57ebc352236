#include "session/datapath/frmReceiveFile.h"

#include "foundation/ProgramLocations.h"
#include "foundation/clsFileIO.h"
#include "platform/transports/SerialControl.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/modComPort.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QWidget *pathFrame(const QString &caption, QLineEdit **box, QPushButton **button, const QString &buttonCaption,
                   QWidget *parent)
{
    auto *frame = new QWidget(parent);
    auto *layout = new QGridLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption, frame), 0, 0, 1, 2);
    *box = new QLineEdit(frame);
    (*box)->setMinimumWidth(320);
    *button = new QPushButton(buttonCaption, frame);
    (*button)->setAutoDefault(false);
    layout->addWidget(*box, 1, 0);
    layout->addWidget(*button, 1, 1);
    return frame;
}

const QString kMissingPath = QStringLiteral(
    "Missing file path to receive file to.  Please enter a file path before starting the file transfer!");

} // namespace

frmReceiveFile::frmReceiveFile(QWidget *parent)
    : ProtocolTransferDialog(QStringLiteral("Receive File"), QStringLiteral("Receiving File:"),
                             QStringLiteral("&Retry"), parent)
{
    cmdRetry = startAgainButton();

    // Selection page: the protocol, then the file or the folder, whichever the protocol needs.
    auto *choice = new QGroupBox(frameSelect);
    auto *choiceLayout = new QVBoxLayout(choice);
    choiceLayout->addWidget(new QLabel(QStringLiteral("Transmit Protocol:"), choice));
    choiceLayout->addWidget(cboProtocol);
    frameSelectSubFrames = new QStackedWidget(choice);
    frameSelectFile = pathFrame(QStringLiteral("File To Receive:"), &txtFile, &cmdBrowse, QStringLiteral("&Browse"),
                                frameSelectSubFrames);
    frameSelectFolder = pathFrame(QStringLiteral("Folder to store received file:"), &txtFolder, &cmdSelectFolder,
                                  QStringLiteral("&Select Folder"), frameSelectSubFrames);
    frameSelectSubFrames->addWidget(frameSelectFile);
    frameSelectSubFrames->addWidget(frameSelectFolder);
    choiceLayout->addWidget(frameSelectSubFrames);
    cmdReceive = layOutSelectPage(choice, QStringLiteral("&Receive"));

    // Progress page.
    txtFileReceiving = new QLabel(fraProgress);
    cmdOpenFile = new QPushButton(QStringLiteral("Open File"), fraProgress);
    cmdOpenDirectory = new QPushButton(QStringLiteral("Open Directory"), fraProgress);
    auto *grid = new QGridLayout(fraProgress);
    grid->addWidget(txtFileReceiving, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("File Size:"), fraProgress), 1, 0);
    grid->addWidget(lblFileSize, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bytes Received:"), fraProgress), 2, 0);
    grid->addWidget(lblBytesTransfered, 2, 1);
    grid->addWidget(lblActionList, 3, 0);
    grid->addWidget(lblAction, 3, 1);
    auto *open = new QHBoxLayout;
    for (QPushButton *b : {cmdOpenFile, cmdOpenDirectory}) {
        b->setAutoDefault(false);
        open->addWidget(b);
    }
    grid->addLayout(open, 4, 0, 1, 2);

    connect(cboProtocol, &QComboBox::currentIndexChanged, this, &frmReceiveFile::showSubFrame);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmReceiveFile::cmdBrowse_Click);
    connect(cmdSelectFolder, &QPushButton::clicked, this, &frmReceiveFile::cmdSelectFolder_Click);
    connect(cmdReceive, &QPushButton::clicked, this, &frmReceiveFile::cmdReceive_Click);
    connect(cmdOpenFile, &QPushButton::clicked, this, [this] {
        objFileIO.FileLaunch(this, m_keptFile.isEmpty() ? FileTransferReceiveFile : m_keptFile, QString());
    });
    connect(cmdOpenDirectory, &QPushButton::clicked, this, [this] {
        if (COM)
            objFileIO.FileLaunch(this, COM->receiveFolder(), QString());
    });
    connect(cmdRetry, &QPushButton::clicked, this, &frmReceiveFile::showSubFrame);

    frameSelectSubFrames->setCurrentWidget(frameSelectFile);
}

void frmReceiveFile::Init(transports::SerialControl *comlib, const QString &receivePath, const QString &receiveFile,
                          const QString &protocol)
{
    attach(comlib);
    FileTransferReceivePath = receivePath;
    FileTransferReceiveFile = receiveFile;
    FileTransferProtocol = protocol;
    if (FileTransferReceivePath.isEmpty()) {
        FileTransferReceivePath = objPreferences.FileTransferDirectory;
        // The documents folder need not exist yet (a new account): it is made on first use.
        ProgramLocations::ensureDirectory(FileTransferReceivePath);
    }
    if (FileTransferReceiveFile.isEmpty())
        FileTransferReceiveFile = FileTransferReceivePath;
    selectProtocol(FileTransferProtocol);
    txtFile->setText(FileTransferReceiveFile);
    txtFolder->setText(FileTransferReceivePath);
    setOpenButtons(false);
    showSubFrame();
}

void frmReceiveFile::showSubFrame()
{
    frameSelectSubFrames->setCurrentWidget(IsXmodemFamily(cboProtocol->currentText()) ? frameSelectFile
                                                                                        : frameSelectFolder);
}

void frmReceiveFile::setOpenButtons(bool enabled)
{
    cmdOpenFile->setEnabled(enabled);
    cmdOpenDirectory->setEnabled(enabled);
}

void frmReceiveFile::cmdBrowse_Click()
{
    if (objFileIO.FileExists(txtFile->text()))
        m_dialogFileName = txtFile->text();
    ui::FileDialogRequest request = fileRequest(QStringLiteral("Select File To Receive:"), m_dialogFileName);
    request.mustExist = false;
    request.confirmOverwrite = false;
    QString chosen;
    if (ui::prompts().saveFile(request, &chosen))
        m_dialogFileName = chosen;
    if (!m_dialogFileName.isEmpty())
        txtFile->setText(m_dialogFileName);
}

void frmReceiveFile::cmdSelectFolder_Click()
{
    QString folder;
    if (ui::prompts().chooseFolder(QStringLiteral("Select folder to receive file:"), QString(), &folder)
        && !folder.isEmpty())
        txtFolder->setText(folder);
}

void frmReceiveFile::cmdReceive_Click()
{
    if (!beginRun())
        return;
    if (COM) {
        COM->setReceiveSwitch(32);
        COM->setTransferFile(QString());
        COM->setReceiveFolder(QString());
    }
    m_namelessRun = IsXmodemFamily(cboProtocol->currentText());
    m_keptFile.clear();
    if (m_namelessRun) {
        const QString path = txtFile->text();
        // A folder (an existing one, or a path that ends in a separator) names no file to
        // receive into: the protocol brings no name of its own.
        if (path.trimmed().isEmpty() || path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir()) {
            ui::prompts().msgBox(kMissingPath, ui::vbExclamation, QStringLiteral("Missing File Path"));
            return;
        }
        if (COM) {
            COM->setTransferFile(path);
            // The typed path's own folder, so that Open Directory opens where the file went.
            COM->setReceiveFolder(QFileInfo(path).absolutePath());
        }
        FileTransferReceiveFile = path;
        txtFileReceiving->setText(path);
        if (objFileIO.FileExists(path)
            && ui::prompts().msgBox(QStringLiteral("The selected filename already exists: \r\n\r\n") + path
                                        + QStringLiteral("\r\n\r\nDo you want to overwrite this existing file?"),
                                    ui::vbQuestion | ui::vbYesNo, QStringLiteral("Overwrite File"))
                   != ui::vbYes)
            return;
    } else {
        const QString folder = txtFolder->text();
        if (folder.trimmed().isEmpty()) {
            ui::prompts().msgBox(kMissingPath, ui::vbExclamation, QStringLiteral("Missing File Path"));
            return;
        }
        if (!objFileIO.DirectoryExists(folder)) {
            ui::prompts().msgBox(QStringLiteral("The specified folder does not exist.  Please enter a valid folder path!"),
                                 ui::vbExclamation, QStringLiteral("Invalid Path"));
            return;
        }
        if (COM)
            COM->setReceiveFolder(folder);
        FileTransferReceivePath = folder;
        txtFileReceiving->setText(folder);
    }
    setOpenButtons(false);
    showProgressPage();
    lstActions->clear();
    launch(false);
}

void frmReceiveFile::transferAction(int action)
{
    // The file of a run without names may have been kept under another name: the dialog
    // shows, and Open File opens, the file that was kept.
    if (m_namelessRun && (action == 6 || action == 2)) {
        const QString kept = controlFile();
        if (!kept.isEmpty() && kept != txtFileReceiving->text()) {
            m_keptFile = kept;
            txtFileReceiving->setText(kept);
        }
    }
    switch (action) {
    case 6:
        addFinishedFile();
        break;
    case 10: {
        FilesTransfersComplete = true;
        const QPointer<frmReceiveFile> self(this);
        if (!FilesTransferedSuccessfully.isEmpty())
            showCompleted(QStringLiteral("The following files were received successfully."));
        if (!self)
            return;
        setOpenButtons(true);
        TransferFinished();
        break;
    }
    case 2: {
        const QPointer<frmReceiveFile> self(this);
        if (COM && COM->transferProtocol() != 0 && !FilesTransfersComplete)
            showInterrupted();
        if (self)
            TransferFinished();
        break;
    }
    default:
        break;
    }
}
