/*
 * Copies a file to the line, or the line to a file, byte for byte with no framing. A send advances
 * in turns of the event loop: sendSome() reads bounded chunks until the line is full, then sets
 * m_waitingForLine so that lineTookMore() can resume it. Once the whole file is handed over,
 * finishSend() holds the run open until the line has drained. A receive appends what feed() gets
 * to a work file, which abort() then puts in place.
 */
#include "platform/transfer/AsciiTransfer.h"

#include <QFileInfo>
#include <QTimer>

namespace transfer {

namespace {
// Blocks of the line's bound, a few of them per turn of the event loop.
constexpr int kChunksPerTurn = 16;
}

bool AsciiTransfer::start(const TransferJob &job, QString *error)
{
    m_job = job;
    m_count = 0;
    m_waitingForLine = false;
    m_allHandedOver = false;
    if (job.sending) {
        m_file.setFileName(job.files.value(0));
        if (job.files.isEmpty() || !m_file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read %1").arg(job.files.value(0));
            return false;
        }
        // The checks that can refuse the job come before begin(), so a false return leaves no run
        // started.
        begin();
        setCurrentFile(m_file.fileName(), m_file.size());
        QTimer::singleShot(0, this, &AsciiTransfer::sendSome);
        return true;
    }
    if (job.receiveFile.trimmed().isEmpty()
        || !m_folder.open(QFileInfo(job.receiveFile).absolutePath(), error)) {
        if (error && job.receiveFile.trimmed().isEmpty())
            *error = QStringLiteral("No file to receive into");
        return false;
    }
    m_file.setFileName(m_folder.workPath() + "/incoming");
    if (!m_file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    begin();
    setCurrentFile(job.receiveFile, 0);
    return true;
}

void AsciiTransfer::sendSome()
{
    if (!isRunning() || !m_job.sending || m_allHandedOver)
        return;
    // A bounded share per turn, and only while the line has room: the rest waits in the
    // file until the line has carried more.
    for (int i = 0; i < kChunksPerTurn && !m_file.atEnd(); ++i) {
        if (!lineHasRoom()) {
            m_waitingForLine = true;
            // m_count is what was handed to the line, not what it carried: 5000 bytes handed over
            // with 1200 still held show as 3800. The clamp covers a line that holds more than this
            // run wrote.
            progress(Transmitting, qMax<qint64>(0, m_count - lineHeld()));
            return;
        }
        const QByteArray chunk = m_file.read(TransferEngine::LineAhead);
        if (chunk.isEmpty())
            break;
        write(chunk);
        m_count += chunk.size();
    }
    progress(Transmitting, qMax<qint64>(0, m_count - lineHeld()));
    if (!m_file.atEnd()) {
        QTimer::singleShot(0, this, &AsciiTransfer::sendSome);
        return;
    }
    // Compared with the size at this moment, so a file whose length no longer matches the bytes
    // read fails the run.
    const bool whole = m_count == m_file.size();
    m_file.close();
    if (!whole) {
        setFailure(QStringLiteral("Cannot read %1").arg(currentFile()));
        endRun(false, m_count);
        return;
    }
    // Set before finishSend(), because from here lineTookMore() must go there and not back to
    // sendSome(), whose file is closed.
    m_allHandedOver = true;
    finishSend();
}

void AsciiTransfer::finishSend()
{
    if (!isRunning())
        return;
    if (lineHeld() > 0) {
        m_waitingForLine = true;
        progress(Transmitting, qMax<qint64>(0, m_count - lineHeld()));
        return;
    }
    progress(Transmitting, m_count, true);
    fileDone(FileSent, currentFile(), m_count);
    endRun(true, m_count);
}

void AsciiTransfer::lineTookMore()
{
    if (!m_waitingForLine || !isRunning() || !m_job.sending)
        return;
    if (m_allHandedOver) {
        finishSend();
        return;
    }
    if (!lineHasRoom()) {
        progress(Transmitting, qMax<qint64>(0, m_count - lineHeld()));
        return;
    }
    m_waitingForLine = false;
    sendSome();
}

void AsciiTransfer::feed(const QByteArray &data)
{
    if (!isRunning() || m_job.sending)
        return;
    m_file.write(data);
    m_count += data.size();
    progress(Receiving, m_count, true);
}

void AsciiTransfer::abort()
{
    if (!isRunning())
        return;
    setFailure(QStringLiteral("Aborted"));
    // Closing flushes the buffered bytes before the work file is placed under its final name.
    m_file.close();
    if (!m_job.sending) {
        if (const QString kept = placeReceivedFile(QStringLiteral("incoming")); !kept.isEmpty())
            setCurrentFile(kept, m_count);
    }
    endRun(false, m_count);
}

} // namespace transfer
