#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include "foundation/clsTimer.h"

#include <QDialog>
#include <QFile>
#include <QPointer>

#include <array>

class QLabel;
class QProgressBar;
class QPushButton;

// What the raw and the text file senders share: a modal fixed tool window without a close
// box, centred on its owner, that sends one file to one session window through its
// SendRawData. Each time it is shown it prepares (counters from the file's size), waits its
// start delay on tmrStart and then sends; it ends "Transfer Complete" or "Transfer
// Aborted", and with AutoClose closes by itself where the sender says so.
//
// Only the bytes read are sent: a file that cannot be opened or gives fewer bytes than its
// size at the preparation ends the send as aborted, with a "File Error" box. A session
// window that goes away meanwhile ends it as aborted too; nothing is sent to it.
class FileSenderDialog : public QDialog
{
    Q_OBJECT
public:
    SessionPortHandle<SendPort> frm; // the send path of the receiving window
    bool AutoClose = false;     // close by itself at the end

    // Bytes (raw) or characters (text) handed over since the preparation, and what remains.
    qint64 bytesSent() const { return m_sent; }
    qint64 bytesRemaining() const { return m_remaining; }
    QLabel *info(int index) const { return lblInfo[size_t(index)]; }
    QLabel *completeBanner() const { return lblComplete; }
    QLabel *abortBanner() const { return lblAbort; }
    QPushButton *abortButton() const { return cmdAbort; }
    QPushButton *resendButton() const { return cmdResend; }
    QPushButton *closeButton() const { return cmdCancel; }
    QProgressBar *progress() const { return m_progress; }
    clsTimer tmrStart;

protected:
    FileSenderDialog(const QString &caption, int startDelay, QWidget *parent);

    // The path the opener set (RAWFile or TextFile).
    virtual QString filePath() const = 0;
    // The send starts after the start delay; the file is open.
    virtual void startSending() = 0;
    // How the file is opened: unbuffered where each read must see the file as it is now.
    virtual QIODevice::OpenMode openMode() const { return QIODevice::ReadOnly; }
    virtual void cmdAbort_Click() = 0;
    // Ends the send at once as aborted (a file error, the session window gone).
    virtual void stopAborted() = 0;

    void Preparation();
    // The counters after a piece: labels, bar (never past its maximum) and percentage.
    void showCounts();
    // The end of a send: banners, buttons, the full bar; counters shown as they stand.
    void finish(bool aborted);
    // Hands one piece to the session; false (the send ended as aborted) when it is gone.
    bool hand(const QByteArray &piece);
    // Stops the send as aborted and says why in a "File Error" box.
    void fileError(const QString &reason);
    void closeFile();

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    QFile m_file;
    qint64 m_fileLength = 0;
    qint64 m_sent = 0;
    qint64 m_remaining = 0;

private:
    void tmrStart_Timer();

    std::array<QLabel *, 5> lblInfo{};
    QProgressBar *m_progress = nullptr;
    QLabel *lblComplete = nullptr;
    QLabel *lblAbort = nullptr;
    QPushButton *cmdAbort = nullptr;
    QPushButton *cmdResend = nullptr;
    QPushButton *cmdCancel = nullptr;
};
