#pragma once

#include "platform/transfer/TransferEngine.h"
#include "platform/transfer/ZmodemFileHeader.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

namespace transfer {

// XMODEM, YMODEM, ZMODEM (lrzsz: sx/rx, sb/rb, sz/rz) and KERMIT (gkermit) as a child
// process whose standard input and output are bridged to the line. Both are the tool's end
// of one socket pair, whose other end we write and read directly: a byte fed reaches the
// tool in the same turn of the event loop, and what the tool writes is handed to the writer
// as soon as it is there (no buffer of the process object between them), while the line has
// room: otherwise the tool is not read, and waits in its own write until the line has taken
// more. What is shown as sent is what the tool says it sent, less what it wrote that was not
// read yet and what the line still holds. The tool inherits
// nothing but its three standard streams. Progress comes from the tools' status output;
// received files are written into a private work folder and moved to confined names as each
// one completes. ZMODEM/Save resumes there too: the partial file of the name the sender's
// file header gives is copied into the work folder before the receiver sees that header,
// and moved back when the receiver completed it.
class ToolTransfer : public TransferEngine
{
    Q_OBJECT
public:
    explicit ToolTransfer(Writer writer, QObject *parent = nullptr);
    ~ToolTransfer() override;

    static bool handles(int protocol);

    bool start(const TransferJob &job, QString *error) override;
    void feed(const QByteArray &data) override;
    void abort() override;
    // The tool reads the end of its input, and ends by what it got; one that keeps waiting
    // is stopped after a bound.
    void lineClosed() override;
    void lineTookMore() override;

private:
    bool isKermit() const;
    void onOutput();
    QByteArray readFromTool(qsizetype limit);
    void passOn(const QByteArray &data);
    void writeToTool();
    void closeToolLine();
    void onStatus();
    void statusLine(const QString &line);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void sniffKermit(const QByteArray &data, bool fromUs);
    void sendFileBegins(int index);
    void sendFileDone();
    void receiveFileBegins(const QString &name);
    void keepFinishedFiles(const QString &except);
    void pollReceived();
    qint64 receivedSoFar() const;
    // Sending: what the line has carried of the file in hand, as far as we can tell.
    qint64 sentOverLine() const;
    void reportSent();

    QProcess m_process;
    int m_toolLine = -1;             // our end of the tool's standard input and output
    QSocketNotifier *m_toolReadable = nullptr;
    QSocketNotifier *m_toolWritable = nullptr;
    bool m_toolOutputEnded = false;  // the tool closed its output
    bool m_waitingForLine = false;   // the tool is not read until the line has room
    QByteArray m_toTool;             // fed bytes the tool has not taken yet
    bool m_inputEnded = false;       // the line is gone: the tool reads the end of its input
    QTimer m_poll;
    QTimer m_killTimer;
    bool m_resume = false;        // ZMODEM/Save: partial files in the folder are completed
    ZmodemFileHeader m_fileHeader; // the names the sender is about to send, when resuming
    bool m_aborted = false;
    QByteArray m_statusBuffer;
    QString m_problem;            // the tool's first complaint about the run
    QString m_lastRetry;          // why the tool last tried a block again
    // Sending.
    int m_sendIndex = -1;
    int m_fileHeaders = 0;       // file headers seen (status lines or KERMIT packets)
    bool m_sendDoneReported = false;
    qint64 m_sent = 0;            // what the tool says it sent of the file in hand (KERMIT: bytes bridged)
    qint64 m_sentShown = 0;       // what was reported of it
    // Receiving.
    QString m_receivingName;      // relative to the work folder
    qint64 m_receivedTotal = 0;
    qint64 m_sentTotal = 0;
    // KERMIT packet sniffing.
    int m_kermitState = 0;
};

} // namespace transfer
