#pragma once

#include "platform/transfer/TransferEngine.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace transfer {

// The file-transfer half of a serial control: the protocol, the file or folder, starting,
// stopping, and the transfer event with its action code and byte count. The owner passes
// the line's bytes to feed() while a run is going on and writes what the writer is given.
class FileTransfer : public QObject
{
    Q_OBJECT
public:
    explicit FileTransfer(TransferEngine::Writer writer, QObject *parent = nullptr);
    ~FileTransfer() override;

    void setProtocol(int number) { m_protocol = number; }
    int protocol() const { return m_protocol; }
    // Sending: a file, or a folder path ending in a pattern with * or ?. Receiving without
    // names: the file to write. While a run goes on: the file in hand.
    void setFile(const QString &path)
    {
        m_file = path;
        m_fileInHand = false;
    }
    QString file() const;
    void setReceiveFolder(const QString &folder) { m_folder = folder; }
    QString receiveFolder() const { return m_folder; }
    qint64 fileSize() const;

    // True starts a run (false, with the run reported interrupted, when it cannot start);
    // false stops the run in that direction.
    bool setSending(bool on);
    bool sending() const { return isRunning() && m_sendingRun; }
    bool setReceiving(bool on);
    bool receiving() const { return isRunning() && !m_sendingRun; }
    bool isRunning() const { return m_engine && m_engine->isRunning(); }
    void abort();
    // The line is gone: the run ends by what it had received (see TransferEngine).
    void lineClosed();
    // The last run ended without completing (aborted or failed): what it left in the line
    // may still come.
    bool lastRunBroken() const { return m_engine && !m_engine->isRunning() && !m_engine->failureText().isEmpty(); }
    // Switches the callers set before a run; kept, with no effect on the engines.
    void setReceiveSwitch(int value) { m_receiveSwitch = value; }
    int receiveSwitch() const { return m_receiveSwitch; }
    void setTransferSwitch(int value) { m_transferSwitch = value; }
    int transferSwitch() const { return m_transferSwitch; }
    QString lastErrorText() const { return m_error; }
    // Why the last run ended without completing (empty after a complete run).
    QString failureText() const
    {
        return !m_error.isEmpty() || !m_engine ? m_error : m_engine->failureText();
    }
    // What the last run, complete, says about its end (see TransferEngine).
    QString completionNote() const { return m_engine && m_error.isEmpty() ? m_engine->completionNote() : QString(); }
    // A run asked for where none can start (the owner knows why): it ends at once, as a run
    // that cannot start does.
    void refuse(const QString &why);

    void feed(const QByteArray &data);
    // What the line still holds of the runs' output, and the owner's word that it carried
    // more of it (see TransferEngine).
    void setLineHeld(TransferEngine::LineHeld held) { m_lineHeld = std::move(held); }
    void lineTookMore();
    void outputDropped(qint64 bytes);
    bool cancelling() const { return isRunning() && m_engine->cancelling(); }
    // The files a send of path covers: the file itself, or the files the pattern matches.
    static QStringList expandSendPattern(const QString &path);

signals:
    void transferEvent(int action, int count);
    void runFinished(bool complete);

private:
    bool startRun(bool sendingRun);
    bool stopRun(bool sendingRun);
    void dropEngine();

    TransferEngine::Writer m_writer;
    TransferEngine::LineHeld m_lineHeld;
    TransferEngine *m_engine = nullptr;
    int m_protocol = 0;
    QString m_file;
    QString m_folder;
    bool m_sendingRun = false;
    bool m_fileInHand = false; // file() names the run's file in hand until the next setFile()
    int m_receiveSwitch = 0;
    int m_transferSwitch = 0;
    QString m_error;
};

} // namespace transfer
