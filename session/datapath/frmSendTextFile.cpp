/*
 * Sends a text file line by line, putting the session's terminator in place of each line end. A
 * turn reads one line, hands it on and queues the next turn, so the event loop runs between lines.
 * Starting or finishing a send changes m_run, which makes turns queued for an earlier send do
 * nothing.
 */
#include "session/datapath/frmSendTextFile.h"

#include "session/core/SessionCore.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

frmSendTextFile::frmSendTextFile(QWidget *parent)
    : FileSenderDialog(QStringLiteral("Transmit Text File"), 500, parent)
{
}

void frmSendTextFile::startSending()
{
    m_abortRequested = false;
    m_consumed = 0;
    ++m_run;
    nextLine();
}

void frmSendTextFile::nextLine()
{
    if (m_abortRequested || m_file.atEnd()) {
        // The check uses m_consumed because m_sent counts terminators as sent: two one-letter LF
        // lines are 4 bytes read, but 6 sent with CR LF.
        if (!m_abortRequested && m_consumed < m_fileLength) {
            fileError(QStringLiteral("it gave %1 of the %2 bytes it held when the send began.")
                          .arg(m_consumed)
                          .arg(m_fileLength));
            return;
        }
        finishLines();
        return;
    }
    QByteArray line;
    if (!readLine(&line)) {
        finishLines();
        return;
    }
    QByteArray terminator = frm ? frm.core()->state().sentLineEnd().toLatin1() : QByteArray();
    if (terminator.isEmpty())
        terminator = "\r";
    const QByteArray piece = line + terminator;
    m_sent += piece.size();
    m_remaining = m_fileLength - m_sent;
    showCounts();
    if (!hand(piece))
        return;
    // The next line on a later turn, unless this send ended meanwhile.
    const QPointer<frmSendTextFile> self(this);
    const quint64 run = m_run;
    QTimer::singleShot(0, this, [self, run] {
        if (self && self->m_run == run && self->m_file.isOpen())
            self->nextLine();
    });
}

bool frmSendTextFile::readLine(QByteArray *line)
{
    char c = 0;
    bool any = false;
    while (m_file.getChar(&c)) {
        any = true;
        ++m_consumed;
        if (c == '\n')
            return true;
        if (c == '\r') {
            char next = 0;
            // Peeking leaves the byte after a lone CR for the next line, so "a", CR, "b" gives two
            // lines.
            if (m_file.peek(&next, 1) == 1 && next == '\n') {
                m_file.getChar(&next);
                ++m_consumed;
            }
            return true;
        }
        line->append(c);
    }
    // A last line without an end still counts; false means that not one byte was read.
    return any;
}

void frmSendTextFile::finishLines()
{
    info(2)->setText(QString::number(m_fileLength));
    info(3)->setText(QStringLiteral("0"));
    info(4)->setText(QStringLiteral("100%"));
    progress()->setValue(progress()->maximum());
    finish(m_abortRequested);
    ++m_run;
    if (AutoClose)
        accept();
}

void frmSendTextFile::cmdAbort_Click()
{
    // The flag is read at the start of the next turn, which then finishes the send.
    abortButton()->setEnabled(false);
    m_abortRequested = true;
}

void frmSendTextFile::stopAborted()
{
    m_abortRequested = true;
    finishLines();
}

frmSendTextFile &SendTextFileDialog()
{
    static frmSendTextFile *dialog = new frmSendTextFile;
    return *dialog;
}
