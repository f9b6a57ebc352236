#include "tests/peers/TestModem.h"
#include "tests/peers/SocatPtyPair.h"

#include <QRegularExpression>

#include <unistd.h>

namespace peers {

namespace {

// The numeric (V0) form of a result.
QByteArray resultCode(const QByteArray &words)
{
    static const QMap<QByteArray, QByteArray> codes = {
        {"OK", "0"},         {"CONNECT", "1"},     {"RING", "2"},         {"NO CARRIER", "3"},
        {"ERROR", "4"},      {"CONNECT 1200", "5"}, {"NO DIALTONE", "6"}, {"BUSY", "7"},
        {"NO ANSWER", "8"},  {"CONNECT 2400", "10"}, {"CONNECT 9600", "12"}, {"CONNECT 14400", "15"},
    };
    return codes.value(words, "1");
}

} // namespace

TestModem::TestModem(QObject *parent)
    : QObject(parent)
{
    m_escapeTimer.setSingleShot(true);
    m_escapeTimer.setTimerType(Qt::PreciseTimer); // a guard time is never cut short
    connect(&m_escapeTimer, &QTimer::timeout, this, &TestModem::escapeGuardPassed);
}

TestModem::~TestModem()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TestModem::open(const QString &ptyPath, QString *error)
{
    m_fd = openRawTty(ptyPath);
    if (m_fd < 0) {
        if (error)
            *error = QStringLiteral("the test modem cannot open %1").arg(ptyPath);
        return false;
    }
    flushTty(m_fd);
    m_clock.start();
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TestModem::onReadable);
    return true;
}

QByteArray TestModem::heardBytes() const
{
    QByteArray all;
    for (const Heard &h : m_heard)
        all += h.bytes;
    return all;
}

void TestModem::sendRaw(const QByteArray &bytes)
{
    if (m_fd >= 0)
        (void)::write(m_fd, bytes.constData(), size_t(bytes.size()));
}

void TestModem::reply(const QByteArray &result)
{
    sendRaw(m_verbose ? "\r\n" + result + "\r\n" : resultCode(result) + "\r");
}

void TestModem::connectCall(const QByteArray &result)
{
    sendRaw((m_verbose ? "\r\n" + result + "\r\n" : resultCode(result) + "\r") + m_greeting);
    m_dataMode = true;
    m_offHook = true;
    m_lastHeardMs = m_clock.elapsed();
}

void TestModem::endCall()
{
    const bool was = m_offHook;
    m_dataMode = false;
    m_offHook = false;
    m_escapePending = false;
    m_escapeTimer.stop();
    if (was)
        emit callEnded();
}

void TestModem::remoteHangUp()
{
    if (!m_offHook)
        return;
    endCall();
    reply("NO CARRIER");
}

void TestModem::ring()
{
    m_ringing = true;
    reply("RING");
}

void TestModem::onReadable()
{
    char buf[4096];
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n <= 0)
        return;
    const QByteArray chunk(buf, int(n));
    const qint64 now = m_clock.elapsed();
    m_heard.append({now, chunk});
    const qint64 quiet = now - m_lastHeardMs;
    m_lastHeardMs = now;
    if (m_dataMode) {
        if (m_echo)
            sendRaw(chunk);
        if (m_escapePending) {
            // Something followed the escape within the guard time: it was data.
            m_escapePending = false;
            m_escapeTimer.stop();
            takeData("+++" + chunk);
            return;
        }
        if (chunk == "+++" && quiet >= guardTimeMs()) {
            m_escapePending = true;
            m_escapeTimer.start(guardTimeMs());
            return;
        }
        takeData(chunk);
        return;
    }
    for (char c : chunk) {
        if (c == '\r') {
            const QByteArray line = m_line.trimmed();
            m_line.clear();
            if (!line.isEmpty())
                handleCommand(line);
            if (m_dataMode)
                break; // the rest of the read was sent before the call was up
        } else if (c != '\n') {
            m_line += c;
        }
    }
}

void TestModem::takeData(const QByteArray &chunk)
{
    m_data += chunk;
    emit dataReceived();
}

void TestModem::escapeGuardPassed()
{
    if (!m_escapePending)
        return;
    m_escapePending = false;
    m_dataMode = false;
    m_commands << QStringLiteral("+++");
    emit commandReceived(QStringLiteral("+++"));
    reply("OK");
}

void TestModem::applySettings(const QByteArray &upper)
{
    static const QRegularExpression verbose(QStringLiteral("(?<!&)V([01])"));
    static const QRegularExpression guard(QStringLiteral("S12=(\\d+)"));
    const QString text = QString::fromLatin1(upper);
    const QRegularExpressionMatch v = verbose.match(text);
    if (v.hasMatch())
        m_verbose = v.captured(1) == QLatin1String("1");
    const QRegularExpressionMatch g = guard.match(text);
    if (g.hasMatch())
        m_s12 = g.captured(1).toInt();
}

void TestModem::handleCommand(const QByteArray &line)
{
    const QString command = QString::fromLatin1(line);
    m_commands << command;
    emit commandReceived(command);
    const QByteArray upper = line.toUpper();
    if (!upper.startsWith("AT") || command == m_refused) {
        reply("ERROR");
        return;
    }
    applySettings(upper);
    const int d = upper.indexOf('D');
    if (d >= 0 && upper.indexOf("&D") != d - 1) {
        QString number;
        for (char c : line.mid(d + 1))
            if (c >= '0' && c <= '9')
                number += QChar(c);
        const QByteArray result = m_results.value(number, "NO CARRIER");
        if (result.startsWith("CONNECT"))
            connectCall(result);
        else if (!result.isEmpty())
            reply(result);
        return;
    }
    if (upper == "ATA") {
        if (m_ringing) {
            m_ringing = false;
            connectCall("CONNECT 9600");
        } else {
            reply("NO CARRIER");
        }
        return;
    }
    if (upper.startsWith("ATH")) {
        endCall();
        reply("OK");
        return;
    }
    if (upper == "ATO" && m_offHook) {
        m_dataMode = true;
        reply("CONNECT");
        return;
    }
    reply("OK");
}

} // namespace peers
