#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <memory>

namespace peers {

// A Hayes modem of our own on the far end of a pty pair: answers AT commands with verbose
// result codes, "dials" numbers with the result set for each, rings on request, answers
// with ATA, carries data once connected, and hangs up on "+++" then ATH.
class TestModem : public QObject
{
    Q_OBJECT
public:
    explicit TestModem(QObject *parent = nullptr);
    ~TestModem() override;

    // Opens the modem's end of the line.
    bool open(const QString &ptyPath, QString *error);

    // The result of dialling a number (digits only); numbers not set answer "NO CARRIER".
    void setDialResult(const QString &number, const QByteArray &result)
    {
        m_results.insert(number, result);
    }
    // Bytes the far host sends as soon as a call connects, in the same write as the
    // modem's CONNECT line.
    void setConnectGreeting(const QByteArray &bytes) { m_greeting = bytes; }
    // Rings once ("RING"); an ATA then connects.
    void ring();
    // Sends bytes to the caller while connected (or at any time, raw).
    void sendRaw(const QByteArray &bytes);

    bool connected() const { return m_dataMode; }
    // Every command line received, without its CR.
    const QStringList &commands() const { return m_commands; }
    // Data received while connected.
    const QByteArray &data() const { return m_data; }

signals:
    void commandReceived(const QString &command);
    void dataReceived();

private:
    void onReadable();
    void handleCommand(const QByteArray &line);
    void reply(const QByteArray &result);
    void connectCall(const QByteArray &result);

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QMap<QString, QByteArray> m_results;
    QStringList m_commands;
    QByteArray m_line;
    QByteArray m_data;
    QByteArray m_greeting;
    bool m_dataMode = false;
    bool m_ringing = false;
};

} // namespace peers
