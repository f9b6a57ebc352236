/*
 * Plays the modem's side of a serial line: bytes from the caller are read as command lines or as
 * call data, depending on the data mode flag. A command line is recorded, its settings are applied
 * and it is answered with a result; a connecting result switches to data mode, where bytes pass
 * between the caller and an optional far host. Leaving data mode by the escape keeps the call up,
 * while hanging up also discards what the host's line still holds. Everything runs on Qt's socket
 * notifiers and one timer, so an event loop has to run.
 */
#include "tests/peers/TestModem.h"
#include "tests/peers/SocatPtyPair.h"

#include <QRegularExpression>

#include <cerrno>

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
    // A result outside the table counts as a plain connect: "CONNECT 19200" gives "1".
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

TestModem::~TestModem() = default;

// The notifiers go before the descriptor is closed, because a QSocketNotifier must not watch a
// closed descriptor, whose number may be reused at once.
TestModem::Line::~Line()
{
    readable.reset();
    writable.reset();
    if (fd >= 0)
        ::close(fd);
}

bool TestModem::Line::open(const QString &ptyPath, QObject *owner, const std::function<void()> &onReadable)
{
    fd = openRawTty(ptyPath);
    if (fd < 0)
        return false;
    flushTty(fd);
    readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(readable.get(), &QSocketNotifier::activated, owner, onReadable);
    // A line is writable nearly always, so this notifier would fire without end if left on. It
    // starts disabled, and flush() enables it only while bytes wait.
    writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    writable->setEnabled(false);
    QObject::connect(writable.get(), &QSocketNotifier::activated, owner, [this] { flush(); });
    return true;
}

void TestModem::Line::send(const QByteArray &bytes)
{
    if (fd < 0)
        return;
    // New bytes join the end of the queue even when the line could take them now, so they never
    // overtake older ones.
    waiting += bytes;
    flush();
}

// Writes until the queue is empty or the line takes no more. A partial write removes just the part
// that went: 100 bytes waiting and 60 written leave 40 for the next round. A full line (EAGAIN)
// keeps the rest, and the write notifier calls back here once there is room.
void TestModem::Line::flush()
{
    while (!waiting.isEmpty()) {
        const ssize_t n = ::write(fd, waiting.constData(), size_t(waiting.size()));
        if (n > 0) {
            waiting.remove(0, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                waiting.clear(); // the other end is gone
            break;
        }
    }
    writable->setEnabled(!waiting.isEmpty());
}

bool TestModem::open(const QString &ptyPath, QString *error)
{
    if (!m_caller.open(ptyPath, this, [this] { onReadable(); })) {
        if (error)
            *error = QStringLiteral("the test modem cannot open %1").arg(ptyPath);
        return false;
    }
    m_clock.start();
    return true;
}

bool TestModem::attachFarHost(const QString &ptyPath, QString *error)
{
    if (!m_host.open(ptyPath, this, [this] { onHostReadable(); })) {
        if (error)
            *error = QStringLiteral("the test modem cannot open the far host's line %1").arg(ptyPath);
        return false;
    }
    // A host attached while a call is in data mode is read at once; otherwise its bytes stay in
    // the line until a call connects.
    m_host.readable->setEnabled(m_dataMode);
    return true;
}

void TestModem::setDataMode(bool on)
{
    m_dataMode = on;
    if (m_host.readable)
        m_host.readable->setEnabled(on);
}

void TestModem::onHostReadable()
{
    char buf[65536];
    const ssize_t n = ::read(m_host.fd, buf, sizeof buf);
    if (n <= 0) {
        // At end of file or on a real error the notifier would keep firing, so it is switched off.
        // EAGAIN and EINTR just wait for the next activation.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            m_host.readable->setEnabled(false); // the host's line is gone
        return;
    }
    if (m_dataMode)
        sendRaw(QByteArray(buf, int(n)));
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
    m_caller.send(bytes);
}

void TestModem::reply(const QByteArray &result)
{
    // "OK" goes out as "\r\nOK\r\n" in verbose form and as "0\r" in numeric form.
    sendRaw(m_verbose ? "\r\n" + result + "\r\n" : resultCode(result) + "\r");
}

// The result and greeting are queued before data mode lets the host be read, so host data cannot
// come ahead of the CONNECT line. The quiet time restarts here, so an escape needs a full guard
// time after the connection.
void TestModem::connectCall(const QByteArray &result)
{
    sendRaw((m_verbose ? "\r\n" + result + "\r\n" : resultCode(result) + "\r") + m_greeting);
    setDataMode(true);
    m_offHook = true;
    m_lastHeardMs = m_clock.elapsed();
}

// Can be called with no call up: the state is reset all the same, but callEnded() is emitted only
// if there was a call. Callers send their result afterwards, so a slot on the signal runs before
// NO CARRIER or OK is sent.
void TestModem::endCall()
{
    const bool was = m_offHook;
    setDataMode(false);
    m_offHook = false;
    // What the host had sent, or had yet to get, belonged to the call.
    m_host.waiting.clear();
    if (m_host.fd >= 0)
        flushTty(m_host.fd);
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
    const ssize_t n = ::read(m_caller.fd, buf, sizeof buf);
    if (n <= 0)
        return;
    const QByteArray chunk(buf, int(n));
    const qint64 now = m_clock.elapsed();
    m_heard.append({now, chunk});
    // Measured before the time of the last read is overwritten, since the escape test needs the
    // silence that came before this chunk.
    const qint64 quiet = now - m_lastHeardMs;
    m_lastHeardMs = now;
    if (m_dataMode) {
        if (m_echo)
            sendRaw(chunk);
        if (m_escapePending) {
            // Something followed the escape within the guard time: it was data.
            m_escapePending = false;
            m_escapeTimer.stop();
            // The three plus signs were held back when they arrived, so they are put in front
            // again: "abc" after them is passed on as "+++abc".
            takeData("+++" + chunk);
            return;
        }
        // The read must be exactly these three bytes. With S12 at 50 the silence before them has
        // to be at least 50 * 20 = 1000 ms.
        if (chunk == "+++" && quiet >= guardTimeMs()) {
            m_escapePending = true;
            m_escapeTimer.start(guardTimeMs());
            return;
        }
        takeData(chunk);
        return;
    }
    // A command may arrive over several reads: m_line keeps the unfinished part until a CR. Line
    // feeds are dropped and blank lines get no answer.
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
    m_host.send(chunk);
    emit dataReceived();
}

// Nothing followed the escape, so the plus signs are dropped from the data and recorded as a
// command. The call stays up, which lets ATO resume it.
void TestModem::escapeGuardPassed()
{
    if (!m_escapePending)
        return;
    m_escapePending = false;
    setDataMode(false);
    m_commands << QStringLiteral("+++");
    emit commandReceived(QStringLiteral("+++"));
    reply("OK");
}

// Picks settings out of anywhere in the line: "ATV0S12=40" selects numeric results and a guard
// time of 800 ms. The lookbehind keeps "&V1" from being taken for V1. It runs before the reply, so
// the answer to V0 is already numeric.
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
    // The refused command is compared as sent, case included, and a refused line changes no
    // settings.
    if (!upper.startsWith("AT") || command == m_refused) {
        reply("ERROR");
        return;
    }
    applySettings(upper);
    const int d = upper.indexOf('D');
    // Tells dialling from the &D setting: in "AT&D2" the D is at 3 and "&D" at 2, so it is no
    // dial. Without "&D" the search gives -1, which never equals d - 1, as d is at least 2 after
    // "AT".
    if (d >= 0 && upper.indexOf("&D") != d - 1) {
        QString number;
        for (char c : line.mid(d + 1))
            if (c >= '0' && c <= '9')
                number += QChar(c);
        // Only digits form the key, so "ATDT555-12" looks up "55512". An empty result sends
        // nothing, leaving the caller without an answer.
        const QByteArray result = m_results.value(number, "NO CARRIER");
        if (result.startsWith("CONNECT"))
            connectCall(result);
        else if (!result.isEmpty())
            reply(result);
        return;
    }
    if (upper == "ATA") {
        if (m_ringing) {
            // One ring allows one answer; a second ATA without a new ring gets NO CARRIER.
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
        // Replies before data mode is on, so the host's data follows the CONNECT.
        reply("CONNECT");
        setDataMode(true);
        return;
    }
    // Other AT lines are accepted without effect beyond the settings above.
    reply("OK");
}

} // namespace peers
