#pragma once

#include "platform/transfer/TransferEngine.h"
#include "platform/transfer/ZmodemFileHeader.h"

#include <QProcess>
#include <QTimer>

namespace transfer {

// XMODEM, YMODEM, ZMODEM (lrzsz: sx/rx, sb/rb, sz/rz) and KERMIT (gkermit) as a child
// process whose standard input and output are bridged to the line. Progress comes from the
// tools' status output; received files are written into a private work folder and moved to
// confined names as each one completes. ZMODEM/Save resumes there too: the partial file of
// the name the sender's file header gives is copied into the work folder before the
// receiver sees that header, and moved back when the receiver completed it.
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

private:
    bool isKermit() const;
    void onOutput();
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

    QProcess m_process;
    QTimer m_poll;
    QTimer m_killTimer;
    bool m_resume = false;        // ZMODEM/Save: partial files in the folder are completed
    ZmodemFileHeader m_fileHeader; // the names the sender is about to send, when resuming
    bool m_aborted = false;
    QByteArray m_statusBuffer;
    QString m_problem;            // the tool's last complaint about the run
    // Sending.
    int m_sendIndex = -1;
    int m_fileHeaders = 0;       // file headers seen (status lines or KERMIT packets)
    bool m_sendDoneReported = false;
    qint64 m_sent = 0;            // KERMIT: bytes bridged for the file in hand
    // Receiving.
    QString m_receivingName;      // relative to the work folder
    qint64 m_receivedTotal = 0;
    qint64 m_sentTotal = 0;
    // KERMIT packet sniffing.
    int m_kermitState = 0;
};

} // namespace transfer
