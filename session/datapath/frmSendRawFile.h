#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include "foundation/clsTimer.h"

#include <QDialog>
#include <QFile>
#include <QPointer>

#include <array>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "Transmit Raw File": a file's bytes to one session window at a rate the user sets, so
// many bytes every so many milliseconds, with Start, Pause, Reset and Close, counters, a
// bar, the rate and an estimate. A modal fixed tool window without a close box; its two
// numbers live in the preferences (RawDataBytes, RawDataRate) from one use to the next.
//
// Only the bytes read are sent: a file that cannot be opened or gives fewer bytes than its
// size at the last Reset stops the dump (Ready, file closed) with a "File Error" box.
class frmSendRawFile : public QDialog
{
    Q_OBJECT
public:
    explicit frmSendRawFile(QWidget *parent = nullptr);

    QString RAWFile;
    SessionPortHandle<SendPort> frm; // the send path of the receiving window

    QLineEdit *txtBytes = nullptr;
    QLineEdit *txtThrottle = nullptr;
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdStop = nullptr;
    QPushButton *cmdReset = nullptr;
    QPushButton *cmdCancel = nullptr;
    QProgressBar *progress = nullptr;
    std::array<QLabel *, 7> lblInfo{};
    clsTimer tmrProcess;

    void Reset();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void rateAndEstimate();
    void cmdStart_Click();
    void cmdStop_Click();
    void tmrProcess_Timer();
    // The buttons of a dump that is not running.
    void stopped();
    void closeFile();
    static qint64 boxNumber(const QLineEdit *box);

    QFile m_file;
    qint64 m_fileLength = 0;
    qint64 m_sent = 0;
    qint64 m_remaining = 0;
    qint64 m_perTick = 0;
    bool m_loaded = false;
};

// The program's one instance for the menu command.
frmSendRawFile &SendRawFileDialog();
