#pragma once

#include "platform/transfer/KermitPackets.h"
#include "platform/transfer/TransferEngine.h"
#include "platform/transfer/ZmodemFileHeader.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <optional>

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
//
// A run that is aborted, or whose received file cannot be written (the disk is full), ends
// on both sides: the far end is told in the way its protocol reads as a cancel, where it
// reads it. ZMODEM's cancel is read anywhere. An XMODEM or YMODEM receiver reads a cancel
// only at a block's start: it is sent at once (for a receiver between blocks) and again in
// answer to the receiver's next NAK or acknowledgement (for one that was inside a block).
// A KERMIT receiver reads packets by their length: the packet the line left it inside is
// completed (with its own bytes, then filler as long as the longest packet, for what the
// line dropped without telling), then an error packet follows with the sequence number and
// block check the far end expects; a packet the far end sends meanwhile is answered with
// another one of its number. The run ends once the far end has said it gave up (its own
// cancel or error packet), or has been quiet for a while after ours went out.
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
    void outputDropped(qint64 bytes) override;
    bool cancelling() const override { return m_settling; }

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
    void kermitFromUs(const QByteArray &data);
    void kermitFromFar(const QByteArray &data);
    void kermitInit(const KermitPackets::Packet &p, bool ours);
    // Ends the run (aborted, or failed for why): the far end is told, the tool ended.
    void stop(const QString &why);
    void cancelFarEnd();
    QByteArray kermitCancel() const;
    // After the cancel: what the far end says to it.
    void settleFeed(const QByteArray &data);
    void settleWrite(const QByteArray &data);
    void settled();
    void endAfterTool();
    // The receive folder's disk has no room left for the file in hand.
    bool noRoomLeft() const;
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
    bool m_writeFailed = false;   // the file in hand could not be written
    qint64 m_failedAt = 0;        // what of it had been received then
    qint64 m_receivedSeen = 0;    // of the file in hand, at the last look
    // What the line was given of the tool's output, and what of that it dropped unsent.
    qint64 m_written = 0;
    qint64 m_dropped = 0;
    // KERMIT packets both ways: ours (the last few, with their bytes) and the far end's.
    KermitPackets m_ourPackets;
    KermitPackets m_farPackets;
    QList<KermitPackets::Packet> m_ourRecent;
    qint64 m_ourLongest = 0;
    std::optional<KermitPackets::Packet> m_farLast;
    bool m_farSpokeLast = false;  // the far end's packet came after our last one
    char m_initAsked = 0;         // the block check the send-init packet asked for
    bool m_initOurs = false;      // and whose it was
    int m_blockCheck = 1;         // the one both ends use
    // The cancel's exchange with the far end.
    bool m_settling = false;
    int m_answers = 0;
    bool m_farCan = false;        // the far end's last byte was a CAN
    QTimer m_quiet;
    QTimer m_settleBound;
    // The tool's end, kept until the cancel has settled.
    bool m_toolEnded = false;
    int m_exitCode = 0;
    QProcess::ExitStatus m_exitStatus = QProcess::NormalExit;
};

} // namespace transfer
