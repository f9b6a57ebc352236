/*
 * Keeps the state of one run for the protocol engines built on it. begin() clears the previous
 * run's results, setCurrentFile(), progress() and fileDone() track the file in hand, and endRun()
 * closes the work folder and sends the last report. An engine has to call begin() first, because
 * endRun() does nothing while no run is marked as running.
 */
#include "platform/transfer/TransferEngine.h"

namespace transfer {

TransferEngine::TransferEngine(Writer writer, QObject *parent)
    : QObject(parent)
    , m_writer(std::move(writer))
{
}

void TransferEngine::begin()
{
    m_running = true;
    m_completed.clear();
    m_failure.clear();
    m_note.clear();
    m_currentFile.clear();
    m_currentSize = 0;
    m_lastCount = -1;
    m_lastProgress.invalidate();
    report(Synchronizing, 0);
}

void TransferEngine::setCurrentFile(const QString &path, qint64 size)
{
    m_currentFile = path;
    m_currentSize = size;
    m_lastCount = -1;
}

void TransferEngine::progress(int code, qint64 count, bool force)
{
    if (count == m_lastCount && !force)
        return;
    // A report held back here leaves m_lastCount unchanged, so the same count can still go out
    // once 100 ms have passed.
    if (!force && m_lastProgress.isValid() && m_lastProgress.elapsed() < 100)
        return;
    m_lastProgress.start();
    m_lastCount = count;
    report(code, count);
}

void TransferEngine::fileDone(int code, const QString &path, qint64 size)
{
    setCurrentFile(path, size);
    m_completed.append(path);
    report(code, size);
}

void TransferEngine::setFailure(const QString &why)
{
    if (m_failure.isEmpty())
        m_failure = why;
}

QString TransferEngine::placeReceivedFile(const QString &relativePath)
{
    const QString placed = m_folder.place(relativePath, m_job.receiveFile);
    if (!placed.isEmpty() && placed != m_job.receiveFile)
        setCompletionNote(QStringLiteral("The file could not be written to %1: it was kept as %2.")
                              .arg(m_job.receiveFile, placed));
    return placed;
}

void TransferEngine::endRun(bool complete, qint64 count)
{
    if (!m_running)
        return;
    // Cleared before the signals below, so a slot that calls endRun() again returns at once and
    // finished() is emitted once per begin().
    m_running = false;
    m_folder.close();
    if (!complete && m_failure.isEmpty())
        m_failure = QStringLiteral("The transfer failed");
    report(complete ? RunComplete : Interrupted, count);
    emit finished(complete);
}

} // namespace transfer
