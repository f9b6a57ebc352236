#include "platform/transfer/AsciiTransfer.h"

#include <QFileInfo>
#include <QTimer>

namespace transfer {

namespace {
constexpr qint64 kChunk = 16384;
}

bool AsciiTransfer::start(const TransferJob &job, QString *error)
{
    m_job = job;
    m_count = 0;
    if (job.sending) {
        m_file.setFileName(job.files.value(0));
        if (job.files.isEmpty() || !m_file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read %1").arg(job.files.value(0));
            return false;
        }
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
    if (!isRunning() || !m_job.sending)
        return;
    const QByteArray chunk = m_file.read(kChunk);
    if (!chunk.isEmpty()) {
        write(chunk);
        m_count += chunk.size();
        progress(Transmitting, m_count);
    }
    if (m_file.atEnd() || chunk.isEmpty()) {
        const bool whole = m_count == m_file.size();
        m_file.close();
        if (!whole) {
            setFailure(QStringLiteral("Cannot read %1").arg(currentFile()));
            endRun(false, m_count);
            return;
        }
        progress(Transmitting, m_count, true);
        fileDone(FileSent, currentFile(), m_count);
        endRun(true, m_count);
        return;
    }
    QTimer::singleShot(0, this, &AsciiTransfer::sendSome);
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
    m_file.close();
    if (!m_job.sending) {
        if (const QString kept = placeReceivedFile(QStringLiteral("incoming")); !kept.isEmpty())
            setCurrentFile(kept, m_count);
    }
    endRun(false, m_count);
}

} // namespace transfer
