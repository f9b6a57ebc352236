#include "tests/peers/TestModem.h"
#include "tests/peers/SocatPtyPair.h"

#include <unistd.h>

namespace peers {

TestModem::TestModem(QObject *parent)
    : QObject(parent)
{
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
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TestModem::onReadable);
    return true;
}

void TestModem::sendRaw(const QByteArray &bytes)
{
    if (m_fd >= 0)
        (void)::write(m_fd, bytes.constData(), size_t(bytes.size()));
}

void TestModem::reply(const QByteArray &result)
{
    sendRaw("\r\n" + result + "\r\n");
}

void TestModem::connectCall(const QByteArray &result)
{
    sendRaw("\r\n" + result + "\r\n" + m_greeting);
    m_dataMode = true;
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
    if (m_dataMode) {
        // "+++" on its own, between quiet times, returns to command mode.
        if (chunk == "+++") {
            m_dataMode = false;
            m_commands << QStringLiteral("+++");
            emit commandReceived(QStringLiteral("+++"));
            reply("OK");
            return;
        }
        m_data += chunk;
        emit dataReceived();
        return;
    }
    for (char c : chunk) {
        if (c == '\r') {
            const QByteArray line = m_line.trimmed();
            m_line.clear();
            if (!line.isEmpty())
                handleCommand(line);
        } else if (c != '\n') {
            m_line += c;
        }
    }
}

void TestModem::handleCommand(const QByteArray &line)
{
    const QString command = QString::fromLatin1(line);
    m_commands << command;
    emit commandReceived(command);
    const QByteArray upper = line.toUpper();
    if (!upper.startsWith("AT")) {
        reply("ERROR");
        return;
    }
    const int d = upper.indexOf('D');
    if (d >= 0 && upper.indexOf("&D") != d - 1) {
        QString number;
        for (char c : line.mid(d + 1))
            if (c >= '0' && c <= '9')
                number += QChar(c);
        const QByteArray result = m_results.value(number, "NO CARRIER");
        if (result.startsWith("CONNECT"))
            connectCall(result);
        else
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
        m_dataMode = false;
        reply("OK");
        return;
    }
    reply("OK");
}

} // namespace peers
