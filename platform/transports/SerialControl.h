#pragma once

#include "platform/transfer/FileTransfer.h"
#include "platform/transports/SerialLines.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <climits>
#include <functional>

class PacedReader;
#include <memory>

class QSerialPort;

namespace transports {

// A modem the program may dial through: our stand-in for the system's modem list, read
// from the program's configuration.
struct ModemDefinition {
    QString name;
    QString device;     // the serial device the modem sits on
    QString initString; // empty: the control's own initialisation command
    int baudRate = 57600;
};

// The serial control of a session window: a serial port (RS-232/422, or RS-485 where the
// driver has the mode) or a Hayes modem (on a port, or from the modem list), with line
// signals, comm events and the dialler.
//
// The members keep the numbers that the window code knows them by:
//   6 portNumber         50 lineMode          19 settings          12 handshaking
//   11 dtr               18 rts               57 bufferSize        24 portOpen
//   21 readInput         22 send              1 breakState         3 carrierDetect
//   4 commEventCode      53 modemIndex        54 modemName         56 modemCount
//   27 dialCommand       28 answerCommand     29 initCommand       82 phoneNumber
//   83 dialTimeout       30 dialActive        32 modemFailureText
//   file transfer: see below
// Events: 9 commEvent (code in commEventCode), 10 modemEvent(code, remaining seconds),
// 11 transferEvent(action code, byte count).
class SerialControl : public QObject
{
    Q_OBJECT
public:
    // Errors a member reports through lastError().
    enum Error {
        NoError = 0,
        InvalidPortNumber = 8002, // no device for the port number, or the device cannot open
        PortInUse = 8005,         // another program or control holds the port
        InvalidSettings = 8010,   // a settings text or flow-control code the port refuses
        Rs485Unsupported = 8011,  // the device has no RS-485 mode
        DeviceError = 8012,       // the device failed while in use
        ModemNotFound = 8013,     // no modem at the modem index
    };
    enum LineMode { LineRs232 = 0, LineRs485 = 1, LineModem = 2 };
    enum CommEvent {
        EV_TX_EMPTY = 1, EV_RX_CHAR = 2, EV_CTS = 3, EV_DSR = 4, EV_CD = 5, EV_RING = 6,
        EV_EVENT_CHAR = 7, SCOMM_EV_TRIGGER = 8, EV_BREAK = 1001, EV_FRAME_ERROR = 1004,
        EV_OVERRUN_ERROR = 1006, EV_PARITY_ERROR = 1009, EV_TXFULL = 1010,
        SCOMM_ER_TXFAILED = 2000, SCOMM_ER_RXFAILED = 2001,
    };
    enum ModemEvent { ModemConnected = 33, ModemDialFailed = 34, ModemRing = 38 };

    explicit SerialControl(QObject *parent = nullptr);
    ~SerialControl() override;

    // The modems of the machine, in list order (shared by every control).
    static void setInstalledModems(const QList<ModemDefinition> &modems);
    static QList<ModemDefinition> installedModems();

    // Puts a fake in place of the real line signals (tests); the control owns it.
    void setLineSignals(std::unique_ptr<SerialLines> lines);

    int portNumber() const { return m_portNumber; }
    void setPortNumber(int number) { m_portNumber = number; }
    int lineMode() const { return m_lineMode; }
    void setLineMode(int mode) { m_lineMode = mode; }
    // "baud,parity,data bits,stop bits" with parity n, e, o, m or s ("57600,N,8,1"); an empty
    // baud rate keeps the current one. False (InvalidSettings) for a text the port refuses.
    bool setSettings(const QString &text);
    QString settings() const;
    // Flow-control codes 0-7: none, XON/XOFF, RTS/CTS, RTS/CTS + XON/XOFF, DTR/DSR,
    // DTR/DSR + XON/XOFF, CTS/DSR, CTS/DSR + XON/XOFF. The terminal driver has no DTR/DSR
    // handshake: DTR is held on and DSR is not watched (codes 4 and 5 run as 0 and 1);
    // CTS/DSR runs as CTS flow control (the RTS/CTS of the driver).
    bool setHandshaking(int code);
    int handshaking() const { return m_handshaking; }
    void setDtr(bool on);
    bool dtr() const { return m_dtr; }
    void setRts(bool on);
    bool rts() const { return m_rts; }
    // Kept for the callers that set it; the input's bound is its own (readInput).
    void setBufferSize(int bytes) { m_bufferSize = bytes; }
    int bufferSize() const { return m_bufferSize; }
    // The byte whose arrival raises EV_EVENT_CHAR; -1 for none.
    void setEventChar(int byte) { m_eventChar = byte; }

    // Opens or closes the port (with line mode 2, the device of the selected modem).
    bool setPortOpen(bool open);
    bool isPortOpen() const;
    // Everything received since the last read. While the input's reader takes data (see
    // setInputTaken) the line waits for it whatever its flow control: it is not read on once
    // another block would not fit below MaxWaitingInput, and the device holds its writer back
    // meanwhile (a pty, a driver's buffer). While nobody takes it, a line that holds its
    // sender back (flow control) is not read on while a block waits here unread; one that
    // cannot is read on, up to MaxWaitingInput bytes waiting, and what comes beyond them is
    // dropped and counted.
    static constexpr qint64 MaxWaitingInput = 1024 * 1024;
    QByteArray readInput();
    // Whether the input's reader takes data now (asked as the line is read); none set: nobody
    // does.
    void setInputTaken(std::function<bool()> taken) { m_inputTaken = std::move(taken); }
    // Received bytes dropped since the port opened (a line without flow control that nobody
    // read for a while).
    qint64 droppedInput() const { return m_droppedInput; }
    // Queues bytes for sending; false when the port is closed.
    bool send(const QByteArray &data);
    // What was queued goes to the device before the caller blocks the thread, as far as the
    // device takes it by the deadline (see writeOut); the line carries it at its own pace
    // meanwhile. No event comes from inside: a device that failed is told after the event
    // loop's next turn.
    void flush(QDeadlineTimer deadline);
    // Bytes written that the line has not carried yet: what waits in the port and in the
    // device's output queue (as far as its driver tells; a pty tells nothing of its own).
    qint64 outputPending() const;
    void setBreakState(bool on);
    bool breakState() const { return m_break; }
    // Carrier detect: the DCD line where the device has one, else whether a modem call is up
    // (or, without a modem, whether the port is open).
    bool carrierDetect();
    int commEventCode() const { return m_commEventCode; }

    // Modems.
    void setModemIndex(int index) { m_modemIndex = index; }
    int modemIndex() const { return m_modemIndex; }
    QString modemName() const;
    int modemCount() const;
    void setDialCommand(const QString &command) { m_dialCommand = command; }
    QString dialCommand() const { return m_dialCommand; }
    // The control's own answer and initialisation commands, in force until set otherwise;
    // an empty text puts them back.
    static const QString DefaultAnswerCommand; // "ATA"
    static const QString DefaultInitCommand;   // "ATE0L1M0Q0V1&C1&D2&S1S0=0"
    void setAnswerCommand(const QString &command);
    QString answerCommand() const { return m_answerCommand; }
    void setInitCommand(const QString &command);
    QString initCommand() const { return m_initCommand; }
    // What a dial or a wait for a call sends first: the modem list's init string of the
    // open modem when it has one, else the initialisation command.
    QString initForDial() const;
    // The number a modem from the list dials; empty to wait for a call.
    void setPhoneNumber(const QString &number) { m_phoneNumber = number; }
    QString phoneNumber() const { return m_phoneNumber; }
    // Seconds a dial (or a wait for a call) may take.
    void setDialTimeout(int seconds) { m_dialTimeout = seconds; }
    int dialTimeout() const { return m_dialTimeout; }
    // True starts dialling (or waiting for a call); false hangs up or cancels. A connected
    // call is hung up in steps, the port open throughout: "+++" once nothing has gone out
    // for the escape's quiet time (at once on a line that has been quiet that long), the
    // modem's OK (without one after the guard time and a bound, the escape once more, after
    // the quiet that has passed by then), "ATH", and ATH's answer (or a bound); a call whose
    // carrier is gone needs none of it. dialActive() stays true until the hang-up is over;
    // then dialEnded() follows. Received text is not session data while the modem answers.
    // A cancelled dial ends at once. A hang-up the modem never answered (or that the port's
    // closing cut short) leaves the call possibly up: hangUpUnanswered() says so, and the
    // next dial on that device hangs up first (escape and ATH) and fails when the modem
    // does not answer then either.
    bool setDialActive(bool active);
    bool dialActive() const { return m_dialState != DialIdle; }
    // The dialler is at work: dialling, waiting for a call or hanging up (not a call that is
    // up, nor an idle modem).
    bool dialBusy() const { return m_dialState != DialIdle && m_dialState != DialConnected; }
    QString modemFailureText() const { return m_failureText; }
    // The modem's escape guard time: S12 (fiftieths of a second) where the init string sets
    // it, else what was set here (default 1000 ms, the modems' factory setting).
    void setEscapeGuardTime(int ms) { m_guardMs = ms; }
    int escapeGuardTime() const;
    // How long nothing may go out before the escape: a quarter more than the guard time,
    // and a tenth of a second.
    int escapeQuietTime() const;
    // The longest a hang-up can take, every bound run out.
    int hangUpTimeLimit() const;
    // The last hang-up ended without the modem's word that the call ended.
    bool hangUpUnanswered() const { return m_hangUpUnanswered; }
    // A hang-up on this device was left unanswered: a call may still be up on it.
    static bool callMayBeUp(const QString &device);

    // --- file transfer -------------------------------------------------------------------
    //   26 transferProtocol  33 transferFile  34 transferFileSize  38 receiveFolder
    //   35 sending           36 receiving     37 transferBusy      68 receiveSwitch
    //   73 transferSwitch
    // While a run goes on the line's bytes go to the transfer, not to readInput().
    void setTransferProtocol(int number) { m_transfer.setProtocol(number); }
    int transferProtocol() const { return m_transfer.protocol(); }
    void setTransferFile(const QString &path) { m_transfer.setFile(path); }
    QString transferFile() const { return m_transfer.file(); }
    int transferFileSize() const { return int(qMin<qint64>(m_transfer.fileSize(), INT_MAX)); }
    void setReceiveFolder(const QString &folder) { m_transfer.setReceiveFolder(folder); }
    QString receiveFolder() const { return m_transfer.receiveFolder(); }
    // True starts a run (which ends with transferEvent 10 or 2); false stops it.
    bool setSending(bool on);
    bool sending() const { return m_transfer.sending(); }
    bool setReceiving(bool on);
    bool receiving() const { return m_transfer.receiving(); }
    // A transfer runs, or the dialler is at work; a call that is up carries transfers.
    bool transferBusy() const { return m_transfer.isRunning() || dialBusy(); }
    // False stops a transfer, then a dial or a call (a transfer whose line has gone ends by
    // itself): the hang-up's quiet counts from the transfer's cancel. Stopping a run drops
    // what the port and the device still hold of its output before its cancel goes.
    void setTransferBusy(bool busy);
    void setReceiveSwitch(int value) { m_transfer.setReceiveSwitch(value); }
    void setTransferSwitch(int value) { m_transfer.setTransferSwitch(value); }
    // Why the last run ended without completing: "Aborted", or what failed.
    QString transferFailureText() const { return m_transfer.failureText(); }
    // What the last run, complete, says about its end: that a batch was never closed.
    QString transferCompletionNote() const { return m_transfer.completionNote(); }

    int lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastErrorText; }

signals:
    void commEvent();
    void modemEvent(int code, int remainingSeconds);
    void transferEvent(int action, int count);
    // A hang-up or a cancelled dial has ended: the dialler is idle again.
    void dialEnded();
    // More received bytes were dropped; total: droppedInput().
    void inputDropped(qint64 total);

private:
    enum DialState {
        DialIdle,
        DialInit,       // init command sent, waiting for OK
        DialDialing,    // dial command sent, waiting for the result
        DialListening,  // waiting for RING
        DialAnswering,  // answer command sent, waiting for CONNECT
        DialConnected,
        DialHangingUp,
    };
    enum HangUpPhase {
        QuietBeforeEscape, // nothing goes out for longer than the guard time
        AwaitEscapeAnswer, // "+++" sent, waiting for the modem's OK
        AwaitHangUpAnswer, // "ATH" sent, waiting for its answer
    };

    bool fail(Error error, const QString &text);
    void raiseCommEvent(int code);
    void takeInput(QByteArray data);
    // Whether the line's flow control holds the far end back while nothing is read.
    bool holdsSenderBack() const;
    // Whether reading waits for the input to be read (see readInput).
    bool readingWaits() const;
    // Appends session data to the input, up to its bound.
    void keepInput(const QByteArray &data);
    bool carrierPresent();
    // A transfer's bytes for the line: written in the same turn of the event loop.
    void writeNow(const QByteArray &data);
    // Drops what the port and the device still hold of a run's output.
    void dropTransferOutput();
    // The device the port was opened on (empty while closed).
    QString devicePath() const;
    // Splits a read into the modem's answer lines while the dialler waits on them; returns
    // what follows the line that connected the call.
    QByteArray takeModemLines(const QByteArray &data);
    // Whether "NO CARRIER" appears in this read or across its seam with the last one.
    bool sawNoCarrier(const QByteArray &data);
    void onPortError(int error);
    // A read error that leaves the device in place: another reader took the bytes the port
    // had been told of.
    bool passingError(int error) const;
    void pollLines();
    bool applySettings();
    bool applyHandshaking();
    void startDial();
    // The dial proper, once the modem is in command mode.
    void sendInit();
    void sendCommand(const QString &command);
    void handleModemLine(const QByteArray &line);
    void dialFailed(const QString &text);
    void dialTick();
    int remainingSeconds() const;
    void closePort();
    void startHangUp();
    // What is left of the escape's quiet time, counted from the last byte that went out.
    int quietLeftBeforeEscape() const;
    void hangUpStep();
    void sendHangUpCommand();
    // answered: the modem answered ATH or said the call ended (or the carrier went).
    void endHangUp(bool answered);
    // Keeps whether a call may still be up on the device; whether it is known to be down.
    bool noteHangUpOutcome(bool answered);
    bool startOrStopTransfer(bool sendingRun, bool on);

    QSerialPort *m_port = nullptr;
    PacedReader *m_reader = nullptr;
    std::unique_ptr<SerialLines> m_lines;
    QTimer m_linePoll;
    QTimer m_dialTimer;
    QTimer m_hangUpTimer;
    QTimer m_drainWatch; // while a run goes on: the device's queue is watched as it drains
    QElapsedTimer m_dialClock;
    QElapsedTimer m_lastWrite; // since the last byte went out (or the port opened)

    int m_portNumber = 1;
    int m_lineMode = LineRs232;
    int m_baud = 57600;
    char m_parity = 'n';
    int m_dataBits = 8;
    int m_stopBits = 1;
    int m_handshaking = 0;
    bool m_dtr = true;
    bool m_rts = true;
    bool m_break = false;
    int m_bufferSize = 1024000;
    int m_eventChar = -1;
    int m_commEventCode = 0;
    SerialLines::Inputs m_lastInputs;

    QByteArray m_input;
    std::function<bool()> m_inputTaken;
    qint64 m_droppedInput = 0;
    QByteArray m_modemLine;
    bool m_lineFeedAfterConnect = false; // the connecting line ended a read on its CR
    QByteArray m_carrierTail;            // the end of the last read, for "NO CARRIER" seams
    int m_passingErrors = 0;             // in a row, without a byte read between them

    int m_modemIndex = 0;
    QString m_dialCommand;
    QString m_answerCommand = DefaultAnswerCommand;
    QString m_initCommand = DefaultInitCommand;
    QString m_modemInit; // the open modem's init string from the modem list
    QString m_phoneNumber;
    int m_dialTimeout = 100;
    DialState m_dialState = DialIdle;
    bool m_listening = false;
    bool m_carrier = false;
    QString m_failureText;
    int m_guardMs = 1000;
    HangUpPhase m_hangUpPhase = QuietBeforeEscape;
    bool m_escapeRepeated = false;   // the escape went a second time
    bool m_hangUpUnanswered = false;
    bool m_dialAfterHangUp = false;  // the hang-up under way comes before a dial

    int m_lastError = NoError;
    QString m_lastErrorText;

    transfer::FileTransfer m_transfer;
};

} // namespace transports
