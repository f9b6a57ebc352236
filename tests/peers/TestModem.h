#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace peers {

// A Hayes modem of our own on the far end of a pty pair: answers AT commands with verbose
// (V1) or numeric (V0) result codes, "dials" numbers with the result set for each, rings
// on request, answers with ATA and carries data once connected.
//
// The escape is a real modem's: "+++" counts only after a quiet time of at least the guard
// time (S12, in fiftieths of a second, 50 unless a command sets it), and only when nothing
// follows it for the guard time again; then the modem answers OK in command mode, the call
// still up. ATH ends the call. A pty has no DTR line: the modem never hangs up because the
// other end closed its port (as a modem set to &D0 does), so a call that was not hung up
// stays up.
//
// A far host may sit behind the modem, on a line of its own (the end of another pty pair),
// as the host's serial port sits behind a modem at the far end of a call: while a call is in
// data mode the caller's data goes to the host and the host's to the caller, in order and
// whole (what a side does not take at once waits); out of data mode the host is not read.
class TestModem : public QObject
{
    Q_OBJECT
public:
    explicit TestModem(QObject *parent = nullptr);
    ~TestModem() override;

    // Opens the modem's end of the line.
    bool open(const QString &ptyPath, QString *error);
    // Opens the far host's line (see above).
    bool attachFarHost(const QString &ptyPath, QString *error);

    // The result of dialling a number (digits only), in words; numbers not set answer
    // "NO CARRIER".
    void setDialResult(const QString &number, const QByteArray &result)
    {
        m_results.insert(number, result);
    }
    // S12 of the modem's stored profile: the guard time until a command sets another.
    void setStoredS12(int fiftieths) { m_s12 = fiftieths; }
    // This command line (as sent, without its CR) is answered with ERROR.
    void setRefusedCommand(const QString &command) { m_refused = command; }
    // Bytes the far host sends as soon as a call connects, in the same write as the
    // modem's CONNECT line.
    void setConnectGreeting(const QByteArray &bytes) { m_greeting = bytes; }
    // The far host echoes the call's data. A modem passes "+++" on as data until the guard
    // time after it has passed, so the escape comes back too, before the modem's answer.
    void setFarEndEchoes(bool echoes) { m_echo = echoes; }
    // Rings once ("RING"); an ATA then connects.
    void ring();
    // Sends bytes to the caller while connected (or at any time, raw), after what waits.
    void sendRaw(const QByteArray &bytes);
    // The far end hangs up: the modem reports NO CARRIER and is back in command mode.
    void remoteHangUp();

    // A call is up (in data mode, or in command mode after an escape).
    bool connected() const { return m_offHook; }
    // Data mode: bytes received are the call's data.
    bool dataMode() const { return m_dataMode; }
    // Every command line received, without its CR, and "+++" for each escape taken.
    const QStringList &commands() const { return m_commands; }
    // Data received while connected.
    const QByteArray &data() const { return m_data; }
    // Every read from the line, with the milliseconds since the modem opened it.
    struct Heard {
        qint64 atMs;
        QByteArray bytes;
    };
    const QList<Heard> &heard() const { return m_heard; }
    // The modem's clock, as heard() gives it.
    qint64 clockMs() const { return m_clock.elapsed(); }
    // How long the caller has been quiet, as the modem counts it for an escape (since it
    // last heard anything, or since the call connected).
    qint64 quietMs() const { return m_clock.elapsed() - m_lastHeardMs; }
    // All bytes received since the modem opened the line, in order.
    QByteArray heardBytes() const;
    int guardTimeMs() const { return m_s12 * 20; }

signals:
    void commandReceived(const QString &command);
    void dataReceived();
    // The call ended (ATH, or the far end hung up).
    void callEnded();

private:
    // One of the modem's lines (the caller's, the far host's): raw and non-blocking; what it
    // does not take at once waits, in order, and goes as it takes more.
    struct Line {
        int fd = -1;
        std::unique_ptr<QSocketNotifier> readable;
        std::unique_ptr<QSocketNotifier> writable;
        QByteArray waiting;

        ~Line();
        bool open(const QString &ptyPath, QObject *owner, const std::function<void()> &onReadable);
        void send(const QByteArray &bytes);
        void flush();
    };

    void onReadable();
    void onHostReadable();
    void setDataMode(bool on);
    void takeData(const QByteArray &chunk);
    void escapeGuardPassed();
    void handleCommand(const QByteArray &line);
    void applySettings(const QByteArray &upper);
    void reply(const QByteArray &result);
    void connectCall(const QByteArray &result);
    void endCall();

    Line m_caller;
    Line m_host;
    QMap<QString, QByteArray> m_results;
    QString m_refused;
    QStringList m_commands;
    QByteArray m_line;
    QByteArray m_data;
    QByteArray m_greeting;
    QList<Heard> m_heard;
    QElapsedTimer m_clock;
    qint64 m_lastHeardMs = 0;
    QTimer m_escapeTimer;
    bool m_escapePending = false;
    bool m_dataMode = false;
    bool m_offHook = false;
    bool m_ringing = false;
    bool m_verbose = true;
    bool m_echo = false;
    int m_s12 = 50;
};

} // namespace peers
