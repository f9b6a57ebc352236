/*
 * Runs the parts of a file send that do not depend on how the file is read. Each showing of the
 * dialog leads to Preparation, which resets the counters and starts tmrStart; the tick opens the
 * file and calls the derived class's startSending. The derived class then passes pieces to hand,
 * must update m_sent and m_remaining itself before showCounts displays them, and ends with finish.
 * Resend goes back to Preparation, so one dialog can send several times.
 */
#include "session/datapath/FileSenderDialog.h"

#include "platform/ui/ClosingButton.h"
#include "platform/ui/Prompts.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both banners start hidden; finish shows the one that fits the outcome.
QLabel *banner(const QString &text, const char *background, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("background-color: %1;").arg(QLatin1String(background)));
    label->hide();
    return label;
}

} // namespace

FileSenderDialog::FileSenderDialog(const QString &caption, int startDelay, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(caption);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const char *captions[] = {"File:", "Total Bytes:", "Bytes Sent", "Remaining:"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), i, 0);
        lblInfo[size_t(i)] = new QLabel(this);
        grid->addWidget(lblInfo[size_t(i)], i, 1);
    }
    layout->addLayout(grid);
    auto *bar = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    lblInfo[4] = new QLabel(QStringLiteral("0%"), this);
    bar->addWidget(m_progress);
    bar->addWidget(lblInfo[4]);
    layout->addLayout(bar);
    // Light green and light red.
    lblComplete = banner(QStringLiteral("Transfer Complete"), "#80FF80", this);
    lblAbort = banner(QStringLiteral("Transfer Aborted"), "#FFC0C0", this);
    layout->addWidget(lblComplete);
    layout->addWidget(lblAbort);
    auto *buttons = new QHBoxLayout;
    cmdAbort = new QPushButton(QStringLiteral("&Abort"), this);
    cmdResend = new QPushButton(QStringLiteral("&Resend"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Close"), this);
    // Disabled until the tick of tmrStart enables Abort and finish enables the other two. Without
    // auto-default, Enter does not press a button that lacks the focus.
    for (QPushButton *b : {cmdAbort, cmdResend, cmdCancel}) {
        b->setEnabled(false);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // The dialog follows its layout's size hint, so it grows and shrinks as a banner appears or
    // goes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    tmrStart.setInterval(startDelay);
    connect(&tmrStart, &clsTimer::Timer, this, &FileSenderDialog::tmrStart_Timer);
    connect(cmdAbort, &QPushButton::clicked, this, [this] { cmdAbort_Click(); });
    connect(cmdResend, &QPushButton::clicked, this, &FileSenderDialog::Preparation);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::accept);
}

void FileSenderDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Preparation();
}

void FileSenderDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc presses the button that closes the dialog (or stops what it does).
    if (event->key() == Qt::Key_Escape) {
        // This class enables at most one of the two: neither during the start delay, Abort while
        // sending, Close after finish. The key is not passed on, because QDialog would reject the
        // dialog on Esc even in mid-send.
        ui::pressClosingButton({cmdCancel, cmdAbort});
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FileSenderDialog::closeEvent(QCloseEvent *event)
{
    // The dialog closes through its own buttons; a close box the window system shows
    // presses the same one as Esc.
    event->ignore();
    ui::pressClosingButton({cmdCancel, cmdAbort});
}

void FileSenderDialog::Preparation()
{
    // The tick opens the file only when it is not open, so a handle left from an earlier send has
    // to go first.
    closeFile();
    cmdCancel->setEnabled(false);
    cmdResend->setEnabled(false);
    lblComplete->hide();
    lblAbort->hide();
    const QFileInfo file(filePath());
    lblInfo[0]->setText(file.fileName());
    m_fileLength = file.size();
    m_sent = 0;
    m_remaining = m_fileLength;
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    lblInfo[1]->setText(QString::number(m_fileLength));
    showCounts();
    lblInfo[4]->setText(QStringLiteral("0%"));
    tmrStart.setEnabled(true);
}

void FileSenderDialog::tmrStart_Timer()
{
    // Stopped first, so each Preparation leads to one start only.
    tmrStart.setEnabled(false);
    cmdAbort->setEnabled(true);
    if (!m_file.isOpen()) {
        m_file.setFileName(filePath());
        if (!m_file.open(openMode())) {
            fileError(m_file.errorString());
            return;
        }
    }
    startSending();
}

void FileSenderDialog::showCounts()
{
    lblInfo[2]->setText(QString::number(m_sent));
    lblInfo[3]->setText(QString::number(m_remaining));
    // The bar counts in thousandths, so files of any size fit its range.
    const qint64 value = qMin(m_sent, m_fileLength);
    // An empty file shows 0 instead of dividing by zero. With 1500 of 4000 sent, the percentage is
    // 37 (rounded down) and the bar stands at 375.
    const qint64 percent = m_fileLength > 0 ? value * 100 / m_fileLength : 0;
    m_progress->setValue(m_fileLength > 0 ? int(value * 1000 / m_fileLength) : 0);
    lblInfo[4]->setText(QString::number(percent) + QLatin1Char('%'));
}

void FileSenderDialog::finish(bool aborted)
{
    closeFile();
    cmdAbort->setEnabled(false);
    cmdCancel->setEnabled(true);
    cmdResend->setEnabled(true);
    lblComplete->setVisible(!aborted);
    lblAbort->setVisible(aborted);
}

// A caller that gets false must stop and not count the piece, as stopAborted has already run.
bool FileSenderDialog::hand(const QByteArray &piece)
{
    if (!frm) {
        stopAborted();
        return false;
    }
    // Latin-1 maps each byte to the character of the same number, such as 0xE9 to U+00E9, so
    // binary data keeps its values.
    frm->SendRawData(QString::fromLatin1(piece));
    return true;
}

void FileSenderDialog::fileError(const QString &reason)
{
    const QString path = filePath();
    // The send ends before the box opens; after this call only the local path and the caller's
    // reason are used.
    stopAborted();
    ui::prompts().msgBox(QStringLiteral("Unable to read the file ") + path + QStringLiteral(":\r\n") + reason,
                         ui::vbCritical, QStringLiteral("File Error"));
}

void FileSenderDialog::closeFile()
{
    if (m_file.isOpen())
        m_file.close();
}
