/*
 * Takes a protocol transfer from the selection page to its result on behalf of a derived dialog. A
 * run begins with beginRun and then launch, which sets up the control and turns sending or
 * receiving on. After that the control's transferEvent drives the dialog: onTransferEvent lets the
 * derived transferAction act first, then logs the report and refreshes the labels. COM, the list
 * of finished files and m_aborted are the state these steps share.
 */
#include "session/datapath/ProtocolTransferDialog.h"

#include "platform/transports/SerialControl.h"
#include "platform/ui/ClosingButton.h"
#include "platform/ui/Prompts.h"
#include "session/connection/modComPort.h"
#include "session/connection/modModem.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

using transports::SerialControl;

namespace {

// Without auto-default, Enter in the dialog does not press a button that lacks the focus.
QPushButton *button(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

ProtocolTransferDialog::ProtocolTransferDialog(const QString &caption, const QString &progressCaption,
                                               const QString &startAgainCaption, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(caption);
    setModal(true);

    // The three pages share one cell; the one raised last is in front.
    auto *pages = new QGridLayout(this);
    frameSelect = new QFrame(this);
    frameProgress = new QFrame(this);
    frameActions = new QFrame(this);
    // The pages overlap, and the action log is shown over a progress page that stays visible, so
    // each page needs an opaque background to cover the one beneath.
    for (QFrame *page : {frameSelect, frameProgress, frameActions}) {
        page->setAutoFillBackground(true);
        pages->addWidget(page, 0, 0);
    }
    pages->setSizeConstraint(QLayout::SetFixedSize);

    cboProtocol = new QComboBox(frameSelect);
    cboProtocol->setEditable(false);
    cboProtocol->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FillTransferProtocolList(cboProtocol);
    cboProtocol->setCurrentIndex(0);
    cmdCancel = button(QStringLiteral("&Cancel"), frameSelect);

    fraProgress = new QGroupBox(progressCaption, frameProgress);
    for (QLabel **label : {&lblFileSize, &lblBytesTransfered, &lblAction})
        *label = new QLabel(QStringLiteral("---"), fraProgress);
    // The link target only makes the label clickable; the handler opens the log without looking at
    // it.
    lblActionList = new QLabel(QStringLiteral("<a href=\"actions\">Action:</a>"), fraProgress);
    lblActionList->setToolTip(QStringLiteral("Click this link to display the complete list of actions."));
    lblActionList->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    cmdAbort = button(QStringLiteral("&Abort"), frameProgress);
    cmdClose = button(QStringLiteral("&Close"), frameProgress);
    m_startAgain = button(startAgainCaption, frameProgress);
    auto *progress = new QHBoxLayout(frameProgress);
    progress->addWidget(fraProgress);
    auto *runButtons = new QVBoxLayout;
    for (QPushButton *b : {cmdAbort, cmdClose, m_startAgain})
        runButtons->addWidget(b);
    runButtons->addStretch();
    progress->addLayout(runButtons);

    auto *log = new QGroupBox(QStringLiteral("Action Log"), frameActions);
    lstActions = new QListWidget(log);
    (new QVBoxLayout(log))->addWidget(lstActions);
    cmdBack = button(QStringLiteral("&Back"), frameActions);
    auto *actions = new QHBoxLayout(frameActions);
    actions->addWidget(log, 1);
    auto *back = new QVBoxLayout;
    back->addWidget(cmdBack);
    back->addStretch();
    actions->addLayout(back);

    // Cancel and Close both accept, so the dialog's result code does not tell them apart. The
    // outcome of a run is in FilesTransfersComplete and FilesTransferedSuccessfully.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdAbort, &QPushButton::clicked, this, &ProtocolTransferDialog::cmdAbort_Click);
    connect(lblActionList, &QLabel::linkActivated, this, [this] { showPage(frameActions); });
    // The progress page was not hidden when the log opened, so hiding the log is enough to bring
    // it back.
    connect(cmdBack, &QPushButton::clicked, this, [this] {
        frameActions->hide();
        frameProgress->raise();
    });
    connect(m_startAgain, &QPushButton::clicked, this, &ProtocolTransferDialog::showSelectPage);

    // Qt shows child widgets along with their parent unless they were hidden explicitly, so the
    // two other pages are hidden here.
    frameProgress->hide();
    frameActions->hide();
    showPage(frameSelect);
}

// The start button comes back unconnected, for the caller to wire up. Call this once per dialog,
// since a widget takes only one layout.
QPushButton *ProtocolTransferDialog::layOutSelectPage(QWidget *choices, const QString &startCaption)
{
    QPushButton *start = button(startCaption, frameSelect);
    auto *select = new QHBoxLayout(frameSelect);
    select->addWidget(choices, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(start);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    select->addLayout(buttons);
    return start;
}

ui::FileDialogRequest ProtocolTransferDialog::fileRequest(const QString &title, const QString &path)
{
    ui::FileDialogRequest request;
    request.title = title;
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    // A path such as "/data/a.bin" gives the folder "/data" and the name "a.bin"; an empty path
    // leaves both at their defaults.
    if (!path.isEmpty()) {
        const QFileInfo proposed(path);
        request.folder = proposed.absolutePath();
        request.fileName = proposed.fileName();
    }
    return request;
}

void ProtocolTransferDialog::attach(SerialControl *comlib)
{
    // Dropping the old connection first keeps a former control from reporting here, and keeps a
    // control attached twice from delivering each report twice.
    if (COM)
        COM->disconnect(this);
    COM = comlib;
    if (COM)
        connect(COM, &SerialControl::transferEvent, this, &ProtocolTransferDialog::onTransferEvent);
}

void ProtocolTransferDialog::selectProtocol(const QString &name)
{
    const int index = cboProtocol->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        cboProtocol->setCurrentIndex(index);
}

int ProtocolTransferDialog::ProtocolNumber(const QString &protocolName)
{
    static const QString extended = QStringLiteral("EXTENDED XMODEM ");
    static const QStringList sizes = {"128", "512", "1K", "2K", "8K", "32K", "64K"};
    // The number is 10 plus the position in sizes, so the order of that list matters: "EXTENDED
    // XMODEM 128" gives 10, "EXTENDED XMODEM 2K" gives 13 and "EXTENDED XMODEM 64K" gives 16. A
    // size that is not listed falls through to the general code table.
    if (protocolName.startsWith(extended)) {
        const int size = sizes.indexOf(protocolName.mid(extended.size()));
        if (size >= 0)
            return 10 + size;
    }
    return TransferProtocolCode(protocolName);
}

QString ProtocolTransferDialog::ActionText(int action)
{
    switch (action) {
    case 0: return QStringLiteral("[TXING] Transmitting Data Packet");
    case 1: return QStringLiteral("[RXING] Receiving Data Packet");
    case 2: return QStringLiteral("[BREAK] The transfer was interrupted or canceled");
    case 3: return QStringLiteral("[SYN] Synchronizing");
    case 4: return QStringLiteral("[RETRY] Data error, resending data packet");
    case 6: return QStringLiteral("[RXFIN] File successfully received");
    case 7: return QStringLiteral("[TXFIN] File successfully transmitted");
    case 10: return QStringLiteral("[QUEUEFIN] All file transfers are complete");
    // Action 5 has no text of its own and becomes " 5", while -1 becomes "-1", so both take the
    // same width in characters.
    default: return action < 0 ? QString::number(action) : QLatin1Char(' ') + QString::number(action);
    }
}

// Tests isHidden rather than isVisible, so the answer also holds while the dialog itself is not on
// screen.
QFrame *ProtocolTransferDialog::pageInFront() const
{
    // Children are kept in stacking order, the front one last.
    const QObjectList &order = children();
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        auto *page = qobject_cast<QFrame *>(*it);
        if (page && !page->isHidden() && (page == frameSelect || page == frameProgress || page == frameActions))
            return page;
    }
    return nullptr;
}

void ProtocolTransferDialog::showPage(QFrame *page)
{
    page->show();
    page->raise();
}

void ProtocolTransferDialog::showSelectPage()
{
    showPage(frameSelect);
    frameProgress->hide();
    frameActions->hide();
}

void ProtocolTransferDialog::showProgressPage()
{
    frameSelect->hide();
    frameActions->hide();
    showPage(frameProgress);
}

// Call this before launch, which neither checks for a running transfer nor empties the results of
// the last one. The action log is not cleared by either, so lines of earlier runs stay in it
// unless the derived class removes them.
bool ProtocolTransferDialog::beginRun()
{
    if (controlBusy()) {
        ui::prompts().beep();
        return false;
    }
    FilesTransferedSuccessfully.clear();
    FilesTransfersComplete = false;
    return true;
}

void ProtocolTransferDialog::launch(bool sending)
{
    if (COM)
        COM->setTransferProtocol(ProtocolNumber(cboProtocol->currentText()));
    FileTransferProtocol = cboProtocol->currentText();
    // Buttons and m_aborted have to be set before the start. A refused start reports action 2 at
    // once, and setting them afterwards would overwrite what the handling of that report did, such
    // as enabling Close again.
    cmdAbort->setEnabled(true);
    cmdClose->setEnabled(false);
    m_startAgain->setEnabled(false);
    m_aborted = false;
    if (!COM)
        return;
    SetComControlSwitches(*COM);
    // A start the control cannot carry out is reported as action 2 at once.
    if (sending)
        COM->setSending(true);
    else
        COM->setReceiving(true);
}

// No method of this class calls this. The derived class has to do so when a run ends, or Close
// stays disabled as launch left it.
void ProtocolTransferDialog::TransferFinished()
{
    cmdAbort->setEnabled(false);
    cmdClose->setEnabled(true);
    m_startAgain->setEnabled(true);
}

// Does nothing unless a transfer is going. Close is not enabled here: that waits for the control's
// report that the run has ended.
void ProtocolTransferDialog::cmdAbort_Click()
{
    if (!controlBusy())
        return;
    cmdAbort->setEnabled(false);
    // Files that had already finished in this run leave the list too.
    FilesTransferedSuccessfully.clear();
    // Set before the control is stopped, so that a report raised by the stop already finds it when
    // showInterrupted decides whether to give a reason.
    m_aborted = true;
    if (COM && COM->receiving())
        COM->setReceiving(false);
    if (COM && COM->sending())
        COM->setSending(false);
}

void ProtocolTransferDialog::onTransferEvent(int action, int count)
{
    const QString text = ActionText(action);
    // transferAction belongs to the derived class and may lead to the dialog being destroyed. The
    // guard notices that, and no member is touched afterwards.
    const QPointer<ProtocolTransferDialog> self(this);
    transferAction(action);
    if (!self)
        return;
    // A line reads, for example, "[14:05:09] [SYN] Synchronizing[DATA=3]".
    lstActions->addItem(QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ")
                        + text + QStringLiteral("[DATA=") + QString::number(count) + QLatin1Char(']'));
    lblAction->setText(text);
    lblBytesTransfered->setText(QString::number(count) + QStringLiteral(" Bytes"));
    // COM is tested again because the control may have gone away during transferAction; the size
    // then shows as 0.
    lblFileSize->setText(QString::number(COM ? COM->transferFileSize() : 0) + QStringLiteral(" Bytes"));
    afterReport(count);
}

// Relies on launch clearing m_aborted and cmdAbort_Click setting it, so the control's reason
// appears only for a run the user did not stop.
void ProtocolTransferDialog::showInterrupted()
{
    // A run that failed before a file was named says so without an empty name.
    const QString file = controlFile();
    QString text = file.isEmpty() ? QStringLiteral("The transfer was interrupted or canceled.")
                                  : QStringLiteral("File [") + file + QStringLiteral("] was interrupted or canceled.");
    // The reason follows as the completed run's box follows its first line with the files.
    const QString why = COM && !m_aborted ? COM->transferFailureText() : QString();
    if (!why.isEmpty())
        text += QStringLiteral("\r\n\r\n") + why;
    ui::prompts().msgBox(text, ui::vbCritical, QStringLiteral("File Transfer"));
}

// The list is shown as it stands, so the last file has to be added before this call, and the next
// beginRun empties it.
void ProtocolTransferDialog::showCompleted(const QString &firstLine)
{
    const QString note = COM ? COM->transferCompletionNote() : QString();
    ui::prompts().msgBox(firstLine + (note.isEmpty() ? QString() : QStringLiteral("\r\n") + note)
                             + QStringLiteral("\r\n\r\n") + FilesTransferedSuccessfully,
                         ui::vbInformation, QStringLiteral("File Transfer"));
}

// The name is read from the control at this moment, so call this while the control still names the
// finished file. The separator goes before each entry but the first: a.bin and then b.bin give
// "a.bin", CR LF, "b.bin", with nothing trailing.
void ProtocolTransferDialog::addFinishedFile()
{
    if (!FilesTransferedSuccessfully.isEmpty())
        FilesTransferedSuccessfully += QStringLiteral("\r\n");
    FilesTransferedSuccessfully += controlFile();
}

QString ProtocolTransferDialog::controlFile() const
{
    return COM ? COM->transferFile() : QString();
}

// A control that is gone counts as idle, so cmdAbort_Click then returns without doing anything.
bool ProtocolTransferDialog::controlBusy() const
{
    return COM && COM->transferBusy();
}

void ProtocolTransferDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc presses the button that closes the dialog (or stops what it does).
    if (event->key() == Qt::Key_Escape) {
        // Cancel belongs to the selection page, Close and Abort to the progress page. During a run
        // only Abort is enabled of those two, after TransferFinished only Close, and neither
        // between a click on Abort and the end of the run. QDialog does not get the key, as it
        // would reject the dialog in mid-transfer.
        ui::pressClosingButton({cmdCancel, cmdClose, cmdAbort});
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProtocolTransferDialog::closeEvent(QCloseEvent *event)
{
    // The dialog closes through its own buttons; a close box the window system shows
    // presses the same one as Esc.
    event->ignore();
    ui::pressClosingButton({cmdCancel, cmdClose, cmdAbort});
}
