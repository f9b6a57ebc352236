#pragma once

#include "platform/transfer/ReceiveFolder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace transfer {

// What one run is asked to do.
struct TransferJob {
    int protocol = 0;
    bool sending = false;
    QStringList files;     // sending: the files, in order (absolute paths)
    QString receiveFolder; // receiving with names: the folder the files go to
    QString receiveFile;   // receiving without names: the file to write
};

// One run of a file transfer over a byte stream that the owner bridges: bytes from the line
// come in through feed(), bytes for the line go out through the writer. Progress and the end
// of the run are reported as action codes with a byte count.
class TransferEngine : public QObject
{
    Q_OBJECT
public:
    enum Action {
        Transmitting = 0,
        Receiving = 1,
        Interrupted = 2,
        Synchronizing = 3,
        Retrying = 4,
        FileReceived = 6,
        FileSent = 7,
        RunComplete = 10,
    };
    using Writer = std::function<void(const QByteArray &)>;
    // What the line still holds of what the writer was given (the port's buffer and the
    // device's queue): bytes handed over that it has not carried yet.
    using LineHeld = std::function<qint64()>;
    // A file's bulk goes to the writer only while the line holds less than this: the rest
    // waits in the file (or in the transfer program, held back) until the line has taken
    // more. So what is shown as sent is what the line carried, within this and one block.
    static constexpr qint64 LineAhead = 4096;

    explicit TransferEngine(Writer writer, QObject *parent = nullptr);

    virtual bool start(const TransferJob &job, QString *error) = 0;
    // Bytes that arrived from the line.
    virtual void feed(const QByteArray &data) = 0;
    // Ends the run: the far end is told, and the run ends with Interrupted.
    virtual void abort() = 0;
    // The line went away (or was closed) while the run goes on: every byte read from it
    // has been fed. The run ends as its protocol had got: an engine that can tell whether
    // its exchange was complete ends complete or interrupted by that; by default it is
    // aborted.
    virtual void lineClosed() { abort(); }
    // Tells what the line holds (none set: nothing, every byte goes at once).
    void setLineHeld(LineHeld held) { m_lineHeld = std::move(held); }
    // The line carried some of what it held: output held back goes on.
    virtual void lineTookMore() {}
    // The owner dropped what the line held of the run's output (bytes, as far as the line
    // told), just before an abort: the far end gets only what went before.
    virtual void outputDropped(qint64 bytes) { (void)bytes; }
    // Aborted, the run is still telling the far end: what it writes now is its cancel.
    virtual bool cancelling() const { return false; }

    bool isRunning() const { return m_running; }
    // The file in hand (sending: ours; receiving: where it is kept) and its size.
    QString currentFile() const { return m_currentFile; }
    qint64 currentFileSize() const { return m_currentSize; }
    // The files that completed in this run, in order.
    QStringList completedFiles() const { return m_completed; }
    // Why the last run ended without completing ("Aborted" when asked to); empty otherwise.
    QString failureText() const { return m_failure; }
    // What a run that completed short of its protocol's own close says about that; empty
    // otherwise.
    QString completionNote() const { return m_note; }

signals:
    void action(int code, qint64 count);
    // After the last report of a run (RunComplete or Interrupted).
    void finished(bool complete);

protected:
    void write(const QByteArray &data) { m_writer(data); }
    qint64 lineHeld() const { return m_lineHeld ? qMax<qint64>(0, m_lineHeld()) : 0; }
    bool lineHasRoom() const { return lineHeld() < LineAhead; }
    void begin();
    void setCurrentFile(const QString &path, qint64 size);
    // A progress report, at most every 100 ms unless forced.
    void progress(int code, qint64 count, bool force = false);
    void fileDone(int code, const QString &path, qint64 size);
    void endRun(bool complete, qint64 count);
    void report(int code, qint64 count) { emit action(code, count); }
    // The first reason given for a failing run is the one kept.
    void setFailure(const QString &why);
    void setCompletionNote(const QString &note) { m_note = note; }
    // Receiving without names: puts a file of the work folder where the job asked for it, or
    // where ReceiveFolder::place() could, which the completion note then names. Where the
    // file is now; empty only when it is gone.
    QString placeReceivedFile(const QString &relativePath);

    TransferJob m_job;
    // Receiving: the folder and its private work folder, removed when the run ends.
    ReceiveFolder m_folder;

private:
    Writer m_writer;
    LineHeld m_lineHeld;
    bool m_running = false;
    QString m_currentFile;
    qint64 m_currentSize = 0;
    QStringList m_completed;
    QString m_failure;
    QString m_note;
    QElapsedTimer m_lastProgress;
    qint64 m_lastCount = -1;
};

} // namespace transfer
