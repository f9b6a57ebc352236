/*
 * Sends a file's bytes unchanged, one piece per timer tick. Each tick reads a piece, updates the
 * counters and then hands the piece on; when nothing remains, the same tick stops the timer and
 * finishes the send. Abort also stops the timer before it finishes.
 */
#include "session/datapath/frmSendRawFile2.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
constexpr qint64 kPiece = 1000;
}

frmSendRawFile2::frmSendRawFile2(QWidget *parent)
    : FileSenderDialog(QStringLiteral("Transmit Raw (Binary) File"), 100, parent)
{
    tmrSend.setInterval(100);
    tmrSend.setPrecise(true); // the pause between pieces is a least one
    connect(&tmrSend, &clsTimer::Timer, this, &frmSendRawFile2::tmrSend_Timer);
}

void frmSendRawFile2::startSending()
{
    tmrSend.setEnabled(true);
}

void frmSendRawFile2::tmrSend_Timer()
{
    // A file of 2500 bytes goes out as 1000, 1000 and 500, and the third tick also finishes. With
    // m_remaining at 0 on the first tick, nothing is read and the send finishes at once.
    if (m_remaining > 0) {
        const qint64 size = qMin(kPiece, m_remaining);
        const QByteArray piece = m_file.read(size);
        if (piece.size() < size) {
            fileError(QStringLiteral("it gave %1 of the %2 bytes it held when the send began.")
                          .arg(m_sent + piece.size())
                          .arg(m_fileLength));
            return;
        }
        m_sent += piece.size();
        m_remaining = m_fileLength - m_sent;
        showCounts();
        if (!hand(piece))
            return;
    }
    if (m_remaining < 1) {
        tmrSend.setEnabled(false);
        showCounts();
        info(4)->setText(QStringLiteral("100%"));
        progress()->setValue(progress()->maximum());
        finish(false);
        if (AutoClose)
            accept();
    }
}

void frmSendRawFile2::cmdAbort_Click()
{
    tmrSend.setEnabled(false);
    finish(true);
}

frmSendRawFile2 &SendRawFile2Dialog()
{
    static frmSendRawFile2 *dialog = new frmSendRawFile2;
    return *dialog;
}
