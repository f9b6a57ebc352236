/*
 * Turns the owner's settings into a TransferJob, picks the engine for the protocol and passes the
 * line's events on to it. startRun() makes a new engine for each run, and the old one stays after
 * its end so that its failure text and file can still be read. The engine's signals become
 * transferEvent and runFinished, and a run that cannot start sends the same two, so a listener
 * needs only one way to learn of an end.
 */
#include "platform/transfer/FileTransfer.h"
#include "platform/transfer/AsciiTransfer.h"
#include "platform/transfer/BlockTransfer.h"
#include "platform/transfer/ToolTransfer.h"
#include "platform/transfer/TransferProtocol.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace transfer {

FileTransfer::FileTransfer(TransferEngine::Writer writer, QObject *parent)
    : QObject(parent)
    , m_writer(std::move(writer))
{
}

FileTransfer::~FileTransfer()
{
    // Deleted here, while the other members still exist; left to QObject as a child, it would
    // outlive them.
    delete m_engine;
}

QString FileTransfer::file() const
{
    return m_fileInHand && m_engine && !m_engine->currentFile().isEmpty() ? m_engine->currentFile()
                                                                          : m_file;
}

qint64 FileTransfer::fileSize() const
{
    if (m_fileInHand && m_engine && !m_engine->currentFile().isEmpty())
        return m_engine->currentFileSize();
    return QFileInfo(m_file).size();
}

QStringList FileTransfer::expandSendPattern(const QString &path)
{
    const QFileInfo info(path);
    // Only the last part of the path may hold wildcards. A plain path that is no file gives an
    // empty list, which startRun() reports as no match.
    if (!info.fileName().contains('*') && !info.fileName().contains('?'))
        return info.isFile() ? QStringList{info.absoluteFilePath()} : QStringList{};
    const QDir dir(info.absolutePath());
    QStringList out;
    for (const QFileInfo &f : dir.entryInfoList({info.fileName()}, QDir::Files, QDir::Name))
        out.append(f.absoluteFilePath());
    return out;
}

bool FileTransfer::setSending(bool on)
{
    return on ? startRun(true) : stopRun(true);
}

bool FileTransfer::setReceiving(bool on)
{
    return on ? startRun(false) : stopRun(false);
}

bool FileTransfer::stopRun(bool sendingRun)
{
    // Switching off one direction leaves a run in the other alone.
    if (isRunning() && m_sendingRun == sendingRun)
        abort();
    return true;
}

void FileTransfer::abort()
{
    if (m_engine)
        m_engine->abort();
}

void FileTransfer::lineClosed()
{
    if (isRunning())
        m_engine->lineClosed();
}

void FileTransfer::dropEngine()
{
    if (!m_engine)
        return;
    // The previous run may be reporting its end right now.
    m_engine->disconnect(this);
    m_engine->deleteLater();
    m_engine = nullptr;
}

void FileTransfer::refuse(const QString &why)
{
    if (isRunning())
        return;
    // Without this, queries such as completionNote() could still reach the previous run's engine.
    dropEngine();
    m_error = why;
    emit transferEvent(TransferEngine::Interrupted, 0);
    emit runFinished(false);
}

bool FileTransfer::startRun(bool sendingRun)
{
    if (isRunning())
        return false;
    m_error.clear();
    // The last engine goes before the new one is chosen, so an unknown protocol leaves m_engine
    // null.
    dropEngine();
    m_sendingRun = sendingRun;
    m_fileInHand = true;

    TransferJob job;
    job.protocol = m_protocol;
    job.sending = sendingRun;
    if (sendingRun)
        job.files = expandSendPattern(m_file);
    else if (TransferProtocol::carriesNames(m_protocol))
        job.receiveFolder = m_folder.isEmpty() ? m_folder : QDir::cleanPath(m_folder);
    else
        job.receiveFile = m_file;

    if (ToolTransfer::handles(m_protocol))
        m_engine = new ToolTransfer(m_writer, this);
    else if (BlockTransfer::handles(m_protocol))
        m_engine = new BlockTransfer(m_writer, this);
    else if (m_protocol == TransferProtocol::Ascii)
        m_engine = new AsciiTransfer(m_writer, this);

    // The signal carries an int while engines count in 64 bits: 3000000000 bytes are reported as
    // 2147483647.
    const auto clip = [](qint64 n) {
        return int(qMin<qint64>(n, std::numeric_limits<int>::max()));
    };
    if (m_engine) {
        // Done before start(), so that the engine's first signals and its first look at the line
        // already find their targets.
        m_engine->setLineHeld(m_lineHeld);
        connect(m_engine, &TransferEngine::action, this,
                [this, clip](int code, qint64 count) { emit transferEvent(code, clip(count)); });
        connect(m_engine, &TransferEngine::finished, this, &FileTransfer::runFinished);
    }
    // Tested first, so a pattern without matches is named as the cause even when the protocol is
    // unknown too.
    if (sendingRun && job.files.isEmpty())
        m_error = QStringLiteral("No file matches %1").arg(m_file);
    else if (!m_engine)
        m_error = QStringLiteral("Unknown transfer protocol %1").arg(m_protocol);
    else if (m_engine->start(job, &m_error))
        return true;
    // A run that cannot start ends at once, so that whoever waits for its end gets it.
    emit transferEvent(TransferEngine::Interrupted, 0);
    emit runFinished(false);
    return false;
}

void FileTransfer::lineTookMore()
{
    if (isRunning())
        m_engine->lineTookMore();
}

void FileTransfer::outputDropped(qint64 bytes)
{
    if (isRunning())
        m_engine->outputDropped(bytes);
}

void FileTransfer::feed(const QByteArray &data)
{
    // Not limited to a running engine: the block and plain engines themselves drop bytes that come
    // outside a run.
    if (m_engine)
        m_engine->feed(data);
}

} // namespace transfer
